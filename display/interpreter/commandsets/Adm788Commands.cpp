// ADM788: single-byte codes, no cursor addressing. Characters are written at the cursor with the
// overwrite mode's wrap. "Field 1" and "field 2" are taken to be the two rows; parameters of
// 10, 11 and 12 are accepted as binary (1..7) and as ASCII digits ('1'..'7').
#include "display/interpreter/commandsets/CommandSets.h"

namespace {

// Action values are the third field of the kTable entries and are switched on in execute; 1E and
// 1F reuse ClearRow1 and ClearRow2 instead of having their own values.
enum Action
{
    Clear,
    CarriageReturn,
    ClearRow1,
    ClearRow2,
    Period,
    BlinkRow,
    SteadyRow,
};

// The bytes after a code in each pattern ("n") are its parameters, passed to execute as p; each
// entry maps one code to one Action.
constexpr CommandEntry kTable[] = {
    {"0C", "clear screen, cursor home", Clear},
    {"0D", "cursor to column 1", CarriageReturn},
    {"0E", "clear row 1, cursor to its column 1", ClearRow1},
    {"0F", "clear row 2, cursor to its column 1", ClearRow2},
    {"10 n", "period before the last n (1..7) cells of row 1", Period},
    {"11 n", "row n (1, 2) blinks", BlinkRow},
    {"12 n", "row n (1, 2) stops blinking", SteadyRow},
    {"1E", "clear field 1 (row 1), cursor to its start", ClearRow1},
    {"1F", "clear field 2 (row 2), cursor to its start", ClearRow2},
};

// Maps an ASCII digit to its value and leaves every other byte unchanged, so 0x33 ('3') and 0x03
// both give 3; the callers' range checks then reject anything else, such as 0x0A staying 10.
int numberOf(std::uint8_t n)
{
    return n >= '0' && n <= '9' ? n - '0' : n;
}

class Adm788Commands : public TableCommandSet
{
public:
    Adm788Commands() : TableCommandSet(kTable, Rules{}) {}

    // The parser is reset before the display, so a code whose parameter had not yet arrived is
    // dropped and not applied to the fresh screen.
    void powerOn(DisplayContext& context) override
    {
        resetParser();
        context.resetDisplay(DisplayMode::Overwrite, Screen::VerticalRule::Eager, false);
    }

protected:
    void execute(DisplayContext& context, int action, std::span<const std::uint8_t> p) override
    {
        Screen& screen = context.screen;
        ScreenState& state = screen.settings();
        switch (action) {
        case Clear:
            screen.clear();
            return;
        case CarriageReturn:
            // Keeps the row from the screen settings and only moves the cursor to column 0.
            screen.moveTo(state.row, 0);
            return;
        case ClearRow1:
            screen.clearRow(0);
            screen.moveTo(0, 0);
            return;
        case ClearRow2:
            screen.clearRow(1);
            screen.moveTo(1, 0);
            return;
        // At most one cell of row 1 carries the period: the marked cell gets it and every other
        // cell loses it. With 20 columns, n = 2 marks index 17, so indices 18 and 19 follow the
        // period.
        case Period: {
            const int n = numberOf(p[0]);
            // Values outside 1..7, after digit mapping, leave row 1 as it is.
            if (n < 1 || n > 7)
                return;
            for (int column = 0; column < ScreenState::kColumns; ++column) {
                ScreenCell cell = state.cells[0][static_cast<std::size_t>(column)];
                const bool marked = column == ScreenState::kColumns - 1 - n;
                cell.attributes =
                    static_cast<std::uint8_t>(marked ? cell.attributes | CellAttribute::Period
                                                     : cell.attributes & ~CellAttribute::Period);
                // Only cells whose attributes really changed are rewritten through putAt.
                if (cell != state.cells[0][static_cast<std::size_t>(column)])
                    screen.putAt(0, column, cell);
            }
            return;
        }
        // Both actions share the row check; the action alone decides the stored flag. Row 1 maps
        // to index 0, and any other row number is ignored.
        case BlinkRow:
        case SteadyRow: {
            const int row = numberOf(p[0]);
            if (row == 1 || row == 2)
                state.rowBlink[static_cast<std::size_t>(row - 1)] = action == BlinkRow;
            return;
        }
        }
    }
};

} // namespace

namespace CommandSets {

// Pairs the listed name with the table so the command list can be shown without building the set.
CommandTable adm788Table()
{
    return {"ADM788", kTable};
}

// Returns a new instance that the caller owns.
std::unique_ptr<CommandSet> makeAdm788()
{
    return std::make_unique<Adm788Commands>();
}

} // namespace CommandSets
