/*
 * Runs the show command on settings files built from the factory default image and checks the PNG
 * it writes with --png: the picture's size at each --scale, the dots lit in each character cell,
 * and an extra row when a user character is defined. Each case writes its input to scratch files
 * through ScratchFiles, runs the program with runCli, loads the picture with QImage and reads each
 * cell back with PanelDots, using a DisplayPanelPainter with the same layout for the cell
 * positions. Bad option combinations must exit with the expected status and message and leave no
 * picture. The binary must link no Qt GUI library, and a copy run without its picture module must
 * still print the file and refuse the picture.
 */
#include "CliHarness.h"

#include "controls/DisplayPanelPainter.h"
#include "settings/GlyphSource.h"
#include "settings/SettingsImage.h"
#include "support/CharTypes.h"
#include "support/PanelDots.h"

#include <QImage>
#include <QTest>

using namespace CliHarness;

namespace {

using namespace CharTypes;

// Starts from the factory default image, sets the character type byte and copies message1 over the
// start of the first welcome message. Nothing pads or bounds the text, and callers here pass 20
// characters, the number of cells read back.
SettingsImage imageWith(std::int32_t charType, const std::string& message1)
{
    SettingsImage image = factoryDefaultImage();
    image[ImageOffset::CharType] = static_cast<std::uint8_t>(charType);
    std::copy(message1.begin(), message1.end(), image.begin() + ImageOffset::Welcome1);
    return image;
}

} // namespace

class TestCliPreview : public QObject, private ScratchFiles
{
    Q_OBJECT

private Q_SLOTS:
    // Picture size grows linearly with the scale: 495 by 135 at the default of 1, and each
    // dimension doubles at --scale 2 to 990 by 270.
    void pictureSpellsTheFirstMessage_data()
    {
        QTest::addColumn<QStringList>("scaleOption");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QSize>("size");
        QTest::newRow("default scale") << QStringList{} << 1 << QSize(495, 135);
        QTest::newRow("scale 2") << QStringList{"--scale", "2"} << 2 << QSize(990, 270);
    }

    void pictureSpellsTheFirstMessage()
    {
        QFETCH(QStringList, scaleOption);
        QFETCH(int, scale);
        QFETCH(QSize, size);
        // The message is exactly 20 characters, so every cell of the one-row panel is compared. It
        // includes '#' because the U.K set draws '#' differently from character type 0, as the
        // last check confirms, so a picture drawn in the wrong set would fail.
        const std::string message = "#2.50 Coffee & cake!";
        const SettingsImage image = imageWith(kUk, message);
        const QString file = fileWith(QStringLiteral("coffee.vfd"), bytesOf(image));
        const QString png = path(QStringLiteral("coffee.png"));

        const Run run = runCli(QStringList{"show", file, "--png", png} + scaleOption);
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
        // The text report still goes to standard output when --png is given, beginning with the
        // decoded character type.
        QVERIFY(run.out.startsWith(QLatin1String("Character type: 3 U.K")));
        const QImage picture(png);
        QCOMPARE(picture.size(), size);

        // A painter for one row of 20 cells at the run's scale gives the cell geometry that
        // litDots uses to cut each cell out of the picture.
        const DisplayPanelPainter panel(1, 20, scale);
        // drawn renders a dot grid as lines of '#' and '.', so a mismatch prints both glyphs as
        // readable text.
        for (int i = 0; i < 20; ++i)
            QCOMPARE(PanelDots::drawn(PanelDots::litDots(picture, panel, i)),
                     PanelDots::drawn(GlyphSource::glyphOf(kUk, static_cast<std::uint8_t>(message[i]), {})));
        QVERIFY(GlyphSource::glyphOf(kUk, '#', {}) != GlyphSource::glyphOf(0, '#', {}));
    }

    // Defining one user character makes show draw a second panel under the message, which raises
    // the picture from 135 to 188 pixels high at scale 1.
    void userCharactersAddARow()
    {
        SettingsImage image = imageWith(0, "ABC                 ");
        // The six-byte record is written at offset 6 * 4 into the user-character table. The checks
        // below expect it to draw a hollow box in message cell 1 and in cell 4 of the
        // user-character row.
        const std::array<std::uint8_t, 6> record{0x42, 0x7F, 0x41, 0x41, 0x41, 0x7F};
        std::copy(record.begin(), record.end(), image.begin() + ImageOffset::UserChars + 6 * 4);
        const QString png = path(QStringLiteral("chars.png"));
        const Run run = runCli({"show", fileWith(QStringLiteral("chars.vfd"), bytesOf(image)), "--png", png});
        QCOMPARE(run.exitCode, 0);
        const QImage picture(png);
        QCOMPARE(picture.size(), QSize(495, 188));

        const QString box = QStringLiteral("#####\n#...#\n#...#\n#...#\n#...#\n#...#\n#####");
        const DisplayPanelPainter message1(1, 20);
        QCOMPARE(PanelDots::drawn(PanelDots::litDots(picture, message1, 1)), box);
        QCOMPARE(PanelDots::drawn(PanelDots::litDots(picture, message1, 0)),
                 PanelDots::drawn(GlyphSource::glyphOf(0, 'A', {})));
        // The user-character row has kUserCharCount cells and starts 6 pixels below the 135-pixel
        // message panel, so its cells are read relative to that origin.
        const DisplayPanelPainter row(1, kUserCharCount);
        const QPoint rowOrigin(0, 135 + 6);
        QCOMPARE(PanelDots::drawn(PanelDots::litDots(picture, row, 4, rowOrigin)), box);
        // Cell 3 was not written and must show no lit dots, so only the defined slot is drawn.
        QCOMPARE(PanelDots::drawn(PanelDots::litDots(picture, row, 3, rowOrigin)),
                 QStringLiteral(".....\n.....\n.....\n.....\n.....\n.....\n....."));
    }

    // Usage errors exit 2, a file that fails its checks exits 1, and a picture that cannot be
    // saved exits 3. '@' in the options and messages is replaced by the scratch PNG path before
    // the run, and 'missing/' by a folder under the scratch directory that does not exist.
    void badRequestsWriteNothing_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("validFile");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("scale without png")
            << QStringList{"--scale", "2"} << true << 2 << "lumetra-cli show: --scale needs --png";
        QTest::newRow("scale 0") << QStringList{"--png", "@", "--scale", "0"} << true << 2
                                 << "lumetra-cli show: --scale must be a whole number from 1 to 8, not '0'";
        QTest::newRow("scale 9") << QStringList{"--png", "@", "--scale=9"} << true << 2
                                 << "lumetra-cli show: --scale must be a whole number from 1 to 8, not '9'";
        QTest::newRow("png twice") << QStringList{"--png", "@", "--png", "@"} << true << 2
                                   << "lumetra-cli show: --png given more than once";
        QTest::newRow("file fails its checks")
            << QStringList{"--png", "@"} << false << 1
            << "lumetra-cli show: \"@\" not written: the file fails its checks";
        QTest::newRow("no such folder")
            << QStringList{"--png", "missing/x.png"} << true << 3
            << "lumetra-cli show: Cannot save \"missing/x.png\": No such file or directory";
    }

    // Every failure must leave no PNG behind and must not create the missing folder.
    void badRequestsWriteNothing()
    {
        QFETCH(QStringList, options);
        QFETCH(bool, validFile);
        QFETCH(int, status);
        QFETCH(QString, message);
        SettingsImage image = factoryDefaultImage();
        if (!validFile)
            image[ImageOffset::CharType] = 36;
        const QString file = fileWith(QStringLiteral("any.vfd"), bytesOf(image));
        const QString png = path(QStringLiteral("any.png"));
        // Removes any picture left by an earlier data row, so that the absence check at the end
        // shows this run wrote nothing.
        QFile::remove(png);
        for (QString& option : options) {
            option.replace(QLatin1String("@"), png);
            if (option.startsWith(QLatin1String("missing/")))
                option = path(option);
        }
        // The expected message is rewritten the same way as the options, so it names the absolute
        // paths the program reports.
        message.replace(QLatin1String("@"), png)
            .replace(QLatin1String("missing/"), path(QStringLiteral("missing/")));

        const Run run = runCli(QStringList{"show", file} + options);
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, status);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QVERIFY(!QFileInfo::exists(png));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("missing"))));
    }

    // Only the picture needs Qt GUI: the program itself starts with Qt Core and Serial Port.
    void programLinksNoGuiLibrary()
    {
        // readelf --dynamic lists the shared libraries the binary needs. QtCore must be among
        // them, and the Qt GUI, Widgets and DBus libraries must not.
        QProcess readelf;
        readelf.start(QStringLiteral("readelf"), {"--dynamic", QStringLiteral(LUMETRA_CLI_PATH)});
        QVERIFY(readelf.waitForFinished());
        const QString dynamic = QString::fromLocal8Bit(readelf.readAllStandardOutput());
        QVERIFY2(dynamic.contains(QLatin1String("libQt6Core.so")), qPrintable(dynamic));
        for (const char* library : {"libQt6Gui.so", "libQt6Widgets.so", "libQt6DBus.so"})
            QVERIFY2(!dynamic.contains(QLatin1String(library)), library);
    }

    // A program whose picture module is missing still shows files, and says why it wrote no picture.
    void missingModuleWritesNoPicture()
    {
        // Only the binary is copied into the scratch folder, so the copy runs without its picture
        // module.
        const QString program = path(QStringLiteral("lumetra-cli"));
        QFile::remove(program);
        QVERIFY(QFile::copy(QStringLiteral(LUMETRA_CLI_PATH), program));
        const QString file = fileWith(QStringLiteral("any.vfd"), bytesOf(factoryDefaultImage()));
        const QString png = path(QStringLiteral("any.png"));

        QProcess process;
        process.start(program, {"show", file, "--png", png});
        const Run run = awaitRun(process, 20000);
        QVERIFY(run.finished);
        // The picture fails with status 3, yet the report still reaches standard output and no PNG
        // is created.
        QCOMPARE(run.exitCode, 3);
        QVERIFY2(run.err.contains(
                     QStringLiteral("lumetra-cli show: \"%1\" not written: cannot load the picture module")
                         .arg(png)),
                 qPrintable(run.err));
        QVERIFY(run.out.startsWith(QLatin1String("Character type:")));
        QVERIFY(!QFileInfo::exists(png));
    }
};

QTEST_GUILESS_MAIN(TestCliPreview)
#include "test_cli_preview.moc"
