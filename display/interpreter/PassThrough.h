#pragma once

#include "display/interpreter/CommandTable.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// Which of the host's bytes the display acts on and which go on to the printer port, for the
// three Passthru Mode settings. All forwarding decisions are made here.
//
//   None                 every byte is for the display; ESC = n is taken and has no effect.
//   with ESC/POS         ESC = n selects: bit 0 the printer, bit 1 the display (power-on: display).
//                        A byte goes to each selected device as it arrives. ESC = n itself is
//                        looked for between the display's commands, or anywhere while the display
//                        is not selected; it is forwarded when the printer was or becomes selected
//                        (so ESC = 2 while only the display is selected stays here), and an
//                        ESC = with any other value is forwarded unchanged while the printer is
//                        selected and dropped otherwise.
//   without ESC/POS      nothing looks for ESC = n; the display takes every byte in its command
//                        set and the bytes it settles as not its own go on (forwardsUnclaimed).
class PassThrough
{
public:
    enum class Setting
    {
        None = 0,
        WithEscPos = 1,
        WithoutEscPos = 2,
    };
    static constexpr std::uint8_t kPrinter = 0x01;
    static constexpr std::uint8_t kDisplay = 0x02;

    struct Route
    {
        bool display = false;
        bool printer = false;
    };
    using Deliver = std::function<void(std::uint8_t, Route)>;
    using Idle = std::function<bool()>;

    // asciiSelection: ESC = also takes '1'..'3' (the CD5220 set).
    PassThrough() = default;
    PassThrough(Setting setting, bool asciiSelection);

    Setting setting() const { return m_setting; }
    std::uint8_t selection() const { return m_selection; }
    // ESC or ESC = has arrived and waits for the byte that says what it is.
    bool holding() const { return !m_held.empty(); }

    // Where a byte goes at once, when nothing is held and it cannot begin ESC = n: most bytes.
    std::optional<Route> routeAtOnce(std::uint8_t byte) const;
    void take(std::uint8_t byte, const Idle& displayIdle, const Deliver& deliver);

    // Under "without ESC/POS Command": what the display settles as not part of its own commands
    // or text is the printer's.
    static bool forwardsUnclaimed(ByteRole role);
    bool forwardsSettled(ByteRole role) const
    {
        return m_setting == Setting::WithoutEscPos && forwardsUnclaimed(role);
    }

    // A selection made by a display command of its own; nothing is forwarded for it.
    void select(std::uint8_t value);
    std::optional<std::uint8_t> selectionValue(std::uint8_t n) const;

private:
    Route route() const;
    void completeSelection(std::uint8_t n, const Deliver& deliver);

    Setting m_setting = Setting::None;
    bool m_bAsciiSelection = false;
    std::uint8_t m_selection = kDisplay;
    std::vector<std::uint8_t> m_held;
};
