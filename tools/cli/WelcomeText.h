#pragma once

#include <QString>

#include <cstdint>
#include <span>
#include <variant>
#include <vector>

// A welcome message as text in the character set its file selects, the form in which a person
// reads and writes one: show --json prints it, make reads it back to the very same bytes.
namespace WelcomeText {

// Each byte as the character the set shows for it. A byte without a printable character of its
// own (a control code, a byte the set leaves undefined, a blank other than the space, a combining
// mark, a character the set also has at a lower byte) and the backslash appear as \xHH.
QString fromBytes(std::int32_t charType, std::span<const std::uint8_t> bytes);

// The bytes of such a text, padded with blanks to length: each character as the byte the set
// shows it with, \xHH (either case) as the byte HH, any other backslash as a backslash. The
// problem otherwise: a character the set cannot show, or a text longer than length.
std::variant<std::vector<std::uint8_t>, QString> toBytes(std::int32_t charType, const QString& text,
                                                         std::size_t length);

} // namespace WelcomeText
