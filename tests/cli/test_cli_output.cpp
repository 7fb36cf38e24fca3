// Every file a command writes goes through one writer: a regular file is replaced keeping its
// owner, group and mode; a link is followed, even to a file not there yet; a pipe, a device or a
// terminal is written in place; - is standard output; binary data does not go to a terminal
// unless asked for with --force.
#include "CliHarness.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace CliHarness;

namespace {

// Owner and group given to the output file when the test runs as root, so a writer that replaced
// the file without carrying them over would leave it owned by root and fail the check.
constexpr uid_t kNobody = 65534;
// The length is passed explicitly, so all eight bytes of the signature are kept; looksRight
// matches show --png output against them.
const QByteArray kPngSignature("\x89PNG\r\n\x1a\n", 8);

QByteArray native(const QString& path)
{
    // POSIX calls below take the path as local 8-bit bytes, as QFile would encode it.
    return QFile::encodeName(path);
}

// The line for a command that writes OUT: defaults, make and show --png.
QStringList writing(const QString& command, const QString& out, const QString& settingsFile)
{
    // Each command needs its own line: show reads the settings file given before --png, make needs
    // a welcome text to build an image, and defaults needs only the output.
    if (command == QLatin1String("show"))
        return {QStringLiteral("show"), settingsFile, QStringLiteral("--png"), out};
    if (command == QLatin1String("make"))
        return {QStringLiteral("make"), QStringLiteral("--welcome1"), QStringLiteral("HELLO"),
                QStringLiteral("--output"), out};
    return {command, QStringLiteral("--output"), out};
}

} // namespace

class TestCliOutput : public QObject, private ScratchFiles
{
    Q_OBJECT

    QString m_settings;

    // The _data slot of each test that checks the three writing commands calls this, so every such
    // test runs once for each of them.
    static void commands()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("defaults") << "defaults";
        QTest::newRow("make") << "make";
        QTest::newRow("show --png") << "show";
    }

    // PNG output is checked by its signature alone because its size is not fixed; defaults and
    // make write a raw image, which must be exactly kImageSize bytes.
    static bool looksRight(const QString& command, const QByteArray& bytes)
    {
        return command == QLatin1String("show") ? bytes.startsWith(kPngSignature)
                                                : bytes.size() == qsizetype(kImageSize);
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        // init runs before each test, so every test starts from a new settings file built from the
        // factory default image.
        m_settings = fileWith(QStringLiteral("shop.vfd"), bytesOf(factoryDefaultImage()));
    }

    void cleanup()
    {
        // Hidden and System entries are listed too, so pipes and dangling links are removed as
        // well; a link to a folder is removed as a link, so its target is not emptied.
        QDir folder(m_dir.path());
        for (const QFileInfo& entry :
             folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System))
            entry.isDir() && !entry.isSymLink() ? QDir(entry.filePath()).removeRecursively()
                                                : QFile::remove(entry.filePath());
    }

    void regularFileKeepsOwnerGroupAndMode_data() { commands(); }
    void regularFileKeepsOwnerGroupAndMode()
    {
        QFETCH(QString, command);
        const QString out = fileWith(QStringLiteral("out"), "old");
        // A mode unlike the usual default of a new file shows whether the writer kept the mode or
        // created a fresh file.
        QCOMPARE(::chmod(native(out).constData(), 0640), 0);
        // Only root may change the owner, so other users check the mode alone.
        const bool root = ::geteuid() == 0;
        if (root)
            QCOMPARE(::chown(native(out).constData(), kNobody, kNobody), 0);
        const Run run = runCli(writing(command, out, m_settings));
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        struct stat status
        {
        };
        QCOMPARE(::stat(native(out).constData(), &status), 0);
        QVERIFY(S_ISREG(status.st_mode));
        QCOMPARE(status.st_mode & 07777, mode_t(0640));
        if (root) {
            QCOMPARE(status.st_uid, kNobody);
            QCOMPARE(status.st_gid, gid_t(kNobody));
        }
        // The folder must then hold exactly two files, shop.vfd from init and out, so nothing the
        // replacement used is left beside them.
        QVERIFY(looksRight(command, readFile(out)));
        // Nothing left beside it.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    void linkToAFileNotThereYet_data() { commands(); }
    void linkToAFileNotThereYet()
    {
        QFETCH(QString, command);
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("shared")));
        const QString link = path(QStringLiteral("current"));
        // The target is relative to the link's folder and does not exist yet, so the writer must
        // create shared/new.out through the link.
        QCOMPARE(::symlink("shared/new.out", native(link).constData()), 0);
        const Run run = runCli(writing(command, link, m_settings));
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        struct stat status
        {
        };
        // lstat looks at the link itself: it must still be a link, not a regular file put in its
        // place.
        QCOMPARE(::lstat(native(link).constData(), &status), 0);
        QVERIFY(S_ISLNK(status.st_mode));
        QVERIFY(looksRight(command, readFile(path(QStringLiteral("shared/new.out")))));
    }

    // A pipe is written in place while a reader is there, and refused at once while none is.
    void pipeIsWrittenInPlace_data() { commands(); }
    void pipeIsWrittenInPlace()
    {
        QFETCH(QString, command);
        const QString fifo = path(QStringLiteral("fifo"));
        QCOMPARE(::mkfifo(native(fifo).constData(), 0600), 0);

        // With no reader, opening a pipe for writing would block; the 5000 ms limit makes a hang
        // fail the test, and the command must instead end at once with exit code 3.
        const Run alone = runCli(writing(command, fifo, m_settings), 5000);
        QVERIFY(alone.finished);
        QCOMPARE(alone.exitCode, 3);
        QVERIFY2(alone.err.contains(QStringLiteral("no program reads from the pipe")), qPrintable(alone.err));

        // A non-blocking open for reading succeeds with no writer, so a reader is in place before
        // the command starts; the single read after the run takes what the command left in the
        // pipe.
        const int reader = ::open(native(fifo).constData(), O_RDONLY | O_NONBLOCK);
        QVERIFY(reader >= 0);
        const Run run = runCli(writing(command, fifo, m_settings), 5000);
        QByteArray received(65536, '\0');
        const ssize_t got = ::read(reader, received.data(), static_cast<size_t>(received.size()));
        ::close(reader);
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        QVERIFY(got > 0);
        received.truncate(got);
        QVERIFY(looksRight(command, received));
        struct stat status
        {
        };
        QCOMPARE(::lstat(native(fifo).constData(), &status), 0);
        QVERIFY(S_ISFIFO(status.st_mode));
    }

    // Even root's write leaves the device a device.
    void deviceIsWrittenInPlace_data() { commands(); }
    void deviceIsWrittenInPlace()
    {
        QFETCH(QString, command);
        // /dev/null discards what it gets, so only success and the kind of file afterwards can be
        // checked.
        const Run run = runCli(writing(command, QStringLiteral("/dev/null"), m_settings));
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        struct stat status
        {
        };
        QCOMPARE(::lstat("/dev/null", &status), 0);
        QVERIFY(S_ISCHR(status.st_mode));
    }

    void dashIsStandardOutput_data() { commands(); }
    void dashIsStandardOutput()
    {
        QFETCH(QString, command);
        // - must be standard output, so no file named - may appear in the working folder, and the
        // bytes arrive in rawOut.
        const Run run = runCli(writing(command, QStringLiteral("-"), m_settings));
        QCOMPARE(run.exitCode, 0);
        QVERIFY(looksRight(command, run.rawOut));
        QVERIFY(!QFileInfo::exists(QStringLiteral("-")));
        // show still reports on standard error while standard output carries the PNG; that report
        // must name the welcome text.
        if (command == QLatin1String("show"))
            QVERIFY2(run.err.contains(QStringLiteral("Welcome")), qPrintable(run.err));
    }

    // As gzip does: a terminal gets no binary data unless --force insists.
    void terminalGetsNoBinaryData_data()
    {
        // Each row is run without and with --force; @ stands for the settings file, which
        // replaceInStrings fills in from m_settings when the row runs.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("force");
        for (const bool force : {false, true}) {
            const char* suffix = force ? " --force" : "";
            QTest::addRow("defaults -o -%s", suffix) << QStringList{"defaults", "-o", "-"} << force;
            QTest::addRow("make -o -%s", suffix) << QStringList{"make", "-o", "-"} << force;
            QTest::addRow("show --png -%s", suffix) << QStringList{"show", "@", "--png", "-"} << force;
            // get is pointed at /dev/null with a 100 ms time-out, so it is let through but finds
            // no display.
            QTest::addRow("get -o -%s", suffix)
                << QStringList{"get", "--port", "/dev/null", "--timeout-ms", "100", "-o", "-"} << force;
        }
    }

    void terminalGetsNoBinaryData()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, force);
        arguments.replaceInStrings(QStringLiteral("@"), m_settings);
        if (force)
            arguments << QStringLiteral("--force");
        int master = -1;
        int slave = -1;
        // The command gets the terminal by name, as standard output, while the test keeps the
        // master end to read what reached the screen.
        QCOMPARE(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        const QString terminal = QString::fromLocal8Bit(::ttyname(slave));
        ::close(slave);
        QProcess process;
        process.setStandardOutputFile(terminal);
        process.start(QStringLiteral(LUMETRA_CLI_PATH), arguments);
        const Run run = awaitRun(process, 10000);
        QByteArray shown(65536, '\0');
        ::fcntl(master, F_SETFL, O_NONBLOCK);
        const ssize_t got = ::read(master, shown.data(), static_cast<size_t>(shown.size()));
        ::close(master);
        QVERIFY(run.finished);
        // With --force the refusal must not appear; the exit code is not checked, as get may still
        // fail for want of a display.
        if (force) {
            // get has no display on /dev/null, but it was let through to try.
            QVERIFY2(!run.err.contains(QStringLiteral("--force")), qPrintable(run.err));
            if (arguments.front() != QLatin1String("get"))
                QVERIFY(got > 0);
            return;
        }
        // Without --force, each command refuses with exit code 2 and a message naming itself,
        // taken from the first argument.
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.err, QStringLiteral("lumetra-cli %1: binary data not written to standard output, a "
                                         "terminal; --force writes it all the same\n")
                              .arg(arguments.front()));
        QVERIFY(got <= 0);
    }

    // A terminal named as the file is one too.
    void namedTerminalGetsNoBinaryData()
    {
        int master = -1;
        int slave = -1;
        QCOMPARE(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        const QString terminal = QString::fromLocal8Bit(::ttyname(slave));
        // The terminal is named as the output file rather than reached through standard output,
        // and the refusal must quote its path.
        const Run run = runCli({"defaults", "-o", terminal});
        ::close(slave);
        ::close(master);
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(QStringLiteral("\"%1\", a terminal").arg(terminal)), qPrintable(run.err));
    }
};

QTEST_GUILESS_MAIN(TestCliOutput)
#include "test_cli_output.moc"
