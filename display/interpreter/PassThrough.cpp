/*
 * Routes each host byte to the display, the printer or both under the Passthru setting, and
 * watches for the ESC = n selection. take is the entry point. A byte that routeAtOnce can place
 * goes out at once. Otherwise an ESC, then ESC =, waits in m_held until the next byte shows what
 * it is. The third byte completes the selection, and only completeSelection and select change
 * m_selection.
 */
#include "display/interpreter/PassThrough.h"

namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kSelect = 0x3D;

} // namespace

PassThrough::PassThrough(Setting setting, bool asciiSelection)
    : m_setting(setting), m_bAsciiSelection(asciiSelection)
{
}

bool PassThrough::forwardsUnclaimed(ByteRole role)
{
    return role == ByteRole::Ignored || role == ByteRole::Printer;
}

std::optional<std::uint8_t> PassThrough::selectionValue(std::uint8_t n) const
{
    if (n >= 1 && n <= 3)
        return n;
    if (m_bAsciiSelection && n >= '1' && n <= '3')
        return static_cast<std::uint8_t>(n - '0');
    return std::nullopt;
}

void PassThrough::select(std::uint8_t value)
{
    if (m_setting == Setting::WithEscPos && value >= 1 && value <= 3)
        m_selection = value;
}

PassThrough::Route PassThrough::route() const
{
    // Under every setting but with ESC/POS, each byte goes to the display only; under without
    // ESC/POS the printer gets its bytes later, through forwardsSettled.
    if (m_setting != Setting::WithEscPos)
        return {true, false};
    return {(m_selection & kDisplay) != 0, (m_selection & kPrinter) != 0};
}

std::optional<PassThrough::Route> PassThrough::routeAtOnce(std::uint8_t byte) const
{
    if (m_setting == Setting::WithoutEscPos)
        return Route{true, false};
    if (m_held.empty() && byte != kEsc)
        return route();
    return std::nullopt;
}

void PassThrough::take(std::uint8_t byte, const Idle& displayIdle, const Deliver& deliver)
{
    if (const std::optional<Route> now = routeAtOnce(byte)) {
        deliver(byte, *now);
        return;
    }
    if (m_held.empty()) {
        // An ESC, which may begin ESC = n.
        if ((m_selection & kDisplay) == 0 || displayIdle()) {
            m_held.push_back(byte);
            return;
        }
        deliver(byte, route());
        return;
    }
    if (m_held.size() == 1) {
        if (byte == kSelect) {
            m_held.push_back(byte);
            return;
        }
        // Not ESC =: the held ESC goes out on the current route and this byte is taken afresh, so
        // it may itself be an ESC that is held in turn.
        m_held.clear();
        deliver(kEsc, route());
        take(byte, displayIdle, deliver);
        return;
    }
    m_held.clear();
    completeSelection(byte, deliver);
}

void PassThrough::completeSelection(std::uint8_t n, const Deliver& deliver)
{
    // Under None the selection is taken and has no effect, and nothing is forwarded.
    if (m_setting == Setting::None)
        return;
    const bool printerBefore = (m_selection & kPrinter) != 0;
    const std::optional<std::uint8_t> value = selectionValue(n);
    // With only the display selected, ESC = 1 is forwarded because the printer becomes selected,
    // and ESC = 2 is not forwarded. An invalid n is forwarded only if the printer was selected,
    // and it leaves the selection as it was.
    const bool forward = printerBefore || (value && (*value & kPrinter) != 0);
    if (forward)
        for (const std::uint8_t byte : {kEsc, kSelect, n})
            deliver(byte, {false, true});
    if (value)
        m_selection = *value;
}
