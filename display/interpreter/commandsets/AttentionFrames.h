#pragma once

#include "display/interpreter/CommandSet.h"

#include <array>
#include <cstdint>
#include <span>

// The framed sets UTC enhanced, AEDEX and EMAX: every command is a frame of a two-byte attention
// code, a letter, data and 0D, and the attention code can be replaced by a frame. Bytes outside
// frames are not shown. A line frame writes the whole row, blank-padded; data bytes below 0x20 are
// left out.
class AttentionFrameSet : public TableCommandSet
{
public:
    enum Action
    {
        Row1,
        Row2,
        BothRows,
        Scroll,
        ScrollOnce,
        Time,
        Attention,
        NoEffect,
        ResetOrScroll,
        SwitchToStandard,
    };

    static constexpr std::size_t kLineLength = 20;
    static constexpr std::size_t kBothLength = 40;
    static constexpr std::size_t kMessageLength = 45;

    void powerOn(DisplayContext& context) override;

protected:
    AttentionFrameSet(std::span<const CommandEntry> table, std::array<std::uint8_t, 2> attention);

    void execute(DisplayContext& context, int action, std::span<const std::uint8_t> parameters) override;
    void text(DisplayContext& context, std::uint8_t byte) override;

private:
    void reset(DisplayContext& context);
    std::vector<ScreenCell> cellsOf(const Screen& screen, std::span<const std::uint8_t> data,
                                    std::size_t limit) const;
    void time(DisplayContext& context, std::span<const std::uint8_t> data);
};
