#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// The program's three readers of hexadecimal text: digits, the cells' and code field's "%x", and the
// terminal panel's byte pairs.

inline constexpr int kInvalidHexDigit = -1;

// The value 0..15 of one hexadecimal digit in either case, or kInvalidHexDigit.
int HexDigitValue(char c);

// Reads pairs of hex digits into bytes. Blanks are skipped only where a pair would begin; the first
// pair that is not two digits ends the parse and a lone last digit is dropped. bytes is resized to
// the number of bytes read, which is returned.
int HexTextToBytes(std::string_view text, std::vector<std::uint8_t>& bytes);

// Reads a number the way C's "%x" input conversion does: leading white space skipped, an
// optional sign (minus negates, modulo 2^32), an optional 0x prefix, hexadecimal digits in
// either case, stopping at the first character that is not part of the number. Returns nothing
// where no number begins. Never reads past the end of text.
std::optional<std::uint32_t> ScanHex(std::string_view text);
