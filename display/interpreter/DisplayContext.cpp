/*
 * Settles held bytes, queues replies and restores the power-on display state for a command set.
 * While a stored macro is replayed, settle and reply do nothing, so replayed bytes are neither
 * forwarded again nor answered again.
 */
#include "display/interpreter/DisplayContext.h"

#include <algorithm>

void DisplayContext::settle(ByteRole role, std::size_t count)
{
    if (replaying)
        return;
    // A count beyond what is held is clamped: settling 5 bytes when 3 are held settles those 3.
    count = std::min(count, unsettled.size());
    const auto end = unsettled.begin() + static_cast<std::ptrdiff_t>(count);
    if (out && passThrough.forwardsSettled(role))
        out->printer.insert(out->printer.end(), unsettled.begin(), end);
    unsettled.erase(unsettled.begin(), end);
}

void DisplayContext::reply(std::initializer_list<std::uint8_t> bytes)
{
    if (out && !replaying)
        out->reply.insert(out->reply.end(), bytes.begin(), bytes.end());
}

void DisplayContext::resetDisplay(DisplayMode mode, Screen::VerticalRule rule, bool cursorVisible)
{
    screen.reset(mode, rule);
    screen.resetClock();
    ScreenState& state = screen.settings();
    state.cursorVisible = cursorVisible;
    state.brightness = 100;
    state.blink = 0;
    state.rowBlink = {};
    state.charType = powerOnCharType;
    UserGlyphs& glyphs = screen.glyphs();
    glyphs.defined = {};
    glyphs.definedInUse = false;
}
