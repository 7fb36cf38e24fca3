/*
 * Turns make's field options into FieldEdits and later writes them into a settings image. Each
 * take function checks the form of one option and records it. They refuse a welcome message given
 * both as text and as hex, and a character number given twice. apply works on a copy. It sets the
 * list fields first, then reads the first setting field back from the result so that welcome texts
 * are encoded by it, then writes the messages and user characters. The image is replaced only once
 * every text has been encoded.
 */
#include "tools/cli/FieldOptions.h"

#include "tools/cli/FieldValues.h"
#include "tools/cli/WelcomeText.h"

#include <QStringList>

#include <algorithm>

namespace {

// For welcome message 0 or 1: where it starts in the image and, in the next array, how many bytes
// it holds.
constexpr std::array<std::size_t, 2> kMessageOffsets{ImageOffset::Welcome1, ImageOffset::Welcome2};
constexpr std::array<std::size_t, 2> kMessageLengths{kWelcome1Length, kWelcome2Length};

} // namespace

std::optional<QString> FieldOptions::takeSetting(FieldEdits& edits, std::size_t setting, const QString& name,
                                                 const QString& value)
{
    const auto index = FieldValues::listIndex(kSettingFields[setting], value);
    if (const QString* problem = std::get_if<QString>(&index))
        return QStringLiteral("--%1: %2").arg(name, *problem);
    // The list index is stored here; apply later writes it as the field's single byte.
    edits.settings[setting] = std::get<std::int32_t>(index);
    return std::nullopt;
}

std::optional<QString> FieldOptions::takeMessage(FieldEdits& edits, std::size_t message, bool hex,
                                                 const QString& name, const QString& value)
{
    FieldEdits::Message& edit = edits.messages[message];
    // Either form of the same message counts, so --welcome1 with --welcome1-hex is refused
    // whichever of the two comes first.
    if (edit.text || edit.bytes)
        return QStringLiteral("--welcome%1 and --welcome%1-hex both give welcome message %1")
            .arg(message + 1);
    if (!hex) {
        edit.text = value;
        return std::nullopt;
    }
    auto bytes = FieldValues::messageHex(value, kMessageLengths[message]);
    if (const QString* problem = std::get_if<QString>(&bytes))
        return QStringLiteral("--%1: %2").arg(name, *problem);
    edit.bytes = std::get<std::vector<std::uint8_t>>(std::move(bytes));
    return std::nullopt;
}

std::optional<QString> FieldOptions::takeCharacter(FieldEdits& edits, const QString& value)
{
    const QStringList parts = value.split(QLatin1Char(':'));
    const QString form = QStringLiteral("--char %1: ").arg(value);
    bool isNumber = false;
    const int number = parts.front().toInt(&isNumber);
    // The number must be a single digit within kUserCharCount. "10:41" is refused by its length,
    // and "3:41:x:y" because it has four parts.
    if (parts.size() < 2 || parts.size() > 3 || !isNumber || parts.front().size() != 1 || number < 1 ||
        number > kUserCharCount)
        return form + QStringLiteral("give K:CODE[:ROWS], K the character's number 1 to 9");
    if (edits.characters.count(number) != 0)
        return QStringLiteral("--char %1 given more than once").arg(number);

    FieldEdits::Character character;
    const auto code = FieldValues::charCode(parts[1]);
    if (const QString* problem = std::get_if<QString>(&code))
        return form + *problem;
    character.code = std::get<std::uint8_t>(code);
    // With ROWS, code 0 is refused. Without ROWS, code 0 clears all columns, and any other code
    // leaves the image's existing columns as they are.
    if (parts.size() == 3) {
        if (character.code == 0)
            return form + QStringLiteral("code 0 clears the character, so it takes no ROWS");
        const auto columns = FieldValues::charRows(parts[2]);
        if (const QString* problem = std::get_if<QString>(&columns))
            return form + *problem;
        character.columns = std::get<std::array<std::uint8_t, kDotColumns>>(columns);
    } else if (character.code == 0) {
        character.columns = std::array<std::uint8_t, kDotColumns>{};
    }
    edits.characters[number] = character;
    return std::nullopt;
}

std::optional<QString> FieldOptions::apply(const FieldEdits& edits, SettingsImage& image)
{
    SettingsImage result = image;
    for (std::size_t i = 0; i < kSettingFields.size(); ++i)
        if (edits.settings[i])
            result[kSettingFields[i].offset] = static_cast<std::uint8_t>(*edits.settings[i]);

    // Read from result after the settings edits, so a value set on the same command line is the
    // one WelcomeText::toBytes encodes with.
    const std::int32_t charType = settingIndex(kSettingFields[0], result);
    for (std::size_t i = 0; i < edits.messages.size(); ++i) {
        const FieldEdits::Message& edit = edits.messages[i];
        std::vector<std::uint8_t> bytes;
        if (edit.bytes) {
            bytes = *edit.bytes;
        } else if (edit.text) {
            auto encoded = WelcomeText::toBytes(charType, *edit.text, kMessageLengths[i]);
            // Returning here leaves image untouched, because only result has been changed so far.
            if (const QString* problem = std::get_if<QString>(&encoded))
                return QStringLiteral("--welcome%1: %2").arg(i + 1).arg(*problem);
            bytes = std::get<std::vector<std::uint8_t>>(std::move(encoded));
        } else {
            continue;
        }
        std::copy(bytes.begin(), bytes.end(),
                  result.begin() + static_cast<std::ptrdiff_t>(kMessageOffsets[i]));
    }

    for (const auto& [number, character] : edits.characters) {
        // Each user character is one UserCharRecord, numbered from 1. Character 3 starts at
        // UserChars plus 2 * sizeof(UserCharRecord), with its code byte first and its columns
        // right after it.
        const std::size_t at =
            ImageOffset::UserChars + sizeof(UserCharRecord) * static_cast<std::size_t>(number - 1);
        result[at] = character.code;
        if (character.columns)
            std::copy(character.columns->begin(), character.columns->end(),
                      result.begin() + static_cast<std::ptrdiff_t>(at + 1));
    }
    // Reached only when every message has been encoded, so the image changes all at once or not at
    // all.
    image = result;
    return std::nullopt;
}
