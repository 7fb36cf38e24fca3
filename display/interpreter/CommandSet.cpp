/*
 * Drives a table-built command set one byte at a time. take() lets the subclass see each byte
 * through before(), then process() sends it one of three ways: to the end of an unknown frame
 * being swallowed, into the parameters of an entry already matched, or onto a prefix matched
 * against the shared CommandTableIndex. When a prefix is whole, collect() gathers the entry's
 * parameters until their count, its terminator or progress() says the command is complete.
 * finish() then checks the frame length and accepts() before execute(). A prefix that stops
 * matching goes to mismatch(), which swallows it, ignores it, or lets its first byte stand alone
 * and takes the rest again.
 */
#include "display/interpreter/CommandSet.h"

namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kUs = 0x1F;

} // namespace

TableCommandSet::TableCommandSet(std::span<const CommandEntry> table, Rules rules)
    : m_table(table), m_index(CommandTableIndex::of(table, rules.attention)), m_rules(rules)
{
    // Puts the rules' attention code in force before the first byte, or all zero bytes for a set
    // without frames.
    resetAttention();
}

void TableCommandSet::text(DisplayContext& context, std::uint8_t byte)
{
    context.screen.type(byte);
    context.settle(ByteRole::Text, 1);
}

void TableCommandSet::resetParser()
{
    m_prefix.clear();
    m_entry.reset();
    m_parameters.clear();
    m_bSwallowing = false;
}

void TableCommandSet::abandon(DisplayContext&)
{
    resetParser();
}

void TableCommandSet::replay(DisplayContext& context, std::span<const std::uint8_t> bytes)
{
    // The replaying flag is raised only around the stored bytes, and resetParser afterwards drops
    // any command they left half taken, so playback never leaves the live parser inside a command.
    context.replaying = true;
    for (const std::uint8_t byte : bytes)
        take(context, byte);
    context.replaying = false;
    resetParser();
}

void TableCommandSet::take(DisplayContext& context, std::uint8_t byte)
{
    before(context, byte);
    process(context, byte);
}

void TableCommandSet::process(DisplayContext& context, std::uint8_t byte)
{
    // While swallowing, bytes are dropped unsettled until the frame end comes; that byte settles
    // the whole unknown frame at once as a command.
    if (m_bSwallowing) {
        if (byte == m_rules.frameEnd) {
            m_bSwallowing = false;
            context.settleAll(ByteRole::Command);
            badFrame(context);
        }
        return;
    }
    if (m_entry) {
        collect(context, byte);
        return;
    }

    // Only the first byte of a prefix is tested against the index's start bytes; a byte that
    // starts nothing is text or an ignored control byte at once.
    if (m_prefix.empty() && !m_index.begins(byte, m_attention)) {
        standAlone(context, byte);
        return;
    }
    m_prefix.push_back(byte);
    const CommandTableIndex::Match match = m_index.match(m_prefix, m_attention);
    // A whole match is taken even when longer entries share the prefix; an entry with no
    // parameters, data, terminator or variable length executes on its last prefix byte, e.g. a
    // syntax of just "1F 24" executes on the 0x24.
    if (const std::optional<std::size_t> entry = match.whole) {
        m_entry = entry;
        m_prefix.clear();
        m_parameters.clear();
        const CommandShape& shape = m_index.shape(*entry);
        if (shape.parameters == 0 && !shape.data && !shape.terminator && !shape.variable)
            finish(context);
        return;
    }
    // While some longer entry still begins with these bytes they wait; only when none does is the
    // prefix a mismatch.
    if (!match.longer)
        mismatch(context);
}

void TableCommandSet::collect(DisplayContext& context, std::uint8_t byte)
{
    const CommandShape& shape = m_index.shape(*m_entry);
    // For a variable entry each byte goes to progress(), which may act on and drop part of
    // m_parameters, and the command finishes when progress() says the bytes so far make it whole.
    if (shape.variable) {
        m_parameters.push_back(byte);
        if (progress(context, m_table[*m_entry].action, m_parameters))
            finish(context);
        return;
    }
    // The terminator is not kept as a parameter; a terminated shape finishes only on it, whatever
    // the count, while one without a terminator finishes on its count, e.g. "x y" on the second
    // byte.
    if (shape.terminator && byte == *shape.terminator) {
        finish(context);
        return;
    }
    m_parameters.push_back(byte);
    if (!shape.terminator && static_cast<int>(m_parameters.size()) == shape.parameters)
        finish(context);
}

void TableCommandSet::finish(DisplayContext& context)
{
    const std::size_t index = *m_entry;
    const CommandShape& shape = m_index.shape(index);
    // Parameters are moved out and the parser reset before acting, so that execute() or the bytes
    // taken again below start from a clean parser.
    const std::vector<std::uint8_t> parameters = std::move(m_parameters);
    resetParser();
    // For a terminated command with a fixed number of parameters, a wrong count, e.g. three bytes
    // before 0D where "x y 0D" wants two, settles every byte as a command and reports a bad frame.
    if (shape.terminator && !shape.data && !shape.variable &&
        static_cast<int>(parameters.size()) != shape.parameters) {
        context.settleAll(ByteRole::Command);
        badFrame(context);
        return;
    }
    // A refused command is no command: its bytes are rebuilt from the prefix and the kept
    // parameters, the first stands alone and the rest go back through process().
    if (!accepts(m_table[index].action, parameters)) {
        std::vector<std::uint8_t> bytes = shape.prefix;
        bytes.insert(bytes.end(), parameters.begin(), parameters.end());
        standAlone(context, bytes.front());
        for (std::size_t i = 1; i < bytes.size(); ++i)
            process(context, bytes[i]);
        return;
    }
    context.settleAll(m_table[index].role);
    execute(context, m_table[index].action, parameters);
}

void TableCommandSet::mismatch(DisplayContext& context)
{
    // The prefix is moved out and cleared, so that bytes taken again below build a fresh one.
    const std::vector<std::uint8_t> bytes = std::move(m_prefix);
    m_prefix.clear();
    if (bytes.size() == 1) {
        standAlone(context, bytes.front());
        return;
    }
    // With more than two bytes and the attention code first, this is a frame of unknown kind: if
    // its last byte is already the frame end it settles at once as a bad frame, otherwise the rest
    // of it is swallowed.
    if (m_rules.attention && bytes.size() > 2 && bytes[0] == m_attention[0] && bytes[1] == m_attention[1]) {
        if (bytes.back() == m_rules.frameEnd) {
            context.settleAll(ByteRole::Command);
            badFrame(context);
        } else {
            m_bSwallowing = true;
        }
        return;
    }
    // Where the set asks for it, a failed prefix starting with ESC or US, e.g. ESC x, settles
    // whole as one ignored command.
    if (m_rules.twoByteUnknowns && (bytes.front() == kEsc || bytes.front() == kUs)) {
        context.settleAll(ByteRole::Ignored);
        return;
    }
    // Otherwise only the first byte stands alone; the others are taken again because any of them
    // may start a command.
    standAlone(context, bytes.front());
    for (std::size_t i = 1; i < bytes.size(); ++i)
        process(context, bytes[i]);
}

void TableCommandSet::standAlone(DisplayContext& context, std::uint8_t byte)
{
    // E.g. 0x41 goes to text(), while 0x07 settles as an ignored byte.
    if (byte >= 0x20)
        text(context, byte);
    else
        context.settle(ByteRole::Ignored, 1);
}
