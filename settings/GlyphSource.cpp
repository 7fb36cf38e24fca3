#include "settings/GlyphSource.h"

#include "settings/CharacterSets.h"
#include "settings/DotFont.h"

namespace GlyphSource {

DotGlyph glyphOf(std::int32_t charType, std::uint8_t byte, const UserCharTable& userChars)
{
    if (const std::optional<int> number = userCharFor(byte, userChars))
        return patternOf(userChars[static_cast<std::size_t>(*number - 1)]);
    return DotFont::glyphOf(CharacterSets::characterOf(charType, byte)).value_or(kPlaceholder);
}

std::optional<int> userCharFor(std::uint8_t byte, const UserCharTable& userChars)
{
    // The records go to the display in order, so of two with one code the later is taken to be
    // the one it keeps.
    for (int number = kUserCharCount; number >= 1; --number) {
        const std::uint8_t code = userChars[static_cast<std::size_t>(number - 1)].code;
        if (code != 0 && code == byte)
            return number;
    }
    return std::nullopt;
}

DotGlyph patternOf(const UserCharRecord& record)
{
    DotGlyph glyph;
    for (int row = 0; row < DotGlyph::kRows; ++row)
        for (int column = 0; column < DotGlyph::kColumns; ++column)
            if (UserChars::isDotLit(record, {row + 1, column + 1}))
                glyph.setLit(row, column);
    return glyph;
}

} // namespace GlyphSource
