#include "display/interpreter/CommandSet.h"

#include <algorithm>

namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kUs = 0x1F;

} // namespace

TableCommandSet::TableCommandSet(std::span<const CommandEntry> table, Rules rules)
    : m_table(table), m_rules(rules)
{
    for (const CommandEntry& entry : m_table) {
        m_shapes.push_back(shapeOf(entry.syntax));
        const CommandShape& shape = m_shapes.back();
        m_framed.push_back(
            m_rules.attention && shape.prefix.size() >= 2 &&
            std::equal(m_rules.attention->begin(), m_rules.attention->end(), shape.prefix.begin()));
        const std::size_t index = m_shapes.size() - 1;
        if (m_framed.back())
            m_frameEntries.push_back(index);
        else if (!shape.prefix.empty())
            m_entriesStartingWith[shape.prefix.front()].push_back(index);
    }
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
    context.replaying = true;
    for (const std::uint8_t byte : bytes)
        take(context, byte);
    context.replaying = false;
    resetParser();
}

bool TableCommandSet::prefixMatches(std::size_t entry, std::span<const std::uint8_t> bytes, bool& whole) const
{
    const std::vector<std::uint8_t>& prefix = m_shapes[entry].prefix;
    if (prefix.size() < bytes.size())
        return false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::uint8_t expected = m_framed[entry] && i < 2 ? m_attention[i] : prefix[i];
        if (bytes[i] != expected)
            return false;
    }
    whole = prefix.size() == bytes.size();
    return true;
}

void TableCommandSet::take(DisplayContext& context, std::uint8_t byte)
{
    before(context, byte);
    process(context, byte);
}

void TableCommandSet::process(DisplayContext& context, std::uint8_t byte)
{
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

    if (m_prefix.empty() && m_entriesStartingWith[byte].empty() &&
        (m_frameEntries.empty() || byte != m_attention[0])) {
        standAlone(context, byte);
        return;
    }
    m_prefix.push_back(byte);
    bool longer = false;
    if (const std::optional<std::size_t> entry = matchPrefix(longer)) {
        m_entry = entry;
        m_prefix.clear();
        m_parameters.clear();
        const CommandShape& shape = m_shapes[*entry];
        if (shape.parameters == 0 && !shape.data && !shape.terminator && !shape.variable)
            finish(context);
        return;
    }
    if (!longer)
        mismatch(context);
}

std::optional<std::size_t> TableCommandSet::matchPrefix(bool& longer) const
{
    // The two lists merged in table order, so that of two entries the earlier wins as it would in
    // a scan of the whole table.
    const std::vector<std::size_t>& plain = m_entriesStartingWith[m_prefix.front()];
    const std::vector<std::size_t> noFrames;
    const std::vector<std::size_t>& frames = m_prefix.front() == m_attention[0] ? m_frameEntries : noFrames;
    auto nextPlain = plain.begin();
    auto nextFrame = frames.begin();
    while (nextPlain != plain.end() || nextFrame != frames.end()) {
        const bool takePlain =
            nextFrame == frames.end() || (nextPlain != plain.end() && *nextPlain < *nextFrame);
        const std::size_t entry = takePlain ? *nextPlain++ : *nextFrame++;
        bool whole = false;
        if (!prefixMatches(entry, m_prefix, whole))
            continue;
        if (whole)
            return entry;
        longer = true;
    }
    return std::nullopt;
}

void TableCommandSet::collect(DisplayContext& context, std::uint8_t byte)
{
    const CommandShape& shape = m_shapes[*m_entry];
    if (shape.variable) {
        m_parameters.push_back(byte);
        if (progress(context, m_table[*m_entry].action, m_parameters))
            finish(context);
        return;
    }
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
    const CommandShape& shape = m_shapes[index];
    const std::vector<std::uint8_t> parameters = std::move(m_parameters);
    resetParser();
    if (shape.terminator && !shape.data && !shape.variable &&
        static_cast<int>(parameters.size()) != shape.parameters) {
        context.settleAll(ByteRole::Command);
        badFrame(context);
        return;
    }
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
    const std::vector<std::uint8_t> bytes = std::move(m_prefix);
    m_prefix.clear();
    if (bytes.size() == 1) {
        standAlone(context, bytes.front());
        return;
    }
    if (m_rules.attention && bytes.size() > 2 && bytes[0] == m_attention[0] && bytes[1] == m_attention[1]) {
        if (bytes.back() == m_rules.frameEnd) {
            context.settleAll(ByteRole::Command);
            badFrame(context);
        } else {
            m_bSwallowing = true;
        }
        return;
    }
    if (m_rules.twoByteUnknowns && (bytes.front() == kEsc || bytes.front() == kUs)) {
        context.settleAll(ByteRole::Ignored);
        return;
    }
    standAlone(context, bytes.front());
    for (std::size_t i = 1; i < bytes.size(); ++i)
        process(context, bytes[i]);
}

void TableCommandSet::standAlone(DisplayContext& context, std::uint8_t byte)
{
    if (byte >= 0x20)
        text(context, byte);
    else
        context.settle(ByteRole::Ignored, 1);
}
