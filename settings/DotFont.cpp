/*
 * Does a binary search over the generated glyph table, which must stay sorted by character for
 * lower_bound to work.
 */
#include "settings/DotFont.h"

#include <algorithm>

namespace DotFont {

std::optional<DotGlyph> glyphOf(char32_t character)
{
    const Entry* end = kGlyphs + kGlyphCount;
    const Entry* found = std::lower_bound(kGlyphs, end, character,
                                          [](const Entry& entry, char32_t c) { return entry.character < c; });
    // lower_bound returns the first entry not below the character, so a missing character lands on
    // a neighbour.
    if (found == end || found->character != character)
        return std::nullopt;
    return found->glyph;
}

} // namespace DotFont
