#pragma once

#include "settings/SettingsImage.h"
#include "tools/cli/SettingFields.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

// The values of single fields as a person writes them, on the command line or in a JSON document:
// the same forms in both, checked against what the image accepts.
namespace FieldValues {

// The index of an entry given by its index or its name. A name matches regardless of case, with
// or without "(Default)", and a speed also by its figure alone ("19200").
std::variant<std::int32_t, QString> listIndex(const SettingField& setting, const QString& text);
// Nothing for an index of the list; else what is wrong with it.
std::optional<QString> indexProblem(const SettingField& setting, double index);

// Pairs of hex digits, blanks allowed between pairs.
std::variant<std::vector<std::uint8_t>, QString> hexBytes(const QString& text);
// The same, at most length bytes, padded with blanks to length.
std::variant<std::vector<std::uint8_t>, QString> messageHex(const QString& text, std::size_t length);

// A user-defined character's code in hex (41 or 0x41): 0x20 to 0x7F, or 0 for none.
std::variant<std::uint8_t, QString> charCode(const QString& text);
inline constexpr std::uint8_t kFirstCharCode = 0x20;
inline constexpr std::uint8_t kLastCharCode = 0x7F;

// Seven rows of five dots, '#' lit and '.' unlit, separated by '/', top row first: the five column
// bytes they make.
std::variant<std::array<std::uint8_t, kDotColumns>, QString> charRows(const QString& text);

} // namespace FieldValues
