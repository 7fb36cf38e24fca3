#include "tools/cli/ImageReport.h"

#include "settings/CommandLists.h"
#include "tools/cli/WelcomeText.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <span>
#include <string_view>

namespace {

std::string hexByte(std::uint8_t byte)
{
    char text[3];
    std::snprintf(text, sizeof text, "%02X", static_cast<unsigned>(byte));
    return text;
}

template <std::size_t N> std::string hexDigits(const std::array<std::uint8_t, N>& bytes)
{
    std::string text;
    for (const std::uint8_t byte : bytes)
        text += hexByte(byte);
    return text;
}

std::array<std::uint8_t, 4> tailOf(const SettingsImage& image)
{
    std::array<std::uint8_t, 4> tail{};
    std::copy_n(image.begin() + ImageOffset::Tail, tail.size(), tail.begin());
    return tail;
}

bool isPrintable(std::uint8_t byte)
{
    return byte >= 0x20 && byte <= 0x7E;
}

std::string jsonString(std::string_view value)
{
    std::string text = "\"";
    for (const char c : value) {
        if (c == '"' || c == '\\') {
            text += '\\';
            text += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[7];
            std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c));
            text += escape;
        } else {
            text += c;
        }
    }
    return text + "\"";
}

} // namespace

std::string ImageReport::settingValue(const SettingField& setting, const SettingsImage& image)
{
    const std::int32_t value = settingIndex(setting, image);
    const std::optional<std::string_view> name = CommandLists::entry(setting.list, value);
    return std::to_string(value) + " " + (name ? std::string(*name) : std::string("(no such entry)"));
}

std::string ImageReport::quoted(std::span<const std::uint8_t> bytes)
{
    std::string text = "\"";
    for (const std::uint8_t byte : bytes) {
        if (isPrintable(byte) && byte != '\\')
            text += static_cast<char>(byte);
        else
            text += "\\x" + hexByte(byte);
    }
    return text + "\"";
}

std::string ImageReport::codeText(std::uint8_t code)
{
    std::string text = "0x" + hexByte(code);
    if (code == 0)
        text += " (none)";
    else if (isPrintable(code))
        text += std::string(" '") + static_cast<char>(code) + "'";
    return text;
}

std::string ImageReport::spacedHex(std::span<const std::uint8_t> bytes)
{
    std::string text;
    for (const std::uint8_t byte : bytes)
        text += (text.empty() ? "" : " ") + hexByte(byte);
    return text;
}

std::string ImageReport::userCharLabel(int number)
{
    return "User-defined character " + std::to_string(number);
}

std::string ImageReport::text(const SettingsImage& image)
{
    const WorkingValues values = decodeImage(image);
    std::string text;
    for (const SettingField& setting : kSettingFields)
        text += std::string(setting.label) + ": " + settingValue(setting, image) + "\n";

    // Message 2 fills both rows of the display, so it is shown as the two rows it makes.
    const std::span<const std::uint8_t> welcome2(values.welcome2);
    text += std::string(kWelcome1Label) + ": " + quoted(values.welcome1) + "\n";
    text += std::string(kWelcome2Label) + ": " + quoted(welcome2.first(kWelcome1Length)) + "\n";
    text += "                   " + quoted(welcome2.subspan(kWelcome1Length)) + "\n";
    text += std::string(kTailLabel) + ": " + spacedHex(tailOf(image)) + "\n";

    for (int number = 1; number <= kUserCharCount; ++number) {
        const UserCharRecord& record = values.userChars[static_cast<std::size_t>(number - 1)];
        text += userCharLabel(number) + ": code " + codeText(record.code) + ", columns " +
                spacedHex(record.columns) + "\n";
        // A character without a code is never shown, whatever its columns hold.
        if (record.code == 0)
            continue;
        for (int row = 1; row <= kDotRows; ++row) {
            text += "  ";
            for (int column = 1; column <= kDotColumns; ++column)
                text += UserChars::isDotLit(record, DotPlace{row, column}) ? '#' : '.';
            text += "\n";
        }
    }
    return text;
}

std::string ImageReport::json(const SettingsImage& image)
{
    const WorkingValues values = decodeImage(image);
    std::string text = "{\n";
    for (const SettingField& setting : kSettingFields) {
        const std::int32_t value = settingIndex(setting, image);
        const std::optional<std::string_view> name = CommandLists::entry(setting.list, value);
        text += std::string("  \"") + setting.key + "\": {\"index\": " + std::to_string(value) +
                ", \"name\": " + (name ? jsonString(*name) : std::string("null")) + "},\n";
    }
    text += "  \"welcome1\": \"" + hexDigits(values.welcome1) + "\",\n";
    text += "  \"welcome2\": \"" + hexDigits(values.welcome2) + "\",\n";
    text += "  \"welcome1_text\": " +
            jsonString(WelcomeText::fromBytes(values.charType, values.welcome1).toStdString()) + ",\n";
    text += "  \"welcome2_text\": " +
            jsonString(WelcomeText::fromBytes(values.charType, values.welcome2).toStdString()) + ",\n";
    text += "  \"user_chars\": [\n";
    for (int number = 1; number <= kUserCharCount; ++number) {
        const UserCharRecord& record = values.userChars[static_cast<std::size_t>(number - 1)];
        text += "    {\"number\": " + std::to_string(number) + ", \"code\": " + std::to_string(record.code) +
                ", \"columns\": [";
        for (std::size_t column = 0; column < record.columns.size(); ++column)
            text += (column == 0 ? "" : ", ") + std::to_string(record.columns[column]);
        text += number < kUserCharCount ? "]},\n" : "]}\n";
    }
    text += "  ],\n";
    text += "  \"tail\": \"" + hexDigits(tailOf(image)) + "\"\n";
    text += "}\n";
    return text;
}

std::vector<std::string> ImageReport::differingFields(const SettingsImage& a, const SettingsImage& b)
{
    const auto differs = [&a, &b](std::size_t offset, std::size_t length) {
        return !std::equal(a.begin() + static_cast<std::ptrdiff_t>(offset),
                           a.begin() + static_cast<std::ptrdiff_t>(offset + length),
                           b.begin() + static_cast<std::ptrdiff_t>(offset));
    };
    std::vector<std::string> fields;
    if (differs(ImageOffset::Header, 1))
        fields.emplace_back("Header");
    for (const std::size_t reserved : {std::size_t{1}, std::size_t{3}, std::size_t{5}, std::size_t{67}})
        if (differs(reserved, 1))
            fields.push_back("Reserved byte " + std::to_string(reserved));

    for (const SettingField& setting : kSettingFields)
        if (differs(setting.offset, 1))
            fields.emplace_back(setting.label);
    if (differs(ImageOffset::Welcome1, kWelcome1Length))
        fields.emplace_back(kWelcome1Label);
    if (differs(ImageOffset::Welcome2, kWelcome2Length))
        fields.emplace_back(kWelcome2Label);
    constexpr std::size_t recordSize = sizeof(UserCharRecord);
    for (int number = 1; number <= kUserCharCount; ++number)
        if (differs(ImageOffset::UserChars + recordSize * static_cast<std::size_t>(number - 1), recordSize))
            fields.push_back(userCharLabel(number));
    return fields;
}
