/*
 * Shared behaviour of the attention-framed command sets. The constructor gives TableCommandSet the
 * two-byte attention code and 0D as frame start and end, and the parser then hands each complete
 * frame's action and data to execute. Bytes outside frames reach text and are settled as ignored.
 * execute turns data into cells through cellsOf, which drops control bytes and caps the length. It
 * then writes rows, starts row-1 marquees, sets the clock or changes the attention code. powerOn
 * and an empty ResetOrScroll frame both go through reset, which restores the attention code and
 * the display.
 */
#include "display/interpreter/commandsets/AttentionFrames.h"

#include "display/interpreter/commandsets/CommandSets.h"

#include <algorithm>

namespace {

// Both bytes must be ASCII digits: '0' '7' gives 7 and '2' 'x' gives nothing.
std::optional<int> twoDigits(std::uint8_t tens, std::uint8_t units)
{
    if (tens < '0' || tens > '9' || units < '0' || units > '9')
        return std::nullopt;
    return (tens - '0') * 10 + (units - '0');
}

} // namespace

// The frame start is the given attention code and the frame end is 0x0D.
AttentionFrameSet::AttentionFrameSet(std::span<const CommandEntry> table,
                                     std::array<std::uint8_t, 2> attention)
    : TableCommandSet(table, Rules{attention, 0x0D, false})
{
}

// Clearing the parser first drops any half-read frame before the attention code and screen are
// reset.
void AttentionFrameSet::powerOn(DisplayContext& context)
{
    resetParser();
    reset(context);
}

void AttentionFrameSet::reset(DisplayContext& context)
{
    resetAttention();
    context.resetDisplay(DisplayMode::Overwrite, Screen::VerticalRule::Eager, false);
}

// No byte outside a frame is drawn; each one is settled as Ignored, one byte at a time.
void AttentionFrameSet::text(DisplayContext& context, std::uint8_t)
{
    context.settle(ByteRole::Ignored, 1);
}

// Bytes below 0x20 are skipped without counting toward limit, and printable bytes past limit are
// dropped. With limit 20 and 25 printable bytes, the first 20 are kept.
std::vector<ScreenCell> AttentionFrameSet::cellsOf(const Screen& screen, std::span<const std::uint8_t> data,
                                                   std::size_t limit) const
{
    std::vector<ScreenCell> cells;
    for (const std::uint8_t byte : data)
        if (byte >= 0x20 && cells.size() < limit)
            cells.push_back(screen.cellFor(byte));
    return cells;
}

// "hh:mm" sets the clock and shows it at the right end of row 2 (the rest of row 2 blank);
// nothing shows the clock as it stands.
void AttentionFrameSet::time(DisplayContext& context, std::span<const std::uint8_t> d)
{
    Screen& screen = context.screen;
    // Exactly five bytes are parsed as "hh:mm": "09:30" sets 9 and 30, while "24:00" or "09-30"
    // leave everything unchanged. Empty data skips setting the clock but still goes on to show it,
    // and any other length does nothing.
    if (d.size() == 5) {
        const std::optional<int> hours = twoDigits(d[0], d[1]);
        const std::optional<int> minutes = twoDigits(d[3], d[4]);
        if (!hours || !minutes || d[2] != ':' || *hours > 23 || *minutes > 59)
            return;
        screen.setClock(*hours, *minutes);
    } else if (!d.empty()) {
        return;
    }
    // Row 2 is cleared before the clock is shown.
    screen.clearRow(1);
    screen.showClock(false);
}

void AttentionFrameSet::execute(DisplayContext& context, int action, std::span<const std::uint8_t> d)
{
    Screen& screen = context.screen;
    switch (action) {
    case Row1:
        screen.setRow(0, cellsOf(screen, d, kLineLength));
        return;
    case Row2:
        screen.setRow(1, cellsOf(screen, d, kLineLength));
        return;
    // Up to 40 cells are split at min(count, 20). 25 cells put 20 on row 1 and 5 on row 2; 12
    // cells all go to row 1 and row 2 gets an empty span.
    case BothRows: {
        const std::vector<ScreenCell> cells = cellsOf(screen, d, kBothLength);
        const auto split = std::min(cells.size(), kLineLength);
        screen.setRow(0, std::span(cells).first(split));
        screen.setRow(1, std::span(cells).subspan(split));
        return;
    }
    // Both scroll forms always run on row 0; they differ only in the Motion passed.
    case Scroll:
        screen.startMarquee(0, cellsOf(screen, d, kMessageLength), Screen::Motion::RightToLeft);
        return;
    case ScrollOnce:
        screen.startMarquee(0, cellsOf(screen, d, kMessageLength), Screen::Motion::RightToLeftOnce);
        return;
    case Time:
        time(context, d);
        return;
    // Only a frame with exactly two data bytes changes the attention code; the new code applies to
    // the following frames.
    case Attention:
        if (d.size() == 2)
            setAttention({d[0], d[1]});
        return;
    // The same letter resets or scrolls, depending only on whether the frame carried data.
    case ResetOrScroll:
        if (d.empty())
            reset(context);
        else
            screen.startMarquee(0, cellsOf(screen, d, kMessageLength), Screen::Motion::RightToLeft);
        return;
    // Only records the requested mode in the context; this set stays in place here.
    case SwitchToStandard:
        context.switchRequest = CommandSets::kUtcStandard;
        return;
    case NoEffect:
        return;
    }
}
