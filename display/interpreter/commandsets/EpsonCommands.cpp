// The EPSON (ESC/POS) customer-display set. Power-on: overwrite mode, cursor shown, vertical
// scroll with the lazy rule (a full second line stays in view until the next character).
#include "display/interpreter/commandsets/CommandSets.h"
#include "display/interpreter/commandsets/EscPosFamily.h"

namespace {

using A = EscPosFamily::Action;

// 10 n carries the Printer byte role and counts as a command only for the values accepts allows.
// The 1F 3A entry both opens and closes a macro recording. 1B 57 uses the EPSON window layout (n s
// x1 y1 x2 y2).
constexpr CommandEntry kTable[] = {
    {"08", "cursor left", A::Left},
    {"09", "cursor right", A::Right},
    {"0A", "cursor down", A::Down},
    {"1F 0A", "cursor up", A::Up},
    {"0D", "cursor to column 1", A::CarriageReturn},
    {"1F 0D", "cursor to column 20", A::LastColumn},
    {"0B", "cursor home", A::Home},
    {"1F 42", "cursor to row 2, column 1", A::Bottom},
    {"1F 24 x y", "cursor to column x, row y", A::MoveTo},
    {"0C", "clear screen, cursor home", A::Clear},
    {"18", "clear the cursor's row, cursor to its column 1", A::ClearRow},
    {"1F 43 n", "cursor hidden (0) or shown (1)", A::Cursor},
    {"1F 58 n", "brightness 1..4: 20, 40, 60, 100 %", A::Brightness},
    {"1F 45 n", "blink n x 50 ms; 0 steady, FF off", A::Blink},
    {"1B 40", "initialise", A::Initialise},
    {"1B 74 n", "code table", A::CodeTable},
    {"1B 52 n", "international set", A::InternationalSet},
    {"1F 72 n", "reversed characters off (0) or on (1)", A::Reverse},
    {"1F 2E n", "character n with a period", A::WithPeriod},
    {"1F 2C n", "character n with a comma", A::WithComma},
    {"1F 3B n", "character n with a period and a comma", A::WithPeriodAndComma},
    {"1F 23 n m", "annunciator (ignored)", A::Annunciator},
    {"1B 26 s n m …", "define user characters n..m", A::Define},
    {"1B 3F n", "delete user character n", A::Delete},
    {"1B 25 n", "built-in (0) or user (1) characters", A::SelectUserSet},
    {"1B 3D n", "select peripheral", A::SelectPeripheral, ByteRole::Printer},
    {"1B 57 n s x1 y1 x2 y2", "set (s 1) or cancel (s 0) window n", A::EpsonWindow},
    {"1F 3A", "start or end macro definition", A::MacroMark},
    {"1F 5E n m", "run the macro", A::MacroRun},
    {"1F 40", "self-test: clear, cursor home", A::SelfTest},
    {"1F 54 h m", "clear, set the clock to h:m and show it", A::SetClock},
    {"1F 55", "show the clock", A::ShowClock},
    {"1F 76 n", "DTR line (ignored)", A::Dtr},
    {"1B 23 n", "command type (ignored)", A::CommandType},
    {"10 n", "real-time printer request (n 00..08, 10, 12, 14)", A::RealTimeRequest, ByteRole::Printer},
    {"1F 01", "overwrite mode", A::Overwrite},
    {"1F 02", "vertical scroll mode", A::VerticalScroll},
    {"1F 03", "horizontal scroll mode", A::HorizontalScroll},
};

// Supplies only the table; all behaviour comes from EscPosFamily.
class EpsonCommands : public EscPosFamily
{
public:
    EpsonCommands() : EscPosFamily(kTable) {}
};

} // namespace

namespace CommandSets {

// Also the set make falls back to for any unknown mode number.
CommandTable epsonTable()
{
    return {"EPSON(Default)", kTable};
}

// Returns a new instance owned by the caller.
std::unique_ptr<CommandSet> makeEpson()
{
    return std::make_unique<EpsonCommands>();
}

} // namespace CommandSets
