/*
 * Parses hex by hand. ScanHex follows "%x" with 32-bit wraparound, and HexTextToBytes fills a
 * vector sized in advance.
 */
#include "settings/HexParsers.h"

namespace {

bool isSpace(char c)
{
    // These six characters are the ones C's isspace accepts in the "C" locale, and this check does
    // not depend on the current locale.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

std::optional<std::uint32_t> ScanHex(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i]))
        ++i;

    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }

    // "0x" counts as a prefix only with a digit after it; otherwise the 0 is the whole number.
    if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        HexDigitValue(text[i + 2]) != kInvalidHexDigit)
        i += 2;

    if (i >= text.size() || HexDigitValue(text[i]) == kInvalidHexDigit)
        return std::nullopt;

    std::uint32_t value = 0;
    for (; i < text.size(); ++i) {
        const int digit = HexDigitValue(text[i]);
        if (digit == kInvalidHexDigit)
            break;
        // Digits beyond the eighth keep only the low 32 bits, so "123456789" yields 0x23456789.
        value = value * 16u + static_cast<std::uint32_t>(digit);
    }
    // Negation wraps as well: "-1" yields 0xFFFFFFFF.
    return negative ? 0u - value : value;
}

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return kInvalidHexDigit;
}

int HexTextToBytes(std::string_view text, std::vector<std::uint8_t>& bytes)
{
    const std::size_t len = text.size();
    // Each byte needs two characters, so len / 2 bounds the count. For example, "0A 1b" (five
    // characters) reserves two bytes and yields {0x0A, 0x1B}.
    bytes.resize(len / 2);
    std::size_t i = 0;
    std::size_t n = 0;
    while (i < len) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        if (i + 1 >= len)
            break;
        const int hi = HexDigitValue(text[i]);
        const int lo = HexDigitValue(text[i + 1]);
        if (hi == kInvalidHexDigit || lo == kInvalidHexDigit)
            break;
        bytes[n++] = static_cast<std::uint8_t>(hi * 16 + lo);
        i += 2;
    }
    bytes.resize(n);
    return static_cast<int>(n);
}
