#pragma once

#include "settings/DotGlyph.h"

#include <cstddef>
#include <optional>

// The display's dot-matrix font: the 5 x 7 glyphs of the characters the Character Type list can
// show, taken from a bitmap font when the program is built (tools/dotfont).
namespace DotFont {

struct Entry
{
    char32_t character;
    DotGlyph glyph;
};

// Sorted by character; written by the generator.
extern const Entry kGlyphs[];
extern const std::size_t kGlyphCount;

// Nothing for a character the font does not have.
std::optional<DotGlyph> glyphOf(char32_t character);

} // namespace DotFont
