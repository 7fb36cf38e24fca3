/*
 * Turns a byte or a user-defined character number into the cell a preview shows, taking the dots
 * and the spoken text from GlyphSource and CharacterSets.
 */
#include "controls/DisplayCells.h"

#include "settings/CharacterSets.h"
#include "settings/GlyphSource.h"

#include <optional>

namespace DisplayCells {

namespace {

QString nameOf(int number)
{
    return QStringLiteral("character %1").arg(number);
}

} // namespace

DisplayCell ofByte(std::uint8_t byte, std::int32_t charType, const UserCharTable& userChars)
{
    // A byte assigned to a user-defined character shows that character and is spoken by its name,
    // not through the character set.
    if (const std::optional<int> number = GlyphSource::userCharFor(byte, userChars))
        return ofUserChar(userChars, *number);
    const char32_t character = CharacterSets::characterOf(charType, byte);
    return {GlyphSource::glyphOf(charType, byte, userChars), QString::fromUcs4(&character, 1), false};
}

DisplayCell ofUserChar(const UserCharTable& userChars, int number)
{
    return {GlyphSource::patternOf(userChars[static_cast<std::size_t>(number - 1)]), nameOf(number), true};
}

} // namespace DisplayCells
