#pragma once

#include "display/interpreter/CommandTable.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// What the parser needs of a command table, read once per table and shared by every display that
// uses it: the shape of each entry, and the entries' prefixes as a tree of bytes, so that a byte of
// a prefix costs one step down the tree instead of a comparison with every entry.
//
// Entries that begin with the set's attention code (frames) are kept in a tree of their own,
// below the code, since a set may change its code at run time.
class CommandTableIndex
{
public:
    using Attention = std::optional<std::array<std::uint8_t, 2>>;

    // The index of this table with this attention code, made on first use.
    static const CommandTableIndex& of(std::span<const CommandEntry> table, Attention attention);

    const CommandShape& shape(std::size_t entry) const { return m_shapes[entry]; }
    // Whether some entry begins with this byte while the set uses this attention code: most bytes
    // of a stream are text that begins none.
    bool begins(std::uint8_t byte, std::array<std::uint8_t, 2> attention) const
    {
        return m_starts.test(byte) || (m_bFrames && byte == attention[0]);
    }

    struct Match
    {
        // The first entry, in table order, whose prefix is exactly the bytes.
        std::optional<std::size_t> whole;
        // Some entry's prefix is longer and begins with the bytes.
        bool longer = false;
    };
    // attention: the code the set uses now.
    Match match(std::span<const std::uint8_t> bytes, std::array<std::uint8_t, 2> attention) const;

private:
    struct Node
    {
        std::optional<std::size_t> entry;
        std::vector<std::pair<std::uint8_t, std::uint32_t>> children;
    };
    using Tree = std::vector<Node>;

    CommandTableIndex(std::span<const CommandEntry> table, Attention attention);
    // The index of the node's child along this byte, if it has one.
    static std::optional<std::uint32_t> child(const Node& node, std::uint8_t byte);
    static void insert(Tree& tree, std::span<const std::uint8_t> bytes, std::size_t entry);
    // The node the bytes lead to from the root, if any.
    static const Node* find(const Tree& tree, std::span<const std::uint8_t> bytes);
    static void merge(Match& match, const Node& node);

    std::vector<CommandShape> m_shapes;
    Tree m_plain{1};
    Tree m_frames{1}; // below the attention code
    std::bitset<256> m_starts;
    bool m_bFrames = false;
};
