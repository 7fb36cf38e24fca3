#pragma once

#include "display/interpreter/CommandTable.h"
#include "display/interpreter/CommandTableIndex.h"
#include "display/interpreter/DisplayContext.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// One of the display's command sets: takes the host's bytes one at a time and acts on the display.
// Every byte it takes it settles, sooner or later, with a ByteRole (DisplayContext::settle).
class CommandSet
{
public:
    virtual ~CommandSet() = default;

    // Its own state and the display's back to power-on.
    virtual void powerOn(DisplayContext& context) = 0;
    virtual void take(DisplayContext& context, std::uint8_t byte) = 0;
    // The unfinished command has grown too long: forget it. The caller settles its bytes.
    virtual void abandon(DisplayContext& context) = 0;
    // No command is under way.
    virtual bool idle() const = 0;
    virtual void advance(DisplayContext&, std::int64_t) {}
    virtual std::optional<std::int64_t> msUntilChange() const { return std::nullopt; }
};

// A command set whose parser is driven by its command table.
//
// Between commands a byte either starts the prefix of some table entry, or is text (0x20..0xFF)
// or a stray control byte. Once a prefix is complete the entry's parameters, data and terminator
// are collected and the set executes it. A prefix that stops matching is:
//   - in a framed set, a frame of an unknown kind once the attention code has matched: swallowed
//     up to the frame's terminator;
//   - ESC x or US x where the set says so: both bytes taken as one unknown command;
//   - otherwise not a command: its first byte stands alone and the rest are taken again.
class TableCommandSet : public CommandSet
{
public:
    void take(DisplayContext& context, std::uint8_t byte) override;
    void abandon(DisplayContext& context) override;
    bool idle() const override { return m_prefix.empty() && !m_entry && !m_bSwallowing; }

protected:
    struct Rules
    {
        // Frames begin with this attention code; entries whose syntax begins with it follow a
        // changed code (setAttention).
        std::optional<std::array<std::uint8_t, 2>> attention;
        std::uint8_t frameEnd = 0x0D;
        bool twoByteUnknowns = false;
    };

    // table: of static storage; its index (CommandTableIndex) is kept for the whole process.
    TableCommandSet(std::span<const CommandEntry> table, Rules rules);

    virtual void execute(DisplayContext& context, int action, std::span<const std::uint8_t> parameters) = 0;
    // A byte 0x20..0xFF that starts no command. Shown unless the set says otherwise.
    virtual void text(DisplayContext& context, std::uint8_t byte);
    // Every byte, before anything else is done with it.
    virtual void before(DisplayContext&, std::uint8_t) {}
    // For entries of variable length, after each byte: whether the parameters so far make the
    // whole command. It may act on a finished part at once, settle its bytes and drop it from
    // parameters, so that a long command never holds many bytes.
    virtual bool progress(DisplayContext&, int, std::vector<std::uint8_t>&) { return true; }
    // Whether a whole command is one: one that is not is no command, its first byte stands alone
    // and the rest are taken again.
    virtual bool accepts(int, std::span<const std::uint8_t>) const { return true; }
    // A frame ended that is of no known kind, or of the wrong length.
    virtual void badFrame(DisplayContext&) {}

    void setAttention(std::array<std::uint8_t, 2> attention) { m_attention = attention; }
    void resetAttention() { m_attention = m_rules.attention.value_or(std::array<std::uint8_t, 2>{}); }
    // Forgets any command under way.
    void resetParser();
    // Takes stored bytes again without settling them (a macro's playback).
    void replay(DisplayContext& context, std::span<const std::uint8_t> bytes);

private:
    // A byte taken again after the command it seemed to begin turned out to be none.
    void process(DisplayContext& context, std::uint8_t byte);
    void collect(DisplayContext& context, std::uint8_t byte);
    void mismatch(DisplayContext& context);
    void finish(DisplayContext& context);
    void standAlone(DisplayContext& context, std::uint8_t byte);

    std::span<const CommandEntry> m_table;
    const CommandTableIndex& m_index;
    Rules m_rules;
    std::array<std::uint8_t, 2> m_attention{};

    std::vector<std::uint8_t> m_prefix;
    std::optional<std::size_t> m_entry;
    std::vector<std::uint8_t> m_parameters;
    bool m_bSwallowing = false;
};
