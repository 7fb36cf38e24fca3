// AEDEX, and EMAX built on it: frames with the attention code 21 23 ("!#"). EMAX takes only the
// frames its one source lists for it.
#include "display/interpreter/commandsets/AttentionFrames.h"
#include "display/interpreter/commandsets/CommandSets.h"

namespace {

using A = AttentionFrameSet::Action;

// Every frame begins with the attention code and ends at 0D, and the letter after 21 23 selects
// the action. The counts in brackets are the limits AttentionFrameSet cuts data to: 20 per row, 40
// for both rows, 45 for a scroll. Both 32 and 42 map to Row2.
constexpr CommandEntry kAedexTable[] = {
    {"21 23 31 [d…] 0D", "row 1 shows d (20)", A::Row1},
    {"21 23 32 [d…] 0D", "row 2 shows d (20)", A::Row2},
    {"21 23 34 [d…] 0D", "d (45) scrolls on row 1 continuously", A::Scroll},
    {"21 23 35 [d…] 0D", "d \"hh:mm\" sets the clock; shows it on row 2", A::Time},
    {"21 23 36 [d…] 0D", "d (45) scrolls onto row 1 once", A::ScrollOnce},
    {"21 23 37 [d…] 0D", "character trapping off (no effect)", A::NoEffect},
    {"21 23 38 n m 0D", "attention code becomes n m", A::Attention},
    {"21 23 39 [d…] 0D", "both rows show d (40)", A::BothRows},
    {"21 23 41 [d…] 0D", "no d: reset; d (45): scrolls on row 1 continuously", A::ResetOrScroll},
    {"21 23 42 [d…] 0D", "row 2 shows d (20)", A::Row2},
};

// EMAX shares the frame format and actions but lists fewer letters. A 37, 41 or 42 frame has no
// entry here, so those frames do nothing under EMAX.
constexpr CommandEntry kEmaxTable[] = {
    {"21 23 31 [d…] 0D", "row 1 shows d (20)", A::Row1},
    {"21 23 32 [d…] 0D", "row 2 shows d (20)", A::Row2},
    {"21 23 34 [d…] 0D", "d (45) scrolls on row 1 continuously", A::Scroll},
    {"21 23 35 [d…] 0D", "d \"hh:mm\" sets the clock; shows it on row 2", A::Time},
    {"21 23 36 [d…] 0D", "d (45) scrolls onto row 1 once", A::ScrollOnce},
    {"21 23 38 n m 0D", "attention code becomes n m", A::Attention},
    {"21 23 39 [d…] 0D", "both rows show d (40)", A::BothRows},
};

// The attention code in force after construction. A 38 frame replaces it through setAttention, and
// reset calls resetAttention.
constexpr std::array<std::uint8_t, 2> kAttention{0x21, 0x23};

// Adds no behaviour of its own; AEDEX and EMAX differ only in the table handed to the constructor.
class AedexCommands : public AttentionFrameSet
{
public:
    explicit AedexCommands(std::span<const CommandEntry> table) : AttentionFrameSet(table, kAttention) {}
};

} // namespace

namespace CommandSets {

CommandTable aedexTable()
{
    return {"AEDEX", kAedexTable};
}

CommandTable emaxTable()
{
    return {"EMAX", kEmaxTable};
}

// Builds the set with the full AEDEX table; the caller owns the result.
std::unique_ptr<CommandSet> makeAedex()
{
    return std::make_unique<AedexCommands>(kAedexTable);
}

// Same class as AEDEX, restricted to the EMAX entries.
std::unique_ptr<CommandSet> makeEmax()
{
    return std::make_unique<AedexCommands>(kEmaxTable);
}

} // namespace CommandSets
