// lumetra-cli get, put and simulate, against simulated displays on pseudo-terminals.
#include "CliHarness.h"
#include "support/TestImages.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>

#include <csignal>

using namespace CliHarness;

namespace {

// Unlike the factory defaults in every field a check looks at, the speed among them, and with a
// tail of its own.
SettingsImage customImage()
{
    // Every image a test writes or expects comes from here. A get or put that fell back to factory
    // defaults, or cut off the tail, would therefore fail the byte comparison.
    return TestImages::distinct(1);
}

} // namespace

// Each slot starts one or more simulators on pseudo-terminals, runs lumetra-cli against their
// devices, and checks its output, its exit code, and the files it or the simulator leaves behind.
class TestCliTransfers : public QObject, private ScratchFiles
{
    Q_OBJECT

private Q_SLOTS:
    // Both signals are expected to be caught: the simulator ends normally with code 0 instead of
    // being killed by the signal.
    void simulatorServesUntilStopped_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }

    void simulatorServesUntilStopped()
    {
        QFETCH(int, signalNumber);
        // Putting the signal number in the link's name keeps the two rows from sharing a path.
        const QString link = path(QStringLiteral("display-%1").arg(signalNumber));
        Simulator simulator;
        QVERIFY(simulator.start({"--link", link}));
        QVERIFY(simulator.device().startsWith("/dev/"));
        // The link must point straight at the pseudo-terminal device reported on start.
        QCOMPARE(QFileInfo(link).symLinkTarget(), simulator.device());

        ::kill(static_cast<pid_t>(simulator.process().processId()), signalNumber);
        QVERIFY(simulator.process().waitForFinished(5000));
        QCOMPARE(simulator.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(simulator.process().exitCode(), 0);
        // Once the simulator has stopped, the link must be gone, not left pointing at a closed
        // device.
        QVERIFY(!QFileInfo(link).isSymLink());
    }

    // The rows cover both speeds, a port given by name through the environment, and short options,
    // where the speed is attached to -b as in "-b19200".
    void getWritesTheDisplaysImage_data()
    {
        QTest::addColumn<QString>("baud");
        QTest::addColumn<bool>("throughComName");
        QTest::addColumn<bool>("shortOptions");
        QTest::newRow("9600") << "9600" << false << false;
        QTest::newRow("19200") << "19200" << false << false;
        QTest::newRow("Com3 mapped to the device") << "9600" << true << false;
        QTest::newRow("-p -b -t -o") << "19200" << false << true;
    }

    void getWritesTheDisplaysImage()
    {
        QFETCH(QString, baud);
        QFETCH(bool, throughComName);
        QFETCH(bool, shortOptions);

        const QString image = fileWith("display.vfd", bytesOf(customImage()));
        Simulator simulator;
        QVERIFY(simulator.start({"--image", image}));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Mapping the name "com3" to the device only matters in the throughComName row. There the
        // name is given in lower case while the variable is LUMETRA_COM3, so the row also requires
        // the lookup to accept that spelling.
        environment.insert("LUMETRA_COM3", simulator.device());

        const QString output = path("got.vfd");
        // Removing an earlier output makes sure the bytes compared below come from this run.
        QFile::remove(output);
        const QString port = throughComName ? "com3" : simulator.device();
        const QStringList arguments =
            shortOptions ? QStringList{"get", "-p", port, "-b" + baud, "-t", "5000", "-o", output}
                         : QStringList{"get", "--port", port, "--baud", baud, "--output", output};
        const Run run = runCli(arguments, 20000, environment);
        QCOMPARE(run.err, QString());
        QCOMPARE(run.out, QStringLiteral("Upload OK!\n"));
        QCOMPARE(run.exitCode, 0);
        // The file must match the image given to the simulator byte for byte.
        QCOMPARE(readFile(output), bytesOf(customImage()));
        QCOMPARE(simulator.stop(), 0);
        // The simulator's log reports 127 bytes sent, one fewer than the 128-byte image
        // simulatorRefusesBadInput expects it to refuse.
        QVERIFY(simulator.log().contains("upload: sent 127 bytes"));
    }

    void putWritesTheFileIntoTheDisplay_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<bool>("fromStandardInput");

        QTest::newRow("whole image") << bytesOf(customImage()) << bytesOf(customImage()) << false;
        // Value-initialising makes every byte zero, so after the 10-byte short file is copied in,
        // the rest of the expected image is zeros.
        SettingsImage shortImage{};
        const QByteArray shortFile = QByteArray::fromHex("AA000100050002414243");
        std::copy(shortFile.begin(), shortFile.end(), shortImage.begin());
        // A file shorter than an image is accepted, and the display ends up with the missing bytes
        // set to zero.
        QTest::newRow("short file, rest zero") << shortFile << bytesOf(shortImage) << false;
        QTest::newRow("standard input") << bytesOf(customImage()) << bytesOf(customImage()) << true;
        QTest::newRow("short standard input") << shortFile << bytesOf(shortImage) << true;
    }

    void putWritesTheFileIntoTheDisplay()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, expected);
        QFETCH(bool, fromStandardInput);

        const QString saved = path("saved.vfd");
        QFile::remove(saved);
        Simulator simulator;
        QVERIFY(simulator.start({"--save", saved}));
        // "-" makes put read the file from standard input.
        const Run run = fromStandardInput
                            ? runCliWithInput({"put", "-p", simulator.device(), "-"}, file)
                            : runCli({"put", "--port", simulator.device(), fileWith("put.vfd", file)});
        QCOMPARE(run.out, simulator.device() + ": Download OK!\n");
        QCOMPARE(run.exitCode, 0);
        // The file the simulator saved shows what it actually received, not just that put reported
        // success.
        QCOMPARE(savedImage(saved), expected);
        QCOMPARE(simulator.stop(), 0);
    }

    // --output -: the image on stdout, the result line on stderr, and no file named -.
    void getToStandardOutput_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QString>("err");

        // Only an accepted get puts image bytes on stdout. Both failures leave stdout empty and
        // put the result line on stderr.
        QTest::newRow("accepted") << "none" << 0 << bytesOf(customImage()) << "Upload OK!\n";
        QTest::newRow("refused") << "bad-image" << 1 << QByteArray() << "Data6 Error\n";
        QTest::newRow("silent") << "silent" << 1 << QByteArray() << "Upload Time out\n";
    }

    void getToStandardOutput()
    {
        QFETCH(QString, fault);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, out);
        QFETCH(QString, err);

        Simulator simulator;
        QVERIFY(
            simulator.start({"--image", fileWith("display.vfd", bytesOf(customImage())), "--fault", fault}));
        // A 600 ms time-out keeps the silent row short.
        const Run run = runCli({"get", "-p", simulator.device(), "-t", "600", "-o", "-"});
        QCOMPARE(run.exitCode, exitCode);
        // The raw bytes are compared, not decoded text, because the image is binary.
        QCOMPARE(run.rawOut, out);
        QCOMPARE(run.err, err);
        // The relative name "-" is checked in the test's working directory: no file of that name
        // may appear.
        QVERIFY(!QFileInfo::exists(QStringLiteral("-")));
    }

    void putToThreeDisplaysWithOneSilent()
    {
        Simulator first, silent, third;
        QVERIFY(first.start({"--save", path("first.vfd")}));
        QVERIFY(silent.start({"--fault", "silent"}));
        QVERIFY(third.start({"--save", path("third.vfd")}));

        QElapsedTimer clock;
        clock.start();
        const Run run =
            runCli({"put", "--port", first.device(), "--port", silent.device(), "--port", third.device(),
                    "--timeout-ms", "700", fileWith("three.vfd", bytesOf(customImage()))});
        // Results come back in the order the ports were named, the silent one in its place between
        // the other two.
        QCOMPARE(run.out, QStringLiteral("%1: Download OK!\n%2: Download Time out\n%3: Download OK!\n")
                              .arg(first.device(), silent.device(), third.device()));
        // A single failed display makes the whole command exit with 1, even though two succeeded.
        QCOMPARE(run.exitCode, 1);
        // All at once: the silent display's time-out is waited out once, not per display.
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        // Both answering displays got the full image despite the silent one beside them.
        QCOMPARE(savedImage(path("first.vfd")), bytesOf(customImage()));
        QCOMPARE(savedImage(path("third.vfd")), bytesOf(customImage()));
    }

    // Eight displays that each take half a second to answer take about as long as one.
    void putToEightDisplaysAtOnce()
    {
        std::array<Simulator, 8> displays;
        QStringList arguments{"put", fileWith("eight.vfd", bytesOf(customImage()))};
        QString expected;
        for (std::size_t i = 0; i < displays.size(); ++i) {
            QVERIFY(displays[i].start(
                {"--fault", "slow=500", "--save", path(QStringLiteral("eight-%1.vfd").arg(i))}));
            arguments << "--port" << displays[i].device();
            expected += displays[i].device() + ": Download OK!\n";
        }
        QElapsedTimer clock;
        clock.start();
        const Run run = runCli(arguments);
        QCOMPARE(run.out, expected);
        QCOMPARE(run.exitCode, 0);
        // One display after another would take at least 8 × 500 = 4000 ms. Staying under 2500 ms
        // requires the eight exchanges to overlap.
        QVERIFY2(clock.elapsed() < 2500, qPrintable(QString::number(clock.elapsed())));
        for (std::size_t i = 0; i < displays.size(); ++i)
            QCOMPARE(savedImage(path(QStringLiteral("eight-%1.vfd").arg(i))), bytesOf(customImage()));
    }

    // Each row pairs a fault with one command. Some faults only break one direction:
    // wrong-response fails put but not get, and bad-header fails get but not put.
    void faultModes_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("exitCode");

        QTest::newRow("silent get") << "silent"
                                    << "get"
                                    << "Upload Time out" << 1;
        QTest::newRow("silent put") << "silent"
                                    << "put"
                                    << "Download Time out" << 1;
        QTest::newRow("wrong-response put") << "wrong-response"
                                            << "put"
                                            << "Download chek Error" << 1;
        QTest::newRow("wrong-response get") << "wrong-response"
                                            << "get"
                                            << "Upload OK!" << 0;
        QTest::newRow("bad-header get") << "bad-header"
                                        << "get"
                                        << "Data1 Error" << 1;
        QTest::newRow("bad-header put") << "bad-header"
                                        << "put"
                                        << "Download OK!" << 0;
        QTest::newRow("short-reply get") << "short-reply"
                                         << "get"
                                         << "Upload Time out" << 1;
        QTest::newRow("bad-image get") << "bad-image"
                                       << "get"
                                       << "Data6 Error" << 1;
        // slow=150 stays well inside the 600 ms time-out used below, while slow=1500 goes past it.
        QTest::newRow("slow within the time-out get") << "slow=150"
                                                      << "get"
                                                      << "Upload OK!" << 0;
        QTest::newRow("slow within the time-out put") << "slow=150"
                                                      << "put"
                                                      << "Download OK!" << 0;
        QTest::newRow("slow beyond the time-out get") << "slow=1500"
                                                      << "get"
                                                      << "Upload Time out" << 1;
        QTest::newRow("slow beyond the time-out put") << "slow=1500"
                                                      << "put"
                                                      << "Download Time out" << 1;
        QTest::newRow("none get") << "none"
                                  << "get"
                                  << "Upload OK!" << 0;
    }

    void faultModes()
    {
        QFETCH(QString, fault);
        QFETCH(QString, command);
        QFETCH(QString, message);
        QFETCH(int, exitCode);

        Simulator simulator;
        QVERIFY(simulator.start({"--fault", fault}));
        // What get finds there before: a failed get must leave it alone.
        const QByteArray before("earlier contents");
        const QString output = fileWith("fault-out.vfd", before);
        const QStringList arguments =
            command == "get"
                ? QStringList{"get", "--port", simulator.device(), "--timeout-ms", "600", "--output", output}
                : QStringList{"put",          "--port", simulator.device(),
                              "--timeout-ms", "600",    fileWith("fault-in.vfd", bytesOf(customImage()))};
        // Every row uses a 600 ms time-out, so the slow and silent rows end quickly.
        const Run run = runCli(arguments);
        QCOMPARE(run.exitCode, exitCode);
        if (command == "put") {
            QCOMPARE(run.out, QStringLiteral("%1: %2\n").arg(simulator.device(), message));
            QCOMPARE(run.err, QString());
        } else if (exitCode == 0) {
            QCOMPARE(run.out, message + "\n");
            // The simulator was started without --image, so a successful get writes the factory
            // default image.
            QCOMPARE(readFile(output), bytesOf(factoryDefaultImage()));
        } else {
            QCOMPARE(run.err, message + "\n");
            QVERIFY(run.out.isEmpty());
            // A failed get must leave the earlier contents of the output file in place.
            QCOMPARE(readFile(output), before);
        }
    }

    void putSendsNothingForAFileThatFailsTheChecks()
    {
        Simulator simulator;
        QVERIFY(simulator.start({"--save", path("never.vfd")}));
        SettingsImage bad = customImage();
        // Changing one code byte of a user-defined character makes the file fail the checks.
        bad[ImageOffset::UserChars + 6 * 4] = 0x10;
        const Run run = runCli({"put", "--port", simulator.device(), fileWith("bad.vfd", bytesOf(bad))});
        QCOMPARE(run.exitCode, 1);
        // The message gives the byte position, the character it belongs to, and the allowed
        // values, all in one line.
        QCOMPARE(run.err, QStringLiteral("Data13 Error: byte 93 (code of user-defined character "
                                         "5) is 0x10, must be 0x00 or 0x20 to 0x7F\n"));
        QVERIFY(run.out.isEmpty());
        QCOMPARE(simulator.stop(), 0);
        // The check happens before anything is sent: the simulator's log has no download at all.
        QVERIFY2(!simulator.log().contains("download"), qPrintable(simulator.log()));
        // The save file was never created, which confirms the display received nothing.
        QVERIFY(!QFileInfo::exists(path("never.vfd")));
    }

    // An empty reason checks only the "Cannot open" prefix, since contains("") is always true.
    void portsThatCannotBeOpened_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "/dev/lumetra-no-such-port"
                                 << "the device does not exist";
        QTest::newRow("not a serial port") << "/dev/null"
                                           << "";
        QTest::newRow("a regular file") << "regular"
                                        << "";
        QTest::newRow("a folder") << "/tmp"
                                  << "";
    }

    // put carries on with the other displays and reports each in its place.
    void portsThatCannotBeOpened()
    {
        QFETCH(QString, device);
        QFETCH(QString, reason);
        // The "regular" row is turned into a real file in the scratch folder when the row runs.
        if (device == "regular")
            device = fileWith("regular", bytesOf(factoryDefaultImage()));

        const Run get = runCli({"get", "--port", device, "--output", path("never-got.vfd")});
        QVERIFY(get.finished);
        // Exit code 3 marks a port that cannot be opened, and get must not create its output file.
        QCOMPARE(get.exitCode, 3);
        QVERIFY2(get.err.startsWith("lumetra-cli get: Cannot open " + device + ": "), qPrintable(get.err));
        QVERIFY2(get.err.contains(reason), qPrintable(get.err));
        QVERIFY(!QFileInfo::exists(path("never-got.vfd")));

        Simulator simulator;
        QVERIFY(simulator.start());
        // The port that cannot be opened is named first, followed by a working display.
        const Run put = runCli({"put", "--port", device, "--port", simulator.device(),
                                fileWith("ok.vfd", bytesOf(customImage()))});
        QVERIFY(put.finished);
        // put still exits with 3 even though the second display took the image.
        QCOMPARE(put.exitCode, 3);
        const QStringList lines = put.out.split('\n');
        // The put line names the device once, at its start.
        QVERIFY2(lines.value(0).startsWith(device + ": Cannot open: ") && lines.value(0).contains(reason) &&
                     !lines.value(0).mid(device.size()).contains(device),
                 qPrintable(put.out));
        QCOMPARE(lines.value(1), simulator.device() + ": Download OK!");
        // Splitting two newline-ended lines gives three pieces, the last one empty, so no third
        // result line was printed.
        QCOMPARE(lines.size(), 3);
    }

    void comPortWithNothingMapped()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("LUMETRA_COM8", "/dev/lumetra-no-such-port");
        // "Com8" resolves through LUMETRA_COM8, so the error has to name the mapped path rather
        // than the name given.
        const Run run = runCli({"get", "--port", "Com8", "--output", path("never.vfd")}, 20000, environment);
        QCOMPARE(run.exitCode, 3);
        QVERIFY2(run.err.contains("/dev/lumetra-no-such-port"), qPrintable(run.err));
    }

    void sameDisplayTwiceIsAUsageError()
    {
        Simulator simulator;
        QVERIFY(simulator.start({"--link", path("twice")}));
        // The device and the link lead to one display under two names. put must recognise this and
        // refuse with a usage error (exit code 2) before any exchange starts.
        const Run run = runCli({"put", "--port", simulator.device(), "--port", path("twice"),
                                fileWith("twice.vfd", bytesOf(customImage()))});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains("named more than once"), qPrintable(run.err));
        QCOMPARE(simulator.stop(), 0);
        QVERIFY(!simulator.log().contains("download"));
    }

    void displayVanishesMidExchange_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("get") << "get";
        QTest::newRow("put") << "put";
    }

    void displayVanishesMidExchange()
    {
        QFETCH(QString, command);
        Simulator simulator;
        // slow=5000 keeps the simulator busy in the exchange long enough for it to be killed
        // partway through.
        QVERIFY(simulator.start({"--fault", "slow=5000"}));
        const QStringList arguments =
            command == "get"
                ? QStringList{"get",  "--port",   simulator.device(),  "--timeout-ms",
                              "8000", "--output", path("vanished.vfd")}
                : QStringList{"put",          "--port", simulator.device(),
                              "--timeout-ms", "8000",   fileWith("vanish.vfd", bytesOf(customImage()))};
        QProcess cli;
        QVERIFY(startCli(cli, arguments));
        // Waiting for the exchange to appear in the log makes sure the kill happens during the
        // exchange, not before it.
        QTRY_VERIFY_WITH_TIMEOUT(simulator.log().contains(command == "get" ? "upload" : "download"), 5000);

        QElapsedTimer clock;
        clock.start();
        simulator.process().kill();
        QVERIFY(cli.waitForFinished(5000));
        // The CLI has to notice the lost device within 3 s, well before its 8000 ms time-out.
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
        // Losing the device mid-exchange ends with exit code 3 and leaves no output file.
        QCOMPARE(cli.exitCode(), 3);
        const QString said = QString::fromLocal8Bit(cli.readAllStandardOutput() + cli.readAllStandardError());
        QVERIFY2(said.contains("stopped working"), qPrintable(said));
        QVERIFY(!QFileInfo::exists(path("vanished.vfd")));
    }

    void simulatorRefusesBadInput_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");

        QTest::newRow("missing image")
            << QStringList{"--image", "no-such.vfd"} << 3 << "No such file or directory";
        QTest::newRow("long image") << QStringList{"--image", "long.vfd"} << 1 << "holds 128 bytes";
        QTest::newRow("link over a file") << QStringList{"--link", "plain"} << 3 << "is not a symbolic link";
    }

    void simulatorRefusesBadInput()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);

        // Both files are recreated for every row, and the simulator runs in the scratch folder, so
        // the relative names in the arguments point to them.
        fileWith("long.vfd", QByteArray(128, '\0'));
        fileWith("plain", "keep me");
        QProcess simulator;
        simulator.setWorkingDirectory(m_dir.path());
        simulator.start(QStringLiteral(LUMETRA_CLI_PATH), QStringList{"simulate"} + arguments);
        QVERIFY(simulator.waitForFinished(5000));
        QCOMPARE(simulator.exitCode(), exitCode);
        QVERIFY(simulator.readAllStandardOutput().isEmpty());
        QVERIFY(QString::fromLocal8Bit(simulator.readAllStandardError()).contains(message));
        // Refusing the link must leave the existing file with its contents unchanged.
        QCOMPARE(readFile(path("plain")), QByteArray("keep me"));
    }
};

QTEST_GUILESS_MAIN(TestCliTransfers)
#include "test_cli_transfers.moc"
