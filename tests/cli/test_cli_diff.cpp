// lumetra-cli diff: the fields in which two settings files, or the displays on two ports, differ.
#include "CliHarness.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace CliHarness;

namespace {

// Returns a copy of image with bytes written from offset onward. The image is taken by value, so
// calls can nest, each adding one change to the result of the call inside it. offset plus the size
// of bytes must stay within the image.
SettingsImage withBytes(SettingsImage image, std::size_t offset, const QByteArray& bytes)
{
    std::copy(bytes.begin(), bytes.end(), image.begin() + static_cast<std::ptrdiff_t>(offset));
    return image;
}

// Puts four nonzero bytes in the reserved tail, which the factory image holds as zeros, as the row
// "Reserved tail: 00 00 00 00 -> 01 02 03 04" expects.
SettingsImage withTail(SettingsImage image)
{
    return withBytes(image, ImageOffset::Tail, QByteArray::fromHex("01020304"));
}

// Character 2 as an "A": top row, middle row and both sides lit.
SettingsImage withCharacterA()
{
    // Each user-defined character takes six bytes, a code followed by five columns, so character 2
    // starts six bytes past ImageOffset::UserChars. The expected lines below show it as code 0x41
    // 'A' with columns 7F 48 48 48 7F.
    return withBytes(factoryDefaultImage(), ImageOffset::UserChars + 6, QByteArray::fromHex("417F4848487F"));
}

} // namespace

// Each test writes its two sides into ScratchFiles and runs lumetra-cli diff on them. The checks
// below expect these exit codes: 0 for no difference, 1 for differences, 2 for a usage error and 3
// for a side that cannot be read.
class TestCliDiff : public QObject, private ScratchFiles
{
    Q_OBJECT

    Run diffFiles(const SettingsImage& a, const SettingsImage& b, const QStringList& options = {})
    {
        // Options follow the two file names, so a is side A and b is side B, in that order.
        return runCli(QStringList{"diff", fileWith("a.vfd", bytesOf(a)), fileWith("b.vfd", bytesOf(b))} +
                      options);
    }

private Q_SLOTS:
    // Each row gives side A, side B and the exact standard output. Every differing field prints
    // one line, "Name: A -> B", and the lines follow the order of the fields in the image.
    void linePerDifferingField_data()
    {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<QString>("out");

        const SettingsImage defaults = factoryDefaultImage();
        // Identical sides print nothing, and the test below treats empty output as exit code 0.
        QTest::newRow("the same") << bytesOf(defaults) << bytesOf(defaults) << "";

        SettingsImage lists = defaults;
        // List fields print their index and entry name on both sides, so two changed list bytes
        // give two lines.
        lists[ImageOffset::CharType] = 3;
        lists[ImageOffset::Passthru] = 2;
        QTest::newRow("lists") << bytesOf(defaults) << bytesOf(lists)
                               << "Character type: 0 USA/EUROPE(Default) -> 3 U.K\n"
                                  "Passthru mode: 0 None(Default) -> 2 without ESC/POS Command\n";

        // 0x9C is the pound sign in the default set; a control code and the backslash stay in hex.
        QTest::newRow("messages in their character set")
            << bytesOf(defaults)
            << bytesOf(withBytes(withBytes(defaults, ImageOffset::Welcome1, QByteArray("\0\\\x9C", 3)),
                                 ImageOffset::Welcome2 + 39, "!"))
            << "Welcome message 1: \"*** VFD DISPLAY  ***\" -> \"\\x00\\x5C\u00A3 VFD DISPLAY  ***\"\n"
               "Welcome message 2: \"**HAVE A NICE DAY AND THANK YOU**       \" -> "
               "\"**HAVE A NICE DAY AND THANK YOU**      !\"\n";

        // Here both sides are files, so the tail is compared; comparesDisplays shows it is left
        // out against a display.
        QTest::newRow("tail of two files") << bytesOf(defaults) << bytesOf(withTail(defaults))
                                           << "Reserved tail: 00 00 00 00 -> 01 02 03 04\n";

        // In the dots, rows are joined by '/'. '#' is a lit dot that differs, '.' an unlit dot
        // that differs, and '-' a dot equal on both sides. Starting from the empty default, every
        // lit dot of the 'A' differs, so its whole shape is printed.
        QTest::newRow("a new character: every dot it lights")
            << bytesOf(defaults) << bytesOf(withCharacterA())
            << "User-defined character 2: code 0x00 (none), dots ...../.---./.---./...../.---./.---./.---. "
               "-> "
               "code 0x41 'A', dots #####/#---#/#---#/#####/#---#/#---#/#---#\n";

        // The bottom-right dot goes out, the bottom-middle one comes on.
        QTest::newRow("one character: code and two dots")
            << bytesOf(withCharacterA())
            << bytesOf(withBytes(defaults, ImageOffset::UserChars + 6, QByteArray::fromHex("427F4849487E")))
            << "User-defined character 2: code 0x41 'A', dots -----/-----/-----/-----/-----/-----/--.-# -> "
               "code 0x42 'B', dots -----/-----/-----/-----/-----/-----/--#-.\n";

        // 7F and FF differ only in bit 7, and a column has seven rows of dots, so no dot changes.
        // The line then lists the raw columns instead of dots.
        QTest::newRow("bit 7 of a column, which is no dot")
            << bytesOf(withCharacterA())
            << bytesOf(withBytes(defaults, ImageOffset::UserChars + 6, QByteArray::fromHex("41FF4848487F")))
            << "User-defined character 2: code 0x41 'A', columns 7F 48 48 48 7F -> code 0x41 'A', columns FF "
               "48 "
               "48 48 7F\n";
    }

    // Standard error must stay empty even when fields differ, and the exit code is 0 only when the
    // expected output is empty.
    void linePerDifferingField()
    {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(QString, out);

        const Run run = runCli({"diff", fileWith("a.vfd", a), fileWith("b.vfd", b)});
        QCOMPARE(run.out, out);
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, out.isEmpty() ? 0 : 1);
    }

    // b differs from the factory image in Command mode and in character 2, so the array holds
    // exactly two objects. A list field carries index and name; a user character carries number,
    // code and its columns as numbers.
    void json()
    {
        SettingsImage b = withCharacterA();
        b[ImageOffset::CommandMode] = 0;
        const Run run = diffFiles(factoryDefaultImage(), b, {"--json"});
        QCOMPARE(run.exitCode, 1);
        QJsonParseError error{};
        // A parse failure would also give an empty array, so the parse error is checked before the
        // size.
        const QJsonArray list = QJsonDocument::fromJson(run.out.toUtf8(), &error).array();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[0].toObject(),
                 (QJsonObject{{"field", "Command mode"},
                              {"a", QJsonObject{{"index", 1}, {"name", "EPSON(Default)"}}},
                              {"b", QJsonObject{{"index", 0}, {"name", "KX3310"}}}}));
        QCOMPARE(list[1].toObject().value("b").toObject(),
                 (QJsonObject{
                     {"number", 2}, {"code", 0x41}, {"columns", QJsonArray{0x7F, 0x48, 0x48, 0x48, 0x7F}}}));

        // With no differences the output is an empty JSON array followed by a newline, not empty
        // text, and the exit code is 0.
        const Run same = diffFiles(b, b, {"--json"});
        QCOMPARE(same.exitCode, 0);
        QCOMPARE(same.out, QStringLiteral("[]\n"));
    }

    // Compared all the same, after its first fault; the bytes that make it fail are differences too,
    // named as apply and put --verify name them.
    void fileThatFailsItsChecks()
    {
        // The nested calls put two faults in one image: header 0x55 instead of 0xAA, and reserved
        // byte 3 set to 1.
        const SettingsImage bad =
            withBytes(withBytes(factoryDefaultImage(), ImageOffset::Header, "\x55"), 3, "\x01");
        // Side B is "-", so it is read from the bad bytes fed to standard input, and the messages
        // call it "standard input".
        const Run run = runCliWithInput({"diff", fileWith("good.vfd", bytesOf(factoryDefaultImage())), "-"},
                                        bytesOf(bad));
        // The exit code is 1, not 3: a side that fails its checks is still loaded and compared,
        // unlike a side that cannot be read.
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err,
                 QStringLiteral("lumetra-cli diff: standard input is not a settings file (127 bytes)\n"
                                "Data2 Error: byte 0 (header) is 0x55, must be 0xAA (in standard input)\n"));
        QCOMPARE(run.out, QStringLiteral("Header: 0xAA -> 0x55\nReserved byte 3: 0x00 -> 0x01\n"));
    }

    // Every case here leaves one side unreadable: exit code 3, and nothing on standard output, so
    // no partial diff is printed.
    void sideThatCannotBeRead()
    {
        const QString good = fileWith("good.vfd", bytesOf(factoryDefaultImage()));
        const QString missing = path("missing.vfd");
        const Run noFile = runCli({"diff", good, missing});
        QCOMPARE(noFile.exitCode, 3);
        QCOMPARE(
            noFile.err,
            QStringLiteral("lumetra-cli diff: Cannot open \"%1\": No such file or directory\n").arg(missing));
        QVERIFY(noFile.out.isEmpty());

        // 128 bytes is one more than the 127 a settings file may hold, so this side cannot be
        // loaded at all.
        const Run tooLong = runCli({"diff", fileWith("long.vfd", QByteArray(128, '\xAA')), good});
        QCOMPARE(tooLong.exitCode, 3);

        // A simulator started with "--fault silent" never answers, so with --timeout-ms 300 the
        // read times out quickly.
        Simulator silent;
        QVERIFY(silent.start({"--fault", "silent"}));
        const Run noAnswer = runCli({"diff", good, "--port", silent.device(), "--timeout-ms", "300"});
        QCOMPARE(noAnswer.exitCode, 3);
        QCOMPARE(noAnswer.err, QStringLiteral("Upload Time out on %1\n").arg(silent.device()));
        QVERIFY(noAnswer.out.isEmpty());

        // Here --port comes before the file, so the two sides may be given in either order. A path
        // with no device behind it fails to open.
        const Run noDevice = runCli({"diff", "--port", path("no-such-device"), good});
        QCOMPARE(noDevice.exitCode, 3);
        QVERIFY2(noDevice.err.startsWith("lumetra-cli diff: Cannot open"), qPrintable(noDevice.err));
    }

    // Each row is a command line that diff rejects before reading anything. Only the first line of
    // standard error is compared.
    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("one side")
            << QStringList{"diff", "a.vfd"}
            << "lumetra-cli diff: diff compares two settings, A and B, each a FILE or --port "
               "DEVICE; 1 given";
        // A port counts as one side, so two files and a port make 3 sides.
        QTest::newRow("three sides")
            << QStringList{"diff", "a.vfd", "--port", "/dev/x", "b.vfd"}
            << "lumetra-cli diff: diff compares two settings, A and B, each a FILE or "
               "--port DEVICE; 3 given";
        QTest::newRow("standard input twice")
            << QStringList{"diff", "-", "-"}
            << "lumetra-cli diff: standard input can be only one of the two sides";
        // "/dev/../dev/null" names the same device as "/dev/null", and the error quotes the second
        // spelling. -p is the short form of --port.
        QTest::newRow("one display twice")
            << QStringList{"diff", "--port", "/dev/null", "-p", "/dev/../dev/null"}
            << "lumetra-cli diff: the display on /dev/../dev/null is named twice";
    }

    // A usage error exits with 2 and writes only to standard error.
    void usageErrors()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const Run run = runCli(arguments);
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.err.section('\n', 0, 0), message);
        QVERIFY(run.out.isEmpty());
    }

    // Two displays read at once, or a display against its file. A display need not keep the
    // reserved tail, so against a display it is not compared.
    void comparesDisplays()
    {
        // first differs from the factory image only in its tail. second has character 2 as 'A' and
        // character type 3.
        SettingsImage first = withTail(factoryDefaultImage());
        SettingsImage second = withCharacterA();
        second[ImageOffset::CharType] = 3;
        Simulator a, b;
        // "slow=700" makes each display wait 700 ms before it answers, so reading the two one
        // after the other would take at least 1400 ms.
        QVERIFY(a.start({"--image", fileWith("first.vfd", bytesOf(first)), "--fault", "slow=700"}));
        QVERIFY(b.start({"--image", fileWith("second.vfd", bytesOf(second)), "--fault", "slow=700"}));

        QElapsedTimer clock;
        clock.start();
        const Run both = runCli({"diff", "--port", a.device(), "-p", b.device()});
        // Finishing under 1300 ms shows that the two displays are read at the same time.
        QVERIFY2(clock.elapsed() < 1300, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(both.err, QString());
        // Against a display the tail of first is not compared, so the output equals that of the
        // factory image against second.
        QCOMPARE(both.out, diffFiles(factoryDefaultImage(), second).out);
        QCOMPARE(both.exitCode, 1);

        // The file holds the factory image, and display a holds the same plus a tail. With the
        // tail left out, nothing differs.
        const Run drift =
            runCli({"diff", fileWith("shop.vfd", bytesOf(factoryDefaultImage())), "--port", a.device()});
        QCOMPARE(drift.out, QString());
        QCOMPARE(drift.exitCode, 0);
    }
};

QTEST_GUILESS_MAIN(TestCliDiff)
#include "test_cli_diff.moc"
