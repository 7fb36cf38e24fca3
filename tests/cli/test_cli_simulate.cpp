// lumetra-cli simulate as a virtual customer display: what it shows as JSON lines, what it forwards
// to its printer port, its window, and what it refuses before it offers its device.
#include "CliHarness.h"
#include "support/ProcessMemory.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QtTest>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

using namespace CliHarness;

namespace {

// The device side of the simulator's pseudo-terminal, raw, as a point-of-sale program opens it.
class PosPort
{
public:
    // Opens the device read-write: O_NOCTTY keeps it from becoming the test's controlling
    // terminal, and O_CLOEXEC keeps it out of processes started later. If open fails, m_fd stays
    // negative, no settings are touched and every send returns false, so the QVERIFY around it
    // reports the failure.
    explicit PosPort(const QString& device)
        : m_fd(::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_CLOEXEC))
    {
        termios settings{};
        // Raw mode turns off the terminal's line handling, so bytes such as 0x0c, 0x1b or '\n'
        // reach the simulator unchanged. Settings are applied only if they could be read first.
        if (m_fd >= 0 && ::tcgetattr(m_fd, &settings) == 0) {
            ::cfmakeraw(&settings);
            ::tcsetattr(m_fd, TCSANOW, &settings);
        }
    }
    ~PosPort()
    {
        // Only a descriptor that really opened is closed; a failed open leaves nothing to release.
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // Copying is forbidden so that two objects never close the same descriptor.
    PosPort(const PosPort&) = delete;
    PosPort& operator=(const PosPort&) = delete;

    // Succeeds only when one write takes the whole buffer. A partial write counts as a failure,
    // even for the 4096-byte chunks of the flood test.
    bool send(const QByteArray& bytes) const
    {
        return m_fd >= 0 &&
               ::write(m_fd, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size();
    }

private:
    int m_fd;
};

// Re-reads the whole file on every call, so polling loops always see the newest state. Empty
// pieces are skipped, which drops the one after the trailing newline. A line that is not a JSON
// object still yields an entry: an empty QJsonObject.
QList<QJsonObject> screenLines(const QString& path)
{
    QList<QJsonObject> lines;
    for (const QByteArray& line : readFile(path).split('\n'))
        if (!line.isEmpty())
            lines << QJsonDocument::fromJson(line).object();
    return lines;
}

// A screen without a "rows" array gives an empty list, so the value(0) and value(1) calls made on
// it return empty strings instead of failing.
QStringList rowsOf(const QJsonObject& screen)
{
    QStringList rows;
    for (const auto& row : screen.value(QStringLiteral("rows")).toArray())
        rows << row.toString();
    return rows;
}

} // namespace

// Each slot starts its own simulator, writes to its device through a PosPort, and checks the JSON
// lines written to the --screen file or the process's own state.
class TestCliSimulate : public QObject, private ScratchFiles
{
    Q_OBJECT

private Q_SLOTS:
    void screenLinesFollowTheDisplay();
    void welcomeTextScrollsUntilTheFirstByte();
    void printerGetsWhatThePassThroughForwards();
    void unusablePathsAreRefusedBeforeTheDevice_data();
    void unusablePathsAreRefusedBeforeTheDevice();
    void floodKeepsMemoryAndScreenOutputBounded();
    void windowDrawsAndEndsWithTheSimulator();
};

void TestCliSimulate::screenLinesFollowTheDisplay()
{
    const QString screen = path(QStringLiteral("screen.jsonl"));
    Simulator simulator;
    QVERIFY(simulator.start({QStringLiteral("--screen"), screen}));
    const PosPort port(simulator.device());
    // EPSON: clear, a user-defined pattern for 'A' in use, then text on both rows.
    QVERIFY(port.send(QByteArray("\x0c\x1b\x26\x01\x41\x41\x05\x7f\x41\x41\x41\x7f\x1b\x25\x01"
                                 "AB\x1f\x24\x03\x02xyz\x1f\x43\x00",
                                 27)));
    // The wait ends on the first line that reports a hidden cursor, which the test takes to mean
    // the whole burst has been handled. Only then are the fields of the last line compared.
    QVERIFY(QTest::qWaitFor(
        [&] {
            const QList<QJsonObject> lines = screenLines(screen);
            return !lines.isEmpty() && !lines.last().value(QStringLiteral("cursor_visible")).toBool();
        },
        5000));
    const QJsonObject last = screenLines(screen).last();
    // Rows are 20 columns wide. Row 0 is U+FFFD, where the user-defined character stands, then 'B'
    // and 18 spaces (1 + 1 + 18). Row 1 is two spaces, "xyz" and 15 spaces (2 + 3 + 15).
    QCOMPARE(rowsOf(last), (QStringList{QStringLiteral("\uFFFDB") + QString(18, QLatin1Char(' ')),
                                        QStringLiteral("  xyz") + QString(15, QLatin1Char(' '))}));
    QCOMPARE(last.value(QStringLiteral("user")).toArray(), (QJsonArray{QJsonArray{1, 1}}));
    QCOMPARE(last.value(QStringLiteral("cursor")).toArray(), (QJsonArray{2, 6}));
    QCOMPARE(last.value(QStringLiteral("codes")).toArray().at(0).toArray().at(0).toInt(), 0x41);
    QCOMPARE(last.value(QStringLiteral("display_mode")).toString(), QStringLiteral("overwrite"));
    QCOMPARE(last.value(QStringLiteral("command_mode")).toString(), QStringLiteral("EPSON(Default)"));
    QCOMPARE(last.value(QStringLiteral("character_type")).toString(), QStringLiteral("USA/EUROPE(Default)"));
    QCOMPARE(last.value(QStringLiteral("brightness")).toInt(), 100);
    // One burst of bytes is a line or two, not one line a byte.
    QVERIFY2(screenLines(screen).size() <= 4, qPrintable(QString::number(screenLines(screen).size())));
    QCOMPARE(simulator.stop(), 0);
}

void TestCliSimulate::welcomeTextScrollsUntilTheFirstByte()
{
    const QString screen = path(QStringLiteral("welcome.jsonl"));
    // The second welcome text has 26 letters, six more than a 20-column row can hold, so the
    // simulator has to scroll it.
    const Run made = runCli({QStringLiteral("make"), QStringLiteral("-o"), path(QStringLiteral("w.vfd")),
                             QStringLiteral("--welcome1"), QStringLiteral("OPEN"),
                             QStringLiteral("--welcome2"), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ")});
    QVERIFY(made.finished && made.exitCode == 0);
    Simulator simulator;
    QVERIFY(simulator.start(
        {QStringLiteral("--image"), path(QStringLiteral("w.vfd")), QStringLiteral("--screen"), screen}));
    // At least three frames must be written before any is checked, so the first two can be
    // compared and scrolling is shown to be under way.
    QVERIFY(QTest::qWaitFor([&] { return screenLines(screen).size() >= 3; }, 5000));
    const QList<QJsonObject> lines = screenLines(screen);
    QCOMPARE(rowsOf(lines[0]).value(0), QStringLiteral("OPEN") + QString(16, QLatin1Char(' ')));
    QCOMPARE(rowsOf(lines[0]).value(1), QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
    // The second frame is the first shifted left by one character: it starts at 'B' and now ends
    // at 'U'.
    QCOMPARE(rowsOf(lines[1]).value(1), QStringLiteral("BCDEFGHIJKLMNOPQRSTU"));

    const PosPort port(simulator.device());
    // A single byte from the point-of-sale side must stop the welcome text. The expected screen
    // holds only that 'X' and an empty second row.
    QVERIFY(port.send("X"));
    QVERIFY(QTest::qWaitFor(
        [&] {
            return rowsOf(screenLines(screen).last()) ==
                   QStringList{QStringLiteral("X") + QString(19, QLatin1Char(' ')),
                               QString(20, QLatin1Char(' '))};
        },
        5000));
    // Nothing moves by itself any more.
    const qsizetype count = screenLines(screen).size();
    // The line count is taken before this wait. If it is unchanged after 600 ms, no frame was
    // written while the test waited.
    QTest::qWait(600);
    QCOMPARE(screenLines(screen).size(), count);
}

void TestCliSimulate::printerGetsWhatThePassThroughForwards()
{
    // The image made here sets the pass-through option used to pick bytes out for the printer
    // port.
    const Run made = runCli({QStringLiteral("make"), QStringLiteral("-o"), path(QStringLiteral("p.vfd")),
                             QStringLiteral("--passthru"), QStringLiteral("with ESC/POS Command")});
    QVERIFY(made.finished && made.exitCode == 0);
    const QString printer = path(QStringLiteral("printer.bin"));
    const QString screen = path(QStringLiteral("p.jsonl"));
    Simulator simulator;
    QVERIFY(simulator.start({QStringLiteral("--image"), path(QStringLiteral("p.vfd")),
                             QStringLiteral("--printer"), printer, QStringLiteral("--screen"), screen}));
    const PosPort port(simulator.device());
    QByteArray receipt;
    // The 200 receipt lines add up to 1690 bytes: 10 lines of 7 bytes, 90 of 8 and 100 of 9. That
    // spans many reads on the simulator's side.
    for (int line = 0; line < 200; ++line)
        receipt += QByteArray("ITEM ") + QByteArray::number(line) + "\n";
    // Explicit sizes keep exactly the escape bytes given. The section between the opening and
    // closing three-byte sequences sits between display text "AB" and "CD".
    const QByteArray stream = QByteArray("AB\x1b=\x01", 5) + receipt + QByteArray("\x1b=\x02", 3) + "CD";
    QVERIFY(port.send(stream));
    // The printer must receive the two sequences and the receipt between them, but none of the
    // text outside them.
    const QByteArray forwarded = QByteArray("\x1b=\x01", 3) + receipt + QByteArray("\x1b=\x02", 3);
    // Waiting only until the file has reached the expected size, then comparing whole contents,
    // also catches extra bytes written by then.
    QVERIFY(QTest::qWaitFor([&] { return readFile(printer).size() >= forwarded.size(); }, 5000));
    QCOMPARE(readFile(printer), forwarded);
    // The display shows "ABCD" side by side, so none of the receipt reached the screen and display
    // text resumed after the closing sequence.
    QVERIFY(QTest::qWaitFor(
        [&] { return rowsOf(screenLines(screen).last()).value(0).startsWith(QStringLiteral("ABCD ")); },
        5000));
    QCOMPARE(simulator.stop(), 0);
}

// Exit code 3 marks an output path whose folder is missing. Exit code 2 marks --show together with
// --screen "-", which both use standard output. The message column is only a substring looked for
// in stderr.
void TestCliSimulate::unusablePathsAreRefusedBeforeTheDevice_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    QTest::newRow("printer folder missing")
        << QStringList{QStringLiteral("--printer"), QStringLiteral("/nonexistent/p")} << 3
        << QStringLiteral("/nonexistent/p");
    QTest::newRow("screen folder missing")
        << QStringList{QStringLiteral("--screen"), QStringLiteral("/nonexistent/s")} << 3
        << QStringLiteral("/nonexistent/s");
    QTest::newRow("show and screen on stdout")
        << QStringList{QStringLiteral("--show"), QStringLiteral("--screen"), QStringLiteral("-")} << 2
        << QStringLiteral("standard output");
}

void TestCliSimulate::unusablePathsAreRefusedBeforeTheDevice()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);

    // The simulator must end on its own within 5000 ms, before it offers a device. Nothing goes to
    // stdout, and stderr carries the command prefix.
    const Run run = runCli(QStringList{QStringLiteral("simulate")} + arguments, 5000);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.startsWith(QStringLiteral("lumetra-cli simulate: ")) && run.err.contains(message),
             qPrintable(run.err));
}

// Random bytes at full speed for a few seconds in every mode in turn: the simulator keeps up, its
// memory stays flat and it writes a bounded number of screen lines.
void TestCliSimulate::floodKeepsMemoryAndScreenOutputBounded()
{
    const QString screen = path(QStringLiteral("flood.jsonl"));
    Simulator simulator;
    QVERIFY(simulator.start({QStringLiteral("--screen"), screen}));
    const PosPort port(simulator.device());
    // A fixed seed makes the random byte stream the same on every run, so a failure can be
    // repeated.
    QRandomGenerator random(7);
    // Zero-filling is skipped because every byte is overwritten before each send.
    QByteArray chunk(4096, Qt::Uninitialized);
    QElapsedTimer clock;
    clock.start();
    qint64 sent = 0;
    // Negative means "not yet measured". The single sample after one second serves as the
    // baseline, leaving start-up growth out of the comparison.
    qint64 rssAfterOneSecond = -1;
    while (clock.elapsed() < 3000) {
        for (char& byte : chunk)
            byte = static_cast<char>(random.bounded(256));
        QVERIFY(port.send(chunk));
        sent += chunk.size();
        // Its log is read as it comes, as a terminal would.
        QCoreApplication::processEvents();
        simulator.log();
        if (rssAfterOneSecond < 0 && clock.elapsed() >= 1000)
            rssAfterOneSecond = residentKiB(simulator.process().processId());
    }
    const qint64 rssAtEnd = residentKiB(simulator.process().processId());
    // At most one line every 10 ms, and some slack for the last one.
    QTest::qWait(200);
    // The bound allows one line per 10 ms of elapsed time. For about 3200 ms that is 320 lines
    // plus 2.
    QVERIFY2(screenLines(screen).size() <= (clock.elapsed() / 10) + 2,
             qPrintable(QStringLiteral("%1 lines for %2 bytes").arg(screenLines(screen).size()).arg(sent)));
    QCOMPARE(simulator.stop(), 0);
#if defined(__SANITIZE_ADDRESS__)
    // The skip comes after stop(), so the exit-code check still runs under the address sanitizer.
    QSKIP("the sanitizer's allocator holds freed memory back, so resident memory does not show the bound");
#endif
    // Resident memory may grow by less than 4096 KiB between the one-second sample and the end of
    // the flood.
    QVERIFY2(rssAtEnd - rssAfterOneSecond < 4096,
             qPrintable(QStringLiteral("%1 -> %2 KiB").arg(rssAfterOneSecond).arg(rssAtEnd)));
}

void TestCliSimulate::windowDrawsAndEndsWithTheSimulator()
{
    Simulator simulator;
    // The simulator's log goes into the failure message, so a window that cannot start shows why.
    QVERIFY2(simulator.start({QStringLiteral("--window")}), qPrintable(simulator.log()));
    const PosPort port(simulator.device());
    QVERIFY(port.send("HELLO"));
    QTest::qWait(200);
    // After 200 ms of drawing "HELLO" the simulator must still be running.
    QCOMPARE(simulator.process().state(), QProcess::Running);
    QCOMPARE(simulator.stop(), 0);
    QVERIFY2(!simulator.log().contains(QStringLiteral("cannot load")), qPrintable(simulator.log()));
}

// The test process needs no GUI application object, even for the --window test, because only the
// simulator process opens the window.
QTEST_GUILESS_MAIN(TestCliSimulate)
#include "test_cli_simulate.moc"
