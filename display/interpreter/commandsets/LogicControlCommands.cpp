// LogicControl. Downloaded characters (03 c b1..b5) replace their code's glyph at once, on the
// screen too. Scrolling messages run one cell every 250 ms.
#include "display/interpreter/commandsets/CommandSets.h"
#include "display/interpreter/commandsets/LineDisplayFamily.h"

namespace {

using A = LineDisplayFamily::Action;

// Each entry gives the bytes, with parameters named after them, then a description and the shared
// action. The scroll commands carry free-length data d up to the 0D that ends them, and scroll
// keeps at most 45 of those bytes.
constexpr CommandEntry kTable[] = {
    {"12", "vertical scroll mode", A::Vertical},
    {"11", "normal (overwrite) mode", A::Normal},
    {"04 n", "brightness 20, 40, 60, FF: 20, 40, 60, 100 %", A::Brightness},
    {"08", "cursor left, erasing that cell", A::BackSpace},
    {"09", "cursor right", A::Right},
    {"0A", "cursor to the other row; on row 2 in vertical mode scroll up", A::LineFeed},
    {"0D", "cursor to column 1", A::CarriageReturn},
    {"10 p", "cursor to position p (00..27)", A::Position},
    {"13", "cursor shown", A::CursorOn},
    {"14", "cursor hidden", A::CursorOff},
    {"1F", "clear, cursor home, settings to power-on", A::Reset},
    {"03 c b1 b2 b3 b4 b5", "define character c (20..7F)", A::Download},
    {"05 [d…] 0D", "d scrolls right to left on row 1", A::ScrollRow1},
    {"1B 06 [d…] 0D", "d scrolls right to left on row 2", A::ScrollRow2},
    {"1B 07 [d…] 0D", "d scrolls left to right on row 1", A::ScrollRow1Reverse},
    {"1B 0B [d…] 0D", "d scrolls left to right on row 2", A::ScrollRow2Reverse},
};

class LogicControlCommands : public LineDisplayFamily
{
public:
    // The family constructor supplies the parsing rules, so only the table differs from UTC
    // standard.
    LogicControlCommands() : LineDisplayFamily(kTable) {}
};

} // namespace

namespace CommandSets {

CommandTable logicControlTable()
{
    // Pairs the set's display name with its table, without building a command set.
    return {"LogicControl", kTable};
}

std::unique_ptr<CommandSet> makeLogicControl()
{
    // Each call gives a new instance with its own parser and marquee state.
    return std::make_unique<LogicControlCommands>();
}

} // namespace CommandSets
