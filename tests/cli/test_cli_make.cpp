// lumetra-cli make: settings files from field options, from a settings file and from the JSON
// document show --json prints, and what it refuses.
#include "CliHarness.h"
#include "support/CharTypes.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace CliHarness;

namespace {

using namespace CharTypes;

// Top row and middle row lit, and both sides: an "A" of sorts.
const QString kRowsA = QStringLiteral("#####/#...#/#...#/#####/#...#/#...#/#...#");
// The column form of `kRowsA`; the `--char` row test expects the rows text to turn into exactly
// these bytes.
const std::array<std::uint8_t, 5> kColumnsA{0x7F, 0x48, 0x48, 0x48, 0x7F};

// Each user-defined character is a 6-byte record from `ImageOffset::UserChars`: its code, then
// five columns. `number` counts from 1, so number 3 starts at `UserChars + 12`. Passing `{}` for
// `columns` writes five zeros.
void setRecord(SettingsImage& image, int number, std::uint8_t code,
               const std::array<std::uint8_t, 5>& columns)
{
    const auto at =
        static_cast<std::ptrdiff_t>(ImageOffset::UserChars + 6 * static_cast<std::size_t>(number - 1));
    image[static_cast<std::size_t>(at)] = code;
    std::copy(columns.begin(), columns.end(), image.begin() + at + 1);
}

void setMessage(SettingsImage& image, std::size_t offset, const QByteArray& bytes, std::size_t length)
{
    // Blanks fill the message out to `length`; an empty `bytes` gives `length` blanks.
    const QByteArray padded = bytes.leftJustified(static_cast<qsizetype>(length), ' ');
    std::copy(padded.begin(), padded.end(), image.begin() + static_cast<std::ptrdiff_t>(offset));
}

// Every field away from the factory defaults: bit 7 in a column, a character with dots but no
// code, and a tail of its own.
SettingsImage richImage()
{
    SettingsImage image = factoryDefaultImage();
    image[ImageOffset::BaudRate] = 1;
    image[ImageOffset::CharType] = 35;
    image[ImageOffset::CommandMode] = 9;
    image[ImageOffset::Passthru] = 2;
    // The backslash and the double quotes must survive the JSON form's escaping in the round-trip
    // test.
    setMessage(image, ImageOffset::Welcome1, "SHOP 12 \\ \"QUOTE\"", kWelcome1Length);
    setRecord(image, 1, 0x41, kColumnsA);
    setRecord(image, 5, 0x00, {0x01, 0x02, 0x03, 0x04, 0x05});
    setRecord(image, 9, 0x7F, {0x80, 0xFF, 0x7F, 0x00, 0x2A});
    const std::array<std::uint8_t, 4> tail{0x01, 0x02, 0xFE, 0xFF};
    // The tail holds four bytes of its own, so a round trip that rebuilds the tail from defaults
    // fails.
    std::copy(tail.begin(), tail.end(), image.begin() + ImageOffset::Tail);
    return image;
}

// Both messages hold the bytes first..first+59 in the character set given.
SettingsImage imageWithBytes(std::uint8_t charType, int first)
{
    SettingsImage image = factoryDefaultImage();
    image[ImageOffset::CharType] = charType;
    // Runs across both messages through `Welcome1 + i`, taking `Welcome2` to follow `Welcome1`
    // directly. The `% 256` wraps: from `0xF0`, the bytes are `0xF0`..`0xFF`, then `0x00`..`0x2B`.
    for (std::size_t i = 0; i < kWelcome1Length + kWelcome2Length; ++i)
        image[ImageOffset::Welcome1 + i] = static_cast<std::uint8_t>((first + static_cast<int>(i)) % 256);
    return image;
}

QByteArray withoutKeys(const QByteArray& json, const QStringList& keys)
{
    // Parses, drops each key present (absent keys are ignored) and writes the object back out.
    QJsonObject object = QJsonDocument::fromJson(json).object();
    for (const QString& key : keys)
        object.remove(key);
    return QJsonDocument(object).toJson();
}

} // namespace

class TestCliMake : public QObject, private ScratchFiles
{
    Q_OBJECT

    // "@name" in an argument list is the scratch file of that name.
    QStringList withPaths(QStringList arguments) const
    {
        // Arguments without `@` pass through unchanged.
        for (QString& argument : arguments)
            if (argument.startsWith('@'))
                argument = path(argument.mid(1));
        return arguments;
    }

private Q_SLOTS:
    // Runs once, before all the tests. `bad.vfd` holds character type 36, which the checks refuse.
    // `short.vfd` holds 10 bytes. `notes.txt` is 200 bytes long and does not begin with `{`.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        fileWith("rich.vfd", bytesOf(richImage()));
        SettingsImage badCharType = factoryDefaultImage();
        badCharType[ImageOffset::CharType] = 36;
        fileWith("bad.vfd", bytesOf(badCharType));
        fileWith("short.vfd", QByteArray::fromHex("AA000100050002414243"));
        fileWith("notes.txt", QByteArray(200, 'x'));
    }

    // show --json F | make --from - gives F back, byte for byte, and so does the text form of the
    // messages alone.
    void showJsonMakesTheSameFile_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("factory defaults") << bytesOf(factoryDefaultImage());
        QTest::newRow("rich: settings, characters, tail") << bytesOf(richImage());
        // The starts step by `0x3C` (60), the length of both messages together, so across the five
        // rows every byte value 0 to 255 appears in each of the five sets.
        for (const int first : {0x00, 0x3C, 0x78, 0xB4, 0xF0}) {
            for (const std::uint8_t set : {kUk, kJapan, kRussiaPc866, kRussiaWpc1251, kHebrewWpc1255})
                QTest::addRow("set %d, bytes from 0x%02X", int(set), first)
                    << bytesOf(imageWithBytes(set, first));
        }
    }

    void showJsonMakesTheSameFile()
    {
        QFETCH(QByteArray, file);
        // `fileWith` returns the path it wrote; each row overwrites `f.vfd`.
        const Run show = runCli({"show", "--json", fileWith("f.vfd", file)});
        QCOMPARE(show.exitCode, 0);

        const QString made = path("g.vfd");
        // Removed first, so a file left by an earlier row cannot pass for this one.
        QFile::remove(made);
        // `show`'s exact bytes go to standard input, which `--from -` reads.
        const Run make = runCliWithInput({"make", "--from", "-", "--output", made}, show.rawOut);
        QCOMPARE(make.err, QString());
        QCOMPARE(make.exitCode, 0);
        QCOMPARE(readFile(made), file);

        QFile::remove(made);
        // Only the `_text` forms of the messages remain. The text must encode back to the same
        // bytes in each set, for every byte value.
        const Run fromText = runCliWithInput({"make", "--from", "-", "--output", made},
                                             withoutKeys(show.rawOut, {"welcome1", "welcome2"}));
        QCOMPARE(fromText.err, QString());
        QCOMPARE(readFile(made), file);
    }

    void fieldOptions_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<QString>("warning");

        // 0x23, '#' in ASCII, is the pound sign in the U.K set.
        SettingsImage pound = factoryDefaultImage();
        pound[ImageOffset::CharType] = kUk;
        setMessage(pound, ImageOffset::Welcome1, "# 1.99", kWelcome1Length);
        // The `£` in the option's text becomes byte `0x23` because the set is U.K.
        QTest::newRow("U.K pound sign in the set's own byte")
            << QStringList{"--character-type", "U.K", "--welcome1", "£ 1.99"} << QByteArray()
            << bytesOf(pound) << QString();

        SettingsImage lists = factoryDefaultImage();
        lists[ImageOffset::CommandMode] = 9;
        lists[ImageOffset::BaudRate] = 1;
        lists[ImageOffset::Passthru] = 2;
        // In the Command Mode list given in the error message further down, LogicControl is index
        // 9, matched here in lower case. 19200 is named by its figure and stored as 1;
        // `--passthru` takes the bare index 2.
        QTest::newRow("lists by name, any case, by figure, by index")
            << QStringList{"--command-mode", "logiccontrol", "--baud-rate", "19200", "--passthru", "2"}
            << QByteArray() << bytesOf(lists) << QString();

        SettingsImage epson = richImage();
        epson[ImageOffset::CommandMode] = 1;
        epson[ImageOffset::CharType] = 0;
        // `epson` matches `EPSON(Default)`, index 1, in that list; every other field comes from
        // `rich.vfd`.
        QTest::newRow("(Default) left out, over a settings file")
            << QStringList{"--from", "@rich.vfd", "--command-mode", "epson", "--character-type", "usa/europe"}
            << QByteArray() << bytesOf(epson) << QString();

        SettingsImage cyrillic = factoryDefaultImage();
        cyrillic[ImageOffset::CharType] = kRussiaPc866;
        setMessage(cyrillic, ImageOffset::Welcome2, QByteArray::fromHex("8FE0A8A2A5E2"), kWelcome2Length);
        // `--welcome2` comes before `--character-type`, yet its text is encoded in the set chosen
        // later, so the order of the options does not matter.
        QTest::newRow("text in the set the result selects")
            << QStringList{"--welcome2", "Привет", "--character-type", "Russia(PC866)"} << QByteArray()
            << bytesOf(cyrillic) << QString();

        SettingsImage hex = factoryDefaultImage();
        setMessage(hex, ImageOffset::Welcome1, QByteArray("A\0B", 3), kWelcome1Length);
        setMessage(hex, ImageOffset::Welcome2, "HI", kWelcome2Length);
        // In C++ the text is `A\x00B`, which the tool turns into three bytes with a zero in the
        // middle. The hex form takes pairs separated by a blank.
        QTest::newRow("hex, and \\xHH in a text, padded with blanks")
            << QStringList{"--welcome1", "A\\x00B", "--welcome2-hex", "48 49"} << QByteArray() << bytesOf(hex)
            << QString();

        SettingsImage characters = richImage();
        setRecord(characters, 2, 0x7E, kColumnsA);
        setRecord(characters, 9, 0x00, {});
        characters[ImageOffset::UserChars] = 0x42; // character 1: new code, same dots
        // The code is accepted as bare hex (`7e`) and with `0x` (`0x42`). `9:0` zeroes record 9's
        // code and columns. `1:0x42` replaces only the code, keeping the columns from `rich.vfd`.
        QTest::newRow("--char: rows, clear, code alone")
            << QStringList{"--from", "@rich.vfd", "--char", "2:7e:" + kRowsA,
                           "--char", "9:0",       "--char", "1:0x42"}
            << QByteArray() << bytesOf(characters) << QString();

        // `{}` zeroes every byte, so beyond the file's 10 bytes the image is zeros, not factory
        // defaults, as the warning states.
        SettingsImage shortFile{};
        const QByteArray shortBytes = QByteArray::fromHex("AA000100050002414243");
        std::copy(shortBytes.begin(), shortBytes.end(), shortFile.begin());
        shortFile[ImageOffset::Passthru] = 1;
        QTest::newRow("a short file, as the window loads it")
            << QStringList{"--from", "@short.vfd", "--passthru", "with esc/pos command"} << QByteArray()
            << bytesOf(shortFile)
            << QStringLiteral("lumetra-cli make: \"%1\" holds 10 of 127 bytes; the rest reads as zero");

        SettingsImage byHand = factoryDefaultImage();
        byHand[ImageOffset::CharType] = kUk;
        byHand[ImageOffset::CommandMode] = 2;
        setMessage(byHand, ImageOffset::Welcome1, "#5 TODAY", kWelcome1Length);
        setRecord(byHand, 3, 0x41, kColumnsA);
        // Keys are matched without regard to case (`u.k`). `command_mode` may be an object with a
        // name alone; UTC/S is index 2. The code is a hex string, and the rows use the same form
        // as `--char`.
        const QByteArray document = R"j({"character_type": "u.k", "command_mode": {"name": "UTC/S"},
            "welcome1_text": "£5 TODAY", "user_chars": [{"number": 3, "code": "41",
            "rows": "#####/#...#/#...#/#####/#...#/#...#/#...#"}]})j";
        QTest::newRow("JSON written by hand")
            << QStringList{"--from", "-"} << document << bytesOf(byHand) << QString();

        SettingsImage overJson = byHand;
        setMessage(overJson, ImageOffset::Welcome1, "#4 TOMORROW", kWelcome1Length);
        // The option replaces the document's `welcome1_text`; every other field of the document is
        // kept.
        QTest::newRow("options over a JSON document")
            << QStringList{"--from", "-", "--welcome1", "£4 TOMORROW"} << document << bytesOf(overJson)
            << QString();

        // What editors put in front of a UTF-8 file, and a number too small for a double: 0.
        QTest::newRow("JSON after a byte-order mark")
            << QStringList{"--from", "-"} << QByteArray("\xEF\xBB\xBF") + document << bytesOf(byHand)
            << QString();
        // The underflowing number is read as zero, not refused; the same digits inside a string
        // stay text.
        QTest::newRow("a number that underflows")
            << QStringList{"--from", "-"}
            << QByteArray(R"j({"command_mode": -1e-400, "welcome1_text": "1e-400"})j") <<
            [] {
                SettingsImage image = factoryDefaultImage();
                image[ImageOffset::CommandMode] = 0;
                setMessage(image, ImageOffset::Welcome1, "1e-400", kWelcome1Length);
                return bytesOf(image);
            }()
            << QString();

        SettingsImage blank = factoryDefaultImage();
        setMessage(blank, ImageOffset::Welcome1, "", kWelcome1Length);
        // Only an empty argument is given; padding alone fills the message.
        QTest::newRow("an empty message is 20 blanks")
            << QStringList{"--welcome1", ""} << QByteArray() << bytesOf(blank) << QString();
    }

    void fieldOptions()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, expected);
        QFETCH(QString, warning);

        const QString made = path("made.vfd");
        QFile::remove(made);
        // `--output` comes before the row's own arguments, so rows never give it themselves.
        const Run run = runCliWithInput(QStringList{"make", "--output", made} + withPaths(arguments), input);
        // Only the short-file row expects a warning, with its path filled in and a line end added;
        // every other row expects nothing on standard error.
        QCOMPARE(run.err, warning.isEmpty() ? warning : warning.arg(path("short.vfd")) + '\n');
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(readFile(made), expected);
    }

    void toStandardOutput()
    {
        // `-o -` sends the image to standard output, and the raw bytes are compared.
        const Run run = runCli({"make", "-o", "-", "--welcome1", "HELLO"});
        SettingsImage expected = factoryDefaultImage();
        setMessage(expected, ImageOffset::Welcome1, "HELLO", kWelcome1Length);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.rawOut, bytesOf(expected));
    }

    // Each is refused with its reason and leaves the output file as it was.
    void refusedWithoutWriting_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");

        const QStringList json{"--from", "-"};
        QTest::newRow("unknown key") << json << QByteArray(R"j({"welcome3": "41"})j") << 2
                                     << "lumetra-cli make: standard input: unknown key \"welcome3\"";
        QTest::newRow("unknown key within")
            << json << QByteArray(R"j({"user_chars": [{"number": 1, "colour": 3}]})j") << 2
            << "lumetra-cli make: standard input: unknown key \"user_chars[0].colour\"";
        QTest::newRow("wrong type")
            << json << QByteArray(R"j({"passthru": true})j") << 2
            << "lumetra-cli make: standard input: passthru must be an index, an entry name "
               "or {\"index\": ..., \"name\": ...}, not a boolean";
        // Character type 36 is one past the last index, the same value `bad.vfd` holds.
        QTest::newRow("index out of range")
            << json << QByteArray(R"j({"character_type": {"index": 36, "name": null}})j") << 2
            << "lumetra-cli make: standard input: character_type.index: 36 is out of range: the Character "
               "Type "
               "list has the indices 0 to 35";
        // Codes run from 32, so 16 is refused, though 0 would be allowed.
        QTest::newRow("code out of range")
            << json << QByteArray(R"j({"user_chars": [{"code": 16}]})j") << 2
            << "lumetra-cli make: standard input: user_chars[0].code 16 is out of "
               "range: 0 for none, or 32 to 127 "
               "(0x20 to 0x7F)";
        QTest::newRow("column out of range")
            << json << QByteArray(R"j({"user_chars": [{"columns": [0, 0, 0, 0, 256]}]})j") << 2
            << "lumetra-cli make: standard input: user_chars[0].columns[4] 256 is out of range: 0 to 255";
        QTest::newRow("character given twice")
            << json << QByteArray(R"j({"user_chars": [{"number": 2}, {"number": 2}]})j") << 2
            << "lumetra-cli make: standard input: user_chars[1]: user-defined character 2 is given more than "
               "once";
        QTest::newRow("hex and text disagree")
            << json << QByteArray(R"j({"welcome1": "41", "welcome1_text": "B"})j") << 2
            << "lumetra-cli make: standard input: welcome1 and welcome1_text disagree at byte 0: 0x41 "
               "against "
               "0x42";
        // Index 0 is KX3310 in the Command Mode list, while the name is index 1, so the two
        // disagree.
        QTest::newRow("index and name disagree")
            << json << QByteArray(R"j({"command_mode": {"index": 0, "name": "EPSON(Default)"
}
})j") << 2
            << "lumetra-cli make: standard input: command_mode: index 0 and name \"EPSON(Default)\" are "
               "different entries";
        // The input is 9 bytes long, so byte 9 is its end.
        QTest::newRow("not JSON after all")
            << json << QByteArray("{\"tail\": ") << 2
            << "lumetra-cli make: standard input: not a JSON document: unterminated object at byte 9";
        // The `%1` is filled from the row's second argument with its `@` removed; see
        // `refusedWithoutWriting`.
        QTest::newRow("neither an image nor JSON")
            << QStringList{"--from", "@notes.txt"} << QByteArray() << 2
            << QStringLiteral(
                   "lumetra-cli make: \"%1\" is neither a settings file (at most 127 bytes; it holds "
                   "200) nor a JSON document (which begins with '{')");
        // An unopenable source exits with 3, where bad input exits with 2.
        QTest::newRow("no such source")
            << QStringList{"--from", "@missing.vfd"} << QByteArray() << 3
            << QStringLiteral("lumetra-cli make: Cannot open \"%1\": No such file or "
                              "directory");
        // The checks on the finished image exit with 1, and their message has no `lumetra-cli
        // make:` prefix.
        QTest::newRow("result fails its checks")
            << QStringList{"--from", "@bad.vfd", "--welcome1", "X"} << QByteArray() << 1
            << "Data6 Error: byte 4 (character type) is 0x24, must be 0x00 to 0x23";
        QTest::newRow("--char twice for one K")
            << QStringList{"--char", "3:41", "--char", "3:42"} << QByteArray() << 2
            << "lumetra-cli make: --char 3 given more than once";
        QTest::newRow("--char rows of four")
            << QStringList{"--char", "1:41:####/####/####/####/####/####/####"} << QByteArray() << 2
            << "lumetra-cli make: --char 1:41:####/####/####/####/####/####/####: "
               "'####/####/####/####/####/####/####' "
               "is not seven rows of five dots ('#' lit, '.' unlit) separated by '/'";
        QTest::newRow("--char code out of range")
            << QStringList{"--char", "1:1F"} << QByteArray() << 2
            << "lumetra-cli make: --char 1:1F: the code 1F is out of range: 20 "
               "to 7F, or 0 for none";
        // Twenty digits are refused as not hex, the same message whatever their value.
        QTest::newRow("--char code of many digits")
            << QStringList{"--char", "1:20202020202020202020"} << QByteArray() << 2
            << "lumetra-cli make: --char 1:20202020202020202020: the code '20202020202020202020' is not hex "
               "(20 to 7F, or 0 for none)";
        QTest::newRow("no such entry")
            << QStringList{"--command-mode", "escpos"} << QByteArray() << 2
            << "lumetra-cli make: --command-mode: 'escpos' is neither an index (0 to 9) "
               "nor an entry of the Command Mode list: KX3310, EPSON(Default), UTC/S, "
               "UTC/P, AEDEX, ADM788, DSP800, CD5220, EMAX, LogicControl";
        QTest::newRow("text too long")
            << QStringList{"--welcome1", "123456789012345678901"} << QByteArray() << 2
            << "lumetra-cli make: --welcome1: the text is 21 characters long; the "
               "message holds 20";
        // In the U.K set, byte `0x23` shows the pound sign, so `#` has no byte there.
        QTest::newRow("character the set cannot show")
            << QStringList{"--character-type", "U.K", "--welcome1", "#1"} << QByteArray() << 2
            << "lumetra-cli make: --welcome1: the character set U.K cannot show \"#\" (U+0023)";
        QTest::newRow("text and hex for one message")
            << QStringList{"--welcome2-hex", "41", "--welcome2", "A"} << QByteArray() << 2
            << "lumetra-cli make: --welcome2 and --welcome2-hex both give welcome message 2";
        QTest::newRow("hex that is not")
            << QStringList{"--welcome1-hex", "4G"} << QByteArray() << 2
            << "lumetra-cli make: --welcome1-hex: '4G' is not pairs of hex digits";
    }

    void refusedWithoutWriting()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        QFETCH(int, exitCode);
        QFETCH(QString, message);

        const QByteArray before("what was there");
        // The output starts with known bytes; after the refusal it must still hold exactly them.
        const QString output = fileWith("kept.vfd", before);
        const Run run =
            runCliWithInput(QStringList{"make", "--output", output} + withPaths(arguments), input);
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, exitCode);
        // Every row with `%1` has `--from @name` as its first two arguments, so `value(1)` is the
        // scratch name.
        const QString expected =
            message.contains("%1") ? message.arg(path(arguments.value(1).mid(1))) : message;
        // Only the first line is compared, so usage text may follow the reason.
        QCOMPARE(run.err.section('\n', 0, 0), expected);
        QVERIFY(run.out.isEmpty());
        QCOMPARE(readFile(output), before);
    }

    void outputIsRequired()
    {
        const Run run = runCli({"make", "--welcome1", "X"});
        QCOMPARE(run.exitCode, 2);
        // Checks both the reason and that the usage of `make` follows it on the next line.
        QVERIFY2(run.err.startsWith("lumetra-cli make: --output is required\nUsage: lumetra-cli make"),
                 qPrintable(run.err));
    }
};

QTEST_GUILESS_MAIN(TestCliMake)
#include "test_cli_make.moc"
