#pragma once

#include "settings/SettingsImage.h"
#include "tools/cli/SettingFields.h"

#include <QJsonObject>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// A settings image described as it stands, whether or not it passes the checks: for a person,
// and as one JSON object for scripts. No check is made here.
namespace ImageReport {

// The pieces of the text below, for commands that print single fields the same way.
std::string settingValue(const SettingField& setting, const SettingsImage& image); // 3 U.K
std::string quoted(std::span<const std::uint8_t> bytes);                           // "AB\x00"
std::string codeText(std::uint8_t code);                                           // 0x41 'A'
std::string spacedHex(std::span<const std::uint8_t> bytes);                        // 01 02 03 04
QString hexDigits(std::span<const std::uint8_t> bytes);                            // 01020304
// A message in the character set charType selects, as WelcomeText writes it: "£1.99\x00".
std::string quoted(std::int32_t charType, std::span<const std::uint8_t> bytes);
// The members json() gives a setting and a user-defined character (number 1..9).
QJsonObject settingJson(const SettingField& setting, const SettingsImage& image);
QJsonObject recordJson(int number, const UserCharRecord& record);

// The fields as the image layout names them and in its order, header and reserved bytes left
// out: the four settings with index and list entry, both welcome messages (in the character set
// the image selects, as show --json's welcome1_text), the reserved tail, and each user-defined
// character with its code and columns, and, when it has a code, its 5 x 7 pattern drawn with '#'
// and '.'. Ends in a line break.
std::string text(const SettingsImage& image);

// character_type, command_mode, baud_rate, passthru ({"index", "name"}, name null when the index
// names no entry), welcome1, welcome2 and tail (upper-case hex), welcome1_text and welcome2_text
// (the messages in their character set, as WelcomeText writes them), user_chars (nine records).
// Ends in a line break.
std::string json(const SettingsImage& image);

} // namespace ImageReport
