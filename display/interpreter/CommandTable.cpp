/*
 * Reads a command's shape from its written syntax. The text is split into words at spaces, and the
 * leading two-digit hex words form the prefix. A hex word at the very end is the terminator, and
 * each word in between counts as one parameter unless it marks data or a variable length.
 */
#include "display/interpreter/CommandTable.h"

namespace {

std::optional<std::uint8_t> hexByte(std::string_view word)
{
    // Only uppercase hex digits count, so a word like "1f" would be read as a parameter word.
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    if (word.size() != 2 || digit(word[0]) < 0 || digit(word[1]) < 0)
        return std::nullopt;
    return static_cast<std::uint8_t>(digit(word[0]) * 16 + digit(word[1]));
}

std::vector<std::string_view> wordsOf(std::string_view text)
{
    std::vector<std::string_view> words;
    // Runs of spaces separate words without producing empty ones.
    while (!text.empty()) {
        const std::size_t start = text.find_first_not_of(' ');
        if (start == std::string_view::npos)
            break;
        text.remove_prefix(start);
        const std::size_t end = text.find(' ');
        words.push_back(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end);
    }
    return words;
}

} // namespace

CommandShape shapeOf(std::string_view syntax)
{
    CommandShape shape;
    const std::vector<std::string_view> words = wordsOf(syntax);
    std::size_t next = 0;
    for (; next < words.size(); ++next) {
        const std::optional<std::uint8_t> byte = hexByte(words[next]);
        if (!byte)
            break;
        shape.prefix.push_back(*byte);
    }
    // A syntax of hex bytes only is all prefix; its last byte is not taken as a terminator.
    if (next == words.size())
        return shape;
    std::size_t end = words.size();
    // Only the last word is tested as a terminator, so "1F 3A h h 3A m m" gives prefix 1F 3A, no
    // terminator and five parameters, the middle 3A among them.
    if (const std::optional<std::uint8_t> last = hexByte(words.back())) {
        shape.terminator = last;
        --end;
    }
    for (; next < end; ++next) {
        if (words[next] == "[d…]")
            shape.data = true;
        else if (words[next] == "…")
            shape.variable = true;
        else
            ++shape.parameters;
    }
    return shape;
}
