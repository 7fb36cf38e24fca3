/*
 * Describes the Welcome page: an ASCII and Hex radio pair and a Clear button per message, three
 * rows of twenty edit cells whose IDs run on from FirstCell, and position labels above each row.
 * The cell names live in a static array because each cell template keeps only a c_str pointer into
 * it.
 */
#include "res/Templates.h"

#include "res/ControlIds.h"

#include <array>
#include <string>

namespace {

// Message 1 takes one row and message 2 two; the naming loops write three rows' worth of names
// into an array of kCellCount.
constexpr int kCellsPerRow = 20;

// Names for the 60 cells, kept alive with the template that points at them.
const std::array<std::string, WelcomeId::kCellCount>& cellNames()
{
    // Built once and static, so the strings outlive the template that points at them.
    static const auto names = [] {
        std::array<std::string, WelcomeId::kCellCount> result;
        std::size_t cell = 0;
        for (int k = 1; k <= kCellsPerRow; ++k)
            result[cell++] = "Welcome message 1, position " + std::to_string(k);
        for (int k = 1; k <= 2 * kCellsPerRow; ++k)
            result[cell++] = "Welcome message 2, position " + std::to_string(k);
        return result;
    }();
    return names;
}

void addCellRow(std::vector<ControlTemplate>& controls, int firstId, int y, int firstName)
{
    for (int k = 0; k < kCellsPerRow; ++k) {
        // Only the cell whose ID is FirstCell is marked GroupStart.
        const unsigned styles =
            firstId + k == WelcomeId::FirstCell ? ControlStyle::GroupStart : ControlStyle::None;
        // Cell k sits at x = 78 + 12k with width 12, so neighbours touch: k = 19 gives x = 306,
        // ending at 318.
        controls.push_back(
            {firstId + k, ControlKind::Edit, "", 78 + 12 * k, y, 12, 12, styles, 0,
             cellNames().at(static_cast<std::size_t>(firstName) + static_cast<std::size_t>(k)).c_str()});
    }
}

void addLabel(std::vector<ControlTemplate>& controls, const char* text, int x, int y)
{
    // An 8 by 8 box; fitCaption shrinks the font or widens the box when a caption like "10" needs
    // more.
    controls.push_back({0, ControlKind::Label, text, x, y, 8, 8});
}

} // namespace

const DialogTemplate& WelcomePageTemplate()
{
    static const DialogTemplate dialog = [] {
        using K = ControlKind;
        namespace S = ControlStyle;
        // pointSize 8 makes the builder scale the desktop font by 8/9.
        DialogTemplate page{131, "", 380, 172, 8, {}};
        auto& c = page.controls;
        c.push_back({0, K::GroupBox, "Welcome Message1", 15, 26, 343, 46});
        c.push_back({0, K::GroupBox, "Welcome Message2", 15, 75, 343, 68});
        // GroupStart on each ASCII button gives each message's pair its own QButtonGroup, so
        // choosing Hex for one message leaves the other's choice alone.
        c.push_back({WelcomeId::Ascii1, K::RadioButton, "ASCII", 23, 37, 28, 12, S::GroupStart, 0,
                     "Welcome message 1 ASCII"});
        c.push_back(
            {WelcomeId::Hex1, K::RadioButton, "Hex", 23, 57, 28, 12, S::None, 0, "Welcome message 1 Hex"});
        c.push_back({WelcomeId::Ascii2, K::RadioButton, "ASCII", 23, 97, 28, 12, S::GroupStart, 0,
                     "Welcome message 2 ASCII"});
        c.push_back(
            {WelcomeId::Hex2, K::RadioButton, "Hex", 23, 121, 28, 12, S::None, 0, "Welcome message 2 Hex"});
        c.push_back({WelcomeId::Clear1, K::PushButton, "Clear", 323, 50, 28, 12, S::None, 0,
                     "Clear welcome message 1"});
        c.push_back({WelcomeId::Clear2, K::PushButton, "Clear", 322, 124, 28, 12, S::None, 0,
                     "Clear welcome message 2"});

        // The firstName offsets 0, 20 and 40 follow the same steps as the IDs, so each cell gets
        // its own name.
        addCellRow(c, WelcomeId::FirstCell, 50, 0);
        addLabel(c, "0", 80, 41);
        addLabel(c, "5", 140, 41);
        addLabel(c, "10", 199, 41);
        addLabel(c, "15", 259, 41);
        addLabel(c, "20", 307, 41);

        addCellRow(c, WelcomeId::FirstCell + kCellsPerRow, 96, kCellsPerRow);
        addLabel(c, "0", 80, 87);
        addLabel(c, "5", 140, 87);
        addLabel(c, "10", 200, 87);
        addLabel(c, "15", 260, 87);
        addLabel(c, "20", 308, 87);

        // Names 40 to 59 of the array are message 2's positions 21 to 40, matching the labels 21
        // to 40 above this row.
        addCellRow(c, WelcomeId::FirstCell + 2 * kCellsPerRow, 124, 2 * kCellsPerRow);
        addLabel(c, "21", 79, 114);
        addLabel(c, "25", 140, 114);
        addLabel(c, "30", 200, 114);
        addLabel(c, "35", 259, 114);
        addLabel(c, "40", 308, 114);
        return page;
    }();
    return dialog;
}
