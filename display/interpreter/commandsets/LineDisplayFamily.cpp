/*
 * Turns the actions that UTC standard and LogicControl share into operations on the context's
 * screen. powerOn clears the parser and then calls reset, which is also what the Reset action (1F)
 * runs; that action leaves the parser alone. execute stops a row 1 marquee when the cursor moves
 * on row 1, then dispatches the action. Most actions map straight onto Screen calls, while
 * download and scroll decode the parameters of the LogicControl-only commands. Settings such as
 * the cursor flag and brightness are written directly into the mutable state from
 * screen.settings().
 */
#include "display/interpreter/commandsets/LineDisplayFamily.h"

#include "display/interpreter/commandsets/CommandSets.h"

namespace {

// The linear address of the last cell, counted from 0. For example, with 2 rows of 20 columns it
// is 39 (hex 27), the top of the tables' 10 p range.
constexpr int kLastPosition = ScreenState::kRows * ScreenState::kColumns - 1;

} // namespace

LineDisplayFamily::LineDisplayFamily(std::span<const CommandEntry> table)
    : TableCommandSet(table, Rules{std::nullopt, 0x0D, true})
{
}

void LineDisplayFamily::powerOn(DisplayContext& context)
{
    resetParser();
    // The parser is reset first, so a half-read command from before power-on cannot act on the
    // freshly reset display.
    reset(context);
}

void LineDisplayFamily::reset(DisplayContext& context)
{
    context.resetDisplay(DisplayMode::VerticalScroll, Screen::VerticalRule::Eager, true);
    // LogicControl's downloaded characters take effect without being selected.
    context.screen.glyphs().definedInUse = true;
}

// 03 c b1..b5: the 35 dots row by row from the top left, bit 0 of b1 first.
void LineDisplayFamily::download(DisplayContext& context, std::span<const std::uint8_t> p)
{
    // Codes outside 20..7F are dropped without a change, although the parser has already taken all
    // six parameter bytes.
    const std::uint8_t code = p[0];
    if (code < 0x20 || code > 0x7F)
        return;
    DotGlyph glyph;
    // Dot n is bit n % 8 of byte p[1 + n / 8] and lands at row n / kColumns, column n % kColumns.
    // For example, dot 9 is bit 1 of p[2]; with 5 columns it lights row 1, column 4. Dot 34 is bit
    // 2 of p[5].
    for (int dot = 0; dot < DotGlyph::kRows * DotGlyph::kColumns; ++dot)
        if ((p[1 + static_cast<std::size_t>(dot / 8)] >> (dot % 8)) & 1u)
            glyph.setLit(dot / DotGlyph::kColumns, dot % DotGlyph::kColumns);
    Screen& screen = context.screen;
    // Because reset sets definedInUse, text written after this point picks up the new pattern
    // without a separate select command.
    screen.glyphs().defined[code] = glyph;
    const ScreenState& state = screen.state();
    // Every cell already showing this code gets the new pattern at once. putAt is called only
    // where the pattern actually differs, so unchanged cells are not rewritten.
    for (int row = 0; row < ScreenState::kRows; ++row)
        for (int column = 0; column < ScreenState::kColumns; ++column) {
            ScreenCell cell = state.cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
            if (cell.code == code && cell.pattern != glyph) {
                cell.pattern = glyph;
                screen.putAt(row, column, cell);
            }
        }
}

void LineDisplayFamily::scroll(DisplayContext& context, int row, Screen::Motion motion,
                               std::span<const std::uint8_t> data)
{
    Screen& screen = context.screen;
    std::vector<ScreenCell> cells;
    // At most kMessageLength (45) bytes are used, and control bytes below 0x20 are dropped before
    // each byte becomes a cell through cellFor.
    for (const std::uint8_t byte : data.first(std::min(data.size(), kMessageLength)))
        if (byte >= 0x20)
            cells.push_back(screen.cellFor(byte));
    // This moves the cursor off row 1 when a row 1 message starts. Because execute stops the row 1
    // marquee only while the cursor is on row 0, later cursor moves then leave the message
    // running.
    if (row == 0 && screen.state().row == 0)
        screen.moveTo(1, 0);
    screen.startMarquee(row, cells, motion);
}

void LineDisplayFamily::execute(DisplayContext& context, int action, std::span<const std::uint8_t> p)
{
    Screen& screen = context.screen;
    // settings() gives writable state: cursorVisible and brightness are set on it directly, and
    // state.row / state.column give the cursor for the clear and position actions.
    ScreenState& state = screen.settings();
    // A message on row 1 runs until the cursor moves about on that row.
    if (state.row == 0 && (action == BackSpace || action == Right || action == LineFeed ||
                           action == CarriageReturn || action == Position))
        screen.stopMarquee(0);
    switch (action) {
    case BackSpace:
        // Back space steps left, wrapping to the previous row, and then blanks the cell it lands
        // on.
        screen.leftWrapping();
        screen.putAt(state.row, state.column, ScreenCell{});
        return;
    case Right:
        screen.right();
        return;
    case LineFeed:
        screen.down();
        return;
    case CarriageReturn:
        screen.moveTo(state.row, 0);
        return;
    case Position:
        // A p beyond the last cell is ignored. With 20 columns, p = 0x15 (21) gives row 1, column
        // 1, both counted from 0.
        if (p[0] <= kLastPosition)
            screen.moveTo(p[0] / ScreenState::kColumns, p[0] % ScreenState::kColumns);
        return;
    case Normal:
        screen.setMode(DisplayMode::Overwrite);
        return;
    case Vertical:
        screen.setMode(DisplayMode::VerticalScroll);
        return;
    case CursorOn:
        state.cursorVisible = true;
        return;
    case CursorOff:
        state.cursorVisible = false;
        return;
    case Reset:
        reset(context);
        return;
    case Brightness:
        switch (p[0]) {
        case 0x20:
        case 0x40:
        case 0x60:
            // Only these four values change the brightness, to 20, 40, 60 or 100; any other byte
            // leaves it as it was.
            state.brightness = p[0] == 0x20 ? 20 : p[0] == 0x40 ? 40 : 60;
            return;
        case 0xFF:
            state.brightness = 100;
            return;
        default:
            return;
        }
    case SwitchToEnhanced:
        // This only records the request in the context; the rest of this action still runs in this
        // set.
        context.switchRequest = CommandSets::kUtcEnhanced;
        return;
    case FlashOn:
    case FlashOff:
        screen.setAttribute(CellAttribute::Flashing, action == FlashOn);
        return;
    case ClearToEndOfRow:
        // clearCells takes an inclusive range of linear addresses, here from the cursor to the
        // last column of the cursor's row.
        screen.clearCells(state.row * ScreenState::kColumns + state.column,
                          state.row * ScreenState::kColumns + ScreenState::kColumns - 1);
        return;
    case ClearToEnd:
        screen.clearCells(state.row * ScreenState::kColumns + state.column, kLastPosition);
        return;
    case ClearHome:
        screen.clear();
        return;
    case Download:
        download(context, p);
        return;
    case ScrollRow1:
        // Rows are counted from 0: ScrollRow1 is row 0. The Reverse forms run left to right.
        scroll(context, 0, Screen::Motion::RightToLeft, p);
        return;
    case ScrollRow2:
        scroll(context, 1, Screen::Motion::RightToLeft, p);
        return;
    case ScrollRow1Reverse:
        scroll(context, 0, Screen::Motion::LeftToRight, p);
        return;
    case ScrollRow2Reverse:
        scroll(context, 1, Screen::Motion::LeftToRight, p);
        return;
    }
}
