// The window's program asked to stop by SIGTERM, SIGHUP or SIGINT while its port is open: the
// event loop ends, so that main() returns and the port is closed and its lock released.
#include "app/CSetupDlg.h"
#include "app/ProgramStart.h"
#include "res/ControlIds.h"
#include "res/TemplateBuilder.h"
#include "support/RecordingMessageBoxes.h"
#include "support/ScriptedFileDialogs.h"
#include "support/SimulatedPort.h"

#include <QApplication>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <memory>

namespace {

QString lockFileOf(const QString& device)
{
    QString name = device.mid(QStringLiteral("/dev/").size());
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QStringLiteral("/var/lock/LCK..") + name;
}

} // namespace

class TestWindowStopSignals : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { ProgramStart::prepare(); }

    void stopSignalEndsTheEventLoop_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
        QTest::newRow("SIGINT") << int(SIGINT);
    }

    void stopSignalEndsTheEventLoop()
    {
        QFETCH(int, signalNumber);
        SimulatedPort port;
        QVERIFY2(port.start(), qPrintable(port.error()));
        RecordingMessageBoxes messages;
        ScriptedFileDialogs files;
        auto window = std::make_unique<CSetupDlg>(messages, files);
        Control<QPushButton>(window.get(), MainId::OpenCom)->click();
        QCOMPARE(Control<QPushButton>(window.get(), MainId::OpenCom)->text(), QStringLiteral("Close COM"));
        QVERIFY(QFileInfo::exists(lockFileOf(port.devicePath())));

        QTimer::singleShot(50, [signalNumber] { ::raise(signalNumber); });
        // Should the signal not end it, the loop ends with another status after a while.
        QTimer::singleShot(5000, [] { QCoreApplication::exit(99); });
        QCOMPARE(QCoreApplication::exec(), 0);

        window.reset();
        QVERIFY(!QFileInfo::exists(lockFileOf(port.devicePath())));
        QVERIFY(messages.boxes().empty());
    }
};

QTEST_MAIN(TestWindowStopSignals)
#include "test_window_stop_signals.moc"
