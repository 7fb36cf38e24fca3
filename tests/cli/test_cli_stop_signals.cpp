// A stop signal to any command that opens a port, the commands taken from the command table:
// the ports are closed, their locks and exclusive holds gone, and what the command prints says so.
#include "CliHarness.h"

#include "tools/cli/CommandTable.h"

#include <QFileInfo>
#include <QTest>

#include <csignal>

using namespace CliHarness;

namespace {

QString lockFileOf(const QString& device)
{
    QString name = device.mid(QStringLiteral("/dev/").size());
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QStringLiteral("/var/lock/LCK..") + name;
}

bool takes(const CliCommandTable::CommandSyntax& entry, const char* option)
{
    return CliCommandTable::findOption(entry, QLatin1String(option)) != nullptr;
}

} // namespace

class TestCliStopSignals : public QObject, private ScratchFiles
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QVERIFY(m_dir.isValid()); }

    void everyCommandThatOpensAPortLetsItGo_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("signalNumber");
        // The three signals taken in turn: each command meets one, and every signal is met.
        const int signals[] = {SIGINT, SIGTERM, SIGHUP};
        std::size_t turn = 0;
        for (const CliCommandTable::CommandSyntax& entry : CliCommandTable::commands()) {
            if (!takes(entry, "port") && !takes(entry, "probe"))
                continue;
            const int signalNumber = signals[turn++ % std::size(signals)];
            QTest::addRow("%s SIG%s", entry.name, sigabbrev_np(signalNumber))
                << QString::fromLatin1(entry.name) << signalNumber;
        }
    }

    void everyCommandThatOpensAPortLetsItGo()
    {
        QFETCH(QString, command);
        QFETCH(int, signalNumber);
        const CliCommandTable::CommandSyntax& entry = *CliCommandTable::find(command);
        const CliCommandTable::CommandOption* port =
            CliCommandTable::findOption(entry, QStringLiteral("port"));

        // Displays that never answer, so that the exchange is under way when the signal comes.
        std::vector<std::unique_ptr<Simulator>> displays;
        const int count = port && port->repeatable ? 2 : 1;
        for (int i = 0; i < count; ++i) {
            displays.push_back(std::make_unique<Simulator>());
            QVERIFY(displays.back()->start({"--fault", "silent"}));
        }

        QStringList arguments{command};
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (std::size_t i = 0; i < displays.size(); ++i) {
            if (port)
                arguments << QStringLiteral("--port") << displays[i]->device();
            else
                environment.insert(QStringLiteral("LUMETRA_COM%1").arg(i + 1), displays[i]->device());
        }
        if (takes(entry, "probe"))
            arguments << QStringLiteral("--probe");
        arguments << QStringLiteral("--timeout-ms") << QStringLiteral("30000");
        for (const CliCommandTable::CommandOption& option : entry.options)
            if (option.required && QLatin1String(option.name) != QLatin1String("port"))
                arguments << QStringLiteral("--%1").arg(QLatin1String(option.name))
                          << path(QStringLiteral("never"));
        if (entry.positional && QLatin1String(entry.positional) == QLatin1String("FILE"))
            arguments << fileWith(QStringLiteral("shop.vfd"), bytesOf(factoryDefaultImage()));

        QProcess cli;
        cli.setProcessEnvironment(environment);
        QVERIFY(startCli(cli, arguments));
        for (const auto& display : displays) {
            QTRY_VERIFY_WITH_TIMEOUT(display->log().contains(QStringLiteral("(silent)")), 5000);
            QVERIFY(QFileInfo::exists(lockFileOf(display->device())));
        }

        ::kill(static_cast<pid_t>(cli.processId()), signalNumber);
        QVERIFY(cli.waitForFinished(3000));
        // Ended by the signal, as its default action would have, once everything was let go.
        QCOMPARE(cli.exitStatus(), QProcess::CrashExit);
        const QString said = QString::fromLocal8Bit(cli.readAllStandardOutput() + cli.readAllStandardError());
        QVERIFY2(said.contains(
                     QStringLiteral("Stopped by SIG%1").arg(QString::fromLatin1(sigabbrev_np(signalNumber)))),
                 qPrintable(said));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("never"))));
        for (const auto& display : displays) {
            QVERIFY(!QFileInfo::exists(lockFileOf(display->device())));
            // Free for the next program: it times out instead of finding the port in use.
            const Run next =
                runCli({"get", "--port", display->device(), "--timeout-ms", "200", "-o", path("next")});
            QCOMPARE(next.err, QStringLiteral("Upload Time out\n"));
        }
    }
};

QTEST_GUILESS_MAIN(TestCliStopSignals)
#include "test_cli_stop_signals.moc"
