/*
 * Turns a command-mode number into a new command-set instance and gathers every set's table, in
 * mode order, for listing.
 */
#include "display/interpreter/commandsets/CommandSets.h"

namespace CommandSets {

// Any number not matched, including kEpson itself and out-of-range values such as -1 or 10,
// produces the EPSON set.
std::unique_ptr<CommandSet> make(std::int32_t mode)
{
    switch (mode) {
    case kKx3310:
        return makeKx3310();
    case kUtcStandard:
        return makeUtcStandard();
    case kUtcEnhanced:
        return makeUtcEnhanced();
    case kAedex:
        return makeAedex();
    case kAdm788:
        return makeAdm788();
    case kDsp800:
        return makeDsp800();
    case kCd5220:
        return makeCd5220();
    case kEmax:
        return makeEmax();
    case kLogicControl:
        return makeLogicControl();
    default:
        return makeEpson();
    }
}

// The position of each table in the vector equals its mode constant: kx3310 at 0 through
// logicControl at 9. Reordering the list breaks that match.
std::vector<CommandTable> tables()
{
    return {kx3310Table(), epsonTable(),  utcStandardTable(), utcEnhancedTable(), aedexTable(),
            adm788Table(), dsp800Table(), cd5220Table(),      emaxTable(),        logicControlTable()};
}

} // namespace CommandSets
