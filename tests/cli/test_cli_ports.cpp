// lumetra-cli ports: the ports as the window maps them, and a probe of all of them at once that
// writes only where it may and leaves every port as it found it.
#include "CliHarness.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSerialPort>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

using namespace CliHarness;

namespace {

// Com1 to Com8 named outright, so that no test depends on the ports this machine has.
QProcessEnvironment mapping(const QStringList& devices)
{
    // Starts from the test's own environment and fills all eight slots: mapping({a}) sets
    // LUMETRA_COM1 to a and LUMETRA_COM2 to LUMETRA_COM8 to /dev/lumetra-no-such-port-2 up to -8.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (int number = 1; number <= 8; ++number)
        environment.insert(
            QStringLiteral("LUMETRA_COM%1").arg(number),
            devices.value(number - 1, QStringLiteral("/dev/lumetra-no-such-port-%1").arg(number)));
    return environment;
}

SettingsImage imageAt19200()
{
    // Baud, character type, command mode and welcome differ from the factory image, so the probe
    // line for this display differs from the default one in every field it prints.
    SettingsImage image = factoryDefaultImage();
    image[ImageOffset::BaudRate] = 1;
    image[ImageOffset::CharType] = 3;
    image[ImageOffset::CommandMode] = 4;
    // The 20 bytes hold a byte outside ASCII and a backslash, which the probe must print escaped;
    // copying begin to end leaves out the terminating zero.
    const QByteArray welcome("\x9C 1.99 \\ per cup    ");
    std::copy(welcome.begin(), welcome.end(), image.begin() + ImageOffset::Welcome1);
    return image;
}

// A pseudo-terminal of the test's own, which nobody answers on.
class QuietLine
{
public:
    QuietLine()
    {
        // On failure m_device stays empty, which each test checks before going on.
        if (::openpty(&m_master, &m_slave, nullptr, nullptr, nullptr) != 0)
            return;
        char name[256] = {};
        ::ttyname_r(m_slave, name, sizeof name);
        m_device = QString::fromLocal8Bit(name);
        ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    }
    ~QuietLine()
    {
        ::close(m_master);
        ::close(m_slave);
    }

    QString device() const { return m_device; }
    int slave() const { return m_slave; }

    // Reads from the master end up to 4096 bytes the command wrote to the line; a failed read, as
    // when nothing is waiting, gives an empty array.
    QByteArray written()
    {
        QByteArray bytes(4096, '\0');
        const ssize_t count = ::read(m_master, bytes.data(), static_cast<std::size_t>(bytes.size()));
        return bytes.left(count > 0 ? count : 0);
    }

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_device;
};

// Compares the flags, both speeds and every control character; other fields of termios are not
// compared.
bool sameSettings(const termios& a, const termios& b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && ::cfgetispeed(&a) == ::cfgetispeed(&b) &&
           ::cfgetospeed(&a) == ::cfgetospeed(&b) &&
           std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

} // namespace

class TestCliPorts : public QObject, private ScratchFiles
{
    Q_OBJECT

private Q_SLOTS:
    void listsComPortsAsTheWindowMapsThem()
    {
        // Com1 is the device itself, Com2 a link to it and Com3 a path named outright that does
        // not exist; Com4 to Com8 get the default missing paths.
        Simulator display;
        QVERIFY(display.start());
        const QString link = path("display-link");
        QVERIFY(QFile::link(display.device(), link));

        const QProcessEnvironment environment =
            mapping({display.device(), link, "/dev/lumetra-no-such-port"});
        const Run run = runCli({"ports"}, 20000, environment);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QString());
        const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
        // One line for each of Com1 to Com8 comes first, so at least eight lines are needed.
        QVERIFY2(lines.size() >= 8, qPrintable(run.out));
        QCOMPARE(lines[0], "Com1: " + display.device());
        // A link is followed to the device it stands for.
        QCOMPARE(lines[1], "Com2: " + display.device());
        QCOMPARE(lines[2], QStringLiteral("Com3: /dev/lumetra-no-such-port: the device does not exist"));
        QCOMPARE(lines[7], QStringLiteral("Com8: /dev/lumetra-no-such-port-8: the device does not exist"));
        // Then the host's own serial devices, none twice.
        for (const QString& other : lines.mid(8))
            QVERIFY2(other.startsWith("/dev/") && lines.count(other) == 1, qPrintable(run.out));

        // The JSON form has one entry per text line, each with the same keys in the sorted order
        // QJsonObject::keys returns.
        const Run json = runCli({"ports", "--json"}, 20000, environment);
        QCOMPARE(json.exitCode, 0);
        QJsonParseError error;
        const QJsonArray ports = QJsonDocument::fromJson(json.rawOut, &error).array();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(ports.size(), lines.size());
        const QStringList keys{"by_id", "device",  "exists", "manufacturer", "pid",
                               "port",  "product", "serial", "vid"};
        for (const auto& port : ports)
            QCOMPARE(port.toObject().keys(), keys);
        const QJsonObject com1 = ports[0].toObject();
        QCOMPARE(com1["port"].toString(), QStringLiteral("Com1"));
        QCOMPARE(com1["device"].toString(), display.device());
        QCOMPARE(com1["exists"].toBool(), true);
        QVERIFY(com1["vid"].isNull() && com1["by_id"].isNull());
        QCOMPARE(ports[2].toObject()["exists"].toBool(), false);
    }

    // Every case at once: the probe takes about one time-out, whatever each port does.
    void probeAsksEveryPortAtOnce()
    {
        // One display per case: the two matched to their speed, a silent one, one replying with a
        // bad header, and one whose device this test holds open.
        Simulator at9600, at19200, silent, garbage, held;
        QVERIFY(at9600.start({"--match-baud"}));
        QVERIFY(at19200.start({"--match-baud", "--image", fileWith("at19200.vfd", bytesOf(imageAt19200()))}));
        QVERIFY(silent.start({"--fault", "silent"}));
        QVERIFY(garbage.start({"--fault", "bad-header"}));
        QVERIFY(held.start());
        QSerialPort holder(held.device());
        QVERIFY(holder.open(QIODevice::ReadWrite));

        // Com5 is /dev/null, which is no serial port; Com7 and Com8 keep their missing defaults.
        const QProcessEnvironment environment = mapping({at9600.device(), at19200.device(), silent.device(),
                                                         garbage.device(), "/dev/null", held.device()});
        QElapsedTimer clock;
        clock.start();
        // With a 1000 ms time-out, a probe that waited on the silent port and the garbage port one
        // after the other would pass 1800 ms; the limit holds only if the ports are asked in
        // parallel.
        const Run run = runCli({"ports", "--probe", "--timeout-ms", "1000"}, 20000, environment);
        const qint64 elapsed = clock.elapsed();
        QCOMPARE(run.exitCode, 0);
        const QStringList lines = run.out.split('\n');
        QCOMPARE(lines.value(0), "Com1: " + at9600.device() +
                                     ": display at 9600: USA/EUROPE(Default), EPSON(Default), "
                                     "\"*** VFD DISPLAY  ***\"");
        QCOMPARE(lines.value(1), "Com2: " + at19200.device() +
                                     ": display at 19200: U.K, AEDEX, \"\\x9C 1.99 \\x5C per cup    \"");
        QCOMPARE(lines.value(2), "Com3: " + silent.device() + ": no display");
        // A reply that is no image is not a display.
        QCOMPARE(lines.value(3), "Com4: " + garbage.device() + ": no display");
        QCOMPARE(lines.value(4), QStringLiteral("Com5: /dev/null: not probed: it is not a serial port"));
        QVERIFY2(lines.value(5).startsWith("Com6: " + held.device() + ": Cannot open: ") &&
                     lines.value(5).contains("in use"),
                 qPrintable(run.out));
        QCOMPARE(lines.value(6),
                 QStringLiteral("Com7: /dev/lumetra-no-such-port-7: the device does not exist"));
        QVERIFY2(elapsed < 1800, qPrintable(QString::number(elapsed)));

        // 9600 was tried first, and the answer at 19200 asked for once more to be sure it was not a
        // late one; the held port was never written to.
        QCOMPARE(held.stop(), 0);
        QVERIFY(!held.log().contains("upload"));
        QCOMPARE(at19200.stop(), 0);
        QVERIFY2(at19200.log().startsWith("line: 2 bytes lost") && at19200.log().count("upload: sent") == 2,
                 qPrintable(at19200.log()));
        // The bad header is sent twice, so the garbage port was asked at both speeds and neither
        // reply was taken as a display.
        QCOMPARE(garbage.stop(), 0);
        QCOMPARE(garbage.log().count("upload: sent 127 bytes (bad header)"), 2);
    }

    void probeWithJson()
    {
        Simulator display;
        QVERIFY(display.start());
        // --baud 9600 limits the probe to one speed; Com2 is /dev/null and Com3 a missing path.
        const Run run = runCli({"ports", "--probe", "--json", "--baud", "9600", "--timeout-ms", "500"}, 20000,
                               mapping({display.device(), "/dev/null"}));
        QCOMPARE(run.exitCode, 0);
        const QJsonArray ports = QJsonDocument::fromJson(run.rawOut).array();
        QVERIFY2(ports.size() >= 8, qPrintable(run.out));
        const QJsonObject found = ports[0].toObject();
        QVERIFY(found["error"].isNull());
        const QJsonObject display9600 = found["display"].toObject();
        QCOMPARE(display9600["baud"].toInt(), 9600);
        // The settings as show --json prints them.
        const Run show = runCli({"show", "--json", fileWith("defaults.vfd", bytesOf(factoryDefaultImage()))});
        QJsonObject shown = QJsonDocument::fromJson(show.rawOut).object();
        shown.insert("baud", 9600);
        QCOMPARE(display9600, shown);

        const QJsonObject refused = ports[1].toObject();
        QVERIFY(refused["display"].isNull());
        QCOMPARE(refused["error"].toString(), QStringLiteral("not probed: it is not a serial port"));
        QCOMPARE(ports[2].toObject()["error"].toString(), QStringLiteral("the device does not exist"));
    }

    // An answer to the 9600 request that comes only once 19200 is being asked is the 9600
    // display's: asked once more at 19200, it does not answer.
    void lateAnswerKeepsItsSpeed_data()
    {
        QTest::addColumn<QStringList>("display");
        // Both rows answer 1500 ms late, one only at its own speed and one at any speed; either
        // way the line must say 9600.
        QTest::newRow("takes only its own speed") << QStringList{"--match-baud", "--fault", "slow=1500"};
        QTest::newRow("takes any speed") << QStringList{"--fault", "slow=1500"};
    }

    void lateAnswerKeepsItsSpeed()
    {
        QFETCH(QStringList, display);
        Simulator late;
        QVERIFY(late.start(display));
        const Run run = runCli({"ports", "--probe", "--timeout-ms", "2000"}, 20000, mapping({late.device()}));
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.section('\n', 0, 0).contains(QStringLiteral(": display at 9600: ")),
                 qPrintable(run.out));
    }

    void probeAtOneSpeed_data()
    {
        QTest::addColumn<QString>("baud");
        QTest::newRow("9600") << "9600";
        QTest::newRow("19200") << "19200";
    }

    void probeAtOneSpeed()
    {
        QFETCH(QString, baud);
        Simulator at9600, at19200;
        QVERIFY(at9600.start({"--match-baud"}));
        QVERIFY(
            at19200.start({"--match-baud", "--image", fileWith("one-speed.vfd", bytesOf(imageAt19200()))}));
        // With --baud 9600, Com1 reports display at 9600 and Com2 no display; with 19200 it is the
        // other way round.
        const Run run = runCli({"ports", "--probe", "--baud", baud, "--timeout-ms", "400"}, 20000,
                               mapping({at9600.device(), at19200.device()}));
        QCOMPARE(run.exitCode, 0);
        const QStringList lines = run.out.split('\n');
        QCOMPARE(lines.value(0).endsWith(": no display"), baud == "19200");
        QCOMPARE(lines.value(1).endsWith(": no display"), baud == "9600");
        QVERIFY2(lines.value(baud == "9600" ? 0 : 1).contains("display at " + baud + ": "),
                 qPrintable(run.out));
    }

    void probeLeavesLineSettingsAsFound()
    {
        QuietLine line;
        QVERIFY(!line.device().isEmpty());
        // The line is first set unlike anything the probe would use: 4800 baud, parity, two stop
        // bits, canonical input and echo.
        termios before{};
        QVERIFY(::tcgetattr(line.slave(), &before) == 0);
        ::cfsetispeed(&before, B4800);
        ::cfsetospeed(&before, B4800);
        before.c_cflag |= PARENB | CSTOPB;
        before.c_lflag |= ICANON | ECHO;
        QVERIFY(::tcsetattr(line.slave(), TCSANOW, &before) == 0);
        // Read back after setting, so before holds what the driver kept, not what was asked for.
        QVERIFY(::tcgetattr(line.slave(), &before) == 0);

        // A line nobody answers on must be reported as no display.
        const Run run = runCli({"ports", "--probe", "--timeout-ms", "300"}, 20000, mapping({line.device()}));
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out.section('\n', 0, 0), "Com1: " + line.device() + ": no display");
        termios after{};
        QVERIFY(::tcgetattr(line.slave(), &after) == 0);
        QVERIFY(sameSettings(before, after));
        // The request went out, once at each speed.
        QCOMPARE(line.written(), QByteArray("\x1B\xEE\x1B\xEE"));
    }

    // A ComN that stands for the terminal the command was started from is not probed: the request
    // would land in the operator's own session and the line would be switched to raw 9600.
    void callersOwnTerminalIsNeverProbed()
    {
        QuietLine line;
        QVERIFY(!line.device().isEmpty());
        termios before{};
        QVERIFY(::tcgetattr(line.slave(), &before) == 0);
        // Standard input is the pseudo-terminal named as Com1, so the command sees Com1 as its own
        // terminal.
        QProcess process;
        process.setProcessEnvironment(mapping({line.device()}));
        process.setStandardInputFile(line.device());
        process.start(QStringLiteral(LUMETRA_CLI_PATH), {"ports", "--probe", "--timeout-ms", "300"});
        const Run run = awaitRun(process, 20000);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out.section('\n', 0, 0),
                 "Com1: " + line.device() + ": not probed: it is the terminal this program was started from");
        // Nothing may be written to the line and its settings must not change.
        QCOMPARE(line.written(), QByteArray());
        termios after{};
        QVERIFY(::tcgetattr(line.slave(), &after) == 0);
        QVERIFY(sameSettings(before, after));
    }

    void portVanishesMidProbe()
    {
        Simulator vanishing, staying;
        // The vanishing display answers only after 5000 ms, beyond the 4000 ms time-out; it is
        // killed once the request reaches it, so the command sees the device stop mid-probe.
        QVERIFY(vanishing.start({"--fault", "slow=5000"}));
        QVERIFY(staying.start());
        QProcess cli;
        cli.setProcessEnvironment(mapping({vanishing.device(), staying.device()}));
        QVERIFY(startCli(cli, {"ports", "--probe", "--baud", "9600", "--timeout-ms", "4000"}));
        QTRY_VERIFY_WITH_TIMEOUT(vanishing.log().contains("upload"), 5000);
        vanishing.process().kill();

        // The command must still finish within 6000 ms, report the failure on Com1 and find the
        // display on Com2.
        QVERIFY(cli.waitForFinished(6000));
        QCOMPARE(cli.exitCode(), 0);
        const QStringList lines = QString::fromLocal8Bit(cli.readAllStandardOutput()).split('\n');
        QVERIFY2(
            lines.value(0).startsWith("Com1: " + vanishing.device() + ": The serial port stopped working"),
            qPrintable(lines.join('\n')));
        QVERIFY2(lines.value(1).startsWith("Com2: " + staying.device() + ": display at 9600: "),
                 qPrintable(lines.join('\n')));
    }

    // On a machine whose kernel writes its console to a serial port, that port is listed and never
    // opened: a probe would put its bytes in front of whoever is logged in there.
    void kernelConsoleIsNeverProbed()
    {
        // Lists the kernel's console devices; tty0 is passed over, and the last other name found
        // under /dev is used.
        QFile active("/sys/class/tty/console/active");
        QString console;
        if (active.open(QIODevice::ReadOnly)) {
            const QStringList names = QString::fromLocal8Bit(active.readAll()).split(' ', Qt::SkipEmptyParts);
            for (const QString& name : names)
                if (QFileInfo::exists("/dev/" + name.trimmed()) && name.trimmed() != "tty0")
                    console = "/dev/" + name.trimmed();
        }
        // Without such a console there is no device to map, so the test is skipped rather than
        // failed.
        if (console.isEmpty())
            QSKIP("the kernel of this machine has no console on a device of its own");
        const Run run = runCli({"ports", "--probe", "--timeout-ms", "300"}, 20000, mapping({console}));
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.startsWith("Com1: " + console +
                                    " (the kernel's console): not probed: it is the kernel's "
                                    "console\n"),
                 qPrintable(run.out));
    }
};

QTEST_GUILESS_MAIN(TestCliPorts)
#include "test_cli_ports.moc"
