/*
 * Describes a settings image for a person as text and for scripts as JSON, and both share small
 * formatters for hex, quoted bytes and character codes. text() walks ImageLayout::parts() and
 * renders each part by its kind. json() starts from decodeImage and writes its members in a fixed
 * order through JsonLine, because a QJsonObject would sort them. settingValue and settingJson look
 * up a setting's index in its command list and have a fallback for an index that names no entry.
 */
#include "tools/cli/ImageReport.h"

#include "settings/CommandLists.h"
#include "tools/cli/JsonLine.h"
#include "tools/cli/WelcomeText.h"

#include <QJsonArray>

#include <cstdio>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>

namespace {

// "%02X" needs two digits and the terminator, and a byte always fits: 10 gives "0A".
std::string hexByte(std::uint8_t byte)
{
    char text[3];
    std::snprintf(text, sizeof text, "%02X", static_cast<unsigned>(byte));
    return text;
}

std::span<const std::uint8_t> bytesOf(const SettingsImage& image, const ImageLayout::Part& part)
{
    return std::span<const std::uint8_t>(image).subspan(part.offset, part.length);
}

// Printable ASCII, from space to tilde.
bool isPrintable(std::uint8_t byte)
{
    return byte >= 0x20 && byte <= 0x7E;
}

// show --json has always written these members in this order; QJsonObject keeps them sorted.
QString inOrder(const QJsonObject& object, std::initializer_list<const char*> keys)
{
    // Each key is looked up in the object and written in the order keys lists it; arrays go
    // through JsonLine::array so their elements get the same ", " spacing.
    QStringList written;
    for (const char* key : keys) {
        const QJsonValue value = object.value(QLatin1String(key));
        written << JsonLine::member(QLatin1String(key), value.isArray() ? JsonLine::array(value.toArray())
                                                                        : JsonLine::value(value));
    }
    return JsonLine::members(written);
}

} // namespace

std::string ImageReport::settingValue(const SettingField& setting, const SettingsImage& image)
{
    // The raw index is always printed, followed by the list entry or a fallback: "3 U.K" or "7 (no
    // such entry)".
    const std::int32_t value = settingIndex(setting, image);
    const std::optional<std::string_view> name = CommandLists::entry(setting.list, value);
    return std::to_string(value) + " " + (name ? std::string(*name) : std::string("(no such entry)"));
}

std::string ImageReport::quoted(std::span<const std::uint8_t> bytes)
{
    std::string text = "\"";
    for (const std::uint8_t byte : bytes) {
        // Backslash is escaped as well, so a literal "\x" in the bytes cannot pass for an escape:
        // 'A', '\\', 0 give "A\x5C\x00".
        if (isPrintable(byte) && byte != '\\')
            text += static_cast<char>(byte);
        else
            text += "\\x" + hexByte(byte);
    }
    return text + "\"";
}

std::string ImageReport::quoted(std::int32_t charType, std::span<const std::uint8_t> bytes)
{
    return "\"" + WelcomeText::fromBytes(charType, bytes).toStdString() + "\"";
}

std::string ImageReport::codeText(std::uint8_t code)
{
    std::string text = "0x" + hexByte(code);
    // Code 0 means no character: "0x00 (none)"; printable codes add the character, "0x41 'A'"; any
    // other code is hex alone, "0x80".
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

QString ImageReport::hexDigits(std::span<const std::uint8_t> bytes)
{
    std::string digits;
    // No separators at all: 0x01, 0xAB give "01AB".
    for (const std::uint8_t byte : bytes)
        digits += hexByte(byte);
    return QString::fromStdString(digits);
}

QJsonObject ImageReport::settingJson(const SettingField& setting, const SettingsImage& image)
{
    const std::int32_t index = settingIndex(setting, image);
    const std::optional<std::string_view> name = CommandLists::entry(setting.list, index);
    // name is JSON null when the index names no entry, and the index is kept either way.
    return QJsonObject{
        {QStringLiteral("index"), index},
        {QStringLiteral("name"),
         name ? QJsonValue(QString::fromUtf8(name->data(), static_cast<qsizetype>(name->size())))
              : QJsonValue(QJsonValue::Null)}};
}

QJsonObject ImageReport::recordJson(int number, const UserCharRecord& record)
{
    QJsonArray columns;
    for (const std::uint8_t column : record.columns)
        columns.append(column);
    return QJsonObject{{QStringLiteral("number"), number},
                       {QStringLiteral("code"), record.code},
                       {QStringLiteral("columns"), columns}};
}

std::string ImageReport::text(const SettingsImage& image)
{
    using ImageLayout::FieldKind;
    // The character set is decoded once, so every row of both messages uses the one the image
    // itself selects.
    const std::int32_t charType = decodeImage(image).charType;
    std::string text;
    for (const ImageLayout::Part& part : ImageLayout::parts()) {
        const std::span<const std::uint8_t> bytes = bytesOf(image, part);
        const std::string label = part.name + ": ";
        switch (part.kind) {
        case FieldKind::Header:
        case FieldKind::Reserved:
            // Header and reserved bytes print nothing.
            break;
        case FieldKind::Setting:
            text += label + settingValue(settingAt(part.offset), image) + "\n";
            break;
        case FieldKind::Message:
            // A message is shown as the rows of the display it fills.
            for (std::size_t row = 0; row * kDisplayColumns < bytes.size(); ++row)
                text += (row == 0 ? label : std::string(label.size(), ' ')) +
                        quoted(charType, bytes.subspan(row * kDisplayColumns).first(kDisplayColumns)) + "\n";
            break;
        case FieldKind::Tail:
            text += label + spacedHex(bytes) + "\n";
            break;
        case FieldKind::UserChar: {
            const UserCharRecord record = UserChars::recordFromBytes(bytes.data());
            // Code and columns are always printed, even for a record with no code.
            text += label + "code " + codeText(record.code) + ", columns " + spacedHex(record.columns) + "\n";
            // A character without a code is never shown, whatever its columns hold.
            if (record.code == 0)
                break;
            // The pattern follows, one line per row with two spaces of indent, '#' for a lit dot.
            for (int row = 1; row <= kDotRows; ++row) {
                text += "  ";
                for (int column = 1; column <= kDotColumns; ++column)
                    text += UserChars::isDotLit(record, DotPlace{row, column}) ? '#' : '.';
                text += "\n";
            }
            break;
        }
        }
    }
    return text;
}

std::string ImageReport::json(const SettingsImage& image)
{
    // Messages, user characters and the character set come from the decoded values; settings are
    // read from the image through settingIndex.
    const WorkingValues values = decodeImage(image);
    QStringList members;
    // Each top-level member is indented two spaces, and members are joined by ",\n" so each sits
    // on its own line.
    const auto add = [&members](const char* key, const QString& writtenValue) {
        members << QStringLiteral("  ") + JsonLine::member(QLatin1String(key), writtenValue);
    };
    for (const SettingField& setting : kSettingFields)
        add(setting.key, inOrder(settingJson(setting, image), {"index", "name"}));
    add("welcome1", JsonLine::value(hexDigits(values.welcome1)));
    add("welcome2", JsonLine::value(hexDigits(values.welcome2)));
    add("welcome1_text", JsonLine::value(WelcomeText::fromBytes(values.charType, values.welcome1)));
    add("welcome2_text", JsonLine::value(WelcomeText::fromBytes(values.charType, values.welcome2)));
    QStringList records;
    // Records are numbered from 1 while userChars is indexed from 0, hence number - 1.
    for (int number = 1; number <= kUserCharCount; ++number)
        records << QStringLiteral("    ") +
                       inOrder(recordJson(number, values.userChars[static_cast<std::size_t>(number - 1)]),
                               {"number", "code", "columns"});
    // The records nest four spaces in, and the closing bracket sits at the members' indent.
    add("user_chars", QStringLiteral("[\n") + records.join(QStringLiteral(",\n")) + QStringLiteral("\n  ]"));
    // The tail is everything from ImageOffset::Tail to the end of the image.
    add("tail", JsonLine::value(hexDigits(std::span<const std::uint8_t>(image).subspan(ImageOffset::Tail))));
    return (QStringLiteral("{\n") + members.join(QStringLiteral(",\n")) + QStringLiteral("\n}\n"))
        .toStdString();
}
