#include "link/LineBytes.h"

#include "settings/CommandLists.h"

#include <initializer_list>

namespace LineBytes {

namespace {

enum Mode : std::int32_t
{
    KX3310,
    Epson,
    UtcStandard,
    UtcEnhanced,
    Aedex,
    Adm788,
    Dsp800,
    Cd5220,
    Emax,
    LogicControl,
};

void add(std::vector<std::uint8_t>& bytes, std::initializer_list<std::uint8_t> more)
{
    bytes.insert(bytes.end(), more);
}

void add(std::vector<std::uint8_t>& bytes, const Row& row)
{
    bytes.insert(bytes.end(), row.begin(), row.end());
}

} // namespace

std::vector<std::uint8_t> showTwoRows(std::int32_t commandMode, const Row& row1, const Row& row2)
{
    if (!CommandLists::entry(CommandLists::kCommandModes, commandMode))
        commandMode = CommandLists::kDefaultCommandMode;
    std::vector<std::uint8_t> bytes;
    switch (static_cast<Mode>(commandMode)) {
    case KX3310:
        // Clear and home, then the first row wraps into the second.
        add(bytes, {0x0C});
        add(bytes, row1);
        add(bytes, row2);
        break;
    case Epson:
        add(bytes, {0x0C, 0x1F, 0x24, 0x01, 0x01});
        add(bytes, row1);
        add(bytes, {0x1F, 0x24, 0x01, 0x02});
        add(bytes, row2);
        break;
    case UtcStandard:
    case LogicControl:
        // Clear, overwrite mode (both may start in vertical scroll), then each row by position.
        add(bytes, {0x1F, 0x11, 0x10, 0x00});
        add(bytes, row1);
        add(bytes, {0x10, 0x14});
        add(bytes, row2);
        break;
    case UtcEnhanced:
        add(bytes, {0x1B, 0x75, 0x41});
        add(bytes, row1);
        add(bytes, {0x0D, 0x1B, 0x75, 0x42});
        add(bytes, row2);
        add(bytes, {0x0D});
        break;
    case Aedex:
    case Emax:
        add(bytes, {0x21, 0x23, 0x31});
        add(bytes, row1);
        add(bytes, {0x0D, 0x21, 0x23, 0x32});
        add(bytes, row2);
        add(bytes, {0x0D});
        break;
    case Adm788:
        add(bytes, {0x0C, 0x0E});
        add(bytes, row1);
        add(bytes, {0x0F});
        add(bytes, row2);
        break;
    case Dsp800:
        // Clear cells 1 to 40, then each row from its first cell.
        add(bytes, {0x04, 0x01, 0x43, 0x31, 0x58, 0x17, 0x04, 0x01, 0x50, 0x31, 0x17});
        add(bytes, row1);
        add(bytes, {0x04, 0x01, 0x50, 0x45, 0x17});
        add(bytes, row2);
        break;
    case Cd5220:
        add(bytes, {0x0C, 0x1B, 0x6C, 0x01, 0x01});
        add(bytes, row1);
        add(bytes, {0x1B, 0x6C, 0x01, 0x02});
        add(bytes, row2);
        break;
    }
    return bytes;
}

} // namespace LineBytes
