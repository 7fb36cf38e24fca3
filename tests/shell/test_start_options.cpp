// lumetra --help and --version answer without a display server: at a text console, over ssh, and
// for help2man while the package is built.
#include <QProcess>
#include <QTest>

namespace {

struct Run
{
    bool finished = false;
    int exitCode = -1;
    QString out;
    QString err;
};

// platform empty: QT_QPA_PLATFORM unset. DISPLAY and WAYLAND_DISPLAY are always unset.
Run runLumetra(const QStringList& arguments, const QString& platform)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    if (!platform.isEmpty())
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(LUMETRA_PATH), arguments);
    Run run;
    run.finished = process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit;
    if (!run.finished) {
        process.kill();
        process.waitForFinished();
    }
    run.exitCode = process.exitCode();
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

} // namespace

class TestStartOptions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void help_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("platform");

        QTest::newRow("--help") << QStringList{"--help"} << QString();
        QTest::newRow("--help, xcb") << QStringList{"--help"} << "xcb";
        QTest::newRow("-h, xcb") << QStringList{"-h"} << "xcb";
    }

    void help()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, platform);

        const Run run = runLumetra(arguments, platform);
        QVERIFY2(run.finished, qPrintable(run.err));
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QString());
        const QStringList lines = run.out.split(QLatin1Char('\n'));
        QVERIFY2(lines[0].startsWith(QLatin1String("Usage: ")) && lines[0].contains(QLatin1String("lumetra")),
                 qPrintable(run.out));
        QCOMPARE(lines[1],
                 QStringLiteral("Sets up a vacuum-fluorescent customer display over a serial port."));
        QVERIFY(lines.contains(QStringLiteral("Options:")));
        QVERIFY(run.out.contains(QLatin1String("-h, --help")));
        QVERIFY(run.out.contains(QLatin1String("-v, --version")));
        const qsizetype environment = lines.indexOf(QStringLiteral("Environment:"));
        QVERIFY2(environment > 0, qPrintable(run.out));
        QVERIFY(lines[environment + 1].startsWith(QLatin1String("  LUMETRA_COM1 ... LUMETRA_COM8  ")));
    }

    void version_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("platform");

        QTest::newRow("--version") << QStringList{"--version"} << QString();
        QTest::newRow("--version, xcb") << QStringList{"--version"} << "xcb";
        QTest::newRow("-v, xcb") << QStringList{"-v"} << "xcb";
        // Qt's own options stay on the command line until QApplication takes them; read as clustered
        // short options, -stylesheet would hold an -h and ask for help instead.
        QTest::newRow("after -stylesheet") << QStringList{"-stylesheet", "a.qss", "--version"} << QString();
    }

    void version()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, platform);

        const Run run = runLumetra(arguments, platform);
        QVERIFY2(run.finished, qPrintable(run.err));
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QString());
        QCOMPARE(run.out, QStringLiteral("lumetra " LUMETRA_VERSION "\n"));
    }

    // Without a display server and with no Qt platform chosen, the program says so in one line
    // instead of letting Qt abort.
    void noDisplayServer()
    {
        const Run run = runLumetra({}, QString());
        QVERIFY2(run.finished, qPrintable(run.err));
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QString());
        QCOMPARE(run.err,
                 QStringLiteral("lumetra: no display server (DISPLAY and WAYLAND_DISPLAY are unset); start "
                                "it from a desktop session, or under Xvfb with: xvfb-run lumetra\n"));
    }

    // A platform chosen on the command line is Qt's to open: here it opens, and the unknown option
    // is what ends the program.
    void platformArgumentIsLeftToQt()
    {
        const Run run = runLumetra(
            {QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--verbose")},
            QString());
        QVERIFY2(run.finished, "a window opened");
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QLatin1String("Unknown option 'verbose'.")), qPrintable(run.err));
        QVERIFY2(!run.err.contains(QLatin1String("no display server")), qPrintable(run.err));
    }

    // Anything else still needs a display, and an unknown option ends the program before a window
    // opens.
    void unknownOptionIsRefused()
    {
        const Run run = runLumetra({QStringLiteral("--verbose")}, QStringLiteral("offscreen"));
        QVERIFY2(run.finished, "a window opened");
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QString());
        QVERIFY2(run.err.contains(QLatin1String("Unknown option 'verbose'.")), qPrintable(run.err));
    }
};

QTEST_GUILESS_MAIN(TestStartOptions)
#include "test_start_options.moc"
