#pragma once

#include "display/interpreter/CommandSet.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// What the EPSON and CD5220 sets have in common: the same model of cursor, modes, user-defined
// characters and settings, reached by different bytes. Each set's table maps its bytes onto these
// actions; the set-only ones (EPSON clock and macros, CD5220 string mode) are here too so that one
// switch holds them all.
class EscPosFamily : public TableCommandSet
{
public:
    enum Action
    {
        Left,
        Right,
        Down,
        Up,
        CarriageReturn,
        LastColumn,
        Home,
        Bottom,
        MoveTo,
        Clear,
        ClearRow,
        Cursor,
        Brightness,
        Blink,
        Initialise,
        CodeTable,
        InternationalSet,
        InternationalLetter,
        CodeFamily,
        Reverse,
        WithPeriod,
        WithComma,
        WithPeriodAndComma,
        Annunciator,
        Define,
        Delete,
        SelectUserSet,
        SelectPeripheral,
        EpsonWindow,
        Cd5220Window,
        MacroMark,
        MacroRun,
        SelfTest,
        SetClock,
        ShowClock,
        Dtr,
        CommandType,
        RealTimeRequest,
        Overwrite,
        VerticalScroll,
        HorizontalScroll,
        StringRow1,
        StringRow2,
        StringScroll,
        SaveUserChars,
        LoadUserChars,
        SaveDemo,
    };

    static constexpr std::size_t kMacroLimit = 256;
    static constexpr std::size_t kDemoLength = 40;
    static constexpr std::size_t kStringRowLength = 20;
    static constexpr std::size_t kStringScrollLength = 40;

    void powerOn(DisplayContext& context) override;

protected:
    EscPosFamily(std::span<const CommandEntry> table);

    void execute(DisplayContext& context, int action, std::span<const std::uint8_t> parameters) override;
    void text(DisplayContext& context, std::uint8_t byte) override;
    void before(DisplayContext& context, std::uint8_t byte) override;
    bool progress(DisplayContext& context, int action, std::vector<std::uint8_t>& parameters) override;
    bool accepts(int action, std::span<const std::uint8_t> parameters) const override;

private:
    void initialise(DisplayContext& context);
    void writeMarked(DisplayContext& context, std::uint8_t code, std::uint8_t attribute);
    void define(DisplayContext& context, std::uint8_t code, std::span<const std::uint8_t> columns);
    void stringRow(DisplayContext& context, int row, std::span<const std::uint8_t> data);
    static bool allowedInStringMode(int action);

    bool m_bStringMode = false;
    bool m_bScrollingUntilCommand = false;
    bool m_bRecording = false;
    std::vector<std::uint8_t> m_macro;
    // CD5220 1B 73 01 / 1B 64 01: the run-time characters kept over 1B 40.
    std::array<std::optional<DotGlyph>, 256> m_saved{};
};
