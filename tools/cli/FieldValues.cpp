/*
 * Parses the text forms of single field values: list entries by index or name, runs of hex byte
 * pairs, welcome messages in hex padded to their length, user-character codes and dot patterns.
 * Each parser returns either the value or a message that quotes the input along with the accepted
 * range or forms. listIndex tries an index first and falls back to names, so a figure that is out
 * of range may still match an entry.
 */
#include "tools/cli/FieldValues.h"

#include "settings/HexParsers.h"
#include "settings/UserCharTable.h"

#include <QStringList>

#include <cmath>

namespace {

const QString kDefaultMark = QStringLiteral("(Default)");

QString lastIndex(const SettingField& setting)
{
    return QString::number(setting.list.size() - 1);
}

bool isWholeNumber(const QString& text)
{
    // Nine digits always fit in an int, so toInt cannot fail on any string this accepts; a longer
    // figure is treated as not a number.
    if (text.isEmpty() || text.size() > 9)
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// "EPSON(Default)" answers to "epson" and "EPSON(Default)"; "19200,n,8,1" also to "19200".
bool namesEntry(const QString& name, std::string_view entry)
{
    const QString full = QString::fromUtf8(entry.data(), static_cast<qsizetype>(entry.size()));
    QString plain = full;
    // Only a trailing mark is removed: "EPSON(Default)" becomes "EPSON".
    if (plain.endsWith(kDefaultMark))
        plain.chop(kDefaultMark.size());
    // The text up to the first comma, or the whole entry when it has no comma.
    const QString figure = full.section(QLatin1Char(','), 0, 0);
    for (const QString& form : {full, plain, figure})
        if (name.compare(form, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString entriesOf(const SettingField& setting)
{
    QStringList entries;
    for (const std::string_view entry : setting.list)
        entries << QString::fromUtf8(entry.data(), static_cast<qsizetype>(entry.size()));
    return entries.join(QStringLiteral(", "));
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

int hexDigit(QChar c)
{
    // Characters beyond ASCII are refused before the narrowing cast, which would otherwise turn
    // them into unrelated bytes.
    return c.unicode() < 0x80 ? HexDigitValue(static_cast<char>(c.unicode())) : kInvalidHexDigit;
}

} // namespace

std::optional<QString> FieldValues::indexProblem(const SettingField& setting, double index)
{
    // A fractional value such as 2.5 fails the floor test and a negative one fails the first test,
    // while 2.0 passes as index 2.
    if (index >= 0 && index < static_cast<double>(setting.list.size()) && index == std::floor(index))
        return std::nullopt;
    return QStringLiteral("%1 is out of range: the %2 list has the indices 0 to %3")
        .arg(QString::number(index), QLatin1String(setting.title), lastIndex(setting));
}

std::variant<std::int32_t, QString> FieldValues::listIndex(const SettingField& setting, const QString& text)
{
    const QString name = text.trimmed();
    const bool isNumber = isWholeNumber(name);
    // For example, "3" in a list of four entries is returned at once, while "19200" is out of
    // range and goes on to match a speed entry by its figure.
    if (isNumber && !indexProblem(setting, name.toInt()))
        return name.toInt();
    // A figure that is no index may still name an entry: 19200 is a speed.
    for (std::size_t i = 0; i < setting.list.size(); ++i)
        if (namesEntry(name, setting.list[i]))
            return static_cast<std::int32_t>(i);
    // A figure that matched no entry reports its range problem rather than the list of entries.
    if (isNumber)
        return *indexProblem(setting, name.toInt());
    return QStringLiteral("'%1' is neither an index (0 to %2) nor an entry of the %3 list: %4")
        .arg(text, lastIndex(setting), QLatin1String(setting.title), entriesOf(setting));
}

std::variant<std::vector<std::uint8_t>, QString> FieldValues::hexBytes(const QString& text)
{
    std::vector<std::uint8_t> bytes;
    qsizetype i = 0;
    while (i < text.size()) {
        if (isBlank(text[i])) {
            ++i;
            continue;
        }
        const int high = hexDigit(text[i]);
        // A lone last digit has no partner and fails, and a blank inside a pair breaks it: "41 42"
        // gives two bytes, while "41 4" and "4 1" are refused.
        const int low = i + 1 < text.size() ? hexDigit(text[i + 1]) : kInvalidHexDigit;
        if (high == kInvalidHexDigit || low == kInvalidHexDigit)
            return QStringLiteral("'%1' is not pairs of hex digits").arg(text);
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
        i += 2;
    }
    return bytes;
}

std::variant<std::vector<std::uint8_t>, QString> FieldValues::messageHex(const QString& text,
                                                                         std::size_t length)
{
    auto bytes = hexBytes(text);
    if (auto* read = std::get_if<std::vector<std::uint8_t>>(&bytes)) {
        if (read->size() > length)
            return QStringLiteral("'%1' is %2 bytes long; the message holds %3")
                .arg(text)
                .arg(read->size())
                .arg(length);
        // Padding uses 0x20, so "41" with a length of 4 gives 41 20 20 20.
        read->resize(length, 0x20);
    }
    return bytes;
}

std::variant<std::uint8_t, QString> FieldValues::charCode(const QString& text)
{
    QString digits = text;
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        digits.remove(0, 2);
    // The length first: a longer run of digits would overflow before it could be refused.
    int value = digits.isEmpty() || digits.size() > 2 ? -1 : 0;
    for (const QChar c : digits) {
        const int digit = hexDigit(c);
        // value is below 0 here only when the length check failed, so an over-long string stops at
        // its first character.
        if (value < 0 || digit == kInvalidHexDigit) {
            value = -1;
            break;
        }
        // For example, "0x7F" leaves "7F": 7 * 16 + 15 gives 127.
        value = value * 16 + digit;
    }
    if (value < 0)
        return QStringLiteral("the code '%1' is not hex (20 to 7F, or 0 for none)").arg(text);
    // 0 is accepted on its own to mean no character; 1F and 80 to FF fall outside the range.
    if (value != 0 && (value < kFirstCharCode || value > kLastCharCode))
        return QStringLiteral("the code %1 is out of range: 20 to 7F, or 0 for none").arg(text);
    return static_cast<std::uint8_t>(value);
}

std::variant<std::array<std::uint8_t, kDotColumns>, QString> FieldValues::charRows(const QString& text)
{
    const QStringList rows = text.split(QLatin1Char('/'));
    UserCharRecord record;
    // The row count is checked first, and the loops stop at the first row of the wrong length or
    // the first character other than '#' or '.'.
    bool wellFormed = rows.size() == kDotRows;
    for (int row = 1; wellFormed && row <= kDotRows; ++row) {
        const QString& dots = rows[row - 1];
        wellFormed = dots.size() == kDotColumns;
        for (int column = 1; wellFormed && column <= kDotColumns; ++column) {
            const QChar dot = dots[column - 1];
            wellFormed = dot == QLatin1Char('#') || dot == QLatin1Char('.');
            UserChars::setDot(record, DotPlace{row, column}, dot == QLatin1Char('#'));
        }
    }
    if (!wellFormed)
        return QStringLiteral("'%1' is not seven rows of five dots ('#' lit, '.' unlit) separated by '/'")
            .arg(text);
    return record.columns;
}
