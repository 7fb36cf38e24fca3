#pragma once

#include "display/interpreter/CommandTable.h"
#include "display/interpreter/PassThrough.h"
#include "display/interpreter/Screen.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

struct InterpreterOutput
{
    std::vector<std::uint8_t> printer; // forwarded to the printer port, in order
    std::vector<std::uint8_t> reply;   // sent back to the host
};

// What a command set works on: the display memory, the pass-through state, the bytes it has taken
// but not yet settled, and where replies and forwarded bytes go.
struct DisplayContext
{
    Screen screen;
    PassThrough passThrough;
    std::int32_t powerOnCharType = 0;
    InterpreterOutput* out = nullptr;
    // Bytes handed to the command set that are not yet known to be a command, text or nothing.
    std::vector<std::uint8_t> unsettled;
    // A command asked for another command set (UTC standard and enhanced switch to each other).
    std::optional<std::int32_t> switchRequest;
    // Bytes played back from a stored macro: they were settled when they first arrived.
    bool replaying = false;

    // The oldest count unsettled bytes are what role says; under "without ESC/POS Command" those
    // that are not the display's own go to the printer.
    void settle(ByteRole role, std::size_t count);
    void settleAll(ByteRole role) { settle(role, unsettled.size()); }
    void reply(std::initializer_list<std::uint8_t> bytes);
    void reply(std::uint8_t byte) { reply({byte}); }

    // Power-on values of everything a command set can change: blank screen, cursor home, the
    // given mode and cursor, full brightness, no blink, the configured character type, no
    // run-time user characters. The clock counter starts again from zero.
    void resetDisplay(DisplayMode mode, Screen::VerticalRule rule, bool cursorVisible);
};
