#pragma once

#include <array>
#include <cstdint>
#include <optional>

// What each entry of the Character Type list shows for a byte, as a Unicode character, taken from
// the system's iconv tables: a national set's own 7-bit table for 0x00..0x7F and a code page for
// 0x80..0xFF, or one code page for both. docs/character-sets.md says which tables and why.
namespace CharacterSets {

// A byte the set gives no character, or only a control code.
inline constexpr char32_t kNoCharacter = U'\uFFFD';

// The iconv names of the two halves of a set.
struct Tables
{
    const char* lowerHalf; // 0x00..0x7F
    const char* upperHalf; // 0x80..0xFF
};

// An index outside the list stands for the default entry, as a display left without a valid
// setting is taken to use it.
Tables tablesOf(std::int32_t charType);

// All 256 characters of a set; each set is converted once, on first use.
const std::array<char32_t, 256>& charactersOf(std::int32_t charType);

inline char32_t characterOf(std::int32_t charType, std::uint8_t byte)
{
    return charactersOf(charType)[byte];
}

// The byte a set shows a character with: the lowest byte that characterOf() gives it, so that a
// national set's own byte wins over its code page's (U.K: the pound sign is 0x23, not 0x9C).
// Nothing for a character the set cannot show.
std::optional<std::uint8_t> byteOf(std::int32_t charType, char32_t character);

} // namespace CharacterSets
