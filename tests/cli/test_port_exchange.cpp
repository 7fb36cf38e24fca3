// The command line's exchanges with one display, in this process, against a simulated display on
// a pseudo-terminal whose behaviour the test changes at the moment that matters: reading a display
// at the other speed, and the read-back that verifies a download.
#include "display/PtyDisplay.h"
#include "display/SimulatedDisplay.h"
#include "tools/cli/PortExchange.h"

#include <QFile>
#include <QTest>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The timeout passed to every PortExchange here.
constexpr std::chrono::milliseconds kTimeout{300};

// Factory defaults with the baud index set: 0 for 9600 and 1 for 19200, going by the rows below.
// Command mode is set to 4 where the defaults hold 1, so the result never equals the factory
// image.
SettingsImage imageAt(int baudIndex)
{
    SettingsImage image = factoryDefaultImage();
    image[ImageOffset::BaudRate] = static_cast<std::uint8_t>(baudIndex);
    image[ImageOffset::CommandMode] = 4;
    return image;
}

// What the display does once it has taken a download.
enum class AfterDownload
{
    Answers,
    KeepsAnotherImage,
    FallsSilent,
    SendsGarbage,
    Vanishes,
};

// The speed the program's end of the line is set to.
int lineSpeed(const QString& device)
{
    // Opened read-only and non-blocking, without becoming the controlling terminal, only to read
    // the line settings; the descriptor is closed before the result is used.
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    termios settings{};
    const bool read = fd >= 0 && ::tcgetattr(fd, &settings) == 0;
    if (fd >= 0)
        ::close(fd);
    // 0 means the settings could not be read; -1 means a speed other than the two used here.
    if (!read)
        return 0;
    return ::cfgetospeed(&settings) == B19200 ? 19200 : ::cfgetospeed(&settings) == B9600 ? 9600 : -1;
}

bool waitUntilFinished(const PortExchange& exchange)
{
    // Runs the event loop until the exchange finishes, for at most five seconds; false means it
    // never finished.
    return QTest::qWaitFor([&exchange] { return exchange.finished(); }, 5000);
}

} // namespace

// Lets AfterDownload be a QTest column type.
Q_DECLARE_METATYPE(AfterDownload)

class TestPortExchange : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readTriesTheOtherSpeedOnce_data()
    {
        QTest::addColumn<int>("displayBaud");
        QTest::addColumn<int>("otherBaud");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("baudAfter");

        // A display at 9600 answers at once. A display at 19200 is found only by the second try at
        // otherBaud. With otherBaud 0 there is no second try, so the read times out and the speed
        // stays at 9600.
        QTest::newRow("answers at once") << 0 << 19200 << int(ExitCode::Success) << 9600;
        QTest::newRow("found at the other speed") << 1 << 19200 << int(ExitCode::Success) << 19200;
        QTest::newRow("no other speed given") << 1 << 0 << int(ExitCode::Refused) << 9600;
    }

    void readTriesTheOtherSpeedOnce()
    {
        QFETCH(int, displayBaud);
        QFETCH(int, otherBaud);
        QFETCH(int, code);
        QFETCH(int, baudAfter);

        SimulatedDisplay display(imageAt(displayBaud));
        PtyDisplay pty(display);
        QVERIFY(pty.open());
        // As in verifiedDownload, the display's speed follows its image, so a display at baud
        // index 1 cannot be read at 9600.
        pty.setLineSpeedChecked(true);

        PortExchange exchange(pty.devicePath(), 9600, kTimeout);
        QVERIFY(exchange.open());
        exchange.startRead(otherBaud);
        QVERIFY(waitUntilFinished(exchange));
        QCOMPARE(int(exchange.result().code), code);
        QCOMPARE(exchange.baud(), baudAfter);
        // Checks the device itself, not only the exchange's own record, so the line really is left
        // at the speed that was found.
        QCOMPARE(lineSpeed(pty.devicePath()), baudAfter);
        if (code == int(ExitCode::Success)) {
            QCOMPARE(exchange.result().text, QStringLiteral("Upload OK!"));
            QCOMPARE(exchange.result().image, std::optional(imageAt(displayBaud)));
        } else {
            QCOMPARE(exchange.result().text, QStringLiteral("Upload Time out"));
            QVERIFY(!exchange.result().image);
        }
    }

    // The whole reply of a display whose settings fail the checks still comes back to compare.
    void readKeepsAnImageThatFailsTheChecks()
    {
        // BadImage makes the display report character type 36, an index with no entry, as the
        // expected image below shows.
        SimulatedDisplay display(factoryDefaultImage(), DisplayFault::BadImage);
        PtyDisplay pty(display);
        QVERIFY(pty.open());
        PortExchange exchange(pty.devicePath(), 9600, kTimeout);
        QVERIFY(exchange.open());
        exchange.startRead();
        QVERIFY(waitUntilFinished(exchange));
        QCOMPARE(exchange.result().code, ExitCode::Refused);
        QCOMPARE(exchange.result().text, QStringLiteral("Data6 Error"));
        SettingsImage expected = factoryDefaultImage();
        expected[ImageOffset::CharType] = 36;
        QCOMPARE(exchange.result().image, std::optional(expected));
    }

    void verifiedDownload_data()
    {
        QTest::addColumn<int>("imageBaud");
        QTest::addColumn<AfterDownload>("after");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("differing");
        QTest::addColumn<int>("baudAfter");

        const QString ok = QStringLiteral("Download OK! Verify OK");
        const QString failed = QStringLiteral("Download OK! Verify failed: ");
        QTest::newRow("kept") << 0 << AfterDownload::Answers << int(ExitCode::Success) << ok << QStringList{}
                              << 9600;
        QTest::newRow("kept, the display now at the speed the image selects")
            << 1 << AfterDownload::Answers << int(ExitCode::Success) << ok << QStringList{} << 19200;
        // WrongImage is in force from the start, yet the download still reports OK; only the
        // read-back differs, in Welcome message 1.
        QTest::newRow("another image kept")
            << 0 << AfterDownload::KeepsAnotherImage << int(ExitCode::Refused) << failed + "Welcome message 1"
            << QStringList{"Welcome message 1"} << 9600;
        // A silent display makes the exchange try both speeds, and it stays at 19200, the last
        // speed tried.
        QTest::newRow("no answer") << 0 << AfterDownload::FallsSilent << int(ExitCode::Refused)
                                   << failed + "no answer (tried 9600 and 19200 baud)" << QStringList{}
                                   << 19200;
        QTest::newRow("no answer at either speed")
            << 1 << AfterDownload::FallsSilent << int(ExitCode::Refused)
            << failed + "no answer (tried 9600 and 19200 baud)" << QStringList{} << 19200;
        QTest::newRow("garbage") << 0 << AfterDownload::SendsGarbage << int(ExitCode::Refused)
                                 << failed + "Data1 Error (tried 9600 and 19200 baud)" << QStringList{}
                                 << 19200;
        // %1 stands for the device path. It is filled in before a prefix comparison, because more
        // text may follow.
        QTest::newRow("port gone") << 0 << AfterDownload::Vanishes << int(ExitCode::IoError)
                                   << failed + "The serial port %1 stopped working" << QStringList{} << 9600;
    }

    void verifiedDownload()
    {
        QFETCH(int, imageBaud);
        QFETCH(AfterDownload, after);
        QFETCH(int, code);
        QFETCH(QString, text);
        QFETCH(QStringList, differing);
        QFETCH(int, baudAfter);

        SimulatedDisplay display;
        PtyDisplay pty(display);
        QVERIFY(pty.open());
        // The display runs at the speed its settings select, as a real one does.
        pty.setLineSpeedChecked(true);
        // WrongImage is set before the exchange starts. The other faults wait for imageAccepted,
        // so the download itself goes through and only the read-back meets them.
        if (after == AfterDownload::KeepsAnotherImage)
            display.setFault(DisplayFault::WrongImage);
        connect(&pty, &PtyDisplay::imageAccepted, this, [&] {
            if (after == AfterDownload::FallsSilent)
                display.setFault(DisplayFault::Silent);
            else if (after == AfterDownload::SendsGarbage)
                display.setFault(DisplayFault::BadHeader);
            else if (after == AfterDownload::Vanishes)
                pty.close();
        });

        PortExchange exchange(pty.devicePath(), 9600, kTimeout);
        QVERIFY(exchange.open());
        // true asks for the read-back check, which unverifiedDownloadReadsNothingBack leaves out.
        exchange.startDownload(imageAt(imageBaud), 12345, true);
        QVERIFY(waitUntilFinished(exchange));
        QCOMPARE(int(exchange.result().code), code);
        if (text.contains("%1"))
            QVERIFY2(exchange.result().text.startsWith(text.arg(pty.devicePath())),
                     qPrintable(exchange.result().text));
        else
            QCOMPARE(exchange.result().text, text);
        // differing names the parts that failed to match; it is empty in every row where no
        // read-back arrived.
        QCOMPARE(exchange.result().differing, differing);
        QCOMPARE(exchange.baud(), baudAfter);
    }

    // A download without --verify ends with the image gone; nothing more is asked of the display.
    void unverifiedDownloadReadsNothingBack()
    {
        SimulatedDisplay display;
        PtyDisplay pty(display);
        QVERIFY(pty.open());
        QStringList log;
        // Collects the simulated display's log, so the test can see whether a read-back was asked
        // for.
        connect(&pty, &PtyDisplay::logLine, this, [&log](const QString& line) { log << line; });
        PortExchange exchange(pty.devicePath(), 9600, kTimeout);
        QVERIFY(exchange.open());
        exchange.startDownload(imageAt(0), 12345);
        QVERIFY(waitUntilFinished(exchange));
        QCOMPARE(exchange.result().text, QStringLiteral("Download OK!"));
        // Polls until the display holds the downloaded image.
        QTRY_COMPARE(display.image(), imageAt(0));
        // A further 100 ms leaves time for any late upload request to reach the log before it is
        // checked.
        QTest::qWait(100);
        QVERIFY2(!log.join('\n').contains("upload"), qPrintable(log.join('\n')));
    }
};

// Provides a QCoreApplication, whose event loop the waits and signal connections here need.
QTEST_GUILESS_MAIN(TestPortExchange)
#include "test_port_exchange.moc"
