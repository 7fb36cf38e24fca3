#pragma once

#include "settings/DotGlyph.h"

#include <array>
#include <cstdint>
#include <optional>

// What a 2 x 20 customer display shows at one moment, as plain values: the cells, the cursor and
// the settings that change how it looks.

enum class DisplayMode
{
    Overwrite,
    VerticalScroll,
    HorizontalScroll,
};

// Marks a cell carries besides its character.
namespace CellAttribute {
inline constexpr std::uint8_t Reversed = 0x01; // dots inverted (EPSON 1F 72)
inline constexpr std::uint8_t Flashing = 0x02; // the character flashes (UTC 1C .. 1D)
inline constexpr std::uint8_t Period = 0x04;   // a decimal point beside the character
inline constexpr std::uint8_t Comma = 0x08;    // a comma beside the character
} // namespace CellAttribute

struct ScreenCell
{
    std::uint8_t code = 0x20;        // the byte shown, always >= 0x20
    std::int32_t charType = 0;       // the Character Type index in effect when it was written
    std::optional<DotGlyph> pattern; // a user-defined glyph shown instead of the character's own
    std::uint8_t attributes = 0;     // CellAttribute bits

    friend bool operator==(const ScreenCell&, const ScreenCell&) = default;
};

struct ScreenState
{
    static constexpr int kRows = 2, kColumns = 20;

    std::array<std::array<ScreenCell, kColumns>, kRows> cells{};
    int row = 0, column = 0; // cursor, 0-based, always inside the screen
    bool cursorVisible = true;
    int brightness = 100; // percent: 20, 40, 60 or 100
    // EPSON/CD5220 1F 45 n: on and off for n x 50 ms each; 0 steady, 0xFF display off.
    int blink = 0;
    // ADM788 11 n / 12 n: the rows that blink on their own.
    std::array<bool, kRows> rowBlink{};
    DisplayMode mode = DisplayMode::Overwrite;
    std::int32_t charType = 0; // Character Type in effect for characters written next

    friend bool operator==(const ScreenState&, const ScreenState&) = default;
};
