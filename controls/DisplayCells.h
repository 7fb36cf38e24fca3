#pragma once

#include "controls/DisplayCell.h"
#include "settings/UserCharTable.h"

#include <cstdint>

// The cells a preview shows: bytes as the display shows them, or the user-defined characters
// themselves.
namespace DisplayCells {

DisplayCell ofByte(std::uint8_t byte, std::int32_t charType, const UserCharTable& userChars);
// number 1..9
DisplayCell ofUserChar(const UserCharTable& userChars, int number);

} // namespace DisplayCells
