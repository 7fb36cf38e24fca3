// DSP800: frames 04 01 letter … 17, each answered with ACK (06) when it is whole and its values are
// in range, else NAK (15). Characters outside frames are written at the cursor with the overwrite
// mode's wrap; other bytes outside frames are ignored.
//
// Demo: 53 k keeps the screen as layer k; 44 L M plays the layers of mask L in turn, two seconds
// each, until the next byte from the host, which puts back what the screen showed before. The
// manner M is accepted (31..37) but every change is a plain cut.
#include "display/interpreter/commandsets/CommandSets.h"

#include <algorithm>

namespace {

// Indexes the actions named in kTable and switched on in run.
enum Action
{
    Position,
    ClearCells,
    PlayDemo,
    SaveLayer,
    SendScreen,
    InternationalSet,
    Initialise,
    SelectPeripheral,
};

// Every frame starts with 04 01, has a letter and parameter bytes, and ends at 17. Cell parameters
// are offset so that 0x31 is cell 0 and 0x58 is cell 39.
constexpr CommandEntry kTable[] = {
    {"04 01 50 q 17", "cursor to cell q (31..58)", Position},
    {"04 01 43 s e 17", "clear cells s..e, cursor to s", ClearCells},
    {"04 01 44 L M 17", "play the demo layers of mask L", PlayDemo},
    {"04 01 53 k 17", "keep the screen as demo layer k (31..33)", SaveLayer},
    {"04 01 54 17", "send the 40 cells to the host", SendScreen},
    {"04 01 49 n 17", "international set n - 30 (30..3A)", InternationalSet},
    {"04 01 25 17", "initialise", Initialise},
    {"04 01 3D n 17", "select peripheral (1..3, 31..33)", SelectPeripheral},
};

// The ACK byte sent when a frame is whole and its values are in range.
constexpr std::uint8_t kAck = 0x06;
// The NAK byte sent for a frame that is out of range, cut off or bad.
constexpr std::uint8_t kNak = 0x15;
// First and last cell codes: 40 codes, cells 0 to 39 in row order.
constexpr std::uint8_t kFirstCell = 0x31;
constexpr std::uint8_t kLastCell = 0x58;
// Time each demo layer stays on screen.
constexpr std::int64_t kLayerMs = 2000;
// Number of demo layers that can be kept; k runs from 0x31 to 0x30 + kLayers.
constexpr int kLayers = 3;

using Cells = std::array<std::array<ScreenCell, ScreenState::kColumns>, ScreenState::kRows>;

class Dsp800Commands : public TableCommandSet
{
public:
    // Frames start with 04 01 and end with 17.
    Dsp800Commands() : TableCommandSet(kTable, Rules{std::array<std::uint8_t, 2>{0x04, 0x01}, 0x17, false}) {}

    // Power-on drops every stored layer and any running demo along with the parser state.
    void powerOn(DisplayContext& context) override
    {
        resetParser();
        m_layers = {};
        m_demo.reset();
        context.resetDisplay(DisplayMode::Overwrite, Screen::VerticalRule::Eager, true);
    }

    // A frame cut off before its 17 is answered with NAK after the base class discards it.
    void abandon(DisplayContext& context) override
    {
        TableCommandSet::abandon(context);
        context.reply(kNak);
    }

    // Whole cycles of the demo are removed before stepping. With 3 layers, sinceMs 1500 and
    // elapsedMs 7000: 7000 % 6000 = 1000, so total = 2500, sinceMs becomes 500 and steps = 1, and
    // the next layer is shown. With one layer steps is always 0, so nothing is redrawn.
    void advance(DisplayContext& context, std::int64_t elapsedMs) override
    {
        if (!m_demo)
            return;
        const auto count = static_cast<std::int64_t>(m_demo->order.size());
        const std::int64_t total = m_demo->sinceMs + elapsedMs % (kLayerMs * count);
        m_demo->sinceMs = total % kLayerMs;
        const std::int64_t steps = total / kLayerMs % count;
        if (steps == 0)
            return;
        m_demo->shown = static_cast<std::size_t>((static_cast<std::int64_t>(m_demo->shown) + steps) % count);
        show(context, *m_layers[m_demo->order[m_demo->shown]]);
    }

    // Returns no time when no demo runs or when it has a single layer, since the screen never
    // changes then. Otherwise it returns the rest of the current 2 s slot: sinceMs 500 gives 1500.
    std::optional<std::int64_t> msUntilChange() const override
    {
        if (!m_demo || m_demo->order.size() < 2)
            return std::nullopt;
        return kLayerMs - m_demo->sinceMs;
    }

protected:
    // The byte that ends the demo first puts back the screen saved when it started, so that byte
    // acts on the original contents.
    void before(DisplayContext& context, std::uint8_t) override
    {
        if (!m_demo)
            return;
        show(context, m_demo->saved);
        m_demo.reset();
    }

    // A frame the parser cannot match is answered with NAK.
    void badFrame(DisplayContext& context) override { context.reply(kNak); }

    // The ACK or NAK always goes out first. For a successful 54 frame it is followed by every cell
    // code, row by row, 40 bytes in all.
    void execute(DisplayContext& context, int action, std::span<const std::uint8_t> p) override
    {
        const bool done = run(context, action, p);
        context.reply(done ? kAck : kNak);
        if (done && action == SendScreen)
            for (const auto& row : context.screen.state().cells)
                for (const ScreenCell& cell : row)
                    context.reply(cell.code);
    }

private:
    // order lists layer indices in playing order, shown indexes into order, sinceMs is the time
    // spent on the current layer, and saved is the screen from before the demo.
    struct Demo
    {
        std::vector<std::size_t> order;
        std::size_t shown = 0;
        std::int64_t sinceMs = 0;
        Cells saved;
    };

    // True for the 40 cell codes 0x31..0x58.
    static bool isCell(std::uint8_t q) { return q >= kFirstCell && q <= kLastCell; }

    static void show(DisplayContext& context, const Cells& cells)
    {
        for (int row = 0; row < ScreenState::kRows; ++row)
            context.screen.setRow(row, cells[static_cast<std::size_t>(row)]);
    }

    bool run(DisplayContext& context, int action, std::span<const std::uint8_t> p)
    {
        Screen& screen = context.screen;
        ScreenState& state = screen.settings();
        switch (action) {
        // The cell code becomes a linear index split into row and column. With 20 columns, 0x45
        // gives index 20, which is row 1, column 0.
        case Position:
            if (!isCell(p[0]))
                return false;
            screen.moveTo((p[0] - kFirstCell) / ScreenState::kColumns,
                          (p[0] - kFirstCell) % ScreenState::kColumns);
            return true;
        // Both ends must be cell codes and s must not come after e; the cursor ends on s.
        case ClearCells:
            if (!isCell(p[0]) || !isCell(p[1]) || p[0] > p[1])
                return false;
            screen.clearCells(p[0] - kFirstCell, p[1] - kFirstCell);
            screen.moveTo((p[0] - kFirstCell) / ScreenState::kColumns,
                          (p[0] - kFirstCell) % ScreenState::kColumns);
            return true;
        // L - 0x30 is a bit mask in which bit k selects layer k if it was kept. L = 0x35 gives 5,
        // which plays layers 0 and 2. If no selected layer was kept, the result is NAK. M is only
        // range-checked.
        case PlayDemo: {
            if (p[0] < 0x31 || p[0] > 0x37 || p[1] < 0x31 || p[1] > 0x37)
                return false;
            Demo demo;
            for (int layer = 0; layer < kLayers; ++layer)
                if (((p[0] - 0x30) >> layer & 1) && m_layers[static_cast<std::size_t>(layer)])
                    demo.order.push_back(static_cast<std::size_t>(layer));
            if (demo.order.empty())
                return false;
            // The current screen is copied before the first layer is drawn so that before can
            // restore it.
            demo.saved = state.cells;
            m_demo = std::move(demo);
            show(context, *m_layers[m_demo->order.front()]);
            return true;
        }
        // k 0x31..0x33 maps to index 0..2 and replaces any layer kept there before.
        case SaveLayer:
            if (p[0] < 0x31 || p[0] > 0x30 + kLayers)
                return false;
            m_layers[static_cast<std::size_t>(p[0] - 0x31)] = state.cells;
            return true;
        // Nothing to change here; execute sends the cell codes after the ACK.
        case SendScreen:
            return true;
        // 0x30..0x3A becomes character type 0..10.
        case InternationalSet:
            if (p[0] < 0x30 || p[0] > 0x3A)
                return false;
            state.charType = p[0] - 0x30;
            return true;
        // Only the display is reset; kept demo layers survive.
        case Initialise:
            context.resetDisplay(DisplayMode::Overwrite, Screen::VerticalRule::Eager, true);
            return true;
        // 0x31..0x33 and raw 1..3 both select peripheral 1..3. Any other byte, such as 0x30, 0x34
        // or 0, gets a NAK.
        case SelectPeripheral: {
            const std::uint8_t value = p[0] >= 0x31 ? static_cast<std::uint8_t>(p[0] - 0x30) : p[0];
            if (value < 1 || value > 3)
                return false;
            context.passThrough.select(value);
            return true;
        }
        }
        // An action with no case is answered with NAK.
        return false;
    }

    // An empty entry means that layer was never kept, and PlayDemo skips it.
    std::array<std::optional<Cells>, kLayers> m_layers{};
    std::optional<Demo> m_demo;
};

} // namespace

namespace CommandSets {

CommandTable dsp800Table()
{
    return {"DSP800", kTable};
}

std::unique_ptr<CommandSet> makeDsp800()
{
    return std::make_unique<Dsp800Commands>();
}

} // namespace CommandSets
