/*
 * Declares the mode numbers of the ten command sets together with a dispatcher that builds a set
 * from its number and a collector of all tables. Each set's source file defines one table
 * accessor, giving a name and the command entries for listing, and one maker returning an owned
 * instance. make and tables both depend on these constants to pick and order the sets.
 */
#pragma once

#include "display/interpreter/CommandSet.h"
#include "display/interpreter/CommandTable.h"

#include <cstdint>
#include <memory>
#include <vector>

// The ten command sets, by their index in CommandLists::kCommandModes.
namespace CommandSets {

// The numbers run from 0 to 9 without gaps; make's switch and the order in tables() both depend on
// these values.
inline constexpr std::int32_t kKx3310 = 0;
inline constexpr std::int32_t kEpson = 1;
inline constexpr std::int32_t kUtcStandard = 2;
inline constexpr std::int32_t kUtcEnhanced = 3;
inline constexpr std::int32_t kAedex = 4;
inline constexpr std::int32_t kAdm788 = 5;
inline constexpr std::int32_t kDsp800 = 6;
inline constexpr std::int32_t kCd5220 = 7;
inline constexpr std::int32_t kEmax = 8;
inline constexpr std::int32_t kLogicControl = 9;
// One past the last mode number, equal to the number of sets.
inline constexpr std::int32_t kCount = 10;

// Numbers not matched by any constant produce the EPSON set.
std::unique_ptr<CommandSet> make(std::int32_t mode);
// Every set's table, in list order.
std::vector<CommandTable> tables();

// Each accessor returns the set's display name and its constant entry table; no set object is
// created.
CommandTable kx3310Table();
CommandTable epsonTable();
CommandTable utcStandardTable();
CommandTable utcEnhancedTable();
CommandTable aedexTable();
CommandTable adm788Table();
CommandTable dsp800Table();
CommandTable cd5220Table();
CommandTable emaxTable();
CommandTable logicControlTable();

// Each maker returns a new set that the caller owns.
std::unique_ptr<CommandSet> makeKx3310();
std::unique_ptr<CommandSet> makeEpson();
std::unique_ptr<CommandSet> makeUtcStandard();
std::unique_ptr<CommandSet> makeUtcEnhanced();
std::unique_ptr<CommandSet> makeAedex();
std::unique_ptr<CommandSet> makeAdm788();
std::unique_ptr<CommandSet> makeDsp800();
std::unique_ptr<CommandSet> makeCd5220();
std::unique_ptr<CommandSet> makeEmax();
std::unique_ptr<CommandSet> makeLogicControl();

} // namespace CommandSets
