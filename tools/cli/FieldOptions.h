#pragma once

#include "settings/SettingsImage.h"

#include <QString>

#include <array>
#include <map>
#include <optional>
#include <vector>

// What make's field options ask to change, checked for form as they are read; applied on top of
// the source image once the whole line is known, since a text is written in the character set
// the result selects.
struct FieldEdits
{
    struct Message
    {
        std::optional<QString> text;                    // --welcomeN
        std::optional<std::vector<std::uint8_t>> bytes; // --welcomeN-hex, already padded
    };
    struct Character
    {
        std::uint8_t code = 0;
        std::optional<std::array<std::uint8_t, kDotColumns>> columns;
    };

    std::array<std::optional<std::int32_t>, 4> settings; // in the order of kSettingFields
    std::array<Message, 2> messages;
    std::map<int, Character> characters; // by number 1..9
};

namespace FieldOptions {

// Each reads the value of one option into edits (name is the option's, for the message); the
// problem otherwise. setting: the index in kSettingFields; message: 0 or 1.
std::optional<QString> takeSetting(FieldEdits& edits, std::size_t setting, const QString& name,
                                   const QString& value);
std::optional<QString> takeMessage(FieldEdits& edits, std::size_t message, bool hex, const QString& name,
                                   const QString& value);
// K:CODE[:ROWS]
std::optional<QString> takeCharacter(FieldEdits& edits, const QString& value);

// Changes image as edits say. The problem, naming the option, when a text cannot be written in
// the character set the image selects; the image is then left as it was.
std::optional<QString> apply(const FieldEdits& edits, SettingsImage& image);

} // namespace FieldOptions
