#pragma once

#include "display/interpreter/ScreenState.h"
#include "settings/UserCharTable.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The glyphs shown in place of a character's own: the nine configured characters from power-on,
// and those defined at run time, which win while they are in use.
struct UserGlyphs
{
    std::array<std::optional<DotGlyph>, 256> configured{};
    std::array<std::optional<DotGlyph>, 256> defined{};
    bool definedInUse = false;

    static UserGlyphs fromTable(const UserCharTable& table);
    std::optional<DotGlyph> patternOf(std::uint8_t code) const;

    friend bool operator==(const UserGlyphs&, const UserGlyphs&) = default;
};

// The 2 x 20 display memory every command set writes into: cells, cursor, the three display modes
// with their end-of-line rules, and what moves by itself (scrolling messages, the clock).
//
// Pending wrap. In vertical scroll mode with the lazy rule, and in horizontal scroll mode, writing
// the last cell does not move the cursor on at once: the cursor stays on that cell with the
// advance deferred, so that a full line stays in view. The next character performs the deferred
// advance (scroll or shift) before it is stored; HT performs it and then moves once more; cursor
// left only drops it (the cursor is then on the cell just written); every other cursor command
// drops it and acts from the cell the cursor is on.
class Screen
{
public:
    enum class VerticalRule
    {
        Eager, // scroll as the last cell of row 2 is written
        Lazy,  // scroll when a character arrives after the last cell was written
    };
    enum class Motion
    {
        Welcome,         // a 20-cell window running right to left round the text, from its start
        RightToLeft,     // enters at the right, leaves at the left, again and again
        RightToLeftOnce, // enters at the right and stops once it has come fully in
        LeftToRight,     // enters at the left, leaves at the right, again and again
    };
    struct Window
    {
        int row = 0;
        int first = 0;
        int last = ScreenState::kColumns - 1;
        friend bool operator==(const Window&, const Window&) = default;
    };

    static constexpr int kStepMs = 250;
    static constexpr std::int64_t kDayMs = 24LL * 60 * 60 * 1000;

    const ScreenState& state() const { return m_state; }
    ScreenState& settings() { return m_state; }
    UserGlyphs& glyphs() { return m_glyphs; }
    const UserGlyphs& glyphs() const { return m_glyphs; }

    // Blank, cursor home, nothing moving, no window, no attributes; the clock keeps running.
    void reset(DisplayMode mode, VerticalRule rule);

    // The cell a byte becomes if written now: current character type, pattern and attributes.
    ScreenCell cellFor(std::uint8_t code) const;
    void setAttribute(std::uint8_t attribute, bool on);

    void type(std::uint8_t code) { write(cellFor(code)); }
    void write(const ScreenCell& cell);
    // A whole row, blank-padded, cursor untouched.
    void setRow(int row, std::span<const ScreenCell> cells);
    void putAt(int row, int column, const ScreenCell& cell);

    void right();
    void left();
    // Cursor left with the overwrite mode's wrap whatever the mode (UTC-style back space).
    void leftWrapping();
    void down();
    void up();
    void moveTo(int row, int column);
    void home() { moveTo(0, 0); }

    void clear();
    void clearRow(int row);
    // Linear positions 0..39, both included.
    void clearCells(int first, int last);
    void scrollUp();
    void scrollDown();

    void setMode(DisplayMode mode);
    void setWindow(std::optional<Window> window);

    // An empty text only blanks the row.
    void startMarquee(int row, std::span<const ScreenCell> text, Motion motion);
    bool marqueeOn(int row) const { return m_marquees[static_cast<std::size_t>(row)].has_value(); }
    void stopMarquee(int row);

    // The clock counts from power-on unless set; shown as HH:MM at the right end of row 2.
    void setClock(int hours, int minutes);
    void resetClock() { m_clockMs = 0; }
    // followsCursor: it disappears once the cursor reaches row 2.
    void showClock(bool followsCursor);

    // Called after every byte: a clock that follows the cursor gives way to it.
    void afterByte();
    void advance(std::int64_t elapsedMs);
    std::optional<std::int64_t> msUntilChange() const;

private:
    // The vertical scroll the last cell of row 2 deferred, done now: row 2 moves up, cursor to its start.
    void scrollIfPending();
    // Cursor down (edge the last row) or up (edge the first) as the display mode has it; scroll is
    // what the vertical scroll mode does at the edge.
    void towardRow(int edge, void (Screen::*scroll)());
    struct Marquee
    {
        std::vector<ScreenCell> track;
        Motion motion = Motion::RightToLeft;
        std::int64_t offset = 0;
        std::int64_t stopOffset = 0;
        std::int64_t sinceStepMs = 0;
    };
    struct ClockShow
    {
        bool shown = false;
        bool followsCursor = false;
    };

    std::array<ScreenCell, ScreenState::kColumns>& rowCells(int row)
    {
        return m_state.cells[static_cast<std::size_t>(row)];
    }
    ScreenCell& cellAt(int row, int column) { return rowCells(row)[static_cast<std::size_t>(column)]; }
    // The columns the cursor's line scrolls between in horizontal mode.
    std::pair<int, int> lineEdges() const;
    void shiftLeft(int first, int last);
    void shiftRight(int first, int last);
    void advanceOverwrite();
    void advanceVertical();
    // Something other than its own motion changes a row: a message on it stops, a clock on it goes.
    void touch(int row);
    void drawMarquee(int row);
    void drawClock();
    void hideClock(bool blank);

    ScreenState m_state;
    UserGlyphs m_glyphs;
    VerticalRule m_rule = VerticalRule::Eager;
    bool m_pendingWrap = false;
    std::uint8_t m_attributes = 0;
    std::optional<Window> m_window;
    std::array<std::optional<Marquee>, ScreenState::kRows> m_marquees;
    std::int64_t m_clockMs = 0;
    ClockShow m_clock;
};
