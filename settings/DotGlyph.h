#pragma once

#include "settings/ImageLayout.h"

#include <array>
#include <cstdint>

// One character cell of the display: 7 rows of 5 dots, the top row first; in each row bit 4 is
// the leftmost dot and bit 0 the rightmost.
struct DotGlyph
{
    static constexpr int kRows = kDotRows;
    static constexpr int kColumns = kDotColumns;

    std::array<std::uint8_t, kRows> rows{};

    bool isLit(int row, int column) const { return (rows[row] >> (kColumns - 1 - column)) & 1u; }
    void setLit(int row, int column)
    {
        rows[row] = static_cast<std::uint8_t>(rows[row] | 1u << (kColumns - 1 - column));
    }

    friend bool operator==(const DotGlyph&, const DotGlyph&) = default;
};
