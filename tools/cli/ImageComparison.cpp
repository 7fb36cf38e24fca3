/*
 * Compares two settings images part by part along the image layout and turns each part whose bytes
 * differ into a FieldDifference that shows both sides as show prints them, in text and in JSON.
 * differences walks ImageLayout::parts() and compares the raw byte range of each part. Only for an
 * unequal range does it call the local difference(), which picks a rendering by the part's kind.
 * User-defined characters go through recordText, which marks only the dots that differ.
 * differingFields keeps just the names and always leaves the tail out.
 */
#include "tools/cli/ImageComparison.h"

#include "tools/cli/ImageReport.h"
#include "tools/cli/SettingFields.h"

#include <algorithm>
#include <span>

namespace {

QString text(const std::string& value)
{
    return QString::fromStdString(value);
}

// Upper-case and padded to two digits: 10 gives "0x0A", 255 gives "0xFF".
QString hexByte(std::uint8_t byte)
{
    return QStringLiteral("0x") + QString::number(byte, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

// "code 0x41 'A', dots ----#/-----/...": the rows as --char takes them, each dot that differs
// from the other side as '#' (lit) or '.' (unlit) and each dot the same on both as '-'. Bit 7 of a
// column, which is no dot, shows in the columns when it differs.
QString recordText(const UserCharRecord& record, const UserCharRecord& other)
{
    QString rows;
    bool dotsDiffer = false;
    // Rows and columns count from 1, as DotPlace takes them, so the string holds kDotRows groups
    // of kDotColumns marks joined by '/'.
    for (int row = 1; row <= kDotRows; ++row) {
        if (row > 1)
            rows += QLatin1Char('/');
        for (int column = 1; column <= kDotColumns; ++column) {
            const DotPlace place{row, column};
            const bool lit = UserChars::isDotLit(record, place);
            const bool differs = lit != UserChars::isDotLit(other, place);
            dotsDiffer = dotsDiffer || differs;
            // A differing dot carries this side's state, so the two sides of one difference show
            // opposite marks at the same place.
            rows += !differs ? QLatin1Char('-') : lit ? QLatin1Char('#') : QLatin1Char('.');
        }
    }
    // The code always appears; the dots appear only when at least one differs, so a record that
    // differs only in its code shows just "code ...".
    QString value = QStringLiteral("code ") + text(ImageReport::codeText(record.code));
    if (dotsDiffer)
        value += QStringLiteral(", dots ") + rows;
    bool otherBitsDiffer = false;
    // XOR keeps the bits that differ and 0x80 keeps only bit 7: 0x85 against 0x05 gives 0x80, and
    // the full columns are then printed in hex.
    for (std::size_t column = 0; column < record.columns.size(); ++column)
        otherBitsDiffer = otherBitsDiffer || ((record.columns[column] ^ other.columns[column]) & 0x80) != 0;
    if (otherBitsDiffer)
        value += QStringLiteral(", columns ") + text(ImageReport::spacedHex(record.columns));
    return value;
}

// The part as show prints it on each side.
FieldDifference difference(const ImageLayout::Part& part, const SettingsImage& a, const SettingsImage& b)
{
    using ImageLayout::FieldKind;
    const QString name = text(part.name);
    // The layout's offset and length pick the part's bytes out of each image; the spans point into
    // the images.
    const auto bytesA = std::span<const std::uint8_t>(a).subspan(part.offset, part.length);
    const auto bytesB = std::span<const std::uint8_t>(b).subspan(part.offset, part.length);
    switch (part.kind) {
    case FieldKind::Header:
    case FieldKind::Reserved:
        // Header and reserved parts are shown by their first byte only, both as text and as the
        // JSON number.
        return {name, hexByte(bytesA[0]), hexByte(bytesB[0]), bytesA[0], bytesB[0]};
    case FieldKind::Setting: {
        // settingAt finds the setting field by the part's offset, and that field is rendered as
        // show renders it.
        const SettingField& setting = settingAt(part.offset);
        return {name, text(ImageReport::settingValue(setting, a)),
                text(ImageReport::settingValue(setting, b)), ImageReport::settingJson(setting, a),
                ImageReport::settingJson(setting, b)};
    }
    case FieldKind::Message:
        // Each side in the character set its own image selects, as show prints it.
        return {name, text(ImageReport::quoted(settingIndex(kSettingFields[0], a), bytesA)),
                text(ImageReport::quoted(settingIndex(kSettingFields[0], b), bytesB)),
                ImageReport::hexDigits(bytesA), ImageReport::hexDigits(bytesB)};
    case FieldKind::Tail:
        return {name, text(ImageReport::spacedHex(bytesA)), text(ImageReport::spacedHex(bytesB)),
                ImageReport::hexDigits(bytesA), ImageReport::hexDigits(bytesB)};
    // User-defined characters are decoded after the switch from the same byte spans.
    case FieldKind::UserChar:
        break;
    }
    const UserCharRecord recordA = UserChars::recordFromBytes(bytesA.data());
    const UserCharRecord recordB = UserChars::recordFromBytes(bytesB.data());
    // Each side is drawn against the other, so a's marks are b's mirrored.
    return {name, recordText(recordA, recordB), recordText(recordB, recordA),
            ImageReport::recordJson(part.number, recordA), ImageReport::recordJson(part.number, recordB)};
}

} // namespace

std::vector<FieldDifference> ImageComparison::differences(const SettingsImage& a, const SettingsImage& b,
                                                          bool withTail)
{
    std::vector<FieldDifference> found;
    for (const ImageLayout::Part& part : ImageLayout::parts()) {
        if (part.kind == ImageLayout::FieldKind::Tail && !withTail)
            continue;
        // Converted for iterator arithmetic on the image's begin().
        const auto at = static_cast<std::ptrdiff_t>(part.offset);
        const auto end = static_cast<std::ptrdiff_t>(part.offset + part.length);
        // Only unequal ranges produce an entry, so two identical images give an empty list, and
        // entries follow the layout's order.
        if (!std::equal(a.begin() + at, a.begin() + end, b.begin() + at))
            found.push_back(difference(part, a, b));
    }
    return found;
}

QStringList ImageComparison::differingFields(const SettingsImage& a, const SettingsImage& b)
{
    QStringList names;
    // false: a difference in the tail never shows here.
    for (const FieldDifference& found : differences(a, b, false))
        names << found.field;
    return names;
}
