#pragma once

#include "display/interpreter/CommandInterpreter.h"

#include <QByteArray>

// The two rows drawn for a person in a terminal, in place: a frame round the 20 columns, the cursor
// cell in reverse video while the cursor is shown, and a status line with the cursor, the display
// mode, the command mode and the character type. Each drawing after the first moves back up over
// the one before.
namespace TerminalScreen {

inline constexpr int kLines = 5;

QByteArray drawing(const CommandInterpreter& display, bool first);

} // namespace TerminalScreen
