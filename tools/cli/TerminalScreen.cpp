/*
 * Renders a CommandInterpreter's screen as one block of terminal text: a top border, one framed
 * line per screen row, a bottom border and a status line. Each cell becomes a single printable
 * character through cellText. Every line ends with erase-to-end-of-line, so a shorter redraw
 * leaves nothing behind. kLines must equal the number of lines written (two borders, kRows rows
 * and the status line), because a later drawing moves up by exactly that many lines to overwrite
 * the earlier one.
 */
#include "tools/cli/TerminalScreen.h"

#include "settings/CharacterSets.h"
#include "settings/CommandLists.h"

#include <QString>

namespace TerminalScreen {

namespace {

const char* modeName(DisplayMode mode)
{
    // Overwrite breaks out to the final return, so it and any value outside the enumerators both
    // give "overwrite".
    switch (mode) {
    case DisplayMode::Overwrite:
        break;
    case DisplayMode::VerticalScroll:
        return "vertical scroll";
    case DisplayMode::HorizontalScroll:
        return "horizontal scroll";
    }
    return "overwrite";
}

// A cell as one printable character: a pattern or a byte without a character as a middle dot.
QString cellText(const ScreenCell& cell)
{
    // A pattern cell has no character of its own, so it is drawn like a byte the set leaves
    // undefined.
    const char32_t character =
        cell.pattern ? CharacterSets::kNoCharacter : CharacterSets::characterOf(cell.charType, cell.code);
    // Control characters below 0x20 would move the terminal's cursor and break the frame, so they
    // also become the middle dot.
    if (character == CharacterSets::kNoCharacter || character < 0x20)
        return QStringLiteral("\u00B7");
    return QString::fromStdU32String(std::u32string(1, character));
}

} // namespace

QByteArray drawing(const CommandInterpreter& display, bool first)
{
    const ScreenState& screen = display.screen();
    QString text;
    // ESC [ n A moves the cursor up n lines. The first drawing has nothing above it to overwrite,
    // so it skips this.
    if (!first)
        text += QStringLiteral("\x1b[%1A").arg(kLines);
    const QString border =
        QStringLiteral("+") + QString(ScreenState::kColumns, QLatin1Char('-')) + QStringLiteral("+\x1b[K\n");
    // The carriage return starts the block at column 0 wherever the cursor was left.
    text += QStringLiteral("\r") + border;
    for (int row = 0; row < ScreenState::kRows; ++row) {
        text += QStringLiteral("|");
        for (int column = 0; column < ScreenState::kColumns; ++column) {
            // The reverse-video cell marks the cursor only while it is visible. A hidden cursor is
            // reported in the status line instead.
            const bool cursor = screen.cursorVisible && row == screen.row && column == screen.column;
            const QString cell =
                cellText(screen.cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)]);
            text += cursor ? QStringLiteral("\x1b[7m") + cell + QStringLiteral("\x1b[0m") : cell;
        }
        text += QStringLiteral("|\x1b[K\n");
    }
    text += border;
    // Row and column are shown 1-based. An unknown command mode or character type prints as an
    // empty field rather than failing.
    text += QStringLiteral("cursor %1,%2%3  %4  %5  %6\x1b[K\n")
                .arg(screen.row + 1)
                .arg(screen.column + 1)
                .arg(screen.cursorVisible ? QString() : QStringLiteral(" (hidden)"),
                     QLatin1String(modeName(screen.mode)),
                     QString::fromUtf8(
                         CommandLists::entry(CommandLists::kCommandModes, display.activeCommandMode())
                             .value_or(std::string_view{})),
                     QString::fromUtf8(CommandLists::entry(CommandLists::kCharacterTypes, screen.charType)
                                           .value_or(std::string_view{})));
    return text.toUtf8();
}

} // namespace TerminalScreen
