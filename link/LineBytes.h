#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// What a point-of-sale program sends a customer display to clear it and show two rows of 20
// characters, in the bytes of each entry of the Command Mode list: the shapes that drivers of
// displays of each command set send. The rows are already in the display's character set.
namespace LineBytes {

inline constexpr std::size_t kRowLength = 20;
using Row = std::array<std::uint8_t, kRowLength>;

// commandMode: an index of the Command Mode list; an index outside it stands for the default entry.
std::vector<std::uint8_t> showTwoRows(std::int32_t commandMode, const Row& row1, const Row& row2);

// The test pattern, which tells at a glance whether the display takes the command set and the
// character set it is taken to have: every column numbered, then the Command Mode's name and the
// Character Type's name (without "(Default)"), separated by a blank, cut to 20.
// In UTF-8.
std::array<std::string, 2> testPatternText(std::int32_t commandMode, std::int32_t charType);
// The pattern in the bytes of the character set, blank-padded; a character the set cannot show,
// which no name has, would show as a question mark.
std::array<Row, 2> testPatternRows(std::int32_t commandMode, std::int32_t charType);
// What clears the display and shows the pattern, in the bytes of the command set.
std::vector<std::uint8_t> showTestPattern(std::int32_t commandMode, std::int32_t charType);

} // namespace LineBytes
