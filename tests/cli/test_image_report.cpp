/*
 * Checks the two report forms of a settings image: the text that ImageReport::text writes and the
 * JSON that ImageReport::json writes. Each test builds an image from the factory defaults, changes
 * single bytes at ImageOffset positions, and compares the resulting lines or keys with exact
 * expected values. The helpers in the anonymous namespace split the text into lines, parse the
 * JSON, plant a known user-defined character, look up a character set by name and pull a quoted
 * welcome message back out of the text. The character-set tests tie the text form to the JSON
 * _text keys and to WelcomeText::toBytes, so all three must agree byte for byte.
 */
#include "tools/cli/ImageReport.h"

#include "settings/CommandLists.h"
#include "tools/cli/WelcomeText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>

namespace {

// Splitting at every line break means that text ending in '\n' yields a final empty element, which
// textOfTheFactoryDefaults counts in its total of 18 lines.
QStringList linesOf(const std::string& text)
{
    return QString::fromStdString(text).split(QLatin1Char('\n'));
}

// Returns the top-level object of ImageReport::json. When the output does not parse, it only
// warns, and the document's object() is then empty, so the caller's comparisons fail instead of
// the test stopping here.
QJsonObject jsonOf(const SettingsImage& image)
{
    QJsonParseError error{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromStdString(ImageReport::json(image)), &error);
    if (error.error != QJsonParseError::NoError)
        qWarning() << "not JSON:" << error.errorString();
    return document.object();
}

// Character 3 with code 'A': top-left and bottom-right dots, column 3 fully lit, and column 2
// holding only bit 7, which is no dot.
SettingsImage imageWithCharacter3()
{
    SettingsImage image = factoryDefaultImage();
    // Each user-defined character takes a 6-byte record, a code followed by five columns, so
    // record 2 counted from zero is character 3 and starts 12 bytes past UserChars.
    const std::size_t at = ImageOffset::UserChars + 2 * 6;
    // As userCharacterIsDrawnColumnByColumn shows, bit 6 of a column is the top row and bit 0 the
    // bottom, so 0x40 lights only the top of column 1 and 0x01 only the bottom of column 5.
    const std::array<std::uint8_t, 6> record{0x41, 0x40, 0x80, 0x7F, 0x00, 0x01};
    std::copy(record.begin(), record.end(), image.begin() + static_cast<std::ptrdiff_t>(at));
    return image;
}

int charTypeNamed(std::string_view name)
{
    const auto& types = CommandLists::kCharacterTypes;
    // A name that is not in the list makes std::find return end, so the result is the list's size,
    // which the caller checks before using it.
    return static_cast<int>(std::find(types.begin(), types.end(), name) - types.begin());
}

// A message as the text form writes it, its rows joined: what stands between the quotes.
QString messageOf(const QStringList& lines, const QString& label)
{
    QString message;
    // indexOf with a regular expression needs the whole line to match, so this finds the first
    // line that starts with the label, a colon and a space. If no line does, i is -1, the loop
    // never runs and the message is empty.
    for (qsizetype i = lines.indexOf(QRegularExpression(label + ": .*")); i >= 0 && i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        // After the first row, only lines starting with a space continue the message, as the
        // second row of Welcome message 2 does; the next label line ends it.
        if (message.size() > 0 && !line.startsWith(QLatin1Char(' ')))
            break;
        const qsizetype open = line.indexOf(QLatin1Char('"'));
        // Takes everything after the first quote except the last character, so the closing quote
        // must end the line and a bare quote inside the message stays in the text. For a row
        // '"ab"', open is 0 and the size is 4, so mid(1, 2) gives "ab".
        message += line.mid(open + 1, line.size() - open - 2);
    }
    return message;
}

} // namespace

class TestImageReport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textOfTheFactoryDefaults()
    {
        SettingsImage image = factoryDefaultImage();
        // A nonzero last tail byte shows that the tail is printed in image order, first byte
        // first, as 00 00 00 C4.
        image[ImageOffset::Tail + 3] = 0xC4;
        const QStringList lines = linesOf(ImageReport::text(image));
        // The first eight lines are the four settings, each with its index and name, then the
        // 20-byte first message, then the 40-byte second message wrapped into two rows of 20.
        QCOMPARE(lines.mid(0, 8), (QStringList{
                                      "Character type: 0 USA/EUROPE(Default)",
                                      "Command mode: 1 EPSON(Default)",
                                      "Baud rate: 0 9600,n,8,1(Default)",
                                      "Passthru mode: 0 None(Default)",
                                      "Welcome message 1: \"*** VFD DISPLAY  ***\"",
                                      "Welcome message 2: \"**HAVE A NICE DAY AN\"",
                                      "                   \"D THANK YOU**       \"",
                                      "Reserved tail: 00 00 00 C4",
                                  }));
        // filter matches a substring, so this counts every line about a user-defined character:
        // nine, one per record.
        QCOMPARE(lines.filter(QStringLiteral("User-defined character")).size(), 9);
        QVERIFY(lines.contains("User-defined character 9: code 0x00 (none), columns 00 00 00 00 00"));
        // Nine unused characters: no dot grid at all.
        QCOMPARE(lines.size(), 8 + 9 + 1);
        QVERIFY(lines.last().isEmpty()); // ends in a line break
    }

    // A character is drawn when it has a code, and only then, whatever its columns hold.
    void onlyCharactersWithACodeAreDrawn()
    {
        SettingsImage image = imageWithCharacter3();
        // Character 5's record lies 4 * 6 bytes into the user characters; its byte 1 is its first
        // column, which is set while the code stays 0x00.
        const std::size_t fifth = ImageOffset::UserChars + 4 * 6;
        image[fifth + 1] = 0x7F; // columns without a code
        const QStringList lines = linesOf(ImageReport::text(image));
        const qsizetype third =
            lines.indexOf("User-defined character 3: code 0x41 'A', columns 40 80 7F 00 01");
        QVERIFY(third >= 0);
        // The grid takes the seven lines after the header, so third + 7 is its bottom row and
        // third + 8 is the next header.
        QVERIFY(lines.at(third + 7).startsWith("  "));
        QCOMPARE(lines.at(third + 8),
                 QStringLiteral("User-defined character 4: code 0x00 (none), columns 00 00 00 00 00"));
        const qsizetype fifthLine =
            lines.indexOf("User-defined character 5: code 0x00 (none), columns 7F 00 00 00 00");
        QVERIFY(fifthLine >= 0);
        // Character 5 has a lit column but code 0x00, so no grid follows it.
        QVERIFY(lines.at(fifthLine + 1).startsWith("User-defined character 6:"));
        // Across the whole report, exactly seven lines are two spaces followed by five dots or
        // hashes: only character 3's grid.
        QCOMPARE(lines.filter(QRegularExpression("^  [.#]{5}$")).size(), 7);
    }

    void welcomeBytesThatAreNotPrintableAreEscaped()
    {
        SettingsImage image = factoryDefaultImage();
        // 0x00, 0x7F and 0xFF are written as \xNN, and so is the backslash 0x5C in the default
        // set. The quote 0x22 and the tilde 0x7E stay as they are, which is why messageOf takes
        // the last character as the closing quote.
        const std::array<std::uint8_t, 6> odd{0x00, 0x5C, 0x22, 0x7F, 0xFF, 0x7E};
        std::copy(odd.begin(), odd.end(), image.begin() + ImageOffset::Welcome1);
        const QStringList lines = linesOf(ImageReport::text(image));
        // Only the first six bytes change, so from its seventh byte the message continues with the
        // factory text, D DISPLAY  ***.
        QCOMPARE(lines.at(4), QStringLiteral("Welcome message 1: \"\\x00\\x5C\"\\x7F\\xFF~D DISPLAY  ***\""));
    }

    // Every byte of every character set, 60 at a time: the text form writes the messages as
    // show --json's _text keys do, and make reads them back to the very same bytes.
    void messagesAreWrittenInTheFilesCharacterSet_data()
    {
        QTest::addColumn<int>("charType");
        for (std::size_t type = 0; type < CommandLists::kCharacterTypes.size(); ++type)
            QTest::newRow(std::string(CommandLists::kCharacterTypes[type]).c_str()) << static_cast<int>(type);
        // Index 99 is past the list. CharacterSets treats such an index as the default set, and
        // the round trip must still give back the same bytes.
        QTest::newRow("no such type: the default set") << 99;
    }

    void messagesAreWrittenInTheFilesCharacterSet()
    {
        QFETCH(int, charType);
        // 60 bytes in all: both messages are filled as one stretch of consecutive byte values.
        constexpr std::size_t kMessageBytes = kWelcome1Length + kWelcome2Length;
        // Passes start at 0, 60, 120, 180 and 240. The last pass wraps through % 256 to bytes 240
        // to 255 and then 0 to 43, so every value from 0 to 255 is written at least once.
        for (std::size_t first = 0; first < 256; first += kMessageBytes) {
            SettingsImage image = factoryDefaultImage();
            image[ImageOffset::CharType] = static_cast<std::uint8_t>(charType);
            std::vector<std::uint8_t> bytes;
            for (std::size_t i = 0; i < kMessageBytes; ++i)
                bytes.push_back(static_cast<std::uint8_t>((first + i) % 256));
            std::copy(bytes.begin(), bytes.end(), image.begin() + ImageOffset::Welcome1);

            const QStringList lines = linesOf(ImageReport::text(image));
            const QJsonObject json = jsonOf(image);
            const QString welcome1 = messageOf(lines, "Welcome message 1");
            const QString welcome2 = messageOf(lines, "Welcome message 2");
            // The joined text rows must equal the JSON _text strings exactly, escapes included.
            QCOMPARE(welcome1, json.value("welcome1_text").toString());
            QCOMPARE(welcome2, json.value("welcome2_text").toString());

            // toBytes yields a variant that holds a byte vector on success. Converting the joined
            // text back at 60 bytes must reproduce exactly the bytes that were written.
            const auto back = WelcomeText::toBytes(charType, welcome1 + welcome2, kMessageBytes);
            QVERIFY(std::holds_alternative<std::vector<std::uint8_t>>(back));
            QCOMPARE(std::get<std::vector<std::uint8_t>>(back), bytes);
        }
    }

    void messagesShowTheSetsOwnCharacters_data()
    {
        QTest::addColumn<QString>("set");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("U.K pound") << "U.K" << QByteArray("#1.99") << QStringLiteral("£1.99");
        QTest::newRow("Japan yen") << "Japan" << QByteArray("\\100") << QStringLiteral("¥100");
        QTest::newRow("USA/EUROPE hash") << "USA/EUROPE(Default)" << QByteArray("#1") << QStringLiteral("#1");
        QTest::newRow("USA/EUROPE backslash")
            << "USA/EUROPE(Default)" << QByteArray("\\") << QStringLiteral("\\x5C");
        QTest::newRow("Russia Cyrillic")
            << "Russia(WPC1251)" << QByteArray("\xC4\xE0") << QStringLiteral("Да");
        QTest::newRow("control code") << "U.K" << QByteArray("\x01") << QStringLiteral("\\x01");
    }

    void messagesShowTheSetsOwnCharacters()
    {
        QFETCH(QString, set);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        SettingsImage image = factoryDefaultImage();
        const int charType = charTypeNamed(set.toStdString());
        // A name missing from the list comes back as the list's size and fails here, before it
        // could be written as an out-of-range byte.
        QVERIFY(charType < static_cast<int>(CommandLists::kCharacterTypes.size()));
        image[ImageOffset::CharType] = static_cast<std::uint8_t>(charType);
        // Spaces fill the 20-byte first message, so only the given bytes differ and the rest is
        // trailing blanks.
        std::fill_n(image.begin() + ImageOffset::Welcome1, kWelcome1Length, 0x20);
        std::copy(bytes.begin(), bytes.end(), image.begin() + ImageOffset::Welcome1);
        // Decoded as UTF-8, so £, ¥ and Cyrillic letters compare as single characters; the fifth
        // line is Welcome message 1.
        const QString line = QString::fromUtf8(QByteArray::fromStdString(ImageReport::text(image)))
                                 .split(QLatin1Char('\n'))
                                 .at(4);
        QCOMPARE(line, QStringLiteral("Welcome message 1: \"") +
                           shown.leftJustified(20 - bytes.size() + shown.size()) + QStringLiteral("\""));
    }

    void userCharacterIsDrawnColumnByColumn()
    {
        const QStringList lines = linesOf(ImageReport::text(imageWithCharacter3()));
        const qsizetype header =
            lines.indexOf("User-defined character 3: code 0x41 'A', columns 40 80 7F 00 01");
        QVERIFY(header >= 0);
        // The seven rows run from top to bottom, each with two spaces and then one mark per
        // column, # for a lit dot.
        QCOMPARE(lines.mid(header + 1, 7), (QStringList{
                                               "  #.#..",
                                               "  ..#..",
                                               "  ..#..",
                                               "  ..#..",
                                               "  ..#..",
                                               "  ..#..",
                                               "  ..#.#",
                                           }));
    }

    void indicesThatNameNoEntry_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("byte");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("index");

        QTest::newRow("character type 36") << int(ImageOffset::CharType) << 36 << "character_type"
                                           << "Character type: 36 (no such entry)" << 36;
        // 0xFF in the command mode byte is reported as -1, both in the text and as the JSON index.
        QTest::newRow("command mode 0xFF is -1") << int(ImageOffset::CommandMode) << 0xFF << "command_mode"
                                                 << "Command mode: -1 (no such entry)" << -1;
        // Index 2 naming no entry means the baud list ends at index 1.
        QTest::newRow("baud rate 2") << int(ImageOffset::BaudRate) << 2 << "baud_rate"
                                     << "Baud rate: 2 (no such entry)" << 2;
        QTest::newRow("passthru 5") << int(ImageOffset::Passthru) << 5 << "passthru"
                                    << "Passthru mode: 5 (no such entry)" << 5;
    }

    void indicesThatNameNoEntry()
    {
        QFETCH(int, offset);
        QFETCH(int, byte);
        QFETCH(QString, key);
        QFETCH(QString, line);
        QFETCH(int, index);

        SettingsImage image = factoryDefaultImage();
        image[static_cast<std::size_t>(offset)] = static_cast<std::uint8_t>(byte);
        QVERIFY(linesOf(ImageReport::text(image)).contains(line));
        const QJsonObject setting = jsonOf(image).value(key).toObject();
        QCOMPARE(setting.value("index").toInt(), index);
        // For an index with no entry, the JSON keeps the raw index and sets name to null instead
        // of a string.
        QVERIFY(setting.value("name").isNull());
    }

    void jsonHoldsExactlyTheDocumentedKeys()
    {
        SettingsImage image = imageWithCharacter3();
        // A line feed as the first welcome byte shows that welcome1 holds the raw bytes in
        // uppercase hex while welcome1_text escapes the byte.
        image[ImageOffset::Welcome1] = 0x0A;
        image[ImageOffset::Tail] = 0xAB;
        const QJsonObject object = jsonOf(image);

        QStringList keys = object.keys();
        keys.sort();
        QCOMPARE(keys, (QStringList{"baud_rate", "character_type", "command_mode", "passthru", "tail",
                                    "user_chars", "welcome1", "welcome1_text", "welcome2", "welcome2_text"}));
        QCOMPARE(object.value("command_mode").toObject(),
                 (QJsonObject{{"index", 1}, {"name", "EPSON(Default)"}}));
        QCOMPARE(object.value("welcome1").toString(),
                 QStringLiteral("0A2A2A2056464420444953504C415920202A2A2A"));
        QCOMPARE(object.value("welcome1_text").toString(), QStringLiteral("\\x0A** VFD DISPLAY  ***"));
        // 80 hex digits: the second message is 40 bytes.
        QCOMPARE(object.value("welcome2").toString().size(), 80);
        QVERIFY(object.value("welcome2").toString().startsWith("2A2A484156"));
        // tail is four bytes in image order, so a first byte of 0xAB leads the string.
        QCOMPARE(object.value("tail").toString(), QStringLiteral("AB000000"));

        const QJsonArray chars = object.value("user_chars").toArray();
        QCOMPARE(chars.size(), 9);
        // Entries are numbered from 1 in array order.
        for (int n = 0; n < 9; ++n)
            QCOMPARE(chars.at(n).toObject().value("number").toInt(), n + 1);
        // code and columns come out as plain numbers, 0x80 included, with no character or dot
        // form.
        QCOMPARE(
            chars.at(2).toObject(),
            (QJsonObject{{"number", 3}, {"code", 0x41}, {"columns", QJsonArray{0x40, 0x80, 0x7F, 0, 1}}}));
    }

    void reportsAnImageThatFailsTheChecks()
    {
        // Value-initialised, so every byte is zero except character 1's code, which is set to
        // 0x10.
        SettingsImage image{};
        image[ImageOffset::UserChars] = 0x10;
        // A code that is neither zero nor shown as a character is written in hex alone, with
        // neither "(none)" nor a quoted character.
        QVERIFY(linesOf(ImageReport::text(image))
                    .contains("User-defined character 1: code 0x10, columns 00 00 00 00 00"));
        QCOMPARE(jsonOf(image).value("user_chars").toArray().at(0).toObject().value("code").toInt(), 0x10);
    }
};

// Runs the slots without constructing any application object.
QTEST_APPLESS_MAIN(TestImageReport)
#include "test_image_report.moc"
