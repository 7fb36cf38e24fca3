/*
 * Keeps the 2 x 20 cell grid and the cursor, moves the cursor by each display mode's rules, and
 * runs the row marquees and the clock from elapsed time. Writes and cursor moves go through write,
 * right, left and towardRow, which consult and clear m_pendingWrap. Anything that changes a row
 * first calls touch, which stops that row's marquee and hides a clock on row 2. advance steps
 * marquees every kStepMs and redraws the clock when the minute changes; msUntilChange tells the
 * caller when that will next happen.
 */
#include "display/interpreter/Screen.h"

#include "settings/GlyphSource.h"

#include <algorithm>

namespace {

constexpr int kLastRow = ScreenState::kRows - 1;
constexpr int kLastColumn = ScreenState::kColumns - 1;
constexpr int kClockWidth = 5;
constexpr std::int64_t kMinuteMs = 60 * 1000;

} // namespace

// Each code the table maps to a user character number gets that entry's pattern; the number is
// 1-based, hence the - 1. Every other code stays empty.
UserGlyphs UserGlyphs::fromTable(const UserCharTable& table)
{
    UserGlyphs glyphs;
    for (int code = 0; code < 256; ++code)
        if (const std::optional<int> number =
                GlyphSource::userCharFor(static_cast<std::uint8_t>(code), table))
            glyphs.configured[static_cast<std::size_t>(code)] =
                GlyphSource::patternOf(table[static_cast<std::size_t>(*number - 1)]);
    return glyphs;
}

std::optional<DotGlyph> UserGlyphs::patternOf(std::uint8_t code) const
{
    // A run-time definition wins only while definedInUse is set; even then, a code without one
    // falls back to its configured pattern.
    if (definedInUse && defined[code])
        return defined[code];
    return configured[code];
}

void Screen::reset(DisplayMode mode, VerticalRule rule)
{
    for (auto& row : m_state.cells)
        row.fill(ScreenCell{});
    // m_clockMs is left alone, so the clock keeps counting; only its display is turned off.
    m_state.row = 0;
    m_state.column = 0;
    m_state.mode = mode;
    m_rule = rule;
    m_pendingWrap = false;
    m_attributes = 0;
    m_window.reset();
    m_marquees = {};
    m_clock = {};
}

ScreenCell Screen::cellFor(std::uint8_t code) const
{
    return ScreenCell{code, m_state.charType, m_glyphs.patternOf(code), m_attributes};
}

void Screen::setAttribute(std::uint8_t attribute, bool on)
{
    m_attributes = static_cast<std::uint8_t>(on ? m_attributes | attribute : m_attributes & ~attribute);
}

void Screen::write(const ScreenCell& cell)
{
    // touch comes first, so a marquee on the row stops and a clock on row 2 goes before the cell
    // is stored.
    touch(m_state.row);
    switch (m_state.mode) {
    case DisplayMode::Overwrite:
        cellAt(m_state.row, m_state.column) = cell;
        advanceOverwrite();
        return;
    case DisplayMode::VerticalScroll:
        scrollIfPending();
        cellAt(m_state.row, m_state.column) = cell;
        // With the lazy rule the last cell of row 2 defers the scroll. Anywhere else, or with the
        // eager rule, advanceVertical moves on at once and scrolls at the end of row 2.
        if (m_state.row == kLastRow && m_state.column == kLastColumn && m_rule == VerticalRule::Lazy)
            m_pendingWrap = true;
        else
            advanceVertical();
        return;
    case DisplayMode::HorizontalScroll: {
        const auto [first, last] = lineEdges();
        // A deferred advance shifts the line left first, so the new character fills the freed last
        // cell and the cursor stays there, pending again.
        if (m_pendingWrap)
            shiftLeft(first, last);
        cellAt(m_state.row, m_state.column) = cell;
        // With a window on row 0 over columns 5..9 and the cursor at 9, the cell is stored at 9
        // and the shift is deferred.
        if (m_state.column == last)
            m_pendingWrap = true;
        else
            ++m_state.column;
        return;
    }
    }
}

void Screen::scrollIfPending()
{
    if (!m_pendingWrap)
        return;
    m_pendingWrap = false;
    scrollUp();
    m_state.column = 0;
}

void Screen::setRow(int row, std::span<const ScreenCell> cells)
{
    touch(row);
    auto& target = rowCells(row);
    target.fill(ScreenCell{});
    std::copy_n(cells.begin(), std::min<std::size_t>(cells.size(), target.size()), target.begin());
}

void Screen::putAt(int row, int column, const ScreenCell& cell)
{
    touch(row);
    cellAt(row, column) = cell;
}

void Screen::right()
{
    switch (m_state.mode) {
    case DisplayMode::Overwrite:
        // A pending wrap is only dropped here, and the cursor moves on from the cell it is on.
        m_pendingWrap = false;
        advanceOverwrite();
        return;
    case DisplayMode::VerticalScroll:
        scrollIfPending();
        advanceVertical();
        return;
    case DisplayMode::HorizontalScroll: {
        const auto [first, last] = lineEdges();
        // The deferred shift is done first and the cursor then moves once more. At the edge that
        // move is a second shift, so HT at the end of a full line shifts twice.
        if (m_pendingWrap) {
            m_pendingWrap = false;
            shiftLeft(first, last);
        }
        if (m_state.column < last)
            ++m_state.column;
        else
            shiftLeft(first, last);
        return;
    }
    }
}

void Screen::left()
{
    // Dropping the pending wrap is the whole move: the cursor is already on the cell just written.
    if (m_pendingWrap) {
        m_pendingWrap = false;
        return;
    }
    switch (m_state.mode) {
    case DisplayMode::Overwrite:
        leftWrapping();
        return;
    case DisplayMode::VerticalScroll:
        if (m_state.column > 0) {
            --m_state.column;
        } else if (m_state.row == kLastRow) {
            m_state.row = 0;
            m_state.column = kLastColumn;
        } else {
            scrollDown();
            m_state.column = kLastColumn;
        }
        return;
    case DisplayMode::HorizontalScroll: {
        const auto [first, last] = lineEdges();
        if (m_state.column > first)
            --m_state.column;
        else
            shiftRight(first, last);
        return;
    }
    }
}

void Screen::leftWrapping()
{
    m_pendingWrap = false;
    if (m_state.column > 0) {
        --m_state.column;
        return;
    }
    // At the first column the cursor goes to the end of the other row: with two rows, kLastRow -
    // row turns 0 into 1 and 1 into 0.
    m_state.row = kLastRow - m_state.row;
    m_state.column = kLastColumn;
}

void Screen::down()
{
    towardRow(kLastRow, &Screen::scrollUp);
}

void Screen::up()
{
    towardRow(0, &Screen::scrollDown);
}

void Screen::towardRow(int edge, void (Screen::*scroll)())
{
    m_pendingWrap = false;
    switch (m_state.mode) {
    case DisplayMode::Overwrite:
        // Overwrite mode swaps the rows whichever way the cursor is sent.
        m_state.row = kLastRow - m_state.row;
        return;
    case DisplayMode::VerticalScroll:
        // At the edge row the screen scrolls and the cursor stays where it is; otherwise, with two
        // rows, the cursor moves to the edge row.
        if (m_state.row == edge)
            (this->*scroll)();
        else
            m_state.row = edge;
        return;
    case DisplayMode::HorizontalScroll:
        // In horizontal scroll mode, cursor up and down only drop the pending wrap.
        return;
    }
}

void Screen::moveTo(int row, int column)
{
    m_pendingWrap = false;
    // Out-of-range positions are clamped, so moveTo(5, 30) lands on (1, 19).
    m_state.row = std::clamp(row, 0, kLastRow);
    m_state.column = std::clamp(column, 0, kLastColumn);
}

void Screen::clear()
{
    // Both rows are touched, so their marquees stop and the clock goes before everything is
    // blanked.
    touch(0);
    touch(1);
    for (auto& row : m_state.cells)
        row.fill(ScreenCell{});
    home();
}

void Screen::clearRow(int row)
{
    touch(row);
    rowCells(row).fill(ScreenCell{});
}

void Screen::clearCells(int first, int last)
{
    // Positions outside 0..39 are clipped; position 25 is row 1, column 5.
    for (int position = std::max(first, 0); position <= std::min(last, 39); ++position) {
        touch(position / ScreenState::kColumns);
        cellAt(position / ScreenState::kColumns, position % ScreenState::kColumns) = ScreenCell{};
    }
}

void Screen::scrollUp()
{
    touch(0);
    touch(1);
    // Row 2 moves into row 1 and row 2 is blanked; the cursor is left where it is.
    rowCells(0) = rowCells(1);
    rowCells(1).fill(ScreenCell{});
}

void Screen::scrollDown()
{
    touch(0);
    touch(1);
    rowCells(1) = rowCells(0);
    rowCells(0).fill(ScreenCell{});
}

void Screen::setMode(DisplayMode mode)
{
    m_pendingWrap = false;
    m_state.mode = mode;
}

void Screen::setWindow(std::optional<Window> window)
{
    m_pendingWrap = false;
    m_window = window;
}

std::pair<int, int> Screen::lineEdges() const
{
    // The window's bounds apply only while the cursor is inside the window on its row; anywhere
    // else the whole line, columns 0..19, scrolls.
    if (m_window && m_window->row == m_state.row && m_state.column >= m_window->first &&
        m_state.column <= m_window->last)
        return {m_window->first, m_window->last};
    return {0, kLastColumn};
}

void Screen::shiftLeft(int first, int last)
{
    touch(m_state.row);
    auto& cells = rowCells(m_state.row);
    // Cells first+1..last move one place left and last is blanked; cells outside the range stay
    // where they are.
    std::copy(cells.begin() + first + 1, cells.begin() + last + 1, cells.begin() + first);
    cells[static_cast<std::size_t>(last)] = ScreenCell{};
}

void Screen::shiftRight(int first, int last)
{
    touch(m_state.row);
    auto& cells = rowCells(m_state.row);
    // Cells first..last-1 move one place right and first is blanked.
    std::copy_backward(cells.begin() + first, cells.begin() + last, cells.begin() + last + 1);
    cells[static_cast<std::size_t>(first)] = ScreenCell{};
}

void Screen::advanceOverwrite()
{
    if (m_state.column < kLastColumn) {
        ++m_state.column;
        return;
    }
    // At the end of a row the cursor goes to the start of the other row, with no scroll.
    m_state.row = kLastRow - m_state.row;
    m_state.column = 0;
}

void Screen::advanceVertical()
{
    if (m_state.column < kLastColumn) {
        ++m_state.column;
        return;
    }
    // The rows scroll only at the end of row 2; from the end of row 1 the cursor simply moves
    // down.
    if (m_state.row == kLastRow)
        scrollUp();
    m_state.row = kLastRow;
    m_state.column = 0;
}

void Screen::touch(int row)
{
    // The clock stops being shown but its cells are left as they are, for the caller's change to
    // overwrite or keep.
    m_marquees[static_cast<std::size_t>(row)].reset();
    if (row == kLastRow && m_clock.shown)
        hideClock(false);
}

void Screen::startMarquee(int row, std::span<const ScreenCell> text, Motion motion)
{
    touch(row);
    // Returning here also keeps every stored track non-empty, which the modulo in drawMarquee and
    // advance relies on.
    if (text.empty()) {
        rowCells(row).fill(ScreenCell{});
        return;
    }
    Marquee marquee;
    marquee.motion = motion;
    const std::vector<ScreenCell> blanks(ScreenState::kColumns);
    const auto length = static_cast<std::int64_t>(text.size());
    switch (motion) {
    case Motion::Welcome:
        marquee.track.assign(text.begin(), text.end());
        break;
    // The track is 20 blanks then the text, so offset 0 shows a blank row. A 5-cell text gets
    // stopOffset 20, where it sits in columns 0..4.
    case Motion::RightToLeft:
    case Motion::RightToLeftOnce:
        marquee.track = blanks;
        marquee.track.insert(marquee.track.end(), text.begin(), text.end());
        marquee.stopOffset = std::max<std::int64_t>(length, ScreenState::kColumns);
        break;
    case Motion::LeftToRight:
        marquee.track.assign(text.begin(), text.end());
        marquee.track.insert(marquee.track.end(), blanks.begin(), blanks.end());
        // Starting at offset length shows only the blanks. advance then lowers the offset, so the
        // text's last cell enters first at column 0.
        marquee.offset = length;
        break;
    }
    m_marquees[static_cast<std::size_t>(row)] = std::move(marquee);
    drawMarquee(row);
}

void Screen::stopMarquee(int row)
{
    m_marquees[static_cast<std::size_t>(row)].reset();
}

void Screen::drawMarquee(int row)
{
    const Marquee& marquee = *m_marquees[static_cast<std::size_t>(row)];
    const auto size = static_cast<std::int64_t>(marquee.track.size());
    const bool wraps = marquee.motion != Motion::RightToLeftOnce;
    for (int column = 0; column < ScreenState::kColumns; ++column) {
        // Repeating motions read the track round and round; the once motion shows blanks past the
        // track's end.
        std::int64_t index = marquee.offset + column;
        if (wraps)
            index %= size;
        cellAt(row, column) = index < size ? marquee.track[static_cast<std::size_t>(index)] : ScreenCell{};
    }
}

void Screen::setClock(int hours, int minutes)
{
    // Seconds and the part of the current minute already gone are dropped, and a shown clock is
    // not redrawn here.
    m_clockMs = (static_cast<std::int64_t>(hours) * 60 + minutes) * kMinuteMs;
}

void Screen::showClock(bool followsCursor)
{
    touch(kLastRow);
    m_clock = {true, followsCursor};
    drawClock();
}

void Screen::drawClock()
{
    // The minutes since midnight are split into HH and MM; 754 minutes gives 12:34.
    const std::int64_t minutes = m_clockMs / kMinuteMs;
    const int hours = static_cast<int>(minutes / 60);
    const int minute = static_cast<int>(minutes % 60);
    const std::uint8_t text[kClockWidth] = {
        static_cast<std::uint8_t>('0' + hours / 10), static_cast<std::uint8_t>('0' + hours % 10), ':',
        static_cast<std::uint8_t>('0' + minute / 10), static_cast<std::uint8_t>('0' + minute % 10)};
    for (int i = 0; i < kClockWidth; ++i)
        cellAt(kLastRow, ScreenState::kColumns - kClockWidth + i) = cellFor(text[i]);
}

void Screen::hideClock(bool blank)
{
    m_clock.shown = false;
    if (blank)
        for (int i = 0; i < kClockWidth; ++i)
            cellAt(kLastRow, ScreenState::kColumns - kClockWidth + i) = ScreenCell{};
}

void Screen::afterByte()
{
    // Only a clock set to follow the cursor goes here, and its cells are blanked once the cursor
    // is on row 2.
    if (m_clock.shown && m_clock.followsCursor && m_state.row == kLastRow)
        hideClock(true);
}

void Screen::advance(std::int64_t elapsedMs)
{
    // Zero or negative elapsed time changes nothing, not even a marquee's partial step.
    if (elapsedMs <= 0)
        return;
    const std::int64_t minuteBefore = m_clockMs / kMinuteMs;
    // Elapsed time is reduced modulo a day before it is added, so the clock wraps past midnight.
    m_clockMs = (m_clockMs + elapsedMs % kDayMs) % kDayMs;
    if (m_clock.shown && m_clockMs / kMinuteMs != minuteBefore)
        drawClock();

    for (int row = 0; row < ScreenState::kRows; ++row) {
        auto& slot = m_marquees[static_cast<std::size_t>(row)];
        if (!slot)
            continue;
        Marquee& marquee = *slot;
        const auto size = static_cast<std::int64_t>(marquee.track.size());
        // Whole rounds change nothing, and a message that stops needs only so many steps.
        const std::int64_t relevantMs =
            marquee.motion == Motion::RightToLeftOnce
                ? std::min(elapsedMs, kStepMs * (marquee.stopOffset - marquee.offset + 1))
                : elapsedMs % (kStepMs * size);
        // A 25-cell track with 100 ms carried over and 600 ms elapsed makes 2 steps and carries
        // 200 ms.
        const std::int64_t total = marquee.sinceStepMs + relevantMs;
        std::int64_t steps = total / kStepMs;
        marquee.sinceStepMs = total % kStepMs;
        if (steps == 0)
            continue;
        switch (marquee.motion) {
        case Motion::Welcome:
        case Motion::RightToLeft:
            // Offsets of repeating motions stay in 0..size-1. For left to right, + size lifts
            // C++'s negative remainder back into range: offset 2, 5 steps and size 25 give 22.
            marquee.offset = (marquee.offset + steps % size) % size;
            break;
        case Motion::LeftToRight:
            marquee.offset = ((marquee.offset - steps % size) % size + size) % size;
            break;
        case Motion::RightToLeftOnce:
            // The once motion never passes stopOffset, and its slot is freed as soon as it reaches
            // it.
            steps = std::min(steps, marquee.stopOffset - marquee.offset);
            marquee.offset += steps;
            break;
        }
        drawMarquee(row);
        if (marquee.motion == Motion::RightToLeftOnce && marquee.offset >= marquee.stopOffset)
            slot.reset();
    }
}

std::optional<std::int64_t> Screen::msUntilChange() const
{
    std::optional<std::int64_t> next;
    const auto consider = [&next](std::int64_t ms) { next = next ? std::min(*next, ms) : ms; };
    // The sooner of the next marquee step and the next minute of a shown clock; empty when nothing
    // moves.
    for (const auto& marquee : m_marquees)
        if (marquee)
            consider(kStepMs - marquee->sinceStepMs);
    if (m_clock.shown)
        consider(kMinuteMs - m_clockMs % kMinuteMs);
    return next;
}
