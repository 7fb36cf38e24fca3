#pragma once

#include "display/interpreter/CommandSet.h"
#include "display/interpreter/DisplayContext.h"
#include "display/interpreter/ScreenState.h"
#include "settings/DotGlyph.h"
#include "settings/SettingsImage.h"
#include "settings/UserCharTable.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

// What a customer display does with a point-of-sale program's bytes, in the command set its
// settings select: no port, no clock. See CommandInterpreter.cpp for the theory of operation.
class CommandInterpreter
{
public:
    // A command or frame still unfinished after this many bytes is dropped.
    static constexpr std::size_t kMaxUnfinished = 256;

    struct Config
    {
        std::int32_t commandMode = 1; // index in CommandLists::kCommandModes
        std::int32_t charType = 0;    // index in CommandLists::kCharacterTypes
        std::int32_t passthru = 0;    // index in CommandLists::kPassthruModes
        UserCharTable userChars{};
        std::array<std::uint8_t, 20> welcome1{};
        std::array<std::uint8_t, 40> welcome2{};

        friend bool operator==(const Config&, const Config&) = default;
    };
    using Output = InterpreterOutput;

    // An index outside its list stands for the list's default.
    static Config configOf(const SettingsImage& image);

    explicit CommandInterpreter(const Config& config);
    ~CommandInterpreter();
    CommandInterpreter(CommandInterpreter&&) noexcept;
    CommandInterpreter& operator=(CommandInterpreter&&) noexcept;

    // Starts again as at power-on with these settings.
    void powerOn(const Config& config);
    void feed(std::span<const std::uint8_t> bytes, Output& out);
    // No command or frame is unfinished: a configuration request may start here.
    bool betweenCommands() const;
    void advance(std::int64_t elapsedMs);
    // When the screen next changes by itself, if ever.
    std::optional<std::int64_t> msUntilChange() const;

    const ScreenState& screen() const { return m_context.screen.state(); }
    const Config& config() const { return m_config; }
    // What the cell shows in dots: its pattern, else its character's glyph in the dot font.
    DotGlyph glyphAt(int row, int column) const;

    // The command set in use: the configured one, or the other UTC set after a switch.
    std::int32_t activeCommandMode() const { return m_nActiveMode; }
    bool showingWelcome() const { return m_bWelcome; }
    // Bytes taken but not yet settled as a command, text or nothing.
    std::size_t unfinishedBytes() const { return m_context.unsettled.size(); }
    std::uint8_t peripheralSelection() const { return m_context.passThrough.selection(); }

private:
    void showWelcome();
    void takeByte(std::uint8_t byte);
    void deliver(std::uint8_t byte, PassThrough::Route route);
    void startSet(std::int32_t mode);

    Config m_config;
    DisplayContext m_context;
    std::unique_ptr<CommandSet> m_set;
    std::int32_t m_nActiveMode = 1;
    bool m_bWelcome = false;
};
