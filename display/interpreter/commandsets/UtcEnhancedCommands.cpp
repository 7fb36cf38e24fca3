// UTC enhanced (UTC/P): frames with the attention code 1B 75. 1B 0F 0D, and 1B 1E 0D as its
// mnemonic "ESC RS CR" reads, hand back to UTC standard.
#include "display/interpreter/commandsets/AttentionFrames.h"
#include "display/interpreter/commandsets/CommandSets.h"

namespace {

using A = AttentionFrameSet::Action;

constexpr CommandEntry kTable[] = {
    {"1B 75 41 [d…] 0D", "row 1 shows d (20)", A::Row1},
    {"1B 75 42 [d…] 0D", "row 2 shows d (20)", A::Row2},
    {"1B 75 44 [d…] 0D", "d (45) scrolls on row 1 continuously", A::Scroll},
    {"1B 75 45 h h 3A m m 0D", "set the clock, show it on row 2", A::Time},
    {"1B 75 46 [d…] 0D", "d (45) scrolls onto row 1 once", A::ScrollOnce},
    {"1B 75 48 n m 0D", "attention code becomes n m", A::Attention},
    {"1B 75 49 [d…] 0D", "both rows show d (40)", A::BothRows},
    {"1B 0F 0D", "switch to UTC standard", A::SwitchToStandard},
    {"1B 1E 0D", "switch to UTC standard", A::SwitchToStandard},
};

class UtcEnhancedCommands : public AttentionFrameSet
{
public:
    UtcEnhancedCommands() : AttentionFrameSet(kTable, {0x1B, 0x75}) {}
};

} // namespace

namespace CommandSets {

CommandTable utcEnhancedTable()
{
    return {"UTC/P", kTable};
}

std::unique_ptr<CommandSet> makeUtcEnhanced()
{
    return std::make_unique<UtcEnhancedCommands>();
}

} // namespace CommandSets
