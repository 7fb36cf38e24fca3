/*
 * Builds, once per table and attention code, prefix trees of the table's command prefixes, and
 * reports how a run of bytes matches them. Prefixes that begin with the attention code go, without
 * those two bytes, into a frame tree, so that match() can find them behind whatever attention code
 * the set is using now. Every other prefix goes into a plain tree, and its first byte is kept as a
 * start byte. match() looks in both trees and reports the earliest entry that ends exactly at the
 * bytes, and whether any entry goes further.
 */
#include "display/interpreter/CommandTableIndex.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

const CommandTableIndex& CommandTableIndex::of(std::span<const CommandEntry> table, Attention attention)
{
    // Every display of a process shares these; the tables are static, so their addresses name them.
    using Key = std::tuple<const CommandEntry*, std::size_t, Attention>;
    static std::mutex mutex;
    static std::map<Key, std::unique_ptr<const CommandTableIndex>> indexes;
    // The lock covers both the lookup and the first construction, so displays starting together
    // build one index, and the unique_ptr keeps each index at a fixed address for the references
    // handed out.
    const std::lock_guard lock(mutex);
    std::unique_ptr<const CommandTableIndex>& index = indexes[Key{table.data(), table.size(), attention}];
    if (!index)
        index.reset(new CommandTableIndex(table, attention));
    return *index;
}

CommandTableIndex::CommandTableIndex(std::span<const CommandEntry> table, Attention attention)
{
    for (std::size_t entry = 0; entry < table.size(); ++entry) {
        m_shapes.push_back(shapeOf(table[entry].syntax));
        const std::vector<std::uint8_t>& prefix = m_shapes.back().prefix;
        if (prefix.empty())
            continue;
        // A prefix that is exactly the attention code becomes an entry on the frame tree's root,
        // since nothing remains after its first two bytes.
        const bool framed = attention && prefix.size() >= 2 &&
                            std::equal(attention->begin(), attention->end(), prefix.begin());
        if (framed) {
            insert(m_frames, std::span(prefix).subspan(2), entry);
            m_bFrames = true;
        } else {
            insert(m_plain, prefix, entry);
            m_starts.set(prefix.front());
        }
    }
}

std::optional<std::uint32_t> CommandTableIndex::child(const Node& node, std::uint8_t byte)
{
    // Children are searched one by one; insert reuses an existing edge, so each node has at most
    // one edge per byte value.
    const auto edge = std::find_if(node.children.begin(), node.children.end(),
                                   [byte](const auto& candidate) { return candidate.first == byte; });
    if (edge == node.children.end())
        return std::nullopt;
    return edge->second;
}

void CommandTableIndex::insert(Tree& tree, std::span<const std::uint8_t> bytes, std::size_t entry)
{
    std::uint32_t at = 0;
    for (const std::uint8_t byte : bytes) {
        if (const std::optional<std::uint32_t> next = child(tree[at], byte)) {
            at = *next;
            continue;
        }
        // The new node's index is taken and the edge added to tree[at] before the tree grows, so
        // no reference into the tree is held across a reallocation.
        const auto next = static_cast<std::uint32_t>(tree.size());
        tree[at].children.emplace_back(byte, next);
        tree.emplace_back();
        at = next;
    }
    // Of two entries with one prefix the earlier is the one a scan of the table would find.
    if (!tree[at].entry)
        tree[at].entry = entry;
}

const CommandTableIndex::Node* CommandTableIndex::find(const Tree& tree, std::span<const std::uint8_t> bytes)
{
    // Returns the node the bytes lead to, the root for no bytes, or null as soon as a byte has no
    // edge.
    const Node* node = &tree.front();
    for (const std::uint8_t byte : bytes) {
        const std::optional<std::uint32_t> next = child(*node, byte);
        if (!next)
            return nullptr;
        node = &tree[*next];
    }
    return node;
}

void CommandTableIndex::merge(Match& match, const Node& node)
{
    // The lower entry index wins, so plain and framed entries ending on the same bytes resolve to
    // the one earlier in the table.
    if (node.entry && (!match.whole || *node.entry < *match.whole))
        match.whole = node.entry;
    match.longer = match.longer || !node.children.empty();
}

CommandTableIndex::Match CommandTableIndex::match(std::span<const std::uint8_t> bytes,
                                                  std::array<std::uint8_t, 2> attention) const
{
    Match result;
    if (bytes.empty())
        return result;
    if (const Node* node = find(m_plain, bytes))
        merge(result, *node);
    // Frames are looked up only when the table has framed entries and the first byte matches the
    // current attention code.
    if (!m_bFrames || bytes[0] != attention[0])
        return result;
    // A lone first attention byte may still begin a frame, so it always counts as longer.
    if (bytes.size() == 1) {
        result.longer = true;
        return result;
    }
    if (bytes[1] != attention[1])
        return result;
    // The attention bytes are stripped here just as they were when frame prefixes were inserted.
    if (const Node* node = find(m_frames, bytes.subspan(2)))
        merge(result, *node);
    return result;
}
