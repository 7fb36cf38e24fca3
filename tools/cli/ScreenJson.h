#pragma once

#include "display/interpreter/CommandInterpreter.h"

#include <QByteArray>

// What the virtual display shows, as one line of JSON for scripts: rows (each cell's character in
// the character set it was written in, a user-defined pattern as U+FFFD), codes, user (the
// [row, column] cells that show a pattern), cursor ([row, column], 1-based), cursor_visible,
// brightness, blink, display_mode, command_mode and character_type. Ends in a line break.
namespace ScreenJson {

QByteArray line(const CommandInterpreter& display);

} // namespace ScreenJson
