// lumetra-cli apply and put --verify against simulated displays on pseudo-terminals: only the
// displays that differ are written, every write is read back, and a bench of ports is served as
// displays come and go.
#include "CliHarness.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <csignal>

using namespace CliHarness;

namespace {

// A shop's file: other than the factory defaults in the command mode and welcome message 1.
SettingsImage shopImage()
{
    // Starts from the factory defaults so that exactly two fields differ; applyJson expects just
    // these two, "Command mode" and "Welcome message 1", as the changed fields.
    SettingsImage image = factoryDefaultImage();
    // 7 lies inside the 0x00 to 0x09 range that the check quoted in applyRefusesBadInput_data
    // demands, so the file passes; 10 does not.
    image[ImageOffset::CommandMode] = 7;
    // Twenty characters. std::copy writes exactly these bytes from Welcome1 onward, with no
    // terminator and no length check.
    const QByteArray welcome("  Corner Shop Till  ");
    std::copy(welcome.begin(), welcome.end(), image.begin() + ImageOffset::Welcome1);
    return image;
}

SettingsImage shopImageAt19200()
{
    SettingsImage image = shopImage();
    // Only the baud-rate byte differs from shopImage. These tests use this file wherever the image
    // should select the speed other than the --baud 9600 they start at.
    image[ImageOffset::BaudRate] = 1;
    return image;
}

QStringList linesOf(const QString& text)
{
    // SkipEmptyParts drops the empty piece after the final newline, so "a: changed\n" gives one
    // line rather than two.
    return text.split('\n', Qt::SkipEmptyParts);
}

} // namespace

// ScratchFiles gives one temporary folder to the whole object, shared by every slot and data row.
// fileWith truncates, so reusing a name such as "verify.vfd" replaces the earlier contents.
class TestCliApply : public QObject, private ScratchFiles
{
    Q_OBJECT

private Q_SLOTS:
    void applyWritesOnlyTheDisplaysThatDiffer()
    {
        const QString file = fileWith("shop.vfd", bytesOf(shopImage()));
        Simulator fresh, already;
        // fresh saves what it is sent; already starts out holding the very file apply will send,
        // so it must come out unchanged.
        QVERIFY(fresh.start({"--save", path("fresh.vfd")}));
        QVERIFY(already.start({"--image", file}));

        // The output has one line per port, in the order the ports were given.
        const Run first = runCli({"apply", "--port", fresh.device(), "--port", already.device(), file});
        QCOMPARE(first.err, QString());
        QCOMPARE(first.out,
                 QStringLiteral("%1: changed\n%2: unchanged\n").arg(fresh.device(), already.device()));
        QCOMPARE(first.exitCode, 0);
        // savedImage polls for up to 5 s until the saved file reaches kImageSize bytes; a file
        // that never arrives compares as empty.
        QCOMPARE(savedImage(path("fresh.vfd")), bytesOf(shopImage()));

        // The second run finds nothing to do and sends nothing but the read.
        const Run second = runCli({"apply", "-p", fresh.device(), "-p", already.device(), file});
        QCOMPARE(second.out,
                 QStringLiteral("%1: unchanged\n%2: unchanged\n").arg(fresh.device(), already.device()));
        QCOMPARE(second.exitCode, 0);
        QCOMPARE(fresh.stop(), 0);
        // Across both runs fresh accepted one download. Had the second run written again, the
        // count would be 2.
        QCOMPARE(fresh.log().count("download: accepted image"), 1);
        QCOMPARE(already.stop(), 0);
        QVERIFY2(!already.log().contains("download"), qPrintable(already.log()));
    }

    void applyJson()
    {
        const QString file = fileWith("json.vfd", bytesOf(shopImage()));
        Simulator fresh, wrong, silent;
        QVERIFY(fresh.start());
        QVERIFY(wrong.start({"--fault", "wrong-image"}));
        QVERIFY(silent.start({"--fault", "silent"}));
        // The 500 ms time-out keeps the silent display's wait short.
        const Run run = runCli({"apply", "--json", "--timeout-ms", "500", "-p", fresh.device(), "-p",
                                wrong.device(), "-p", silent.device(), file});
        // 1 is the outcome when a display failed but every port could be opened; an unopenable
        // port gives 3, as in applyToSixteenDisplays.
        QCOMPARE(run.exitCode, 1);
        const QStringList lines = linesOf(run.out);
        QCOMPARE(lines.size(), 3);
        QList<QJsonObject> objects;
        for (const QString& line : lines) {
            QJsonParseError error;
            objects << QJsonDocument::fromJson(line.toUtf8(), &error).object();
            QCOMPARE(error.error, QJsonParseError::NoError);
            // QJsonObject::keys() is sorted alphabetically, so this list is in sorted order, not
            // in the order apply printed.
            QCOMPARE(objects.back().keys(), (QStringList{"fields", "message", "port", "result"}));
        }
        const QJsonArray changedFields{"Command mode", "Welcome message 1"};
        QCOMPARE(objects[0]["port"].toString(), fresh.device());
        QCOMPARE(objects[0]["result"].toString(), QStringLiteral("changed"));
        QCOMPARE(objects[0]["fields"].toArray(), changedFields);
        QCOMPARE(objects[1]["result"].toString(), QStringLiteral("failed"));
        QCOMPARE(objects[1]["message"].toString(),
                 QStringLiteral("Download OK! Verify failed: Welcome message 1"));
        // The display that keeps another image still reports the fields its read showed to differ.
        // The silent one was never read, so its list is empty.
        QCOMPARE(objects[1]["fields"].toArray(), changedFields);
        QCOMPARE(objects[2]["result"].toString(), QStringLiteral("failed"));
        QCOMPARE(objects[2]["message"].toString(),
                 QStringLiteral("Upload Time out (tried 9600 and 19200 baud)"));
        QCOMPARE(objects[2]["fields"].toArray(), QJsonArray());
    }

    // Sixteen displays at once: some silent, some refusing the challenge, one keeping another image;
    // each line in the order given, the good ones set, the whole run about one time-out long.
    void applyToSixteenDisplays()
    {
        const QString file = fileWith("sixteen.vfd", bytesOf(shopImage()));
        std::array<Simulator, 16> displays;
        QStringList arguments{"apply", "--timeout-ms", "700", file};
        QStringList expected;
        for (std::size_t i = 0; i < displays.size(); ++i) {
            QStringList simulate{"--save", path(QStringLiteral("sixteen-%1.vfd").arg(i))};
            // Indices 1, 5, 9, 13 already hold the file. No fault index below falls on i % 4 == 1,
            // so six displays end changed (0, 4, 6, 8, 10, 15), four unchanged and six failed.
            QString result = i % 4 == 1 ? "unchanged" : "changed";
            if (i % 4 == 1)
                simulate << "--image" << file;
            if (i == 2 || i == 7 || i == 12) {
                simulate << "--fault"
                         << "silent";
                result = "Upload Time out (tried 9600 and 19200 baud)";
            } else if (i == 3 || i == 11) {
                simulate << "--fault"
                         << "wrong-response";
                result = "Download chek Error";
            } else if (i == 14) {
                simulate << "--fault"
                         << "wrong-image";
                result = "Download OK! Verify failed: Welcome message 1";
            }
            // The display's index matches its line in expected, which the check after the run
            // relies on.
            QVERIFY(displays[i].start(simulate));
            arguments << "--port" << displays[i].device();
            expected << displays[i].device() + ": " + result;
        }

        QElapsedTimer clock;
        clock.start();
        const Run run = runCli(arguments);
        QCOMPARE(linesOf(run.out), expected);
        QCOMPARE(run.exitCode, 1);
        // Served one at a time, the three silent displays alone would need at least 3 × 2 × 700 ms
        // = 4200 ms if each speed they are tried at waits out the time-out. The 2500 ms bound
        // holds only if ports are handled side by side.
        QVERIFY2(clock.elapsed() < 2500, qPrintable(QString::number(clock.elapsed())));
        for (std::size_t i = 0; i < displays.size(); ++i) {
            // Only the displays reported changed are read back. For any other, savedImage would
            // wait out its 5 s for a file that may never come.
            if (expected[static_cast<qsizetype>(i)].endsWith(": changed"))
                QCOMPARE(savedImage(path(QStringLiteral("sixteen-%1.vfd").arg(i))), bytesOf(shopImage()));
        }

        // A port that cannot be opened is the worse outcome.
        const Run unopened = runCli({"apply", "--timeout-ms", "700", "--port", displays[0].device(), "--port",
                                     "/dev/lumetra-no-such-port", "--port", displays[2].device(), file});
        // displays[0] was written by the run above, so it is now unchanged; displays[2] is still
        // silent.
        QCOMPARE(linesOf(unopened.out),
                 (QStringList{displays[0].device() + ": unchanged",
                              "/dev/lumetra-no-such-port: Cannot open: the device does not exist.",
                              displays[2].device() + ": Upload Time out (tried 9600 and 19200 baud)"}));
        // One port could not be opened and another timed out; the exit code is the 3 of the
        // unopened port, not the 1 of the failure.
        QCOMPARE(unopened.exitCode, 3);
    }

    // A display that a run has switched to the file's speed is still found, and left alone, by the next.
    void applyFollowsTheDisplayToTheFilesSpeed()
    {
        const QString file = fileWith("fast.vfd", bytesOf(shopImageAt19200()));
        Simulator display;
        QVERIFY(display.start({"--match-baud", "--save", path("fast-saved.vfd")}));
        // The run starts at 9600 while the file selects the other speed, so the display ends at a
        // speed the next run must find again.
        const Run first =
            runCli({"apply", "--baud", "9600", "--timeout-ms", "500", "-p", display.device(), file});
        QCOMPARE(first.out, display.device() + ": changed\n");
        QCOMPARE(first.exitCode, 0);
        QCOMPARE(savedImage(path("fast-saved.vfd")), bytesOf(shopImageAt19200()));

        const Run second =
            runCli({"apply", "--baud", "9600", "--timeout-ms", "500", "-p", display.device(), file});
        // Starting once more at 9600, the second run still reaches the display, finds the same
        // image and sends nothing.
        QCOMPARE(second.out, display.device() + ": unchanged\n");
        QCOMPARE(second.exitCode, 0);
    }

    // A display set to 19200 by hand, and a file that selects 9600: found at the other speed,
    // changed, and read back at the file's speed.
    void applyFindsTheDisplayAtTheOtherSpeed()
    {
        const QString file = fileWith("slow.vfd", bytesOf(shopImage()));
        Simulator display;
        // The display starts from the image that selects the other speed, so apply at 9600 has to
        // find it there before it can write.
        QVERIFY(
            display.start({"--match-baud", "--image", fileWith("at19200.vfd", bytesOf(shopImageAt19200())),
                           "--save", path("slow-saved.vfd")}));
        const Run run =
            runCli({"apply", "--baud", "9600", "--timeout-ms", "500", "-p", display.device(), file});
        QCOMPARE(run.out, display.device() + ": changed\n");
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(savedImage(path("slow-saved.vfd")), bytesOf(shopImage()));
    }

    void putVerify_data()
    {
        QTest::addColumn<QStringList>("simulate");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("exitCode");

        // Exit code 0 comes only with "Verify OK"; a refused download and a read-back that differs
        // both give 1.
        QTest::newRow("kept") << QStringList{} << bytesOf(shopImage()) << "Download OK! Verify OK" << 0;
        QTest::newRow("kept, read back at the speed the file selects")
            << QStringList{"--match-baud"} << bytesOf(shopImageAt19200()) << "Download OK! Verify OK" << 0;
        QTest::newRow("another image kept") << QStringList{"--fault", "wrong-image"} << bytesOf(shopImage())
                                            << "Download OK! Verify failed: Welcome message 1" << 1;
        QTest::newRow("refused before anything is sent")
            << QStringList{"--fault", "wrong-response"} << bytesOf(shopImage()) << "Download chek Error" << 1;
    }

    void putVerify()
    {
        QFETCH(QStringList, simulate);
        QFETCH(QByteArray, file);
        QFETCH(QString, result);
        QFETCH(int, exitCode);

        Simulator display;
        QVERIFY(display.start(simulate));
        // Every row rewrites verify.vfd with its own file before put reads it.
        const Run run = runCli({"put", "--verify", "--timeout-ms", "500", "--port", display.device(),
                                fileWith("verify.vfd", file)});
        QCOMPARE(run.out, display.device() + ": " + result + "\n");
        // Even a failed verify prints nothing on stderr: the result line goes to stdout.
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, exitCode);
    }

    // Paced like a real line at 9600 baud, no exchange is skipped or shortened: a display that
    // differs costs the read, the download and the read-back; one that does not, the read alone.
    void pacedApplyTakesEachExchangesWireTime()
    {
        const QString file = fileWith("paced.vfd", bytesOf(shopImage()));
        Simulator display;
        QVERIFY(display.start({"--pace", "9600"}));
        // Ten bit times per byte at 9600 baud, in integer milliseconds. The read, 2 + 127 bytes,
        // is 129 × 10 × 1000 / 9600 = 134 ms; all three exchanges, 396 bytes, give 412 ms.
        const auto wireMs = [](int bytes) { return bytes * 10 * 1000 / 9600; };

        QElapsedTimer clock;
        clock.start();
        const Run changed = runCli({"apply", "-p", display.device(), file});
        // restart() returns the time so far and starts counting again, so reading measures the
        // second run alone.
        const qint64 changing = clock.restart();
        QCOMPARE(changed.out, display.device() + ": changed\n");
        QVERIFY2(changing >= wireMs((2 + 127) + (10 + 1 + 127) + (2 + 127)),
                 qPrintable(QString::number(changing)));

        const Run unchanged = runCli({"apply", "-p", display.device(), file});
        const qint64 reading = clock.elapsed();
        QCOMPARE(unchanged.out, display.device() + ": unchanged\n");
        QVERIFY2(reading >= wireMs(2 + 127), qPrintable(QString::number(reading)));
    }

    void applyRefusesBadInput_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("err");

        QTest::newRow("no port") << QStringList{"apply", "FILE"} << 2
                                 << "lumetra-cli apply: at least one --port is required";
        QTest::newRow("no file") << QStringList{"apply", "--port", "DEVICE"} << 2
                                 << "lumetra-cli apply: FILE is missing";
        QTest::newRow("same display twice")
            << QStringList{"apply", "-p", "DEVICE", "-p", "LINK", "FILE"} << 2
            << "lumetra-cli apply: the display on LINK is named more than once";
        // 10 in the command-mode byte is 0x0A, outside 0x00 to 0x09. The file is refused with exit
        // code 1, before any port is touched.
        QTest::newRow("file that fails the checks")
            << QStringList{"apply", "-p", "DEVICE", "BAD"} << 1
            << "Data8 Error: byte 6 (command mode) is 0x0A, must be 0x00 to 0x09";
        // A file that cannot be opened gives 3, the same code as a port that cannot be opened.
        QTest::newRow("missing file") << QStringList{"apply", "-p", "DEVICE", "/nonexistent/shop.vfd"} << 3
                                      << "lumetra-cli apply: Cannot open \"/nonexistent/shop.vfd\"";
    }

    // Each is refused with its message before any display is asked anything.
    void applyRefusesBadInput()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, err);

        Simulator display;
        // --link gives the device a second name, LINK. "-p DEVICE -p LINK" thus names one display
        // twice under different paths.
        QVERIFY(display.start({"--link", path("same")}));
        SettingsImage bad = shopImage();
        bad[ImageOffset::CommandMode] = 10;
        // The anchors make a placeholder match only as a whole argument; err, by contrast, has
        // LINK replaced anywhere in its text.
        arguments.replaceInStrings(QRegularExpression("^DEVICE$"), display.device());
        arguments.replaceInStrings(QRegularExpression("^LINK$"), path("same"));
        arguments.replaceInStrings(QRegularExpression("^FILE$"), fileWith("good.vfd", bytesOf(shopImage())));
        arguments.replaceInStrings(QRegularExpression("^BAD$"), fileWith("bad.vfd", bytesOf(bad)));
        err.replace("LINK", path("same"));

        const Run run = runCli(arguments);
        QCOMPARE(run.exitCode, exitCode);
        // Only the start is compared, since the message may carry more after it.
        QVERIFY2(run.err.startsWith(err), qPrintable(run.err));
        QVERIFY(run.out.isEmpty());
        QCOMPARE(display.stop(), 0);
        // An empty log shows the display got no request at all.
        QVERIFY2(display.log().isEmpty(), qPrintable(display.log()));
    }

    // Two names for one device, neither there at the start: the display that appears under both is
    // one display, served once.
    void watchCountsADeviceOnceUnderTwoNames()
    {
        const QString file = fileWith("twice.vfd", bytesOf(shopImage()));
        const QString link = path("by-id");
        const QString other = path("by-path");
        QProcess watch;
        // Neither path exists yet, so the watch starts with nothing to serve.
        QVERIFY(startCli(watch, {"apply", "--watch", "--timeout-ms", "1500", "-p", link, "-p", other, file}));
        // The pause lets the watch start polling before the device appears.
        QTest::qWait(300);
        Simulator display;
        QVERIFY(display.start({"--link", link}));
        // The second name is a symbolic link to the device, made after the first name already
        // exists.
        QVERIFY(QFile::link(display.device(), other));
        QTRY_VERIFY_WITH_TIMEOUT(watch.canReadLine(), 3000);
        // Long enough for the second name to have been seen at two polls.
        QTest::qWait(800);
        ::kill(static_cast<pid_t>(watch.processId()), SIGTERM);
        QVERIFY(watch.waitForFinished(5000));
        const QStringList lines = linesOf(QString::fromLocal8Bit(watch.readAll()));
        // One served line and the summary: a second line for the other name would mean the display
        // was served twice.
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].endsWith(": changed"), qPrintable(lines[0]));
        QCOMPARE(lines[1], QStringLiteral("1 displays: 1 changed, 0 unchanged, 0 failed"));
        QCOMPARE(watch.exitCode(), 0);
    }

    // Displays plugged in one after another: each is served once as it arrives, a slow one holds up
    // no other port, and the port waits for its display to go before it serves the next.
    void watchServesEachDisplayAsItArrives()
    {
        const QString file = fileWith("bench.vfd", bytesOf(shopImage()));
        const QString first = path("bench-1");
        const QString second = path("bench-2");
        QProcess watch;
        QVERIFY(
            startCli(watch, {"apply", "--watch", "--timeout-ms", "1500", "-p", first, "-p", second, file}));
        QTest::qWait(300);

        Simulator silent;
        // The silent display is plugged in first, on the second port. fresh, on the first port,
        // must still be served and printed first.
        QVERIFY(silent.start({"--fault", "silent", "--link", second}));
        QTest::qWait(300);
        Simulator fresh;
        QVERIFY(fresh.start({"--link", first}));
        QTRY_VERIFY_WITH_TIMEOUT(watch.canReadLine(), 3000);
        // Watch lines begin with an HH:MM:SS time and a space, nine characters, which is why
        // mid(9) strips them below.
        QVERIFY(
            QRegularExpression("^\\d\\d:\\d\\d:\\d\\d " + QRegularExpression::escape(first) + ": changed\n$")
                .match(QString::fromLocal8Bit(watch.readLine()))
                .hasMatch());

        // Unplugged, and another display, already set up, plugged in its place.
        QCOMPARE(fresh.stop(), 0);
        // The pause gives the watch time to see the first port empty before another display
        // appears under the same path.
        QTest::qWait(600);
        Simulator already;
        QVERIFY(already.start({"--image", file, "--link", first}));

        // peek leaves the output in place while waiting; readAll then takes both lines at once.
        QTRY_VERIFY_WITH_TIMEOUT(
            watch.bytesAvailable() > 0 && QString::fromLocal8Bit(watch.peek(4096)).count('\n') >= 2, 5000);
        QStringList lines = linesOf(QString::fromLocal8Bit(watch.readAll()));
        for (QString& line : lines)
            line = line.mid(9);
        // The two lines are sorted, since which of them comes first depends on timing.
        lines.sort();
        QCOMPARE(lines, (QStringList{first + ": unchanged",
                                     second + ": Upload Time out (tried 9600 and 19200 baud)"}));

        ::kill(static_cast<pid_t>(watch.processId()), SIGTERM);
        QVERIFY(watch.waitForFinished(5000));
        QCOMPARE(watch.exitStatus(), QProcess::NormalExit);
        // After SIGTERM the watch prints a summary of every display served: fresh changed, already
        // unchanged, silent failed.
        QCOMPARE(QString::fromLocal8Bit(watch.readAll()),
                 QStringLiteral("3 displays: 1 changed, 1 unchanged, 1 failed\n"));
        // One failed display is enough for exit code 1.
        QCOMPARE(watch.exitCode(), 1);
        // The silent display, still plugged in, was asked once at each speed and then left alone.
        QCOMPARE(silent.stop(), 0);
        // Two uploads, one per speed: the silent display, still present, was not asked again on
        // later polls.
        QCOMPARE(silent.log().count("upload"), 2);
    }

    void watchJson()
    {
        const QString file = fileWith("bench-json.vfd", bytesOf(shopImage()));
        const QString port = path("bench-json");
        // A display already plugged in when the watch starts is served at once.
        Simulator display;
        // The display exists before the watch starts, so the watch has no arrival to wait for.
        QVERIFY(display.start({"--link", port}));
        QProcess watch;
        QVERIFY(startCli(watch, {"apply", "--watch", "--json", "-p", port, file}));
        QTRY_VERIFY_WITH_TIMEOUT(watch.canReadLine(), 3000);
        const QJsonObject served = QJsonDocument::fromJson(watch.readLine()).object();
        // Keys are sorted; the watch adds "time" to the four keys that a one-off apply prints.
        QCOMPARE(served.keys(), (QStringList{"fields", "message", "port", "result", "time"}));
        QVERIFY(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d$").match(served["time"].toString()).hasMatch());
        QCOMPARE(served["port"].toString(), port);
        QCOMPARE(served["result"].toString(), QStringLiteral("changed"));

        ::kill(static_cast<pid_t>(watch.processId()), SIGINT);
        QVERIFY(watch.waitForFinished(5000));
        QCOMPARE(watch.exitCode(), 0);
        const QJsonObject summary = QJsonDocument::fromJson(watch.readAll()).object();
        // QJsonObject equality ignores key order, so this checks each count, not how the summary
        // was laid out.
        QCOMPARE(summary, (QJsonObject{{"displays", 1}, {"changed", 1}, {"unchanged", 0}, {"failed", 0}}));
    }
};

// Runs the test slots under a QCoreApplication, whose event loop QProcess and QTest's waits use.
QTEST_GUILESS_MAIN(TestCliApply)
#include "test_cli_apply.moc"
