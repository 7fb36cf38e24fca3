/*
 * Converts a welcome message between bytes and editable text in one character set, so that
 * fromBytes output read by toBytes gives back the same bytes. fromBytes writes a character only
 * when showsAsItself confirms that the set maps it back to the same byte, and writes \xHH
 * otherwise. toBytes first normalizes the text. It then reads \xHH escapes through escapedByte and
 * every other character through CharacterSets::byteOf, and finally checks the length and pads the
 * result.
 */
#include "tools/cli/WelcomeText.h"

#include "settings/CharacterSets.h"
#include "settings/CommandLists.h"
#include "settings/HexParsers.h"

namespace {

constexpr char32_t kBackslash = U'\\';
constexpr std::uint8_t kBlank = 0x20;

QString setName(std::int32_t charType)
{
    const auto name = CommandLists::entry(CommandLists::kCharacterTypes, charType);
    // An unknown type falls back to the default set's name, so the error message still names a
    // set.
    return QString::fromUtf8(name.value_or(CommandLists::kCharacterTypes[CommandLists::kDefaultCharType]));
}

// Shown as itself only where reading it back gives the same byte and a reader sees what it is.
bool showsAsItself(std::int32_t charType, std::uint8_t byte, char32_t character)
{
    // The backslash is always escaped, so a literal backslash followed by xHH in the message
    // cannot be read back as an escape.
    if (character == CharacterSets::kNoCharacter || character == kBackslash)
        return false;
    if (!QChar::isPrint(character) || QChar::isMark(character))
        return false;
    // Tabs, line breaks and other blanks would be invisible or lost in the text, so only the plain
    // space passes.
    if (QChar::isSpace(character) && character != U' ')
        return false;
    // Where the set also shows this character at a lower byte, byteOf gives that byte, the test
    // fails and this byte is escaped.
    return CharacterSets::byteOf(charType, character) == byte;
}

QString named(char32_t character)
{
    // The code point as at least four upper-case hex digits: 0xE9 gives U+00E9.
    QString code =
        QStringLiteral("U+") +
        QString::number(static_cast<uint>(character), 16).toUpper().rightJustified(4, QLatin1Char('0'));
    if (!QChar::isPrint(character))
        return code;
    return QStringLiteral("\"%1\" (%2)").arg(QString::fromUcs4(&character, 1), code);
}

// The byte of "\xHH" at position i of text, if it stands there.
std::optional<std::uint8_t> escapedByte(const std::u32string& text, std::size_t i)
{
    // Four characters are needed from i, so i + 3 must be a valid index. A backslash too near the
    // end is left to byteOf.
    if (text[i] != kBackslash || i + 3 >= text.size() || (text[i + 1] != U'x' && text[i + 1] != U'X'))
        return std::nullopt;
    const auto digit = [](char32_t c) {
        // Non-ASCII characters are refused before the narrowing cast, which could otherwise turn
        // some of them into ASCII digits.
        return c < 0x80 ? HexDigitValue(static_cast<char>(c)) : kInvalidHexDigit;
    };
    const int high = digit(text[i + 2]);
    const int low = digit(text[i + 3]);
    if (high == kInvalidHexDigit || low == kInvalidHexDigit)
        return std::nullopt;
    // For example, \x1F gives 1 * 16 + 15 = 31.
    return static_cast<std::uint8_t>(high * 16 + low);
}

} // namespace

QString WelcomeText::fromBytes(std::int32_t charType, std::span<const std::uint8_t> bytes)
{
    QString text;
    for (const std::uint8_t byte : bytes) {
        const char32_t character = CharacterSets::characterOf(charType, byte);
        if (showsAsItself(charType, byte, character))
            text += QString::fromUcs4(&character, 1);
        else
            text += QStringLiteral("\\x") +
                    QString::number(byte, 16).toUpper().rightJustified(2, QLatin1Char('0'));
    }
    return text;
}

std::variant<std::vector<std::uint8_t>, QString> WelcomeText::toBytes(std::int32_t charType,
                                                                      const QString& text, std::size_t length)
{
    // A composed letter and the same letter typed as a base and an accent are one character.
    const std::u32string characters = text.normalized(QString::NormalizationForm_C).toStdU32String();
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < characters.size(); ++i) {
        if (const std::optional<std::uint8_t> escaped = escapedByte(characters, i)) {
            bytes.push_back(*escaped);
            // Together with the loop's ++i, this moves past all four characters of the escape.
            i += 3;
            continue;
        }
        // A backslash that does not start a valid escape arrives here and becomes whatever byte
        // the set gives it.
        const std::optional<std::uint8_t> byte = CharacterSets::byteOf(charType, characters[i]);
        if (!byte)
            return QStringLiteral("the character set %1 cannot show %2")
                .arg(setName(charType), named(characters[i]));
        bytes.push_back(*byte);
    }
    // The length counts bytes, so each escape counts as one character.
    if (bytes.size() > length)
        return QStringLiteral("the text is %1 characters long; the message holds %2")
            .arg(bytes.size())
            .arg(length);
    // Shorter text is padded with the byte 0x20 up to the length.
    bytes.resize(length, kBlank);
    return bytes;
}
