#pragma once

#include <array>
#include <cstdint>
#include <vector>

// What a point-of-sale program sends a customer display to clear it and show two rows of 20
// characters, in the bytes of each entry of the Command Mode list: the shapes that drivers of
// displays of each command set send. The rows are already in the display's character set.
namespace LineBytes {

inline constexpr std::size_t kRowLength = 20;
using Row = std::array<std::uint8_t, kRowLength>;

// commandMode: an index of the Command Mode list; an index outside it stands for the default entry.
std::vector<std::uint8_t> showTwoRows(std::int32_t commandMode, const Row& row1, const Row& row2);

} // namespace LineBytes
