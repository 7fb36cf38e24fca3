/*
 * Shared engine for the EPSON and CD5220 sets. TableCommandSet parses bytes against the chosen
 * table with 0D as the frame end and calls accepts, progress, before, text and execute here. State
 * kept across commands includes string mode, a flag for a scroll that runs until the next byte, a
 * macro recording buffer and a saved copy of the user glyphs. before handles every byte for the
 * one-shot scroll and macro recording. execute first drops actions that string mode forbids and
 * then applies the rest to the Screen. A macro is replayed through replay, and context.replaying
 * stops it from being recorded again or run inside itself.
 */
#include "display/interpreter/commandsets/EscPosFamily.h"

#include <algorithm>

namespace {

// The two bytes of a 1F 3A mark, used to trim the closing mark from a recording.
constexpr std::uint8_t kUs = 0x1F;
constexpr std::uint8_t kMacroMark = 0x3A;
// Zero-based index of the last column, the target of 1F 0D.
constexpr int kLastColumn = ScreenState::kColumns - 1;

// Maps 1..4 to 20, 40, 60 and 100 percent; 0 or 5 gives nothing, so the brightness is left
// unchanged.
std::optional<int> brightnessOf(std::uint8_t n)
{
    static constexpr int kLevels[] = {20, 40, 60, 100};
    if (n < 1 || n > 4)
        return std::nullopt;
    return kLevels[n - 1];
}

// 0/1, also as the digits '0'/'1'.
std::optional<bool> switchOf(std::uint8_t n)
{
    if (n == 0 || n == '0')
        return false;
    if (n == 1 || n == '1')
        return true;
    return std::nullopt;
}

// EPSON code tables: those that plainly are one of the Character Type entries.
std::optional<std::int32_t> charTypeOfCodeTable(std::uint8_t n)
{
    switch (n) {
    case 0:
        return 0; // PC437
    case 1:
        return 8; // Katakana
    case 3:
        return 16; // Portuguese
    case 5:
        return 18; // Nordic
    case 6:
        return 12; // Russian
    case 7:
        return 11; // Slavonic
    default:
        return std::nullopt;
    }
}

// Maps the letter of 1B 66 to a character type; unlisted letters leave it unchanged.
std::optional<std::int32_t> charTypeOfLetter(std::uint8_t letter)
{
    switch (letter) {
    case 'A':
        return 0;
    case 'D':
        return 4;
    case 'E':
        return 10;
    case 'F':
        return 1;
    case 'G':
        return 2;
    case 'I':
        return 6;
    case 'J':
        return 8;
    case 'L':
        return 11;
    case 'N':
        return 9;
    case 'R':
        return 12;
    case 'S':
        return 7;
    case 'U':
        return 3;
    case 'W':
        return 5;
    default:
        return std::nullopt;
    }
}

// Maps the letter of 1B 63 to a character type; only four letters are recognised.
std::optional<std::int32_t> charTypeOfFamily(std::uint8_t letter)
{
    switch (letter) {
    case 'A':
        return 0;
    case 'J':
        return 8;
    case 'L':
        return 11;
    case 'R':
        return 12;
    default:
        return std::nullopt;
    }
}

// Both bounds are inclusive.
bool inRange(std::uint8_t value, int low, int high)
{
    return value >= low && value <= high;
}

} // namespace

// There is no frame start code; 0x0D ends framed data.
EscPosFamily::EscPosFamily(std::span<const CommandEntry> table)
    : TableCommandSet(table, Rules{std::nullopt, 0x0D, true})
{
}

// Only power-on clears the macro, the recording state and the saved user characters. initialise
// leaves them alone, so 1B 40 keeps a recorded macro and saved glyphs.
void EscPosFamily::powerOn(DisplayContext& context)
{
    resetParser();
    m_macro.clear();
    m_bRecording = false;
    m_saved = {};
    initialise(context);
}

// Besides resetting the display, ends string mode and any scroll waiting for the next byte.
void EscPosFamily::initialise(DisplayContext& context)
{
    context.resetDisplay(DisplayMode::Overwrite, Screen::VerticalRule::Lazy, true);
    m_bStringMode = false;
    m_bScrollingUntilCommand = false;
}

// The first byte after a 1B 51 44 scroll clears row 1 and homes the cursor before that byte is
// handled. While recording, each byte is appended up to kMacroLimit, except during replay. The
// closing 1F 3A is recorded too, which is why MacroMark trims it.
void EscPosFamily::before(DisplayContext& context, std::uint8_t byte)
{
    if (m_bScrollingUntilCommand) {
        m_bScrollingUntilCommand = false;
        context.screen.clearRow(0);
        context.screen.home();
    }
    if (m_bRecording && !context.replaying && m_macro.size() < kMacroLimit)
        m_macro.push_back(byte);
}

// In string mode printable bytes are settled as ignored instead of being written at the cursor.
void EscPosFamily::text(DisplayContext& context, std::uint8_t byte)
{
    if (m_bStringMode) {
        context.settle(ByteRole::Ignored, 1);
        return;
    }
    TableCommandSet::text(context, byte);
}

// Only these actions run in string mode. Clear and ClearRow are the ones that end it, and the
// string frames can replace its rows.
bool EscPosFamily::allowedInStringMode(int action)
{
    return action == Clear || action == ClearRow || action == StringRow1 || action == StringRow2 ||
           action == StringScroll || action == SelectPeripheral || action == RealTimeRequest;
}

// 10 n is a real-time printer request only for the values ESC/POS printers define.
bool EscPosFamily::accepts(int action, std::span<const std::uint8_t> p) const
{
    if (action != RealTimeRequest)
        return true;
    return p[0] <= 0x08 || p[0] == 0x10 || p[0] == 0x12 || p[0] == 0x14;
}

// 1B 26 s n m, then for each code n..m one byte a and a x s column bytes. Each character is
// defined as soon as its columns are in, and its bytes settled.
bool EscPosFamily::progress(DisplayContext& context, int action, std::vector<std::uint8_t>& parameters)
{
    if (action == SaveDemo)
        return parameters.size() == kDemoLength;
    if (action != Define)
        return true;
    if (parameters.size() < 3)
        return false;
    const std::uint8_t s = parameters[0];
    const std::uint8_t first = parameters[1];
    const std::uint8_t last = parameters[2];
    if (first > last)
        return true;
    if (parameters.size() == 3)
        return false;
    const std::size_t columns = parameters[3];
    if (parameters.size() < 4 + columns * s)
        return false;
    if (s == 1 && first >= 0x20 && columns <= 5 && !m_bStringMode)
        define(context, first, std::span(parameters).subspan(4, columns));
    context.settleAll(ByteRole::Command);
    if (first == last)
        return true;
    parameters.resize(3);
    parameters[1] = static_cast<std::uint8_t>(first + 1);
    return false;
}

// Bit r of a column byte lights dot row r in that column: 0x05 lights rows 0 and 2. The glyph
// replaces any earlier definition of code.
void EscPosFamily::define(DisplayContext& context, std::uint8_t code, std::span<const std::uint8_t> columns)
{
    DotGlyph glyph;
    for (std::size_t column = 0; column < columns.size(); ++column)
        for (int row = 0; row < DotGlyph::kRows; ++row)
            if ((columns[column] >> row) & 1u)
                glyph.setLit(row, static_cast<int>(column));
    context.screen.glyphs().defined[code] = glyph;
}

// Codes below 0x20 are dropped. Otherwise the attribute is ORed onto the cell and it is written at
// the cursor like ordinary text.
void EscPosFamily::writeMarked(DisplayContext& context, std::uint8_t code, std::uint8_t attribute)
{
    if (code < 0x20)
        return;
    ScreenCell cell = context.screen.cellFor(code);
    cell.attributes = static_cast<std::uint8_t>(cell.attributes | attribute);
    context.screen.write(cell);
}

// Keeps at most kStringRowLength printable bytes and enters string mode after the row is written.
void EscPosFamily::stringRow(DisplayContext& context, int row, std::span<const std::uint8_t> data)
{
    std::vector<ScreenCell> cells;
    for (const std::uint8_t byte : data)
        if (byte >= 0x20 && cells.size() < kStringRowLength)
            cells.push_back(context.screen.cellFor(byte));
    context.screen.setRow(row, cells);
    m_bStringMode = true;
}

void EscPosFamily::execute(DisplayContext& context, int action, std::span<const std::uint8_t> p)
{
    // Actions that string mode forbids are dropped without any effect.
    if (m_bStringMode && !allowedInStringMode(action))
        return;
    Screen& screen = context.screen;
    ScreenState& state = screen.settings();
    switch (action) {
    case Left:
        screen.left();
        return;
    case Right:
        screen.right();
        return;
    case Down:
        screen.down();
        return;
    case Up:
        screen.up();
        return;
    case CarriageReturn:
        screen.moveTo(state.row, 0);
        return;
    case LastColumn:
        screen.moveTo(state.row, kLastColumn);
        return;
    case Home:
        screen.home();
        return;
    case Bottom:
        screen.moveTo(1, 0);
        return;
    // x is column 1..20 and y is row 1..2, both turned into zero-based values: 1F 24 05 02 moves
    // to row 1, column 4. Values out of range are ignored.
    case MoveTo:
        if (inRange(p[0], 1, 20) && inRange(p[1], 1, 2))
            screen.moveTo(p[1] - 1, p[0] - 1);
        return;
    case Clear:
        m_bStringMode = false;
        screen.clear();
        return;
    // Clears the row the cursor is on, returns the cursor to its column 0 and ends string mode.
    case ClearRow:
        m_bStringMode = false;
        screen.clearRow(state.row);
        screen.moveTo(state.row, 0);
        return;
    case Cursor:
        if (const auto on = switchOf(p[0]))
            state.cursorVisible = *on;
        return;
    case Brightness:
        if (const auto level = brightnessOf(p[0]))
            state.brightness = *level;
        return;
    // Stored raw, with no range check.
    case Blink:
        state.blink = p[0];
        return;
    case Initialise:
        initialise(context);
        return;
    case CodeTable:
        if (const auto type = charTypeOfCodeTable(p[0]))
            state.charType = *type;
        return;
    // Raw values 0..0x0C become the character type directly; larger values are ignored.
    case InternationalSet:
        if (p[0] <= 0x0C)
            state.charType = p[0];
        return;
    case InternationalLetter:
        if (const auto type = charTypeOfLetter(p[0]))
            state.charType = *type;
        return;
    case CodeFamily:
        if (const auto type = charTypeOfFamily(p[0]))
            state.charType = *type;
        return;
    case Reverse:
        if (const auto on = switchOf(p[0]))
            screen.setAttribute(CellAttribute::Reversed, *on);
        return;
    case WithPeriod:
        writeMarked(context, p[0], CellAttribute::Period);
        return;
    case WithComma:
        writeMarked(context, p[0], CellAttribute::Comma);
        return;
    case WithPeriodAndComma:
        writeMarked(context, p[0], CellAttribute::Period | CellAttribute::Comma);
        return;
    case Delete:
        screen.glyphs().defined[p[0]].reset();
        return;
    case SelectUserSet:
        if (const auto on = switchOf(p[0]))
            screen.glyphs().definedInUse = *on;
        return;
    // s 0 removes the window whatever the other bytes are. With s 1 and a valid box, a window on
    // one row bounds the scroll, while a box over both rows also removes the window. Example: 01
    // 01 03 02 10 02 gives row 1, columns 2..15.
    case EpsonWindow: {
        // n s x1 y1 x2 y2; only a window on one row bounds the horizontal scroll.
        const bool valid = inRange(p[0], 1, 4) && inRange(p[2], 1, 20) && inRange(p[4], 1, 20) &&
                           inRange(p[3], 1, 2) && inRange(p[5], 1, 2) && p[2] <= p[4] && p[3] <= p[5];
        if (p[1] == 0)
            screen.setWindow(std::nullopt);
        else if (p[1] == 1 && valid)
            screen.setWindow(p[3] == p[5] ? std::optional(Screen::Window{p[3] - 1, p[2] - 1, p[4] - 1})
                                          : std::nullopt);
        return;
    }
    // The CD5220 window always lies on a single row; columns x1..x2 must be ordered, or the
    // command is ignored.
    case Cd5220Window:
        // s x1 x2 y
        if (p[0] == 0)
            screen.setWindow(std::nullopt);
        else if (p[0] == 1 && inRange(p[1], 1, 20) && inRange(p[2], 1, 20) && p[1] <= p[2] &&
                 inRange(p[3], 1, 2))
            screen.setWindow(Screen::Window{p[3] - 1, p[1] - 1, p[2] - 1});
        return;
    // The first mark starts an empty recording. The second stops it and trims the trailing 1F 3A.
    // Marks met during a replay are ignored.
    case MacroMark:
        if (context.replaying)
            return;
        if (!m_bRecording) {
            m_bRecording = true;
            m_macro.clear();
            return;
        }
        m_bRecording = false;
        if (m_macro.size() >= 2 && m_macro[m_macro.size() - 2] == kUs && m_macro.back() == kMacroMark)
            m_macro.resize(m_macro.size() - 2);
        return;
    // A macro runs neither while one is being recorded nor during a replay, so it cannot start
    // itself.
    case MacroRun:
        if (!context.replaying && !m_bRecording)
            replay(context, m_macro);
        return;
    case SelfTest:
        screen.clear();
        return;
    // Hours and minutes are binary values; hours above 23 or minutes above 59 change nothing, not
    // even the screen.
    case SetClock:
        if (p[0] > 23 || p[1] > 59)
            return;
        screen.clear();
        screen.setClock(p[0], p[1]);
        screen.showClock(true);
        return;
    case ShowClock:
        screen.showClock(true);
        return;
    case Overwrite:
        screen.setMode(DisplayMode::Overwrite);
        return;
    case VerticalScroll:
        screen.setMode(DisplayMode::VerticalScroll);
        return;
    case HorizontalScroll:
        screen.setMode(DisplayMode::HorizontalScroll);
        return;
    case StringRow1:
        stringRow(context, 0, p);
        return;
    case StringRow2:
        stringRow(context, 1, p);
        return;
    // Keeps at most kStringScrollLength printable bytes. The next byte stops the scroll only if
    // the marquee really runs on row 0.
    case StringScroll: {
        std::vector<ScreenCell> cells;
        for (const std::uint8_t byte : p)
            if (byte >= 0x20 && cells.size() < kStringScrollLength)
                cells.push_back(screen.cellFor(byte));
        screen.startMarquee(0, cells, Screen::Motion::RightToLeft);
        m_bScrollingUntilCommand = screen.marqueeOn(0);
        return;
    }
    // Copies the whole table of user-defined glyphs.
    case SaveUserChars:
        m_saved = screen.glyphs().defined;
        return;
    // Before any save, this restores the empty table set at power-on.
    case LoadUserChars:
        screen.glyphs().defined = m_saved;
        return;
    // Define is handled in progress as its bytes arrive; the other actions here have no effect on
    // the display.
    case Define:
    case Annunciator:
    case SelectPeripheral:
    case Dtr:
    case CommandType:
    case RealTimeRequest:
    case SaveDemo:
        return;
    }
}
