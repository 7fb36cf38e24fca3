// Exchanges that the operator or the cable cuts short, seen from the window over a pseudo-terminal:
// the port closed or lost in the middle of an upload or a download, a display plugged in again
// within the time-out of the exchange that was lost, and a second click on an exchange still in
// flight. Each waits past the 2000 ms time-out, where a stray box would come.
#include "app/CSetupDlg.h"
#include "res/ControlIds.h"
#include "res/TemplateBuilder.h"
#include "support/SimulatedPort.h"
#include "support/WindowState.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>

#include <optional>

using namespace WindowState;

namespace {

// Past the time-out of an exchange that a closing cut short: a box it still owed would be here.
constexpr int kPastTimeoutMs = 2300;

enum class Cut
{
    Unplugged,
    Closed,
};

} // namespace

Q_DECLARE_METATYPE(Cut)
Q_DECLARE_METATYPE(MessageIcon)

class TestExchangeCutShort : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void cutMidExchange_data();
    void cutMidExchange();
    void newDisplayWithinTheLostTimeout_data();
    void newDisplayWithinTheLostTimeout();
    void secondClickInFlight_data();
    void secondClickInFlight();

private:
    std::optional<Session> m_session;
};

void TestExchangeCutShort::init()
{
    m_session.emplace();
}

void TestExchangeCutShort::cleanup()
{
    m_session.reset();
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
    QVERIFY2(port.start(), qPrintable(port.error()));
    Session& session = *m_session;
    QVERIFY(session.openPort());

    session.click(exchange);
    QVERIFY(QTest::qWaitFor([&] { return port.pty().bytesReceived() > 0; }, 1000));
    QElapsedTimer clock;
    clock.start();
    if (cut == Cut::Unplugged)
        port.pty().close();
    else
        session.click(MainId::OpenCom);

    QVERIFY(waitForBoxes(session.messages, 1, 1000));
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QTest::qWait(kPastTimeoutMs);
    QCOMPARE(session.messages.boxes().size(), std::size_t{1});
    QCOMPARE(session.messages.boxes().front().icon, icon);
    if (!box.isEmpty())
        QCOMPARE(session.messages.boxes().front().text, box);
    QVERIFY(isClosedState(session.window));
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

    std::optional<SimulatedPort> unplugged(std::in_place);
    unplugged->display().setFault(DisplayFault::Slow, 1000);
    QVERIFY2(unplugged->start(), qPrintable(unplugged->error()));
    Session& session = *m_session;
    QVERIFY(session.openPort());
    session.click(lost);
    QVERIFY(QTest::qWaitFor([&] { return unplugged->pty().bytesReceived() > 0; }, 1000));
    unplugged->pty().close();
    QVERIFY(waitForBoxes(session.messages, 1, 1000));
    unplugged.reset();
    session.messages.clear();

    SimulatedPort replugged;
    QVERIFY2(replugged.start(), qPrintable(replugged.error()));
    QVERIFY(session.openPort());
    session.click(next);
    QVERIFY(waitForBoxes(session.messages, 1, 1000));
    QTest::qWait(kPastTimeoutMs);
    QCOMPARE(session.messages.texts(), QStringList{box});
    if (next == MainId::DownloadSetting)
        QCOMPARE(replugged.acceptedImages().size(), std::size_t{1});
    session.click(MainId::OpenCom);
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
    QVERIFY2(port.start(), qPrintable(port.error()));
    Session& session = *m_session;
    QVERIFY(session.openPort());

    session.click(exchange);
    QTest::qWait(60);
    session.click(exchange);
    QVERIFY(waitForBoxes(session.messages, 1, 2000));
    QTest::qWait(kPastTimeoutMs);
    QCOMPARE(session.messages.texts(), QStringList{box});
    if (exchange == MainId::DownloadSetting)
        QCOMPARE(port.acceptedImages().size(), std::size_t{1});
    session.click(MainId::OpenCom);
}

QTEST_MAIN(TestExchangeCutShort)
#include "test_exchange_cut_short.moc"
