// Exchanges that the operator or the cable cuts short, seen from the window over a pseudo-terminal:
// the port closed or lost in the middle of an upload or a download, a display plugged in again
// within the time-out of the exchange that was lost, and a second click on an exchange still in
// flight. Each waits past the 2000 ms time-out, where a stray box would come.
#include "app/CSetupDlg.h"
#include "res/ControlIds.h"
#include "res/TemplateBuilder.h"
#include "support/RecordingMessageBoxes.h"
#include "support/ScriptedFileDialogs.h"
#include "support/SimulatedPort.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>

#include <optional>

namespace {

// Past the time-out of an exchange that a closing cut short: a box it still owed would be here.
constexpr int kPastTimeoutMs = 2300;

enum class Cut
{
    Unplugged,
    Closed,
};

QPushButton* button(const CSetupDlg& window, int id)
{
    return Control<QPushButton>(&window, id);
}

} // namespace

Q_DECLARE_METATYPE(Cut)
Q_DECLARE_METATYPE(MessageIcon)

class TestExchangeCutShort : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cutMidExchange_data();
    void cutMidExchange();
    void newDisplayWithinTheLostTimeout_data();
    void newDisplayWithinTheLostTimeout();
    void secondClickInFlight_data();
    void secondClickInFlight();

private:
    bool openPort(CSetupDlg& window);

    RecordingMessageBoxes m_messages;
    ScriptedFileDialogs m_files;
};

void TestExchangeCutShort::init()
{
    m_messages.clear();
}

bool TestExchangeCutShort::openPort(CSetupDlg& window)
{
    button(window, MainId::OpenCom)->click();
    return button(window, MainId::OpenCom)->text() == QLatin1String("Close COM") &&
           m_messages.boxes().empty();
}

void TestExchangeCutShort::cutMidExchange_data()
{
    QTest::addColumn<int>("exchange");
    QTest::addColumn<Cut>("cut");
    QTest::addColumn<QString>("box");
    QTest::addColumn<MessageIcon>("icon");

    QTest::newRow("upload, unplugged")
        << int{MainId::GetSetting} << Cut::Unplugged << QString() << MessageIcon::Stop;
    QTest::newRow("download, unplugged")
        << int{MainId::DownloadSetting} << Cut::Unplugged << QString() << MessageIcon::Stop;
    QTest::newRow("upload, Close COM") << int{MainId::GetSetting} << Cut::Closed
                                       << QStringLiteral("Upload Time out") << MessageIcon::Warning;
    QTest::newRow("download, Close COM") << int{MainId::DownloadSetting} << Cut::Closed
                                         << QStringLiteral("Download Time out") << MessageIcon::Warning;
}

// One box for the exchange, at once, and nothing later.
void TestExchangeCutShort::cutMidExchange()
{
    QFETCH(int, exchange);
    QFETCH(Cut, cut);
    QFETCH(QString, box);
    QFETCH(MessageIcon, icon);

    SimulatedPort port;
    port.display().setFault(DisplayFault::Slow, 1000);
    QString error;
    QVERIFY2(port.start(&error), qPrintable(error));
    CSetupDlg window(m_messages, m_files);
    QVERIFY(openPort(window));

    button(window, exchange)->click();
    QVERIFY(QTest::qWaitFor([&] { return port.pty().bytesReceived() > 0; }, 1000));
    QElapsedTimer clock;
    clock.start();
    if (cut == Cut::Unplugged)
        port.pty().close();
    else
        button(window, MainId::OpenCom)->click();

    QVERIFY(waitForBoxes(m_messages, 1, 1000));
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QTest::qWait(kPastTimeoutMs);
    QCOMPARE(m_messages.boxes().size(), std::size_t{1});
    QCOMPARE(m_messages.boxes().front().icon, icon);
    if (!box.isEmpty())
        QCOMPARE(m_messages.boxes().front().text, box);
    QCOMPARE(button(window, MainId::OpenCom)->text(), QStringLiteral("Open COM"));
    QVERIFY(port.acceptedImages().empty());
}

void TestExchangeCutShort::newDisplayWithinTheLostTimeout_data()
{
    QTest::addColumn<int>("lost");
    QTest::addColumn<int>("next");
    QTest::addColumn<QString>("box");

    QTest::newRow("download lost, download to the new one")
        << int{MainId::DownloadSetting} << int{MainId::DownloadSetting} << QStringLiteral("Download OK!");
    QTest::newRow("download lost, upload from the new one")
        << int{MainId::DownloadSetting} << int{MainId::GetSetting} << QStringLiteral("Upload OK!");
    QTest::newRow("upload lost, download to the new one")
        << int{MainId::GetSetting} << int{MainId::DownloadSetting} << QStringLiteral("Download OK!");
}

// Nothing of the lost exchange reaches the one that follows on another display.
void TestExchangeCutShort::newDisplayWithinTheLostTimeout()
{
    QFETCH(int, lost);
    QFETCH(int, next);
    QFETCH(QString, box);

    QString error;
    std::optional<SimulatedPort> unplugged(std::in_place);
    unplugged->display().setFault(DisplayFault::Slow, 1000);
    QVERIFY2(unplugged->start(&error), qPrintable(error));
    CSetupDlg window(m_messages, m_files);
    QVERIFY(openPort(window));
    button(window, lost)->click();
    QVERIFY(QTest::qWaitFor([&] { return unplugged->pty().bytesReceived() > 0; }, 1000));
    unplugged->pty().close();
    QVERIFY(waitForBoxes(m_messages, 1, 1000));
    unplugged.reset();
    m_messages.clear();

    SimulatedPort replugged;
    QVERIFY2(replugged.start(&error), qPrintable(error));
    QVERIFY(openPort(window));
    button(window, next)->click();
    QVERIFY(waitForBoxes(m_messages, 1, 1000));
    QTest::qWait(kPastTimeoutMs);
    QCOMPARE(m_messages.texts(), QStringList{box});
    if (next == MainId::DownloadSetting)
        QCOMPARE(replugged.acceptedImages().size(), std::size_t{1});
    button(window, MainId::OpenCom)->click();
}

void TestExchangeCutShort::secondClickInFlight_data()
{
    QTest::addColumn<int>("exchange");
    QTest::addColumn<int>("pace");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<QString>("box");

    // The reply of a display at 9600 is still arriving when the second click comes.
    QTest::newRow("Get Setting, reply at 9600")
        << int{MainId::GetSetting} << 9600 << 0 << QStringLiteral("Upload OK!");
    // The display answers the challenge after 300 ms; the second click comes before that.
    QTest::newRow("Download Setting, answer after 300 ms")
        << int{MainId::DownloadSetting} << 0 << 300 << QStringLiteral("Download OK!");
}

void TestExchangeCutShort::secondClickInFlight()
{
    QFETCH(int, exchange);
    QFETCH(int, pace);
    QFETCH(int, delayMs);
    QFETCH(QString, box);

    SimulatedPort port;
    if (pace > 0)
        port.pty().setPace(pace);
    if (delayMs > 0)
        port.display().setFault(DisplayFault::Slow, delayMs);
    QString error;
    QVERIFY2(port.start(&error), qPrintable(error));
    CSetupDlg window(m_messages, m_files);
    QVERIFY(openPort(window));

    button(window, exchange)->click();
    QTest::qWait(60);
    button(window, exchange)->click();
    QVERIFY(waitForBoxes(m_messages, 1, 2000));
    QTest::qWait(kPastTimeoutMs);
    QCOMPARE(m_messages.texts(), QStringList{box});
    if (exchange == MainId::DownloadSetting)
        QCOMPARE(port.acceptedImages().size(), std::size_t{1});
    button(window, MainId::OpenCom)->click();
}

QTEST_MAIN(TestExchangeCutShort)
#include "test_exchange_cut_short.moc"
