/*
 * Holds the user-defined character table being edited, and the number of the current character, as
 * globals shared by the functions here. Each record's column byte carries that column's dots: row
 * r sits in bit 7 - r. toBytes() and recordFromBytes() convert records to and from the image
 * layout: a code byte followed by the columns.
 */
#include "settings/UserCharTable.h"

#include <algorithm>

UserCharTable g_UserChars{};
std::int8_t g_nCurChar = 0;

namespace UserChars {

namespace {

bool isOnGrid(DotPlace place)
{
    return place.row >= 1 && place.row <= kDotRows && place.column >= 1 && place.column <= kDotColumns;
}

} // namespace

std::uint8_t dotMask(int row)
{
    if (row < 1 || row > kDotRows)
        return 0;
    // Row 1 gives 1 << 6 = 0x40; a row off the grid gives 0, so it sets or tests nothing.
    return static_cast<std::uint8_t>(1u << (7 - row));
}

bool isDotLit(const UserCharRecord& record, DotPlace place)
{
    if (!isOnGrid(place))
        return false;
    // Column c is stored at index c - 1, since places count from 1.
    return (record.columns[static_cast<std::size_t>(place.column - 1)] & dotMask(place.row)) != 0;
}

void setDot(UserCharRecord& record, DotPlace place, bool lit)
{
    if (!isOnGrid(place))
        return;
    std::uint8_t& column = record.columns[static_cast<std::size_t>(place.column - 1)];
    if (lit)
        column = static_cast<std::uint8_t>(column | dotMask(place.row));
    else
        column = static_cast<std::uint8_t>(column & ~dotMask(place.row));
}

void clearPattern(UserCharRecord& record)
{
    record.columns.fill(0);
}

void reset(UserCharTable& table, std::int8_t& current)
{
    table.fill(UserCharRecord{});
    // Character numbers count from 1.
    current = 1;
}

UserCharRecord& currentRecord()
{
    // Before the character page first resets the table the number is still 0; the first record
    // stands in rather than a read outside the table.
    const int number = std::clamp<int>(g_nCurChar, 1, kUserCharCount);
    return g_UserChars[static_cast<std::size_t>(number - 1)];
}

std::array<std::uint8_t, sizeof(UserCharTable)> toBytes(const UserCharTable& table)
{
    std::array<std::uint8_t, sizeof(UserCharTable)> bytes{};
    auto out = bytes.begin();
    for (const UserCharRecord& record : table) {
        *out++ = record.code;
        out = std::copy(record.columns.begin(), record.columns.end(), out);
    }
    return bytes;
}

UserCharRecord recordFromBytes(const std::uint8_t* sixBytes)
{
    UserCharRecord record;
    // The first byte is the code, and the next kDotColumns bytes are the columns in order.
    record.code = sixBytes[0];
    std::copy_n(sixBytes + 1, kDotColumns, record.columns.begin());
    return record;
}

} // namespace UserChars
