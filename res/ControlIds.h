#pragma once

#include "settings/ImageLayout.h"

// The numeric IDs of the controls, one enum per dialog template. Templates, pages, the window
// and the tests name controls only through these.

// Template 100, the About box.
namespace AboutId {
enum Id : int
{
    Ok = 1,
};
} // namespace AboutId

// Template 102, the main window.
namespace MainId {
enum Id : int
{
    Port = 1000,
    PortSettings = 1001,
    OpenCom = 1002,
    Load = 1003,
    Save = 1004,
    SetAllDefault = 1005,
    DownloadSetting = 1006,
    Tabs = 1007,
    ReceiveText = 1009,
    SendText = 1011,
    ReceiveHex = 1012,
    GetSetting = 1013,
    SendHex = 1014,
    ClearReceive = 1015,
    ClearSend = 1016,
    Send = 1017,
};
} // namespace MainId

// Template 130, the Command Setting page.
namespace CommandId {
enum Id : int
{
    CharType = 1000,
    CommandMode = 1001,
    BaudRate = 1018,
    Passthru = 1019,
};
} // namespace CommandId

// Template 131, the Welcome page. The 60 cells follow each other: message 1's twenty, then
// message 2's forty.
namespace WelcomeId {
enum Id : int
{
    Ascii1 = 1020,
    Hex1 = 1021,
    Ascii2 = 1022,
    Hex2 = 1023,
    Clear1 = 1024,
    Clear2 = 1025,
    FirstCell = 1026,
};
inline constexpr int kCellCount = static_cast<int>(kWelcome1Length + kWelcome2Length);
} // namespace WelcomeId

// Template 132, the User-defined character page, with its grid of dot buttons.
namespace UserCharId {
enum Id : int
{
    Prev = 1024,
    Next = 1025,
    Clear = 1028,
    Number = 1030,
    Code = 1031,
};

inline constexpr int kDotRows = ::kDotRows;
inline constexpr int kDotColumns = ::kDotColumns;

// The dot button at row 1..7 from the top and column 1..5 from the left, or 0 off the grid. The
// top-left dot has an ID of its own; the others run column by column after the page's fields.
constexpr int dotButtonId(int row, int column)
{
    if (row < 1 || row > kDotRows || column < 1 || column > kDotColumns)
        return 0;
    if (row == 1 && column == 1)
        return 1027;
    return 1032 + kDotRows * (column - 1) + row;
}
} // namespace UserCharId
