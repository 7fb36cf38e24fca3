#include "tools/cli/ImageComparison.h"

#include "tools/cli/ImageReport.h"
#include "tools/cli/SettingFields.h"

#include <QJsonArray>
#include <QJsonObject>

#include <span>

namespace {

struct FixedByte
{
    std::size_t offset;
    const char* name;
};

// The bytes that hold no setting; an image that passes its checks has the same in each.
constexpr std::array<FixedByte, 5> kFixedBytes{{
    {ImageOffset::Header, "header"},
    {ImageOffset::Header + 1, "reserved"},
    {ImageOffset::BaudRate + 1, "reserved"},
    {ImageOffset::CharType + 1, "reserved"},
    {ImageOffset::Passthru - 1, "reserved"},
}};

QString text(const std::string& value)
{
    return QString::fromStdString(value);
}

QString hexByte(std::uint8_t byte)
{
    return QStringLiteral("0x") + QString::number(byte, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

QString hexDigits(std::span<const std::uint8_t> bytes)
{
    QString digits;
    for (const std::uint8_t byte : bytes)
        digits += QString::number(byte, 16).toUpper().rightJustified(2, QLatin1Char('0'));
    return digits;
}

std::span<const std::uint8_t> bytesAt(const SettingsImage& image, std::size_t offset, std::size_t length)
{
    return std::span<const std::uint8_t>(image).subspan(offset, length);
}

QJsonValue settingJson(const SettingField& setting, const SettingsImage& image)
{
    const std::int32_t index = settingIndex(setting, image);
    const std::optional<std::string_view> name = CommandLists::entry(setting.list, index);
    return QJsonObject{
        {QStringLiteral("index"), index},
        {QStringLiteral("name"),
         name ? QJsonValue(QString::fromUtf8(name->data(), static_cast<qsizetype>(name->size())))
              : QJsonValue(QJsonValue::Null)}};
}

QJsonValue recordJson(int number, const UserCharRecord& record)
{
    QJsonArray columns;
    for (const std::uint8_t column : record.columns)
        columns.append(column);
    return QJsonObject{{QStringLiteral("number"), number},
                       {QStringLiteral("code"), record.code},
                       {QStringLiteral("columns"), columns}};
}

// "code 0x41 'A', dots ----#/-----/...": the rows as --char takes them, each dot that differs
// from the other side as '#' (lit) or '.' (unlit) and each dot the same on both as '-'. Bit 7 of a
// column, which is no dot, shows in the columns when it differs.
QString recordText(const UserCharRecord& record, const UserCharRecord& other)
{
    QString rows;
    bool dotsDiffer = false;
    for (int row = 1; row <= kDotRows; ++row) {
        if (row > 1)
            rows += QLatin1Char('/');
        for (int column = 1; column <= kDotColumns; ++column) {
            const DotPlace place{row, column};
            const bool lit = UserChars::isDotLit(record, place);
            const bool differs = lit != UserChars::isDotLit(other, place);
            dotsDiffer = dotsDiffer || differs;
            rows += !differs ? QLatin1Char('-') : lit ? QLatin1Char('#') : QLatin1Char('.');
        }
    }
    QString value = QStringLiteral("code ") + text(ImageReport::codeText(record.code));
    if (dotsDiffer)
        value += QStringLiteral(", dots ") + rows;
    bool otherBitsDiffer = false;
    for (std::size_t column = 0; column < record.columns.size(); ++column)
        otherBitsDiffer = otherBitsDiffer || ((record.columns[column] ^ other.columns[column]) & 0x80) != 0;
    if (otherBitsDiffer)
        value += QStringLiteral(", columns ") + text(ImageReport::spacedHex(record.columns));
    return value;
}

} // namespace

std::vector<FieldDifference> ImageComparison::differences(const SettingsImage& a, const SettingsImage& b,
                                                          bool withTail)
{
    std::vector<FieldDifference> found;
    for (const FixedByte& fixed : kFixedBytes)
        if (a[fixed.offset] != b[fixed.offset])
            found.push_back({QStringLiteral("Byte %1 (%2)").arg(fixed.offset).arg(QLatin1String(fixed.name)),
                             hexByte(a[fixed.offset]), hexByte(b[fixed.offset]), a[fixed.offset],
                             b[fixed.offset]});

    for (const SettingField& setting : kSettingFields)
        if (a[setting.offset] != b[setting.offset])
            found.push_back({QLatin1String(setting.label), text(ImageReport::settingValue(setting, a)),
                             text(ImageReport::settingValue(setting, b)), settingJson(setting, a),
                             settingJson(setting, b)});

    // A span of bytes shown as show prints it: quoted text for a message, spaced hex for the tail.
    const auto compareBytes = [&](const char* label, std::size_t offset, std::size_t length,
                                  std::string (*shown)(std::span<const std::uint8_t>)) {
        const auto bytesA = bytesAt(a, offset, length);
        const auto bytesB = bytesAt(b, offset, length);
        if (!std::equal(bytesA.begin(), bytesA.end(), bytesB.begin()))
            found.push_back({QLatin1String(label), text(shown(bytesA)), text(shown(bytesB)),
                             hexDigits(bytesA), hexDigits(bytesB)});
    };
    compareBytes(ImageReport::kWelcome1Label, ImageOffset::Welcome1, kWelcome1Length, ImageReport::quoted);
    compareBytes(ImageReport::kWelcome2Label, ImageOffset::Welcome2, kWelcome2Length, ImageReport::quoted);
    if (withTail)
        compareBytes(ImageReport::kTailLabel, ImageOffset::Tail, kImageSize - ImageOffset::Tail,
                     ImageReport::spacedHex);

    const WorkingValues valuesA = decodeImage(a);
    const WorkingValues valuesB = decodeImage(b);
    for (int number = 1; number <= kUserCharCount; ++number) {
        const UserCharRecord& recordA = valuesA.userChars[static_cast<std::size_t>(number - 1)];
        const UserCharRecord& recordB = valuesB.userChars[static_cast<std::size_t>(number - 1)];
        if (recordA == recordB)
            continue;
        found.push_back({text(ImageReport::userCharLabel(number)), recordText(recordA, recordB),
                         recordText(recordB, recordA), recordJson(number, recordA),
                         recordJson(number, recordB)});
    }
    return found;
}
