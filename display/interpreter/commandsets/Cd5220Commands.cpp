// The CD5220 set. Power-on: overwrite mode, cursor shown, lazy vertical scroll as in EPSON.
// String mode (1B 51 41 / 1B 51 42) takes only further 1B 51 frames, 0C and 18 until 0C or 18
// ends it; a 1B 51 44 message runs until the next byte, which clears row 1 and homes the cursor.
#include "display/interpreter/commandsets/CommandSets.h"
#include "display/interpreter/commandsets/EscPosFamily.h"

namespace {

using A = EscPosFamily::Action;

// Several codes share one action, for example 1B 11 and 1F 01 for overwrite, and 1B 5B 44 and 08
// for cursor left. The 1B 51 entries collect data up to the 0D end byte, and the 1B 62 data is
// complete after kDemoLength bytes. 1B 57 uses the CD5220 window layout (s x1 x2 y), not EPSON's.
// 1B 3D is tagged with the Printer byte role.
constexpr CommandEntry kTable[] = {
    {"1B 11", "overwrite mode", A::Overwrite},
    {"1B 12", "vertical scroll mode", A::VerticalScroll},
    {"1B 13", "horizontal scroll mode", A::HorizontalScroll},
    {"1F 01", "overwrite mode", A::Overwrite},
    {"1F 02", "vertical scroll mode", A::VerticalScroll},
    {"1F 03", "horizontal scroll mode", A::HorizontalScroll},
    {"1B 51 41 [d…] 0D", "string mode, row 1 shows d", A::StringRow1},
    {"1B 51 42 [d…] 0D", "string mode, row 2 shows d", A::StringRow2},
    {"1B 51 44 [d…] 0D", "d scrolls on row 1 until the next byte", A::StringScroll},
    {"1B 5B 44", "cursor left", A::Left},
    {"08", "cursor left", A::Left},
    {"1B 5B 43", "cursor right", A::Right},
    {"09", "cursor right", A::Right},
    {"1B 5B 41", "cursor up", A::Up},
    {"1F 0A", "cursor up", A::Up},
    {"1B 5B 42", "cursor down", A::Down},
    {"0A", "cursor down", A::Down},
    {"1B 5B 48", "cursor home", A::Home},
    {"0B", "cursor home", A::Home},
    {"1B 5B 4C", "cursor to column 1", A::CarriageReturn},
    {"0D", "cursor to column 1", A::CarriageReturn},
    {"1B 5B 52", "cursor to column 20", A::LastColumn},
    {"1F 0D", "cursor to column 20", A::LastColumn},
    {"1B 5B 4B", "cursor to row 2, column 1", A::Bottom},
    {"1F 42", "cursor to row 2, column 1", A::Bottom},
    {"1B 6C x y", "cursor to column x, row y", A::MoveTo},
    {"1B 40", "initialise", A::Initialise},
    {"1B 57 s x1 x2 y", "set (s 1) or cancel (s 0) the scroll window", A::Cd5220Window},
    {"0C", "clear screen, cursor home, end string mode", A::Clear},
    {"18", "clear the cursor's row, end string mode", A::ClearRow},
    {"1B 2A n", "brightness 1..4: 20, 40, 60, 100 %", A::Brightness},
    {"1B 26 s n m …", "define user characters n..m", A::Define},
    {"1B 3F n", "delete user character n", A::Delete},
    {"1B 25 n", "built-in (0) or user (1) characters", A::SelectUserSet},
    {"1B 5F n", "cursor hidden (0) or shown (1)", A::Cursor},
    {"1B 66 n", "international set by letter", A::InternationalLetter},
    {"1B 63 n", "character family by letter", A::CodeFamily},
    {"1B 3D n", "select peripheral", A::SelectPeripheral, ByteRole::Printer},
    {"1B 73 01", "keep the user characters", A::SaveUserChars},
    {"1B 64 01", "take the kept user characters back", A::LoadUserChars},
    {"1B 62 …", "demo message, 40 bytes (not shown)", A::SaveDemo},
    {"1B 23 n", "command type (ignored)", A::CommandType},
    {"1F 40", "self-test: clear, cursor home", A::SelfTest},
    {"1F 45 n", "blink n x 50 ms; 0 steady, FF off", A::Blink},
};

// Differs from the EPSON set only in its table; all behaviour, including string mode, comes from
// EscPosFamily.
class Cd5220Commands : public EscPosFamily
{
public:
    Cd5220Commands() : EscPosFamily(kTable) {}
};

} // namespace

namespace CommandSets {

// The name listed for this set, paired with its table.
CommandTable cd5220Table()
{
    return {"CD5220", kTable};
}

// Returns a new instance owned by the caller.
std::unique_ptr<CommandSet> makeCd5220()
{
    return std::make_unique<Cd5220Commands>();
}

} // namespace CommandSets
