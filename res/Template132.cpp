/*
 * Describes the User-defined character page: previous and next buttons around a hex code field, a
 * grid of dot buttons, a Clear button and a read-only, centred character-number field. The dots
 * are Custom controls that the caller's factory makes, and their names sit in a static array
 * because each template keeps a c_str pointer into it.
 */
#include "res/Templates.h"

#include "res/ControlIds.h"

#include <array>
#include <string>

namespace {

// Names for the 35 dots in keyboard order, kept alive with the template that points at them.
constexpr std::size_t kDotCount = std::size_t{UserCharId::kDotRows} * UserCharId::kDotColumns;

const std::array<std::string, kDotCount>& dotNames()
{
    // Filled in the same column-by-column order as addDots, so index i names the same dot in both.
    static const auto names = [] {
        std::array<std::string, kDotCount> result;
        std::size_t i = 0;
        for (int column = 1; column <= UserCharId::kDotColumns; ++column)
            for (int row = 1; row <= UserCharId::kDotRows; ++row)
                result[i++] = "Dot row " + std::to_string(row) + ", column " + std::to_string(column);
        return result;
    }();
    return names;
}

// Column by column, each column from the top: the keyboard order of the grid.
void addDots(std::vector<ControlTemplate>& controls)
{
    std::size_t i = 0;
    // Dot at row r and column c sits at x = 139 + 15(c − 1), y = 43 + 14(r − 1); row 2, column 3
    // gives (169, 57). Its ID comes from dotButtonId, so the top-left dot gets its own ID.
    for (int column = 1; column <= UserCharId::kDotColumns; ++column)
        for (int row = 1; row <= UserCharId::kDotRows; ++row)
            controls.push_back({UserCharId::dotButtonId(row, column), ControlKind::Custom, "",
                                139 + 15 * (column - 1), 43 + 14 * (row - 1), 10, 10, ControlStyle::None, 0,
                                dotNames()[i++].c_str()});
}

} // namespace

const DialogTemplate& UserCharPageTemplate()
{
    static const DialogTemplate dialog = [] {
        using K = ControlKind;
        namespace S = ControlStyle;
        // pointSize 10 makes the builder scale the desktop font by 10/9.
        DialogTemplate page{132, "", 348, 161, 10, {}};
        auto& c = page.controls;
        c.push_back({0, K::Label, "User Defined Character 1", 38, 26, 80, 8});
        // Disabled is applied by the builder after the button is placed.
        c.push_back(
            {UserCharId::Prev, K::PushButton, "<<", 117, 24, 20, 14, S::Disabled, 0, "Previous character"});
        c.push_back({0, K::Label, "0x", 146, 27, 10, 14});
        // No inputLimit is given, so the builder sets no maximum length on the code field.
        c.push_back({UserCharId::Code, K::Edit, "", 158, 24, 34, 14, S::None, 0, "Character code"});
        c.push_back({0, K::Label, "(Hex)", 194, 26, 20, 14});
        c.push_back({UserCharId::Next, K::PushButton, ">>", 218, 24, 21, 14, S::None, 0, "Next character"});
        addDots(c);
        c.push_back({UserCharId::Clear, K::PushButton, "Clear", 233, 126, 31, 12});
        c.push_back({0, K::Label, "Range:0x20-0x7F", 250, 27, 60, 12});
        c.push_back({0, K::Label, "Max Character=9", 44, 55, 59, 12});
        // The builder reads both styles: the edit is made read-only and its text centred.
        c.push_back({UserCharId::Number, K::Edit, "", 71, 40, 22, 12, S::ReadOnly | S::AlignCenter, 0,
                     "Character number"});
        return page;
    }();
    return dialog;
}
