// The main window against a simulated display on a pseudo-terminal: the real CSetupDlg, SerialPort and
// QSerialPort, with Com1 mapped to the pseudo-terminal, driven through the window's buttons.
#include "app/CSetupDlg.h"
#include "pages/CCommandPage.h"
#include "pages/CUserCharPage.h"
#include "res/ControlIds.h"
#include "res/TemplateBuilder.h"
#include "settings/SettingsImage.h"
#include "settings/WelcomeBuffers.h"
#include "support/RecordingMessageBoxes.h"
#include "support/SimulatedPort.h"
#include "support/TestImages.h"
#include "support/WindowState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <optional>
#include <sys/resource.h>

using WindowState::hexOf;
using WindowState::isClosedState;
using WindowState::isOpenState;

namespace {

// Looks up a push button of the main window by its control id, so each test clicks the window's
// own buttons as a user would.
QPushButton* button(const CSetupDlg& window, int id)
{
    return Control<QPushButton>(&window, id);
}

// Reads a combo box on the command page and not on the window, because the CommandId controls live
// on that page; the result is the zero-based index currently selected.
int pageSelection(CSetupDlg& window, int id)
{
    return Control<QComboBox>(&window.commandPage(), id)->currentIndex();
}

// The image the display holds: it differs from the factory defaults in every field.
SettingsImage displayImage()
{
    return TestImages::distinct(1);
}

// Builds the text the receive pane shows for these bytes in hex mode: each byte in upper-case hex
// with no zero padding, then a space. For example, bytes 0x0A and 0x1B give "A 1B ".
QString hexEcho(const SettingsImage& image)
{
    QString text;
    for (const std::uint8_t byte : image)
        text += QString::number(byte, 16).toUpper() + QLatin1Char(' ');
    return text;
}

// Sums user and system CPU time of this process from getrusage, in milliseconds. For example, 1 s
// plus 250000 µs of user time and nothing else gives 1250.0.
double cpuMilliseconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) * 1000.0 + static_cast<double>(time.tv_usec) / 1000.0;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Takes the vector by value so that sorting leaves the caller's list alone. An odd count picks the
// middle value. An even count averages the two middle ones: {3, 1, 2, 4} sorts to 1 2 3 4, middle
// is 2, so (2 + 3) / 2 = 2.5.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Records through a RecordingMessageBoxes, notes when each box came and ends a waiting event loop,
// so that a round trip is timed with the event loop running freely, as in the program.
class StampedMessageBoxes final : public MessageBoxes
{
public:
    explicit StampedMessageBoxes(RecordingMessageBoxes& recorder) : m_recorder(recorder) {}

    // The time is taken before the box is recorded, so that recording is not counted in the round
    // trip. Quitting the loop hands control back to time().
    void show(QWidget* owner, const QString& text, MessageIcon icon) override
    {
        m_lastMs = static_cast<double>(m_clock.nsecsElapsed()) / 1e6;
        m_recorder.show(owner, text, icon);
        m_loop.quit();
    }

    // Runs action and the event loop until the next box; the milliseconds it took, or -1.
    double time(const std::function<void()>& action)
    {
        // Cleared first so that a box left from an earlier call is not taken as this call's
        // result.
        m_lastMs = -1;
        // Bounds the wait: if no box comes within 3000 ms, the guard ends the loop and time()
        // returns -1.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &m_loop, &QEventLoop::quit);
        guard.start(3000);
        // Started just before the action, so the measured time includes the click's own handling
        // as well as the reply.
        m_clock.start();
        action();
        // A box shown while the action itself ran has already set m_lastMs. The loop is entered
        // only when the result must arrive through later events.
        if (m_lastMs < 0)
            m_loop.exec();
        return m_lastMs;
    }

private:
    // Keeps the texts and icons that the tests then compare; this class only adds timing.
    RecordingMessageBoxes& m_recorder;
    // The loop that time() waits in and that show() ends.
    QEventLoop m_loop;
    QElapsedTimer m_clock;
    // Milliseconds from the clock's start to the latest box, or -1 while none has come since
    // time() began.
    double m_lastMs = -1;
};

} // namespace

// Each test starts a SimulatedPort on a pseudo-terminal and drives the session's window through
// its buttons. It then checks the boxes shown, the window's state and what reached the simulated
// display.
class TestWindowLink : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void openAndCloseSwitchTheWindowState();
    void openDiscardsStaleInput();
    void openOfAMissingDeviceKeepsThePortClosed();
    void getSettingShowsTheDisplaysImage();
    void downloadSendsTheImageBuiltAtTheResponse();
    void faultyDisplayEndsTheExchange_data();
    void faultyDisplayEndsTheExchange();
    void portVanishingMidTransferClosesThePortOnce();
    void pacedDisplayTakesTheWiresTime_data();
    void pacedDisplayTakesTheWiresTime();
    void sendNeedsAnOpenPort();
    void hexSendReachesTheDisplayAndItsReplyIsEchoed();
    void receiveTextKeepsTheNewestBytesUpToItsCap();
    void clickToResultTimes();

private:
    // A fresh window for each test function and data row.
    std::optional<WindowState::Session> m_session;
};

// QtTest calls this before every test function and every data row, so each starts from a new
// session.
void TestWindowLink::init()
{
    m_session.emplace();
}

// Destroys the session's window after each test, so no open port or recorded box carries into the
// next one.
void TestWindowLink::cleanup()
{
    m_session.reset();
}

void TestWindowLink::openAndCloseSwitchTheWindowState()
{
    SimulatedPort port;
    QVERIFY2(port.start(), qPrintable(port.error()));
    CSetupDlg& window = m_session->window;
    QVERIFY(isClosedState(window));

    // The session opens the port first. OpenCom then acts as a toggle, so this click is expected
    // to close it.
    QVERIFY(m_session->openPort());
    button(window, MainId::OpenCom)->click();
    QVERIFY(isClosedState(window));
    // Lets pending events run before the port is opened a second time.
    QTest::qWait(50);
    // The display is still there and still heard after the program let go of the port once.
    QVERIFY(m_session->openPort());
    button(window, MainId::GetSetting)->click();
    QVERIFY(waitForBoxes(m_session->messages, 1));
    QCOMPARE(m_session->messages.texts(), QStringList{QStringLiteral("Upload OK!")});
}

void TestWindowLink::openDiscardsStaleInput()
{
    SimulatedPort port;
    QVERIFY2(port.start(), qPrintable(port.error()));
    CSetupDlg& window = m_session->window;

    // These bytes are sent before the port is opened; only the bytes sent after opening may show
    // up.
    port.pty().send({'s', 't', 'a', 'l', 'e'});
    QTest::qWait(50);
    QVERIFY(m_session->openPort());
    port.pty().send({'f', 'r', 'e', 's', 'h'});
    QVERIFY(QTest::qWaitFor([&] { return !window.terminal().receiveText().isEmpty(); }, 1000));
    // After the first text arrives, a further 50 ms gives any stale bytes a chance to appear
    // before the comparison.
    QTest::qWait(50);
    QCOMPARE(window.terminal().receiveText(), QStringLiteral("fresh"));
    QVERIFY(m_session->messages.boxes().empty());
}

void TestWindowLink::openOfAMissingDeviceKeepsThePortClosed()
{
    // The combo box index is zero-based while the mapping number counts from 1, so index 1 selects
    // the entry mapped to the missing path.
    ScopedPortMapping mapping(2, QStringLiteral("/nonexistent"));
    CSetupDlg& window = m_session->window;
    Control<QComboBox>(&window, MainId::Port)->setCurrentIndex(1);

    // Two attempts: each click must add exactly one Stop box naming the path, and leave the window
    // closed. The second attempt shows that a failed open does not block trying again.
    for (std::size_t attempt = 1; attempt <= 2; ++attempt) {
        button(window, MainId::OpenCom)->click();
        QTest::qWait(50);
        QCOMPARE(m_session->messages.boxes().size(), attempt);
        const RecordingMessageBoxes::Box& box = m_session->messages.boxes().back();
        QCOMPARE(box.icon, MessageIcon::Stop);
        QVERIFY2(box.text.contains(QLatin1String("/nonexistent")), qPrintable(box.text));
        QVERIFY(isClosedState(window));
    }
}

void TestWindowLink::getSettingShowsTheDisplaysImage()
{
    SimulatedPort port(displayImage());
    QVERIFY2(port.start(), qPrintable(port.error()));
    CSetupDlg& window = m_session->window;
    QVERIFY(m_session->openPort());

    button(window, MainId::GetSetting)->click();
    QVERIFY(waitForBoxes(m_session->messages, 1));
    QCOMPARE(m_session->messages.texts(), QStringList{QStringLiteral("Upload OK!")});
    QCOMPARE(m_session->messages.boxes().front().icon, MessageIcon::Information);
    QVERIFY(!window.protocol().uploading());
    // The received-byte count is back at zero once the upload has finished.
    QCOMPARE(window.protocol().receivedCount(), 0);

    const SettingsImage image = displayImage();
    QCOMPARE(hexOf(m_session->window.settingsImage()), hexOf(image));
    QCOMPARE(pageSelection(window, CommandId::CharType), int{image[ImageOffset::CharType]});
    QCOMPARE(pageSelection(window, CommandId::CommandMode), int{image[ImageOffset::CommandMode]});
    QCOMPARE(pageSelection(window, CommandId::BaudRate), int{image[ImageOffset::BaudRate]});
    QCOMPARE(pageSelection(window, CommandId::Passthru), int{image[ImageOffset::Passthru]});
    // The Welcome texts are held in global buffers, so they are compared against their slices of
    // the image.
    QCOMPARE(hexOf(g_strWelcome1), hexOf(image.data() + ImageOffset::Welcome1, kWelcome1Length));
    QCOMPARE(hexOf(g_strWelcome2), hexOf(image.data() + ImageOffset::Welcome2, kWelcome2Length));
    // The user characters are converted back to bytes and compared over the 54 bytes they take in
    // the image.
    QCOMPARE(hexOf(UserChars::toBytes(g_UserChars).data(), 54),
             hexOf(image.data() + ImageOffset::UserChars, 54));
    // The code field shows the first user-character byte as two upper-case hex digits; for
    // example, 0x0A shows as "0A".
    QCOMPARE(window.userCharPage().m_strCharCode, QString::asprintf("%02X", image[ImageOffset::UserChars]));
}

void TestWindowLink::downloadSendsTheImageBuiltAtTheResponse()
{
    SimulatedPort port(displayImage());
    // The 300 ms delay on the reply leaves time to change a page after the click but before the
    // display answers.
    port.display().setFault(DisplayFault::Slow, 300);
    QVERIFY2(port.start(), qPrintable(port.error()));
    CSetupDlg& window = m_session->window;
    QVERIFY(m_session->openPort());

    Control<QComboBox>(&window.commandPage(), CommandId::CommandMode)->setCurrentIndex(4);
    button(window, MainId::DownloadSetting)->click();
    // Made while the display has not answered yet, so it must travel too.
    Control<QComboBox>(&window.commandPage(), CommandId::CharType)->setCurrentIndex(7);

    QVERIFY(waitForBoxes(m_session->messages, 1));
    QCOMPARE(m_session->messages.texts(), QStringList{QStringLiteral("Download OK!")});
    QCOMPARE(m_session->messages.boxes().front().icon, MessageIcon::Information);
    QVERIFY(QTest::qWaitFor([&] { return !port.acceptedImages().empty(); }, 1000));

    // The window never loaded the display's image here, so the expected image is the factory
    // defaults with just the two edits made on the page.
    const SettingsImage expected = TestImages::patched(
        factoryDefaultImage(), {{ImageOffset::CommandMode, 4}, {ImageOffset::CharType, 7}});
    QCOMPARE(port.acceptedImages().size(), std::size_t{1});
    QVERIFY(port.display().image() == expected);
    QVERIFY(m_session->window.settingsImage() == expected);
    // The display receives the 10-byte download request, then the 127-byte image.
    QCOMPARE(port.pty().bytesReceived(), qint64{10 + 127});
    QVERIFY(!window.protocol().downloading());
}

void TestWindowLink::faultyDisplayEndsTheExchange_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("download");
    QTest::addColumn<QStringList>("expected");
    // The earliest time the result box may appear. The silent rows need 1900 ms, so a timeout that
    // fires early fails the test.
    QTest::addColumn<int>("earliestMs");

    QTest::newRow("wrong response") << "wrong-response" << true << QStringList{"Download chek Error"} << 0;
    QTest::newRow("wrong first byte") << "bad-header" << false << QStringList{"Data1 Error"} << 0;
    QTest::newRow("bad image") << "bad-image" << false << QStringList{"Data6 Error"} << 0;
    QTest::newRow("silent upload") << "silent" << false << QStringList{"Upload Time out"} << 1900;
    QTest::newRow("silent download") << "silent" << true << QStringList{"Download Time out"} << 1900;
}

void TestWindowLink::faultyDisplayEndsTheExchange()
{
    QFETCH(QString, fault);
    QFETCH(bool, download);
    QFETCH(QStringList, expected);
    QFETCH(int, earliestMs);

    SimulatedPort port(displayImage());
    int delayMs = 0;
    // Turns the row's fault name into a fault and its delay. A name it does not know yields no
    // value, which fails the check below.
    const std::optional<DisplayFault> mode = SimulatedDisplay::parseFault(fault.toStdString(), delayMs);
    QVERIFY(mode);
    port.display().setFault(*mode, delayMs);
    QVERIFY2(port.start(), qPrintable(port.error()));
    CSetupDlg& window = m_session->window;
    QVERIFY(m_session->openPort());

    QElapsedTimer clock;
    clock.start();
    button(window, download ? MainId::DownloadSetting : MainId::GetSetting)->click();
    QVERIFY(waitForBoxes(m_session->messages, static_cast<std::size_t>(expected.size())));
    // Elapsed time is printed on failure, so a timeout that fired too soon shows by how much.
    QVERIFY2(clock.elapsed() >= earliestMs, qPrintable(QString::number(clock.elapsed())));
    // Nothing else follows: no "Upload OK!" after a refused image, no image after a wrong answer.
    QVERIFY(!QTest::qWaitFor(
        [&] { return m_session->messages.boxes().size() > static_cast<std::size_t>(expected.size()); }, 100));

    QCOMPARE(m_session->messages.texts(), expected);
    for (const RecordingMessageBoxes::Box& box : m_session->messages.boxes())
        QCOMPARE(box.icon, MessageIcon::Warning);
    QVERIFY(!window.protocol().uploading());
    QVERIFY(!window.protocol().downloading());
    // Only the request went out.
    QCOMPARE(port.pty().bytesReceived(), qint64{download ? 10 : 2});
    QVERIFY(port.acceptedImages().empty());
    // The display's own image is unchanged, because no image was accepted.
    QVERIFY(port.display().image() == displayImage());
    // The pages keep what they showed.
    QCOMPARE(pageSelection(window, CommandId::CommandMode), 1);
    QVERIFY(isOpenState(window));
}

void TestWindowLink::portVanishingMidTransferClosesThePortOnce()
{
    SimulatedPort port(displayImage());
    // Pacing the line at 9600 baud makes the reply slow enough for the close below to land in the
    // middle of the transfer.
    port.pty().setPace(9600);
    QVERIFY2(port.start(), qPrintable(port.error()));
    const QString device = port.devicePath();
    CSetupDlg& window = m_session->window;
    QVERIFY(m_session->openPort());

    button(window, MainId::GetSetting)->click();
    // Waits until some reply bytes have been counted while the upload is still running.
    QVERIFY(QTest::qWaitFor([&] { return window.protocol().receivedCount() > 0; }, 1000));
    QVERIFY(window.protocol().uploading());
    port.pty().close();

    QVERIFY(waitForBoxes(m_session->messages, 1, 1000));
    const RecordingMessageBoxes::Box box = m_session->messages.boxes().front();
    QCOMPARE(box.icon, MessageIcon::Stop);
    QVERIFY2(box.text.contains(device), qPrintable(box.text));
    QVERIFY(isClosedState(window));

    // Over the next 500 ms the program may spend under 150 ms of CPU. That shows it does not keep
    // polling the vanished device, and it must show no further box.
    const double cpuBefore = cpuMilliseconds();
    QTest::qWait(500);
    const double cpuSpent = cpuMilliseconds() - cpuBefore;
    QVERIFY2(cpuSpent < 150, qPrintable(QStringLiteral("%1 ms of CPU in 500 ms").arg(cpuSpent)));
    QCOMPARE(m_session->messages.boxes().size(), std::size_t{1});
    QVERIFY(isClosedState(window));
}

void TestWindowLink::pacedDisplayTakesTheWiresTime_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<bool>("download");
    QTest::addColumn<int>("lineBytes");

    // Upload: 2 request bytes, 127 back. Download: 10 request bytes, 1 response, 127 image bytes.
    QTest::newRow("upload 9600") << 9600 << false << 2 + 127;
    QTest::newRow("download 9600") << 9600 << true << 10 + 1 + 127;
    QTest::newRow("download 19200") << 19200 << true << 10 + 1 + 127;
}

void TestWindowLink::pacedDisplayTakesTheWiresTime()
{
    QFETCH(int, baud);
    QFETCH(bool, download);
    QFETCH(int, lineBytes);

    SimulatedPort port(displayImage());
    port.pty().setPace(baud);
    QVERIFY2(port.start(), qPrintable(port.error()));
    CSetupDlg& window = m_session->window;
    QVERIFY(m_session->openPort());

    QElapsedTimer clock;
    clock.start();
    button(window, download ? MainId::DownloadSetting : MainId::GetSetting)->click();
    QVERIFY(waitForBoxes(m_session->messages, 1));
    QCOMPARE(m_session->messages.texts(),
             QStringList{download ? QStringLiteral("Download OK!") : QStringLiteral("Upload OK!")});
    if (download)
        QVERIFY(QTest::qWaitFor([&] { return !port.acceptedImages().empty(); }, 1000));
    // Every byte is taken, and every reply byte handed over, only once the line has carried it.
    const qint64 wireMs = qint64{lineBytes} * 10 * 1000 / baud;
    QVERIFY2(clock.elapsed() >= wireMs, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
}

void TestWindowLink::sendNeedsAnOpenPort()
{
    SimulatedPort port;
    QVERIFY2(port.start(), qPrintable(port.error()));
    CSetupDlg& window = m_session->window;
    Control<QCheckBox>(&window, MainId::SendHex)->setChecked(true);
    Control<QPlainTextEdit>(&window, MainId::SendText)->setPlainText(QStringLiteral("1B EE"));

    // The warning box is checked right after the click without waiting, so it must be shown within
    // the click itself.
    button(window, MainId::Send)->click();
    QCOMPARE(m_session->messages.texts(), QStringList{QStringLiteral("open serial port!")});
    QCOMPARE(m_session->messages.boxes().front().icon, MessageIcon::Warning);
    QTest::qWait(50);
    // After a short wait, no byte has reached the display.
    QCOMPARE(port.pty().bytesReceived(), qint64{0});
    QVERIFY(isClosedState(window));
}

void TestWindowLink::hexSendReachesTheDisplayAndItsReplyIsEchoed()
{
    SimulatedPort port(displayImage());
    QVERIFY2(port.start(), qPrintable(port.error()));
    CSetupDlg& window = m_session->window;
    QVERIFY(m_session->openPort());
    Control<QCheckBox>(&window, MainId::SendHex)->setChecked(true);
    Control<QCheckBox>(&window, MainId::ReceiveHex)->setChecked(true);
    Control<QPlainTextEdit>(&window, MainId::SendText)->setPlainText(QStringLiteral("1B EE"));

    // The display answers these two bytes as an upload request, as its log line shows. The whole
    // 127-byte image comes back and is echoed in hex.
    button(window, MainId::Send)->click();
    const QString echo = hexEcho(displayImage());
    QVERIFY(QTest::qWaitFor([&] { return window.terminal().receiveText().size() >= echo.size(); }, 1000));
    QCOMPARE(window.terminal().receiveText(), echo);
    QCOMPARE(port.pty().bytesReceived(), qint64{2});
    QVERIFY(port.log().contains(QStringLiteral("upload: sent 127 bytes")));
    // Not asked for through "Get Setting", so the reply is only echoed.
    QVERIFY(m_session->messages.boxes().empty());
    // The reply is not applied to the pages, so the character type stays at index 0.
    QCOMPARE(pageSelection(window, CommandId::CharType), 0);
}

void TestWindowLink::receiveTextKeepsTheNewestBytesUpToItsCap()
{
    SimulatedPort port;
    QVERIFY2(port.start(), qPrintable(port.error()));
    CSetupDlg& window = m_session->window;
    QVERIFY(m_session->openPort());
    auto* receive = Control<QPlainTextEdit>(&window, MainId::ReceiveText);

    // Twice the cap of lower-case letters without a line break, in many batches, then a mark
    // that occurs nowhere else.
    QByteArray stream(TerminalPanel::kReceiveTextCap * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < stream.size(); ++i)
        stream[i] = static_cast<char>('a' + i % 26);
    stream += "END";
    // Sent in 4096-byte chunks, so the window receives the stream over many reads.
    for (qsizetype at = 0; at < stream.size(); at += 4096) {
        const QByteArray chunk = stream.mid(at, 4096);
        port.pty().send({chunk.begin(), chunk.end()});
    }
    QVERIFY(QTest::qWaitFor([&] { return window.terminal().receiveText().endsWith(QLatin1String("END")); },
                            10000));

    const QString text = window.terminal().receiveText();
    // Trimming may take the text below the cap but never under seven eighths of it. The size is
    // printed on failure.
    QVERIFY2(text.size() <= TerminalPanel::kReceiveTextCap &&
                 text.size() >= TerminalPanel::kReceiveTextCap * 7 / 8,
             qPrintable(QString::number(text.size())));
    // The kept text is exactly the newest bytes of the stream, in order, with nothing dropped in
    // between.
    QCOMPARE(text, QString::fromLatin1(stream.right(text.size())));

    // Shown, the control itself holds every byte received, without being read through the window.
    port.pty().send({'t', 'a', 'i', 'l'});
    QTest::qWait(50);
    // The window and control are shown only now, after all bytes have arrived, to check that the
    // text built up while hidden, including the last four bytes.
    window.show();
    receive->show();
    QVERIFY(receive->toPlainText().endsWith(QLatin1String("ENDtail")));
    QVERIFY(m_session->messages.boxes().empty());
}

// Builds its own window with the timing boxes instead of using the session's. The boxes still land
// in the session's recorder through StampedMessageBoxes.
void TestWindowLink::clickToResultTimes()
{
    SimulatedPort port(displayImage());
    QVERIFY2(port.start(), qPrintable(port.error()));
    StampedMessageBoxes stamped(m_session->messages);
    CSetupDlg window(stamped, m_session->files);
    // This window did not come from the session, so its port is opened with the button. With Com1
    // mapped to the pseudo-terminal, the open must succeed without a box.
    button(window, MainId::OpenCom)->click();
    QVERIFY(isOpenState(window) && m_session->messages.boxes().empty());

    struct Exchange
    {
        int button;
        QString result;
    };
    for (const Exchange& exchange : {Exchange{MainId::GetSetting, QStringLiteral("Upload OK!")},
                                     Exchange{MainId::DownloadSetting, QStringLiteral("Download OK!")}}) {
        std::vector<double> times;
        QStringList shown;
        // Seven runs per exchange. Only the median and each run's time are reported; no limit is
        // checked.
        for (int run = 0; run < 7; ++run) {
            // Cleared before each run, so the comparison sees only this run's box.
            m_session->messages.clear();
            // The click runs inside time(), so the event loop runs freely until the result box
            // arrives.
            const double ms = stamped.time([&] { button(window, exchange.button)->click(); });
            QCOMPARE(m_session->messages.texts(), QStringList{exchange.result});
            times.push_back(ms);
            shown << QString::number(ms, 'f', 2);
        }
        qInfo("click to \"%s\" over %s: median %.2f ms (runs: %s)", qPrintable(exchange.result),
              qPrintable(port.devicePath()), median(times), qPrintable(shown.join(QStringLiteral(", "))));
    }
}

QTEST_MAIN(TestWindowLink)
#include "test_window_link.moc"
