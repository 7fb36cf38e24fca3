/*
 * Walks the interpreter's screen cell by cell, collecting each row's text, its raw codes and the
 * places that show a user pattern. It then adds the cursor, the display's state and names looked
 * up in CommandLists into one compact JSON object followed by a line break.
 */
#include "tools/cli/ScreenJson.h"

#include "settings/CharacterSets.h"
#include "settings/CommandLists.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace ScreenJson {

namespace {

QString entryName(std::span<const std::string_view> list, std::int32_t index)
{
    // An index outside the list gives an empty name rather than failing.
    return QString::fromUtf8(CommandLists::entry(list, index).value_or(std::string_view{}));
}

QString modeName(DisplayMode mode)
{
    switch (mode) {
    case DisplayMode::Overwrite:
        // Overwrite falls through to the return after the switch, which a value outside the enum
        // reaches too.
        break;
    case DisplayMode::VerticalScroll:
        return QStringLiteral("vertical");
    case DisplayMode::HorizontalScroll:
        return QStringLiteral("horizontal");
    }
    return QStringLiteral("overwrite");
}

QJsonArray place(int row, int column)
{
    // Places go from 0-based to 1-based: row 0, column 3 becomes [1, 4].
    return QJsonArray{row + 1, column + 1};
}

} // namespace

QByteArray line(const CommandInterpreter& display)
{
    const ScreenState& screen = display.screen();
    QJsonArray rows;
    QJsonArray codes;
    QJsonArray user;
    for (int row = 0; row < ScreenState::kRows; ++row) {
        std::u32string text;
        QJsonArray rowCodes;
        for (int column = 0; column < ScreenState::kColumns; ++column) {
            const ScreenCell& cell =
                screen.cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
            rowCodes.append(cell.code);
            // A patterned cell still gives its code in codes; in the text it is kNoCharacter, and
            // its place is listed in user.
            if (cell.pattern) {
                user.append(place(row, column));
                text += CharacterSets::kNoCharacter;
            } else {
                // Each cell is read in its own character type, so one row may mix character sets.
                text += CharacterSets::characterOf(cell.charType, cell.code);
            }
        }
        rows.append(QString::fromStdU32String(text));
        codes.append(rowCodes);
    }
    const QJsonObject object{
        {QStringLiteral("rows"), rows},
        {QStringLiteral("codes"), codes},
        {QStringLiteral("user"), user},
        {QStringLiteral("cursor"), place(screen.row, screen.column)},
        {QStringLiteral("cursor_visible"), screen.cursorVisible},
        {QStringLiteral("brightness"), screen.brightness},
        {QStringLiteral("blink"), screen.blink},
        {QStringLiteral("display_mode"), modeName(screen.mode)},
        {QStringLiteral("command_mode"), entryName(CommandLists::kCommandModes, display.activeCommandMode())},
        {QStringLiteral("character_type"), entryName(CommandLists::kCharacterTypes, screen.charType)},
    };
    // Compact keeps the object on one line; QJsonObject orders keys alphabetically, not in the
    // order written above.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

} // namespace ScreenJson
