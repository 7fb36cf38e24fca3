/*
 * Turns a JSON object into a settings image. read strips a byte order mark, rewrites numbers too
 * small for a double as 0, parses the text with Qt and rejects any top-level key it does not know.
 * It then fills a factory default image one group of keys at a time. The list settings go first,
 * through indexIn, because the welcome texts are encoded in the character set the resulting
 * character_type selects. Then messageBytes, readCharacters with readCharacter, and readTail write
 * their bytes. Each reader returns the first problem it finds, naming the key path, and read stops
 * there, so a failing document yields no image.
 */
#include "tools/cli/SettingsJson.h"

#include "tools/cli/FieldValues.h"
#include "tools/cli/WelcomeText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

namespace {

using Problem = std::optional<QString>;

// The two keys a welcome message may be given under: hex for raw bytes, text for characters to
// encode. Also the place and size of the message in the image.
struct MessageKeys
{
    const char* hex;
    const char* text;
    std::size_t offset;
    std::size_t length;
};

constexpr std::array<MessageKeys, 2> kMessages{{
    {"welcome1", "welcome1_text", ImageOffset::Welcome1, kWelcome1Length},
    {"welcome2", "welcome2_text", ImageOffset::Welcome2, kWelcome2Length},
}};

// The bytes from ImageOffset::Tail to the end of the image; "tail" must supply exactly this many.
constexpr std::size_t kTailLength = kImageSize - ImageOffset::Tail;
const QString kUserCharsKey = QStringLiteral("user_chars");
const QString kTailKey = QStringLiteral("tail");

// Names the JSON type of a value for messages. An absent value, as QJsonObject::value returns for
// a missing key, is "nothing".
QString typeOf(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("a boolean");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a string");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("nothing");
}

QString hexByte(std::uint8_t byte)
{
    // Two uppercase hex digits, zero-padded: 10 becomes "0A" and 255 becomes "FF".
    return QString::number(byte, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

QString wrongType(const QString& key, const QString& expected, const QJsonValue& value)
{
    return QStringLiteral("%1 must be %2, not %3").arg(key, expected, typeOf(value));
}

// Returns the first key of object that is not in known, prefixed by path so nested keys read as,
// for example, "character_type.extra".
Problem unknownKeys(const QJsonObject& object, const QStringList& known, const QString& path)
{
    for (const QString& key : object.keys())
        if (!known.contains(key))
            return QStringLiteral("unknown key \"%1%2\"").arg(path, key);
    return std::nullopt;
}

// A whole number from low to high.
std::variant<int, QString> wholeNumber(const QString& key, const QJsonValue& value, int low, int high)
{
    // JSON numbers are doubles to Qt, so a whole number is a double with no fraction. A string "3"
    // is a wrong type here, not a number.
    if (!value.isDouble())
        return wrongType(key, QStringLiteral("a whole number"), value);
    const double number = value.toDouble();
    // For example 2.5 gives "must be a whole number, not 2.5".
    if (number != std::floor(number))
        return QStringLiteral("%1 must be a whole number, not %2").arg(key, QString::number(number));
    // The range is inclusive at both ends. Because low and high are ints, a number passing this
    // check fits the cast below.
    if (number < low || number > high)
        return QStringLiteral("%1 %2 is out of range: %3 to %4")
            .arg(key, QString::number(number))
            .arg(low)
            .arg(high);
    return static_cast<int>(number);
}

// An index, an entry name, or {"index": ..., "name": ...} as show --json prints it.
std::variant<std::int32_t, QString> indexIn(const SettingField& setting, const QJsonValue& value)
{
    const QString key = QLatin1String(setting.key);
    // An index must pass FieldValues::indexProblem for this setting's list. Its problem is
    // prefixed with the key path it came under, such as "baud_rate.index".
    const auto fromIndex = [&](const QJsonValue& index,
                               const QString& name) -> std::variant<std::int32_t, QString> {
        if (!index.isDouble())
            return wrongType(name, QStringLiteral("a whole number"), index);
        if (const Problem problem = FieldValues::indexProblem(setting, index.toDouble()))
            return name + QStringLiteral(": ") + *problem;
        return static_cast<std::int32_t>(index.toDouble());
    };
    // A name is looked up in the setting's list. A name not found yields the lookup's message
    // under the same kind of key path prefix.
    const auto fromName = [&](const QString& text,
                              const QString& name) -> std::variant<std::int32_t, QString> {
        auto index = FieldValues::listIndex(setting, text);
        if (const QString* problem = std::get_if<QString>(&index))
            return name + QStringLiteral(": ") + *problem;
        return index;
    };

    if (value.isDouble())
        return fromIndex(value, key);
    if (value.isString())
        return fromName(value.toString(), key);
    if (!value.isObject())
        return wrongType(key, QStringLiteral("an index, an entry name or {\"index\": ..., \"name\": ...}"),
                         value);

    // The object form accepts only "index" and "name". A name of null counts as absent, so
    // {"index": 2, "name": null} is read by its index alone.
    const QJsonObject object = value.toObject();
    if (const Problem problem =
            unknownKeys(object, {QStringLiteral("index"), QStringLiteral("name")}, key + '.'))
        return *problem;
    const QJsonValue index = object.value(QLatin1String("index"));
    const QJsonValue name = object.value(QLatin1String("name"));
    const bool hasName = !name.isUndefined() && !name.isNull();
    if (index.isUndefined() && !hasName)
        return QStringLiteral("%1 needs \"index\" or \"name\"").arg(key);
    if (hasName && !name.isString())
        return wrongType(key + QStringLiteral(".name"), QStringLiteral("a string or null"), name);
    // Past the check above, either index or name is present. So when there is no name, byIndex has
    // been filled and may be dereferenced.
    std::optional<std::int32_t> byIndex;
    if (!index.isUndefined()) {
        auto read = fromIndex(index, key + QStringLiteral(".index"));
        if (std::holds_alternative<QString>(read))
            return read;
        byIndex = std::get<std::int32_t>(read);
    }
    if (!hasName)
        return *byIndex;
    auto byName = fromName(name.toString(), key + QStringLiteral(".name"));
    if (std::holds_alternative<QString>(byName))
        return byName;
    // When both are given they must pick the same entry. For example index 1 with a name found at
    // index 2 is refused.
    if (byIndex && *byIndex != std::get<std::int32_t>(byName))
        return QStringLiteral("%1: index %2 and name \"%3\" are different entries")
            .arg(key)
            .arg(*byIndex)
            .arg(name.toString());
    return byName;
}

// The bytes one welcome message is to take, or a problem. Neither key present gives an empty
// vector, so the copy in read writes nothing and the default message stays. Hex alone gives its
// own bytes.
std::variant<std::vector<std::uint8_t>, QString>
messageBytes(const MessageKeys& keys, const QJsonObject& document, std::int32_t charType)
{
    const QJsonValue hex = document.value(QLatin1String(keys.hex));
    const QJsonValue text = document.value(QLatin1String(keys.text));
    std::optional<std::vector<std::uint8_t>> fromHex;
    if (!hex.isUndefined()) {
        if (!hex.isString())
            return wrongType(QLatin1String(keys.hex), QStringLiteral("a string of hex digits"), hex);
        auto bytes = FieldValues::messageHex(hex.toString(), keys.length);
        if (const QString* problem = std::get_if<QString>(&bytes))
            return QStringLiteral("%1: %2").arg(QLatin1String(keys.hex), *problem);
        fromHex = std::get<std::vector<std::uint8_t>>(std::move(bytes));
    }
    if (text.isUndefined())
        return fromHex.value_or(std::vector<std::uint8_t>{});
    if (!text.isString())
        return wrongType(QLatin1String(keys.text), QStringLiteral("a string"), text);
    // Text is encoded in the character set charType selects, within keys.length bytes.
    auto bytes = WelcomeText::toBytes(charType, text.toString(), keys.length);
    if (const QString* problem = std::get_if<QString>(&bytes))
        return QStringLiteral("%1: %2").arg(QLatin1String(keys.text), *problem);
    const auto& fromText = std::get<std::vector<std::uint8_t>>(bytes);
    // With both keys present, the text's bytes are checked against the hex bytes over the hex
    // bytes' length. The first differing position is reported, for example "disagree at byte 3:
    // 0x41 against 0x42".
    if (fromHex) {
        const auto differ = std::mismatch(fromHex->begin(), fromHex->end(), fromText.begin());
        if (differ.first != fromHex->end())
            return QStringLiteral("%1 and %2 disagree at byte %3: 0x%4 against 0x%5")
                .arg(QLatin1String(keys.hex), QLatin1String(keys.text))
                .arg(differ.first - fromHex->begin())
                .arg(hexByte(*differ.first), hexByte(*differ.second));
    }
    // When both agree, the text's encoding is what goes into the image.
    return bytes;
}

// Writes one element of user_chars into its record in image, or returns the first problem. Keys
// left out leave the record's bytes as they were, so a record may change only its code or only its
// dots.
Problem readCharacter(const QJsonValue& value, const QString& path, int position, std::set<int>& seen,
                      SettingsImage& image)
{
    if (!value.isObject())
        return wrongType(path, QStringLiteral("an object"), value);
    const QJsonObject object = value.toObject();
    if (Problem problem = unknownKeys(object, {"number", "code", "columns", "rows"}, path + QLatin1Char('.')))
        return problem;

    // Without "number", an element stands for the character at its own position: element 0 is
    // character 1.
    int number = position + 1;
    if (object.contains(QLatin1String("number"))) {
        auto read = wholeNumber(path + QStringLiteral(".number"), object.value(QLatin1String("number")), 1,
                                kUserCharCount);
        if (const QString* problem = std::get_if<QString>(&read))
            return *problem;
        number = std::get<int>(read);
    }
    // seen holds implicit numbers as well as explicit ones. So [{"number": 2}, {}] is refused,
    // because the second element also means character 2.
    if (!seen.insert(number).second)
        return QStringLiteral("%1: user-defined character %2 is given more than once").arg(path).arg(number);
    // Each record is sizeof(UserCharRecord) bytes: a code byte, then kDotColumns column bytes.
    // Character 3 starts two records past ImageOffset::UserChars.
    const auto at =
        static_cast<std::ptrdiff_t>(ImageOffset::UserChars + sizeof(UserCharRecord) * (number - 1));

    const QJsonValue code = object.value(QLatin1String("code"));
    // A code given as a string goes through FieldValues::charCode. A number must be 0 or lie from
    // kFirstCharCode to kLastCharCode.
    if (code.isString()) {
        const auto read = FieldValues::charCode(code.toString());
        if (const QString* problem = std::get_if<QString>(&read))
            return QStringLiteral("%1.code: %2").arg(path, *problem);
        image[at] = std::get<std::uint8_t>(read);
    } else if (!code.isUndefined()) {
        const auto read = wholeNumber(path + QStringLiteral(".code"), code, 0, FieldValues::kLastCharCode);
        if (const QString* problem = std::get_if<QString>(&read))
            return *problem;
        const int value = std::get<int>(read);
        if (value != 0 && value < FieldValues::kFirstCharCode)
            return QStringLiteral("%1.code %2 is out of range: 0 for none, or 32 to 127 (0x20 to 0x7F)")
                .arg(path)
                .arg(value);
        image[at] = static_cast<std::uint8_t>(value);
    }

    const QJsonValue columns = object.value(QLatin1String("columns"));
    const QJsonValue rows = object.value(QLatin1String("rows"));
    // Columns and rows are two spellings of the same dots, so giving both is refused rather than
    // letting one win.
    if (!columns.isUndefined() && !rows.isUndefined())
        return QStringLiteral("%1: give \"columns\" or \"rows\", not both").arg(path);
    if (!columns.isUndefined()) {
        const QString key = path + QStringLiteral(".columns");
        // The array must hold exactly kDotColumns elements, and each must be a whole number from 0
        // to 255.
        if (!columns.isArray() || columns.toArray().size() != kDotColumns)
            return wrongType(key, QStringLiteral("an array of five numbers"), columns);
        const QJsonArray list = columns.toArray();
        for (int column = 0; column < kDotColumns; ++column) {
            const auto read =
                wholeNumber(QStringLiteral("%1[%2]").arg(key).arg(column), list[column], 0, 255);
            if (const QString* problem = std::get_if<QString>(&read))
                return *problem;
            image[at + 1 + column] = static_cast<std::uint8_t>(std::get<int>(read));
        }
    } else if (!rows.isUndefined()) {
        if (!rows.isString())
            return wrongType(path + QStringLiteral(".rows"), QStringLiteral("a string"), rows);
        const auto read = FieldValues::charRows(rows.toString());
        if (const QString* problem = std::get_if<QString>(&read))
            return QStringLiteral("%1.rows: %2").arg(path, *problem);
        const auto& bytes = std::get<std::array<std::uint8_t, kDotColumns>>(read);
        // The rows string is turned into the same kDotColumns column bytes, which follow the code
        // byte.
        std::copy(bytes.begin(), bytes.end(), image.begin() + at + 1);
    }
    return std::nullopt;
}

// A missing user_chars changes nothing. A shorter array writes only the characters its elements
// name.
Problem readCharacters(const QJsonObject& document, SettingsImage& image)
{
    if (!document.contains(kUserCharsKey))
        return std::nullopt;
    const QJsonValue value = document.value(kUserCharsKey);
    if (!value.isArray())
        return wrongType(kUserCharsKey, QStringLiteral("an array"), value);
    const QJsonArray list = value.toArray();
    // More elements than there are characters is refused before any element is read.
    if (list.size() > kUserCharCount)
        return QStringLiteral("%1 holds %2 characters; there are %3")
            .arg(kUserCharsKey)
            .arg(list.size())
            .arg(kUserCharCount);
    std::set<int> seen;
    for (int i = 0; i < list.size(); ++i)
        if (Problem problem =
                readCharacter(list[i], QStringLiteral("%1[%2]").arg(kUserCharsKey).arg(i), i, seen, image))
            return problem;
    return std::nullopt;
}

// A missing tail keeps the default bytes. Otherwise the string must decode to exactly kTailLength
// bytes, and a bad hex digit gets the same message as a wrong length.
Problem readTail(const QJsonObject& document, SettingsImage& image)
{
    if (!document.contains(kTailKey))
        return std::nullopt;
    const QJsonValue value = document.value(kTailKey);
    if (!value.isString())
        return wrongType(kTailKey, QStringLiteral("a string of hex digits"), value);
    const auto read = FieldValues::hexBytes(value.toString());
    const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&read);
    if (!bytes || bytes->size() != kTailLength)
        return QStringLiteral("%1 must be %2 bytes in hex, not '%3'")
            .arg(kTailKey)
            .arg(kTailLength)
            .arg(value.toString());
    // The tail runs from ImageOffset::Tail to the image's end.
    std::copy(bytes->begin(), bytes->end(), image.begin() + ImageOffset::Tail);
    return std::nullopt;
}

} // namespace

namespace {

// The UTF-8 byte order mark, accepted at the start of a document and skipped.
const QByteArray kByteOrderMark("\xEF\xBB\xBF");

QByteArrayView withoutByteOrderMark(QByteArrayView bytes)
{
    return bytes.startsWith(kByteOrderMark) ? bytes.sliced(kByteOrderMark.size()) : bytes;
}

// Every byte that can occur in a JSON number. A token is extended over these, so "1e-400" is taken
// whole.
bool isNumberByte(char c)
{
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// JSON numbers have no limits, but Qt refuses one too small for a double as an illegal number;
// such a number is 0, as any reader that takes it as a double takes it.
QByteArray underflowsAsZero(QByteArrayView document)
{
    // Copies the document byte by byte, replacing only tokens that underflow. The result is never
    // longer than the input.
    QByteArray result;
    result.reserve(document.size());
    bool inString = false;
    for (qsizetype at = 0; at < document.size();) {
        const char c = document[at];
        // Inside a string, every byte is copied as it stands. A backslash takes the next byte with
        // it, so an escaped quote does not end the string.
        if (inString) {
            result += c;
            if (c == '\\' && at + 1 < document.size()) {
                result += document[at + 1];
                at += 2;
                continue;
            }
            inString = c != '"';
            ++at;
            continue;
        }
        if (c == '"') {
            inString = true;
            result += c;
            ++at;
            continue;
        }
        // A number can only start with '-' or a digit. Any other byte outside a string is copied
        // unchanged.
        if (c != '-' && (c < '0' || c > '9')) {
            result += c;
            ++at;
            continue;
        }
        qsizetype end = at;
        while (end < document.size() && isNumberByte(document[end]))
            ++end;
        const QByteArrayView token = document.sliced(at, end - at);
        // from_chars, unlike strtod, whatever the locale says a decimal point is. Out of range
        // with a negative exponent is too small, rather than too large.
        double value = 0;
        // from_chars reports result_out_of_range for values too large as well as too small. So the
        // checks below also ask that the whole token was consumed and that its exponent is
        // negative.
        const auto [stop, problem] = std::from_chars(token.data(), token.data() + token.size(), value);
        // indexOf gives -1 for the letter that is absent, so the maximum is the position of
        // whichever exponent letter the token has, or -1 for none.
        const qsizetype exponent = std::max(token.indexOf('e'), token.indexOf('E'));
        const bool underflow = problem == std::errc::result_out_of_range &&
                               stop == token.data() + token.size() && exponent >= 0 &&
                               token.sliced(exponent + 1).startsWith('-');
        // For example "1e-400" becomes "0", while "1e400" and "-" are copied as they stand and
        // left for the parser to judge.
        result += underflow ? QByteArrayView("0") : token;
        at = end;
    }
    return result;
}

} // namespace

// Blanks and a leading byte order mark are skipped. An empty or all-blank source is not taken for
// JSON.
bool SettingsJson::looksLikeJson(const QByteArray& bytes)
{
    for (const char c : withoutByteOrderMark(bytes)) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            continue;
        return c == '{';
    }
    return false;
}

// Qt parses the rewritten bytes. Parse errors are reported with an offset, and a stripped byte
// order mark's bytes are added back to it.
std::variant<SettingsImage, QString> SettingsJson::read(const QByteArray& document)
{
    QJsonParseError error{};
    const QJsonDocument parsed =
        QJsonDocument::fromJson(underflowsAsZero(withoutByteOrderMark(document)), &error);
    if (error.error != QJsonParseError::NoError)
        return QStringLiteral("not a JSON document: %1 at byte %2")
            .arg(error.errorString())
            .arg(error.offset + document.size() - withoutByteOrderMark(document).size());
    // An array or a bare value at the top level is refused, since only an object has the keys read
    // expects.
    if (!parsed.isObject())
        return QStringLiteral("the JSON document must be one object");
    const QJsonObject object = parsed.object();

    // The known keys are the two fixed ones, each list setting's key, and both keys of each
    // welcome message.
    QStringList known{kUserCharsKey, kTailKey};
    for (const SettingField& setting : kSettingFields)
        known << QLatin1String(setting.key);
    for (const MessageKeys& keys : kMessages)
        known << QLatin1String(keys.hex) << QLatin1String(keys.text);
    if (const Problem problem = unknownKeys(object, known, QString()))
        return *problem;

    // Keys left out keep the factory defaults, so {} yields the factory image unchanged.
    SettingsImage image = factoryDefaultImage();
    for (const SettingField& setting : kSettingFields) {
        const QJsonValue value = object.value(QLatin1String(setting.key));
        if (value.isUndefined())
            continue;
        const auto index = indexIn(setting, value);
        if (const QString* problem = std::get_if<QString>(&index))
            return *problem;
        // The index is stored as one byte; settingIndex reads it back as signed.
        image[setting.offset] = static_cast<std::uint8_t>(std::get<std::int32_t>(index));
    }
    // Texts are in the character set the document itself selects.
    const std::int32_t charType = settingIndex(kSettingFields[0], image);
    // charType comes from the image, so it is the document's character_type when given and the
    // default otherwise, and the texts are encoded in that set.
    for (const MessageKeys& keys : kMessages) {
        const auto bytes = messageBytes(keys, object, charType);
        if (const QString* problem = std::get_if<QString>(&bytes))
            return *problem;
        const auto& message = std::get<std::vector<std::uint8_t>>(bytes);
        std::copy(message.begin(), message.end(), image.begin() + static_cast<std::ptrdiff_t>(keys.offset));
    }
    // User characters and the tail are read last and write only their own byte ranges.
    if (const Problem problem = readCharacters(object, image))
        return *problem;
    if (const Problem problem = readTail(object, image))
        return *problem;
    return image;
}
