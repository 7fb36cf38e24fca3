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

bool isFieldOption(const QString& name);

// Reads the value of --name into edits; the problem otherwise, naming the option.
std::optional<QString> take(FieldEdits& edits, const QString& name, const QString& value);

// Changes image as edits say. The problem, naming the option, when a text cannot be written in
// the character set the image selects; the image is then left as it was.
std::optional<QString> apply(const FieldEdits& edits, SettingsImage& image);

} // namespace FieldOptions
