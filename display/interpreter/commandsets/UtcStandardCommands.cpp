// UTC standard (UTC/S). 1B 64 hands over to UTC enhanced; the native set's extras (04, 18, 19,
// 1C, 1D, 1E) are taken as well.
#include "display/interpreter/commandsets/CommandSets.h"
#include "display/interpreter/commandsets/LineDisplayFamily.h"

namespace {

using A = LineDisplayFamily::Action;

// These are the same actions as LogicControl but mostly on other bytes. 1B 64 is a two-byte
// command that only requests the switch, and 04 takes one brightness byte n; 18, 19, 1C, 1D and 1E
// map onto the actions that LogicControl's table leaves out.
constexpr CommandEntry kTable[] = {
    {"08", "cursor left, erasing that cell", A::BackSpace},
    {"09", "cursor right", A::Right},
    {"0A", "cursor to the other row; on row 2 in vertical mode scroll up", A::LineFeed},
    {"0D", "cursor to column 1", A::CarriageReturn},
    {"10 p", "cursor to position p (00..27)", A::Position},
    {"11", "normal (overwrite) mode", A::Normal},
    {"12", "vertical scroll mode", A::Vertical},
    {"13", "cursor shown", A::CursorOn},
    {"14", "cursor hidden", A::CursorOff},
    {"1F", "clear, cursor home, settings to power-on", A::Reset},
    {"1B 64", "switch to UTC enhanced", A::SwitchToEnhanced},
    {"04 n", "brightness 20, 40, 60, FF: 20, 40, 60, 100 %", A::Brightness},
    {"1C", "following characters flash", A::FlashOn},
    {"1D", "following characters steady", A::FlashOff},
    {"18", "clear from the cursor to the end of its row", A::ClearToEndOfRow},
    {"19", "clear from the cursor to the end of the screen", A::ClearToEnd},
    {"1E", "clear screen, cursor home", A::ClearHome},
};

class UtcStandardCommands : public LineDisplayFamily
{
public:
    // The behaviour comes entirely from LineDisplayFamily; this class only binds the table.
    UtcStandardCommands() : LineDisplayFamily(kTable) {}
};

} // namespace

namespace CommandSets {

CommandTable utcStandardTable()
{
    // Returns the set's name and table for listing, without building a command set.
    return {"UTC/S", kTable};
}

std::unique_ptr<CommandSet> makeUtcStandard()
{
    // Each call gives a separate instance with its own parser state.
    return std::make_unique<UtcStandardCommands>();
}

} // namespace CommandSets
