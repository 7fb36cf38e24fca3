#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// What a byte turned out to be, once the command set has settled it. Pass-through decides from
// this which bytes the printer gets.
enum class ByteRole
{
    Command, // part of a command or frame the display acts on
    Text,    // a character the display shows
    Ignored, // nothing the display uses: an unknown command, a stray control byte, a dropped command
    Printer, // a request meant for the printer (ESC/POS real-time request, peripheral selection)
};

// One row of a command set's table. The syntax is written as docs/virtual-display.md writes it,
// and the parser reads its shape from that same text:
//   leading two-digit hex bytes   the bytes that start the command ("1F 24")
//   other words                   one parameter byte each ("x y", "h h 3A m m")
//   [d…]                          any number of data bytes
//   a hex byte at the end         the terminator, after parameters or data ("0D", "17")
//   …                             a length the command set works out from what came so far
struct CommandEntry
{
    std::string_view syntax;
    std::string_view effect;
    int action = 0;
    ByteRole role = ByteRole::Command;
};

struct CommandShape
{
    std::vector<std::uint8_t> prefix;
    int parameters = 0;
    bool data = false;
    std::optional<std::uint8_t> terminator;
    bool variable = false;

    friend bool operator==(const CommandShape&, const CommandShape&) = default;
};

CommandShape shapeOf(std::string_view syntax);

// A command set's table together with the shapes read from it.
struct CommandTable
{
    std::string_view name; // the Command Mode list entry it belongs to
    std::span<const CommandEntry> entries;
};
