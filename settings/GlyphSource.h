#pragma once

#include "settings/DotGlyph.h"
#include "settings/UserCharTable.h"

#include <cstdint>
#include <optional>

// What the display shows for a byte: the character its character type gives that byte, drawn in
// the dot font, unless one of the user-defined characters has that byte as its code.
namespace GlyphSource {

// Drawn for a byte whose character has no glyph, so that it never passes for a space.
inline constexpr DotGlyph kPlaceholder{{0x1F, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1F}};

DotGlyph glyphOf(std::int32_t charType, std::uint8_t byte, const UserCharTable& userChars);

// The number (1..9) of the user-defined character shown for byte, if any.
std::optional<int> userCharFor(std::uint8_t byte, const UserCharTable& userChars);

// A record's five columns as rows; bit 7 of a column is no dot.
DotGlyph patternOf(const UserCharRecord& record);

} // namespace GlyphSource
