#pragma once

#include "display/interpreter/CommandSet.h"

#include <cstdint>
#include <span>
#include <vector>

// What UTC standard and LogicControl have in common: single control bytes, a linear cursor
// address (10 p), a back space that erases, and a vertical scroll mode that scrolls as soon as the
// last cell is written. Power-on: vertical scroll mode, cursor shown, full brightness.
class LineDisplayFamily : public TableCommandSet
{
public:
    enum Action
    {
        BackSpace,
        Right,
        LineFeed,
        CarriageReturn,
        Position,
        Normal,
        Vertical,
        CursorOn,
        CursorOff,
        Reset,
        Brightness,
        // UTC standard
        SwitchToEnhanced,
        FlashOn,
        FlashOff,
        ClearToEndOfRow,
        ClearToEnd,
        ClearHome,
        // LogicControl
        Download,
        ScrollRow1,
        ScrollRow2,
        ScrollRow1Reverse,
        ScrollRow2Reverse,
    };

    static constexpr std::size_t kMessageLength = 45;

    void powerOn(DisplayContext& context) override;

protected:
    explicit LineDisplayFamily(std::span<const CommandEntry> table);

    void execute(DisplayContext& context, int action, std::span<const std::uint8_t> parameters) override;

private:
    void reset(DisplayContext& context);
    void download(DisplayContext& context, std::span<const std::uint8_t> parameters);
    void scroll(DisplayContext& context, int row, Screen::Motion motion, std::span<const std::uint8_t> data);
};
