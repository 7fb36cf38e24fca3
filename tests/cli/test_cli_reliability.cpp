// lumetra-cli as a shell script, an impatient operator and another program on the same port use
// it: closed and full standard streams, file names that are not UTF-8, signals, lock files left
// behind, a second name for a port in use, and a display whose replies nobody reads.
#include "CliHarness.h"

#include "link/PortMap.h"
#include "support/ProcessMemory.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSysInfo>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

using namespace CliHarness;

namespace {

// The user and group id that becomeNobody switches the child to, so the program runs as a user
// other than the one that wrote the lock file.
constexpr uid_t kNobody = 65534;

// Where Qt's serial port keeps the lock file of a device under /dev.
QString lockFileOf(const QString& device)
{
    // Drops the first five characters, taken as the /dev/ prefix, and turns the remaining slashes
    // into underscores. For example, /dev/pts/3 gives /var/lock/LCK..pts_3.
    QString name = device.mid(QStringLiteral("/dev/").size());
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QStringLiteral("/var/lock/LCK..") + name;
}

// A shell command line run by bash, with the program as $0 and the arguments as $1, $2, ...
Run runShell(const QString& script, const QStringList& arguments = {},
             const std::function<void()>& inChild = {})
{
    QProcess process;
    process.setProgram(QStringLiteral("/bin/bash"));
    // bash -c takes the word after the script as $0, so the program path fills $0 and the
    // arguments land in $1 onward.
    process.setArguments(QStringList{QStringLiteral("-c"), script, QStringLiteral(LUMETRA_CLI_PATH)} +
                         arguments);
    // The modifier runs in the child after fork and before exec, so it can change the user before
    // bash starts.
    if (inChild)
        process.setChildProcessModifier(inChild);
    process.start();
    return awaitRun(process, 20000);
}

void becomeNobody()
{
    // Groups are cleared first and the group id is set before the user id, because after setuid
    // the process could no longer change them. Any failure ends the child with 126, so the program
    // never runs as the wrong user.
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
        ::_exit(126);
}

// The slave side of a simulator's pseudo-terminal, opened as another program would.
class RawPort
{
public:
    // Opens the device non-blocking, without making it the controlling terminal and closed across
    // exec, then switches it to raw mode so bytes pass through unchanged. A failed open leaves
    // m_fd negative, and callers check that through fd().
    explicit RawPort(const QString& device)
        : m_fd(::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC))
    {
        termios settings{};
        if (m_fd >= 0 && ::tcgetattr(m_fd, &settings) == 0) {
            ::cfmakeraw(&settings);
            ::tcsetattr(m_fd, TCSANOW, &settings);
        }
    }
    // Closes only a descriptor that was opened. Copying is deleted so that a descriptor is never
    // closed twice.
    ~RawPort()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    RawPort(const RawPort&) = delete;
    RawPort& operator=(const RawPort&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

class TestCliReliability : public QObject, private ScratchFiles
{
    Q_OBJECT

private Q_SLOTS:
    // Fails each test up front when the scratch directory m_dir is not valid.
    void init() { QVERIFY(m_dir.isValid()); }

    // `put ... | head -n1`: the reader goes after the first line while a slow display is still
    // taking its image.
    void putCarriesOnWhenItsReaderGoes()
    {
        std::array<Simulator, 3> displays;
        for (std::size_t i = 0; i < displays.size(); ++i) {
            QStringList arguments{"--save", path(QStringLiteral("saved-%1.vfd").arg(i))};
            // The third display gets --pace 600, making it the slow one: its image is still
            // arriving after head has read the first line and exited.
            if (i == 2)
                arguments << "--pace"
                          << "600";
            QVERIFY(displays[i].start(arguments));
        }
        const QString file = fileWith("put.vfd", bytesOf(factoryDefaultImage()));
        // PIPESTATUS[0] makes the shell exit with the program's status rather than head's.
        // Standard error goes to a file, so the broken-pipe message can be compared exactly.
        const Run run = runShell(
            QStringLiteral("\"$0\" put --port \"$1\" --port \"$2\" --port \"$3\" \"$4\" "
                           "2>\"$5\" | head -n1; exit \"${PIPESTATUS[0]}\""),
            {displays[0].device(), displays[1].device(), displays[2].device(), file, path("stderr")});
        QVERIFY(run.finished);
        QCOMPARE(run.out, displays[0].device() + QStringLiteral(": Download OK!\n"));
        // Losing standard output gives status 3, yet the loop below requires that all three
        // displays saved the full image and that no lock file remains.
        QCOMPARE(run.exitCode, 3);
        QCOMPARE(QString::fromLocal8Bit(readFile(path("stderr"))),
                 QStringLiteral("lumetra-cli put: Cannot write standard output: Broken pipe\n"));
        for (std::size_t i = 0; i < displays.size(); ++i) {
            QCOMPARE(savedImage(path(QStringLiteral("saved-%1.vfd").arg(i))), bytesOf(factoryDefaultImage()));
            QVERIFY2(!QFileInfo::exists(lockFileOf(displays[i].device())), qPrintable(displays[i].device()));
        }
    }

    // Each row runs a command with standard output sent to /dev/full, where every write fails with
    // no space left on device. $1 is the settings file and $2 the simulator's port.
    void standardOutputThatCannotBeWritten_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("show --json") << "show --json \"$1\"";
        QTest::newRow("check") << "check \"$1\"";
        QTest::newRow("put") << "put --port \"$2\" \"$1\"";
        QTest::newRow("--version") << "--version";
    }

    void standardOutputThatCannotBeWritten()
    {
        QFETCH(QString, command);
        Simulator display;
        QVERIFY(display.start());
        const QString file = fileWith("full.vfd", bytesOf(factoryDefaultImage()));
        const Run run =
            runShell(QStringLiteral("\"$0\" %1 >/dev/full").arg(command), {file, display.device()});
        QVERIFY(run.finished);
        // Whatever the command, a failed write to standard output exits 3 and is reported on
        // standard error, prefixed with the program name.
        QCOMPARE(run.exitCode, 3);
        QVERIFY2(
            run.err.endsWith(QStringLiteral(": Cannot write standard output: No space left on device\n")),
            qPrintable(run.err));
        QVERIFY2(run.err.startsWith(QStringLiteral("lumetra-cli")), qPrintable(run.err));
    }

    // With descriptors 0 to 2 closed, the port must not become standard error.
    void closedStandardStreamsNeverReachTheDisplay()
    {
        Simulator display;
        QVERIFY(display.start({"--fault", "silent"}));
        // The redirections close descriptors 0 to 2. Since open hands out the lowest free number,
        // a port opened now could land on one of them, and the program's messages would then reach
        // the display.
        const Run run = runShell(QStringLiteral("\"$0\" get --port \"$1\" --timeout-ms 300 --output \"$2\" "
                                                "<&- >&- 2>&-"),
                                 {display.device(), path("never.vfd")});
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 1);
        // Waits so that any late bytes sent to the display appear in its log before it is
        // compared.
        QTest::qWait(200);
        // The log must hold only the ignored upload request, and a silent display with a 300 ms
        // timeout ends get with status 1.
        QCOMPARE(display.log(), QStringLiteral("upload: request ignored (silent)\n"));
        QVERIFY(!QFileInfo::exists(path("never.vfd")));
    }

    void fileNamesAreTheBytesGiven()
    {
        // printf turns the octal escapes into the bytes, which no QString argument could carry.
        const Run written =
            runShell(QStringLiteral("cd \"$1\" && \"$0\" defaults --output \"$(printf 'caf\\351.vfd')\""),
                     {m_dir.path()});
        QCOMPARE(written.exitCode, 0);
        // Paths are built from raw bytes from here on, starting with the scratch folder in the
        // local 8-bit encoding.
        const QByteArray folder = QFile::encodeName(m_dir.path());
        struct stat status
        {
        };
        QCOMPARE(::stat((folder + "/caf\xe9.vfd").constData(), &status), 0);
        QCOMPARE(status.st_size, off_t(kImageSize));

        // The new name holds a byte that is not valid UTF-8, so check must open exactly the bytes
        // it was given.
        QCOMPARE(::rename((folder + "/caf\xe9.vfd").constData(), (folder + "/x\xff.vfd").constData()), 0);
        const Run checked =
            runShell(QStringLiteral("cd \"$1\" && \"$0\" check \"$(printf 'x\\377.vfd')\""), {m_dir.path()});
        QCOMPARE(checked.err, QString());
        QCOMPARE(checked.out, QStringLiteral("OK\n"));
        QCOMPARE(checked.exitCode, 0);

        // A message names the file by the same bytes.
        const Run missing = runShell(
            QStringLiteral("cd \"$1\" && \"$0\" check \"$(printf 'y\\377.vfd')\" 2>&1"), {m_dir.path()});
        // 2>&1 merges standard error into rawOut, whose bytes are compared undecoded, and a
        // missing file exits 3.
        QCOMPARE(missing.exitCode, 3);
        QVERIFY2(missing.rawOut.contains("\"y\xff.vfd\": No such file or directory"),
                 missing.rawOut.constData());
        // Qt could not name it to clean up.
        QCOMPARE(::unlink((folder + "/x\xff.vfd").constData()), 0);
    }

    // A lock file whose process has ended, left where this user cannot remove it.
    void lockOfAnEndedProgramIsFree()
    {
        Simulator display;
        QVERIFY(display.start());
        // Makes the pseudo-terminal readable and writable by all, so the program can open it after
        // switching users.
        QCOMPARE(::chmod(QFile::encodeName(display.device()).constData(), 0666), 0);
        QProcess ended;
        ended.start(QStringLiteral("/bin/true"));
        QVERIFY(ended.waitForFinished());
        // A process that has already finished supplies a pid with nothing running under it, and
        // 999999 is used when processId reports none.
        const qint64 deadPid = ended.processId() > 0 ? ended.processId() : 999999;
        const QString lock = lockFileOf(display.device());
        // The lock names the ended pid and this host, so it reads as left by a program on this
        // machine that is gone.
        QVERIFY(writeFile(
            lock,
            QStringLiteral("%1\nlumetra-cli\n%2\n").arg(deadPid).arg(QSysInfo::machineHostName()).toUtf8()));
        // Others may only read the lock, so the program running as kNobody cannot rewrite it.
        QFile::setPermissions(lock,
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::ReadGroup);

        // --output - sends the image to standard output, discarded here, so the success message
        // must come on standard error.
        const Run run = runShell(QStringLiteral("\"$0\" get --port \"$1\" --output - >/dev/null"),
                                 {display.device()}, becomeNobody);
        // The lock is removed before the comparisons, so a failed check does not leave it behind
        // for later tests.
        QFile::remove(lock);
        QCOMPARE(run.err, QStringLiteral("Upload OK!\n"));
        QCOMPARE(run.exitCode, 0);
    }

    // A lock file name of more than 255 characters cannot be made; the device behind the link
    // has a short one.
    void longPathToAPort()
    {
        Simulator display;
        // Two folder levels of 120 characters each plus /display give a link path of at least 258
        // characters, and the simulator creates that link to its device.
        const QString folder = path(QString(120, 'a') + QLatin1Char('/') + QString(120, 'b'));
        QVERIFY(QDir().mkpath(folder));
        const QString link = folder + QStringLiteral("/display");
        QVERIFY(link.size() >= 258);
        QVERIFY(display.start({"--link", link}));
        const Run run = runCli({"get", "--port", link, "--output", path("long.vfd")});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.out, QStringLiteral("Upload OK!\n"));
        QCOMPARE(run.exitCode, 0);
    }

    // Six displays, and descriptors for only some of them.
    void runningOutOfDescriptorsIsSaidSo()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("the sanitizer's runtime takes descriptors of its own, so the limit no longer falls where "
              "counted");
#endif
        std::array<Simulator, 6> displays;
        // Six ports are given to one put, each opened in turn under the descriptor limit set
        // below.
        QStringList arguments{"put", fileWith("six.vfd", bytesOf(factoryDefaultImage()))};
        for (Simulator& display : displays) {
            QVERIFY(display.start());
            arguments << "--port" << display.device();
        }
        // ulimit -n 14 caps the descriptors, and exec replaces bash so the program itself runs
        // under the cap.
        const Run run = runShell(QStringLiteral("ulimit -n 14; exec \"$0\" \"$@\""), arguments);
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 3);
        // Output has one line per port in the order given, each either a refusal to open or a
        // success. At least one of each must appear, so the cap falls partway through the ports.
        const QStringList lines = run.out.trimmed().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), qsizetype(displays.size()));
        int refused = 0;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString device = displays[static_cast<std::size_t>(i)].device();
            if (lines[i] == device + QStringLiteral(": Cannot open: Too many open files"))
                ++refused;
            else
                QCOMPARE(lines[i], device + QStringLiteral(": Download OK!"));
        }
        QVERIFY2(refused > 0 && refused < lines.size(), qPrintable(run.out));
    }

    void stopSignalsReleaseThePort_data()
    {
        // The data tag is the signal's name, which the program's message must repeat.
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }

    void stopSignalsReleaseThePort()
    {
        QFETCH(int, signalNumber);
        Simulator display;
        QVERIFY(display.start({"--fault", "silent"}));
        QProcess cli;
        QVERIFY(startCli(cli, {"get", "--port", display.device(), "--timeout-ms", "20000", "--output",
                               path("never.vfd")}));
        // The silent display keeps get waiting on its 20 s timeout, and the lock file shows the
        // port is held when the signal arrives.
        QTRY_VERIFY_WITH_TIMEOUT(display.log().contains(QStringLiteral("request ignored")), 5000);
        QVERIFY(QFileInfo::exists(lockFileOf(display.device())));

        ::kill(static_cast<pid_t>(cli.processId()), signalNumber);
        QVERIFY(cli.waitForFinished(3000));
        // The program ends through the signal, so QProcess reports a crash exit. Even so, it must
        // have removed the lock file, written no output file and named the signal on standard
        // error.
        QCOMPARE(cli.exitStatus(), QProcess::CrashExit);
        QVERIFY(!QFileInfo::exists(lockFileOf(display.device())));
        QVERIFY(!QFileInfo::exists(path("never.vfd")));
        const QString said = QString::fromLocal8Bit(cli.readAllStandardError());
        QCOMPARE(said, QStringLiteral("lumetra-cli get: Stopped by %1 before the exchange ended\n")
                           .arg(QString::fromLatin1(QTest::currentDataTag())));
    }

    // Even for root, a port already open under another name, or held exclusively by another
    // program, is in use.
    void portInUseUnderAnotherName()
    {
        Simulator display;
        const QString link = path("by-id-link");
        // The holder opens the device by its own path while the second run uses a link to it. The
        // paths differ, yet the second open must still find the port in use and exit 3.
        QVERIFY(display.start({"--fault", "silent", "--link", link}));
        QProcess holder;
        QVERIFY(startCli(holder, {"get", "--port", display.device(), "--timeout-ms", "20000", "--output",
                                  path("never.vfd")}));
        QTRY_VERIFY_WITH_TIMEOUT(display.log().contains(QStringLiteral("request ignored")), 5000);

        const Run second =
            runCli({"get", "--port", link, "--timeout-ms", "300", "--output", path("second.vfd")});
        QCOMPARE(second.err,
                 QStringLiteral("lumetra-cli get: Cannot open %1: the port is in use by another program.\n")
                     .arg(link));
        QCOMPARE(second.exitCode, 3);
        // The holder is stopped so that it releases the port before the simulator is stopped.
        holder.terminate();
        QVERIFY(holder.waitForFinished(3000));
    }

    void portHeldExclusivelyByAnotherProgram()
    {
        Simulator display;
        QVERIFY(display.start());
        const RawPort other(display.device());
        QVERIFY(other.fd() >= 0);
        // TIOCEXCL puts the terminal in exclusive mode under the other descriptor. The program
        // must report the port as in use and send nothing, so the simulator logs no upload.
        QCOMPARE(::ioctl(other.fd(), TIOCEXCL), 0);

        const Run run = runCli({"get", "--port", display.device(), "--output", path("never.vfd")});
        QCOMPARE(run.err,
                 QStringLiteral("lumetra-cli get: Cannot open %1: the port is in use by another program.\n")
                     .arg(display.device()));
        QCOMPARE(run.exitCode, 3);
        QVERIFY2(!display.log().contains(QStringLiteral("upload")), qPrintable(display.log()));
    }

    // Upload requests for three seconds, and not one reply read.
    void unreadRepliesStayBounded()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP(
            "the sanitizer's allocator holds freed memory back, so resident memory does not show the bound");
#endif
        constexpr int kSeconds = 3;
        Simulator display;
        QVERIFY(display.start());
        const RawPort port(display.device());
        QVERIFY(port.fd() >= 0);
        const qint64 pid = display.process().processId();
        // The simulator's resident memory before the flood, in KiB.
        const qint64 before = residentKiB(pid);

        QByteArray requests;
        // Each two-byte pair counts as one upload request, as the figures below take sent / 2.
        // Each pass of the loop offers 2048 pairs.
        for (int i = 0; i < 2048; ++i)
            requests += "\x1b\xee";
        qint64 sent = 0;
        QElapsedTimer clock;
        clock.start();
        // Writes are non-blocking: when the pseudo-terminal is full, write returns -1 and nothing
        // is counted. qWait(1) lets events run between passes.
        while (clock.elapsed() < kSeconds * 1000) {
            const ssize_t written =
                ::write(port.fd(), requests.constData(), static_cast<std::size_t>(requests.size()));
            if (written > 0)
                sent += written;
            QTest::qWait(1);
        }
        // Gives the simulator time to work through what is queued before memory and log are
        // measured.
        QTest::qWait(1200);
        const qint64 after = residentKiB(pid);
        const qsizetype lines = display.log().count(QLatin1Char('\n'));
        qInfo("simulate fed %lld upload requests in %d s, none of the replies read: VmRSS %lld -> %lld KiB, "
              "%lld log lines",
              static_cast<long long>(sent / 2), kSeconds, static_cast<long long>(before),
              static_cast<long long>(after), static_cast<long long>(lines));
        // More than 10000 requests must get through. The simulator's memory may grow by less than
        // 8 MiB (8 * 1024 KiB), and its log may hold at most 60 lines per second plus two seconds'
        // worth, 300 lines for a 3-second run, with the rest reported as suppressed.
        QVERIFY(sent / 2 > 10000);
        QVERIFY2(after - before < 8 * 1024, qPrintable(QString::number(after - before)));
        QVERIFY2(lines <= 60 * (kSeconds + 2), qPrintable(QString::number(lines)));
        QVERIFY2(display.log().contains(QStringLiteral("lines suppressed")),
                 qPrintable(display.log().right(2000)));
        // The simulator must still stop cleanly with status 0.
        QCOMPARE(display.stop(), 0);
    }

    // On a machine whose kernel console is a serial port, ComN never stands for it.
    void comNumbersLeaveOutTheConsole()
    {
        QFile active(QStringLiteral("/sys/class/tty/console/active"));
        if (!active.open(QIODevice::ReadOnly))
            QSKIP("this machine does not say which its console is");
        // The file lists the active consoles separated by spaces, for example ttyS0 tty0.
        // simplified drops the trailing newline before the split.
        const QList<QByteArray> consoles = active.readAll().simplified().split(' ');
        // A hostPorts entry fails if it equals a console's /dev path or starts with that path
        // followed by a space.
        for (const QString& port : PortMap::hostPorts())
            for (const QByteArray& console : consoles)
                QVERIFY2(!port.startsWith(QStringLiteral("/dev/") + QString::fromLatin1(console) +
                                          QLatin1Char(' ')) &&
                             port != QStringLiteral("/dev/") + QString::fromLatin1(console),
                         qPrintable(port));
    }
};

QTEST_GUILESS_MAIN(TestCliReliability)
#include "test_cli_reliability.moc"
