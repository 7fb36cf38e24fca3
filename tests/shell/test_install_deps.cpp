// scripts/install-deps, which make runs before every build: with everything installed it must do
// nothing and ask for nothing, or a user without sudo could not build at all; a name apt-get
// does not install must stop it with the name, not pass unnoticed and be tried again next time.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestInstallDeps : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString logPath() const { return m_dir.filePath(QStringLiteral("calls.log")); }

    // A stand-in on PATH; logged, it notes each call.
    void writeFake(const QString& name, const QByteArray& body, bool logged = true)
    {
        QFile file(m_dir.filePath(QStringLiteral("bin/") + name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        if (logged)
            file.write("echo \"" + name.toUtf8() + " $*\" >>\"" + logPath().toUtf8() + "\"\n");
        file.write(body);
        file.close();
        QVERIFY(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("bin")));
        // apt-get installs nothing and sudo only passes the command on, so that no test ever
        // changes the machine or waits for a password.
        writeFake(QStringLiteral("apt-get"), "exit 0\n");
        writeFake(QStringLiteral("sudo"), "exec \"$@\"\n");
    }

    void init() { QFile::remove(logPath()); }

    void run_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("uid");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("message");

        const QString install =
            QStringLiteral("apt-get install -y -qq --no-install-recommends lumetra-absent");
        const QString refused = QStringLiteral("install-deps: not installed after apt-get: lumetra-absent;");
        QTest::newRow("all installed, a user") << QStringList{} << 1000 << 0 << QStringList{} << QString();
        QTest::newRow("all installed, root") << QStringList{} << 0 << 0 << QStringList{} << QString();
        QTest::newRow("one missing, a user")
            << QStringList{"lumetra-absent"} << 1000 << 1
            << QStringList{"sudo apt-get update -qq", "apt-get update -qq", "sudo " + install, install}
            << refused;
        QTest::newRow("one missing, root") << QStringList{"lumetra-absent"} << 0 << 1
                                           << QStringList{"apt-get update -qq", install} << refused;
    }

    void run()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, uid);
        QFETCH(int, exitCode);
        QFETCH(QStringList, calls);
        QFETCH(QString, message);

        writeFake(QStringLiteral("id"), "echo " + QByteArray::number(uid) + "\n", false);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PATH"), m_dir.filePath(QStringLiteral("bin")) + QLatin1Char(':') +
                                                       environment.value("PATH"));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(LUMETRA_SOURCE_DIR "/scripts/install-deps"), arguments);
        QVERIFY(process.waitForFinished(60000));
        const QString err = QString::fromLocal8Bit(process.readAllStandardError());

        QFile log(logPath());
        const QString logged =
            log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString();
        QCOMPARE(logged.split(QLatin1Char('\n'), Qt::SkipEmptyParts), calls);
        QCOMPARE(process.exitCode(), exitCode);
        if (message.isEmpty()) {
            QCOMPARE(err, QString());
            QCOMPARE(QString::fromLocal8Bit(process.readAllStandardOutput()), QString());
        } else {
            QVERIFY2(err.startsWith(message), qPrintable(err));
        }
    }
};

QTEST_GUILESS_MAIN(TestInstallDeps)
#include "test_install_deps.moc"
