// The example playbook, run by ansible-playbook with the example inventory of two tills on this
// computer whose displays are simulated: the first run changes both, the second changes nothing;
// a till whose display fails says why in apply's own words; an inventory without tills fails.
#include "CliHarness.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>

using namespace CliHarness;

namespace {

const QStringList kTills{"till-1", "till-2"};
const QString kApplyTask = QStringLiteral("The display holds the settings file");
const QString kFailTask = QStringLiteral("The display took the settings file");

struct PlaybookRun
{
    bool finished = false;
    int exitCode = -1;
    QString output; // ansible-playbook's own screen output
};

// What the task named so reported for the till: "changed", "ok", "skipping" or "fatal".
QString taskResult(const QString& output, const QString& task, const QString& till)
{
    const qsizetype start = output.indexOf("TASK [" + task + "]");
    if (start < 0)
        return {};
    const qsizetype end =
        output.indexOf(QRegularExpression("^(TASK|PLAY) ", QRegularExpression::MultilineOption), start + 1);
    const QRegularExpression line("^(\\w+): \\[" + QRegularExpression::escape(till) + "\\]",
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(output.mid(start, end < 0 ? -1 : end - start));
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

QString example(const QString& name)
{
    return QStringLiteral(LUMETRA_SOURCE_DIR "/examples/ansible/") + name;
}

} // namespace

class TestCliAnsible : public QObject, private ScratchFiles
{
    Q_OBJECT

private:
    QString m_playbook;

    // A folder for one run's displays and files, as the example inventory's tills_dir.
    QString tillsDir(const QString& name)
    {
        QDir().mkpath(path(name));
        return path(name);
    }

    PlaybookRun runPlaybook(const QString& inventory, const QString& tillsDir)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("ANSIBLE_NOCOLOR", "1");
        environment.insert("ANSIBLE_RETRY_FILES_ENABLED", "0");
        environment.insert("ANSIBLE_PIPELINING", "1");
        environment.insert("ANSIBLE_LOCAL_TEMP", path("ansible-local"));
        environment.insert("ANSIBLE_REMOTE_TEMP", path("ansible-remote"));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(m_playbook, {"-i", inventory, example("display.yml"), "-e", "tills_dir=" + tillsDir,
                                   "-e", QStringLiteral("lumetra_cli=" LUMETRA_CLI_PATH)});
        PlaybookRun run;
        run.finished = process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit;
        run.exitCode = process.exitCode();
        run.output = QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError());
        return run;
    }

    // The shop's file where the example inventory looks for it.
    QByteArray writeShopFile(const QString& dir)
    {
        SettingsImage image = factoryDefaultImage();
        const QByteArray welcome("   Harbour Shop     ");
        std::copy(welcome.begin(), welcome.end(), image.begin() + ImageOffset::Welcome1);
        QByteArray bytes = bytesOf(image);
        writeFile(dir + "/shop.vfd", bytes);
        return bytes;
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
        const QString dir = tillsDir("steady");
        const QByteArray shop = writeShopFile(dir);
        std::array<Simulator, 2> displays;
        for (int i = 0; i < 2; ++i)
            QVERIFY(displays[i].start(
                {"--link", dir + "/" + kTills[i] + ".display", "--save", path(kTills[i] + "-display.vfd")}));

        const PlaybookRun first = runPlaybook(example("simulated.ini"), dir);
        QVERIFY2(first.finished && first.exitCode == 0, qPrintable(first.output));
        const PlaybookRun second = runPlaybook(example("simulated.ini"), dir);
        QVERIFY2(second.finished && second.exitCode == 0, qPrintable(second.output));

        for (const QString& till : kTills) {
            QCOMPARE(taskResult(first.output, kApplyTask, till), QStringLiteral("changed"));
            QCOMPARE(taskResult(second.output, kApplyTask, till), QStringLiteral("ok"));
            QCOMPARE(recapCount(second.output, till, "changed"), 0);
            QCOMPARE(recapCount(second.output, till, "failed"), 0);
            QCOMPARE(savedImage(path(till + "-display.vfd")), shop);
        }
        // Written once each: the second run only read them.
        for (Simulator& display : displays) {
            QCOMPARE(display.stop(), 0);
            QCOMPARE(display.log().count("download: accepted image"), 1);
        }
    }

    // One till's display does not keep the file, the other's device is missing: each fails with
    // the reason apply gives, as its message.
    void failingTillsSayWhy()
    {
        const QString dir = tillsDir("failing");
        writeShopFile(dir);
        Simulator altering;
        QVERIFY(altering.start({"--link", dir + "/till-1.display", "--fault", "wrong-image"}));

        const PlaybookRun run = runPlaybook(example("simulated.ini"), dir);
        QVERIFY2(run.finished && run.exitCode != 0, qPrintable(run.output));
        QVERIFY2(!run.output.contains("non-zero return code"), qPrintable(run.output));
        for (const QString& till : kTills)
            QCOMPARE(taskResult(run.output, kFailTask, till), QStringLiteral("fatal"));
        QVERIFY2(
            run.output.contains(
                R"(fatal: [till-1]: FAILED! => {"changed": false, "msg": "Download OK! Verify failed: Welcome message 1"})"),
            qPrintable(run.output));
        QVERIFY2(
            run.output.contains(
                R"(fatal: [till-2]: FAILED! => {"changed": false, "msg": "Cannot open: the device does not exist."})"),
            qPrintable(run.output));
    }

    // A run that would set up no display is a mistake (a wrong -i, a misspelt group), not success.
    void inventoryWithoutTillsFails()
    {
        const QString inventory = fileWith("no-tills.ini", "[shops]\nbackoffice ansible_connection=local\n");
        const PlaybookRun run = runPlaybook(inventory, tillsDir("none"));
        QVERIFY2(run.finished && run.exitCode != 0, qPrintable(run.output));
        QVERIFY2(
            run.output.contains(R"(No till to set up: the inventory has no host in the group \"tills\")"),
            qPrintable(run.output));
        QVERIFY2(!run.output.contains("no hosts matched"), qPrintable(run.output));
    }
};

QTEST_GUILESS_MAIN(TestCliAnsible)
#include "test_cli_ansible.moc"
