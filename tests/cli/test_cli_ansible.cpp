// The example playbook, run by ansible-playbook against this machine (-c local) as two tills whose
// displays are simulated: the first run changes both, the second changes nothing, and both
// displays hold the shop's file.
#include "CliHarness.h"

#include <QRegularExpression>
#include <QStandardPaths>

using namespace CliHarness;

namespace {

const QStringList kTills{"till-1", "till-2"};

struct PlaybookRun
{
    bool finished = false;
    int exitCode = -1;
    QString output; // ansible-playbook's own screen output
};

// What the task named so reported for the till: "changed", "ok" or "failed" (Ansible's words).
QString taskResult(const QString& output, const QString& task, const QString& till)
{
    const qsizetype start = output.indexOf("TASK [" + task + "]");
    if (start < 0)
        return {};
    const QRegularExpression line("^(\\w+): \\[" + QRegularExpression::escape(till) + "\\]",
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(output.mid(start));
    return match.hasMatch() ? match.captured(1) : QString();
}

// The till's count in the recap at the end, e.g. changed=0.
int recapCount(const QString& output, const QString& till, const QString& key)
{
    const QRegularExpression recap("^" + QRegularExpression::escape(till) + "\\s*:.*\\b" + key + "=(\\d+)",
                                   QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = recap.match(output.mid(output.indexOf("PLAY RECAP")));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

} // namespace

class TestCliAnsible : public QObject, private ScratchFiles
{
    Q_OBJECT

private:
    QString m_playbook;

    PlaybookRun runPlaybook(const QString& inventory)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("ANSIBLE_NOCOLOR", "1");
        environment.insert("ANSIBLE_RETRY_FILES_ENABLED", "0");
        environment.insert("ANSIBLE_PIPELINING", "1");
        environment.insert("ANSIBLE_LOCAL_TEMP", path("ansible-local"));
        environment.insert("ANSIBLE_REMOTE_TEMP", path("ansible-remote"));
        environment.insert("ANSIBLE_PYTHON_INTERPRETER", "auto_silent");
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(m_playbook, {"-c", "local", "-i", inventory,
                                   QStringLiteral(LUMETRA_SOURCE_DIR "/examples/ansible/display.yml")});
        PlaybookRun run;
        run.finished = process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit;
        run.exitCode = process.exitCode();
        run.output = QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError());
        return run;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_playbook = QStandardPaths::findExecutable("ansible-playbook");
        if (m_playbook.isEmpty())
            QSKIP("ansible-playbook is not installed (scripts/install-deps installs Debian's ansible-core)");
    }

    void secondRunChangesNothing()
    {
        const QString shopFile = fileWith("shop.vfd", [] {
            SettingsImage image = factoryDefaultImage();
            const QByteArray welcome("   Harbour Shop     ");
            std::copy(welcome.begin(), welcome.end(), image.begin() + ImageOffset::Welcome1);
            return bytesOf(image);
        }());

        std::array<Simulator, 2> displays;
        QString inventory = "[tills]\n";
        for (int i = 0; i < 2; ++i) {
            QVERIFY(displays[i].start({"--save", path(kTills[i] + "-display.vfd")}));
            inventory += QStringLiteral("%1 display_port=%2 till_file=%3\n")
                             .arg(kTills[i], displays[i].device(), path(kTills[i] + "/shop.vfd"));
        }
        inventory += QStringLiteral("[tills:vars]\nshop_file=%1\nlumetra_cli=%2\ndisplay_timeout_ms=1000\n")
                         .arg(shopFile, QStringLiteral(LUMETRA_CLI_PATH));
        const QString inventoryFile = fileWith("inventory.ini", inventory.toUtf8());

        const PlaybookRun first = runPlaybook(inventoryFile);
        QVERIFY2(first.finished && first.exitCode == 0, qPrintable(first.output));
        const PlaybookRun second = runPlaybook(inventoryFile);
        QVERIFY2(second.finished && second.exitCode == 0, qPrintable(second.output));

        const QString applyTask = QStringLiteral("The display holds the settings file");
        for (const QString& till : kTills) {
            QCOMPARE(taskResult(first.output, applyTask, till), QStringLiteral("changed"));
            QCOMPARE(taskResult(second.output, applyTask, till), QStringLiteral("ok"));
            QCOMPARE(recapCount(second.output, till, "changed"), 0);
            QCOMPARE(recapCount(second.output, till, "failed"), 0);
        }
        for (const QString& till : kTills)
            QCOMPARE(savedImage(path(till + "-display.vfd")), readFile(shopFile));
        // Written once each: the second run only read them.
        for (Simulator& display : displays) {
            QCOMPARE(display.stop(), 0);
            QCOMPARE(display.log().count("download: accepted image"), 1);
        }
    }
};

QTEST_GUILESS_MAIN(TestCliAnsible)
#include "test_cli_ansible.moc"
