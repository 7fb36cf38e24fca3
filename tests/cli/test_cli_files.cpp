// lumetra-cli's command line and the commands that need no display: show, check, defaults.
#include "CliHarness.h"

#include "tools/cli/CommandTable.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace CliHarness;

namespace {

// Returns a copy of bytes with the byte at offset set to value cut to a char, so 0xFF and 0x80 can
// be passed as int. offset must lie inside bytes.
QByteArray withByte(QByteArray bytes, int offset, int value)
{
    bytes[offset] = static_cast<char>(value);
    return bytes;
}

} // namespace

// Runs lumetra-cli as a process for each case and checks its exit code, standard output and
// standard error. The cases expect 0 for success, 1 for an invalid settings file, 2 for a usage
// error and 3 for a file, folder or device that cannot be used.
class TestCliFiles : public QObject, private ScratchFiles
{
    Q_OBJECT

private Q_SLOTS:
    // Each row is a command line that must fail as a usage error, paired with the first line of
    // standard error it must print.
    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");

        QTest::newRow("nothing") << QStringList{} << "lumetra-cli: no command given";
        QTest::newRow("unknown command") << QStringList{"send"} << "lumetra-cli: unknown command 'send'";
        // Options are known only after a command, so --port before any command is an unknown
        // option of lumetra-cli itself.
        QTest::newRow("option before command")
            << QStringList{"--port", "x"} << "lumetra-cli: unknown option '--port'";
        QTest::newRow("unknown option")
            << QStringList{"check", "--fast", "a.vfd"} << "lumetra-cli check: unknown option '--fast'";
        QTest::newRow("short option")
            << QStringList{"check", "-x", "a.vfd"} << "lumetra-cli check: unknown option '-x'";
        // Options belong to their commands: get and put take --port, show does not.
        QTest::newRow("option of another command")
            << QStringList{"show", "--port", "x", "a.vfd"} << "lumetra-cli show: unknown option '--port'";
        QTest::newRow("get without output")
            << QStringList{"get", "--port", "/dev/null"} << "lumetra-cli get: --output is required";
        QTest::newRow("get without port")
            << QStringList{"get", "--output", "a.vfd"} << "lumetra-cli get: --port is required";
        QTest::newRow("get from two ports")
            << QStringList{"get", "--port", "a", "--port", "b", "--output", "a.vfd"}
            << "lumetra-cli get: --port given more than once";
        QTest::newRow("put without file")
            << QStringList{"put", "--port", "x"} << "lumetra-cli put: FILE is missing";
        QTest::newRow("put without port")
            << QStringList{"put", "a.vfd"} << "lumetra-cli put: at least one --port is required";
        QTest::newRow("put two files") << QStringList{"put", "--port", "x", "a.vfd", "b.vfd"}
                                       << "lumetra-cli put: unexpected argument 'b.vfd'";
        // --baud accepts only 9600 and 19200.
        QTest::newRow("baud 4800") << QStringList{"put", "--port", "x", "--baud", "4800", "a.vfd"}
                                   << "lumetra-cli put: --baud must be 9600 or 19200, not '4800'";
        // A repeated option is refused even when both values are the same.
        QTest::newRow("baud twice") << QStringList{"put",         "--port",      "x",
                                                   "--baud=9600", "--baud=9600", "a.vfd"}
                                    << "lumetra-cli put: --baud given more than once";
        QTest::newRow("timeout zero")
            << QStringList{"put", "--port", "x", "--timeout-ms", "0", "a.vfd"}
            << "lumetra-cli put: --timeout-ms must be a whole number from 1 to 600000, not '0'";
        // "+5" is refused, because only plain digits count as a whole number.
        QTest::newRow("timeout signed")
            << QStringList{"put", "--port", "x", "--timeout-ms=+5", "a.vfd"}
            << "lumetra-cli put: --timeout-ms must be a whole number from 1 to 600000, not '+5'";
        QTest::newRow("value missing at the end")
            << QStringList{"defaults", "--output"} << "lumetra-cli defaults: --output needs a value";
        // "--output=" with nothing after the '=' counts the same as no value at all.
        QTest::newRow("empty value") << QStringList{"defaults", "--output="}
                                     << "lumetra-cli defaults: --output needs a value";
        QTest::newRow("flag with a value")
            << QStringList{"show", "--json=yes", "a.vfd"} << "lumetra-cli show: --json takes no value";
        // The message lists every accepted form. slow takes milliseconds up to 60000, so
        // "slow=60001" in the next row is one past the limit.
        QTest::newRow("unknown fault")
            << QStringList{"simulate", "--fault", "loud"}
            << "lumetra-cli simulate: --fault must be none, silent, wrong-response, "
               "bad-header, short-reply, bad-image, wrong-image or slow=MS with MS from 0 to 60000, "
               "not 'loud'";
        QTest::newRow("slow too slow")
            << QStringList{"simulate", "--fault=slow=60001"}
            << "lumetra-cli simulate: --fault must be none, silent, wrong-response, "
               "bad-header, short-reply, bad-image, wrong-image or slow=MS with MS from 0 to 60000, "
               "not 'slow=60001'";
        QTest::newRow("pace zero")
            << QStringList{"simulate", "--pace", "0"}
            << "lumetra-cli simulate: --pace must be a whole number from 1 to 4000000, not '0'";
        // --version takes nothing after it, not even a command.
        QTest::newRow("version with more")
            << QStringList{"--version", "get"} << "lumetra-cli: unexpected argument 'get'";
        // "-pb" is -p with the value "b" attached, so it gives the port a second time.
        QTest::newRow("short port twice") << QStringList{"get", "-p", "a", "-pb", "-o", "a.vfd"}
                                          << "lumetra-cli get: --port given more than once";
        QTest::newRow("short value missing at the end")
            << QStringList{"defaults", "-o"} << "lumetra-cli defaults: --output needs a value";
        // An attached short value is checked like a long one, so "-b4800" is --baud 4800.
        QTest::newRow("short value attached") << QStringList{"put", "-p", "x", "-b4800", "a.vfd"}
                                              << "lumetra-cli put: --baud must be 9600 or 19200, not '4800'";
        QTest::newRow("short timeout checked")
            << QStringList{"get", "-p", "x", "-t", "0", "-o", "a.vfd"}
            << "lumetra-cli get: --timeout-ms must be a whole number from 1 to 600000, not '0'";
        QTest::newRow("short option of another command")
            << QStringList{"show", "-p", "x", "a.vfd"} << "lumetra-cli show: unknown option '-p'";
        QTest::newRow("flag has no short form")
            << QStringList{"show", "-j", "a.vfd"} << "lumetra-cli show: unknown option '-j'";
        // Names of the form Com plus a number are refused unless they are Com1 to Com8, in any
        // letter case. Com9, com0, COM10 and Com01 are each refused, Com01 even though its number
        // is 1.
        QTest::newRow("Com9") << QStringList{"get", "--port", "Com9", "-o", "a.vfd"}
                              << "lumetra-cli get: --port Com9: the ports are named Com1 to Com8; any other "
                                 "port is given by its "
                                 "device path";
        // A bad port name is reported even when it follows a good port.
        QTest::newRow("com0 among good ports") << QStringList{"put", "-p", "/dev/null", "-p", "com0", "a.vfd"}
                                               << "lumetra-cli put: --port com0: the ports are named Com1 to "
                                                  "Com8; any other port is given by its "
                                                  "device path";
        QTest::newRow("COM10") << QStringList{"put", "--port=COM10", "a.vfd"}
                               << "lumetra-cli put: --port COM10: the ports are named Com1 to Com8; any "
                                  "other port is given by its "
                                  "device path";
        QTest::newRow("Com01")
            << QStringList{"get", "-pCom01", "-o", "a.vfd"}
            << "lumetra-cli get: --port Com01: the ports are named Com1 to Com8; any other "
               "port is given by its device path";
        // help takes at most one command name, and that command must exist.
        QTest::newRow("help for no such command")
            << QStringList{"help", "send"} << "lumetra-cli help: unknown command 'send'";
        QTest::newRow("help for two commands")
            << QStringList{"help", "get", "put"} << "lumetra-cli help: unexpected argument 'put'";
    }

    // Besides the first line, the second line of standard error must start the usage text, and
    // nothing may go to standard output.
    void usageErrors()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);

        const Run run = runCli(arguments);
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 2);
        const QStringList lines = run.err.split(QLatin1Char('\n'));
        QCOMPARE(lines.value(0), message);
        QVERIFY2(lines.value(1).startsWith("Usage: lumetra-cli"), qPrintable(run.err));
        QVERIFY(run.out.isEmpty());
    }

    // Each row gives the arguments and the start of standard output. Help and version print to
    // standard output and exit with 0.
    void helpAndVersion_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("start");

        QTest::newRow("general") << QStringList{"--help"} << "Usage: lumetra-cli COMMAND [OPTIONS]";
        QTest::newRow("put")
            << QStringList{"put", "--help"}
            << "Usage: lumetra-cli put --port DEVICE [--port DEVICE ...] [--baud 9600|19200] "
               "[--timeout-ms N] FILE";
        // Help wins over whatever else is wrong on the line.
        QTest::newRow("get with bad options")
            << QStringList{"get", "--baud", "1", "-h"} << "Usage: lumetra-cli get --port DEVICE";
        QTest::newRow("simulate") << QStringList{"simulate", "--help"}
                                  << "Usage: lumetra-cli simulate [--image FILE]";
        // The expected text is joined at compile time with LUMETRA_VERSION, so the whole version
        // line must match, newline included.
        QTest::newRow("version") << QStringList{"--version"} << "lumetra-cli " LUMETRA_VERSION "\n";
        QTest::newRow("help alone") << QStringList{"help"} << "Usage: lumetra-cli COMMAND [OPTIONS]";
        // "help help" prints the general usage, the same as help alone.
        QTest::newRow("help help") << QStringList{"help", "help"} << "Usage: lumetra-cli COMMAND [OPTIONS]";
        QTest::newRow("short options listed")
            << QStringList{"help", "get"} << "Usage: lumetra-cli get --port DEVICE";
    }

    void helpAndVersion()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, start);

        const Run run = runCli(arguments);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.startsWith(start), qPrintable(run.out));
        QVERIFY(run.err.isEmpty());
    }

    // "help COMMAND" and "COMMAND --help" print the same, for every command.
    void helpCommandIsCommandHelp_data()
    {
        QTest::addColumn<QString>("command");
        for (const char* command : {"get", "put", "show", "check", "defaults", "simulate"})
            QTest::newRow(command) << command;
    }

    // The two outputs are compared whole, so any difference between "help COMMAND" and "COMMAND
    // --help" fails. Each help must also list -h, --help.
    void helpCommandIsCommandHelp()
    {
        QFETCH(QString, command);
        const Run viaHelp = runCli({"help", command});
        const Run viaOption = runCli({command, "--help"});
        QCOMPARE(viaHelp.exitCode, 0);
        QCOMPARE(viaHelp.out, viaOption.out);
        QVERIFY(viaHelp.err.isEmpty());
        QVERIFY2(viaHelp.out.contains("  -h, --help"), qPrintable(viaHelp.out));
    }

    // Each row lists option lines that must appear in the command's help, short form first.
    void shortOptionsListedInHelp_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("get") << "get"
                             << QStringList{"-p, --port DEVICE", "-b, --baud 9600|19200",
                                            "-t, --timeout-ms N", "-o, --output FILE"};
        QTest::newRow("put") << "put"
                             << QStringList{"-p, --port DEVICE", "-b, --baud 9600|19200",
                                            "-t, --timeout-ms N"};
        QTest::newRow("defaults") << "defaults" << QStringList{"-o, --output FILE"};
    }

    void shortOptionsListedInHelp()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, lines);
        const QString help = runCli({command, "--help"}).out;
        // The newline and two spaces before each line make it match only at the start of an option
        // line, not inside other text.
        for (const QString& line : lines)
            QVERIFY2(help.contains("\n  " + line), qPrintable(help));
    }

    // Each row gives a file's bytes, the exit code of check, and the exact standard output and
    // error. '@' in the error is replaced with the file's path.
    void check_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");

        const QByteArray defaults = bytesOf(factoryDefaultImage());
        QTest::newRow("factory defaults") << defaults << 0 << "OK\n"
                                          << "";
        // As "Load" right after start: the rest of the image is zero, which passes.
        QTest::newRow("10-byte file") << QByteArray::fromHex("AA000100050002414243") << 0 << "OK\n"
                                      << "";
        // An empty file reads as all zeros, so it fails at byte 0, the header, with 0x00.
        QTest::newRow("empty file") << QByteArray() << 1 << ""
                                    << "lumetra-cli check: \"@\" is not a settings file (0 bytes)\n"
                                       "Data2 Error: byte 0 (header) is 0x00, must be 0xAA\n";
        // A file whose header is not 0xAA is first said not to be a settings file, with its size,
        // before the check's own message.
        QTest::newRow("header 0x09") << withByte(defaults, 0, 0x09) << 1 << ""
                                     << "lumetra-cli check: \"@\" is not a settings file (127 bytes)\n"
                                        "Data2 Error: byte 0 (header) is 0x09, must be 0xAA\n";
        // Two bytes, the header and a zero, pass, because the missing bytes read as zero.
        QTest::newRow("short file cut in a field") << QByteArray::fromHex("AA00") << 0 << "OK\n"
                                                   << "";
        // 36 is 0x24, one past the highest character type, 0x23. The error names the field by its
        // DataN number and its byte.
        QTest::newRow("character type 36")
            << withByte(defaults, 4, 36) << 1 << ""
            << "Data6 Error: byte 4 (character type) is 0x24, must be 0x00 to 0x23\n";
        QTest::newRow("command mode 0xFF")
            << withByte(defaults, 6, 0xFF) << 1 << ""
            << "Data8 Error: byte 6 (command mode) is 0xFF, must be 0x00 to 0x09\n";
        // Byte 68 is the pass-through mode, which allows 0 to 2.
        QTest::newRow("passthru 3")
            << withByte(defaults, 68, 3) << 1 << ""
            << "Data10 Error: byte 68 (pass-through mode) is 0x03, must be 0x00 to 0x02\n";
        // User-defined characters start at byte 69 and take six bytes each, code first, so 69 + 6
        // * 8 = 117 is the code of character 9. 0x80 is above the highest allowed code, 0x7F.
        QTest::newRow("user char code 0x80") << withByte(defaults, 69 + 6 * 8, 0x80) << 1 << ""
                                             << "Data13 Error: byte 117 (code of "
                                                "user-defined character 9) is 0x80, must be "
                                                "0x00 or 0x20 to 0x7F\n";
        // Byte 126 lies in the reserved tail, which the check does not limit, so 0xFF passes.
        QTest::newRow("tail holds anything") << withByte(defaults, 126, 0xFF) << 0 << "OK\n"
                                             << "";
    }

    // The row's bytes go to a scratch file, and '@' in the expected error becomes that file's path
    // before comparing.
    void check()
    {
        QFETCH(QByteArray, contents);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);

        const QString file = fileWith("check.vfd", contents);
        const Run run = runCli({"check", file});
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(run.out, out);
        QCOMPARE(run.err, QString(err).replace(QLatin1Char('@'), file));
    }

    // Each row gives a kind of unusable file, an exit code, and text the error must contain. Exit
    // 3 is for anything that cannot be opened or is not a regular file. Exit 1 is for a readable
    // file one byte too long.
    void badFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");

        QTest::newRow("missing") << "missing" << 3 << "No such file or directory";
        QTest::newRow("folder") << "folder" << 3 << "it is a folder, not a settings file";
        QTest::newRow("pipe with no writer") << "fifo" << 3 << "it is a pipe, not a settings file";
        QTest::newRow("device") << "device" << 3 << "it is a device, not a settings file";
        QTest::newRow("128 bytes") << "long" << 1 << "holds 128 bytes, and a settings file holds at most 127";
        QTest::newRow("unreadable") << "unreadable" << 3 << "Permission denied";
    }

    // Every command that reads a settings file meets them the same way, without hanging.
    void badFiles()
    {
        QFETCH(QString, kind);
        QFETCH(int, exitCode);
        QFETCH(QString, message);

        // "missing" is left uncreated. The other kinds are made below: a folder, a fifo with no
        // writer (which blocks an open for reading), /dev/null as the device, 127 factory bytes
        // plus a zero byte for 128, or a file with no permissions.
        QString file = path(kind);
        if (kind == "folder")
            QVERIFY(QDir(m_dir.path()).mkpath(kind));
        else if (kind == "fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        else if (kind == "device")
            file = QStringLiteral("/dev/null");
        else if (kind == "long")
            fileWith(kind, bytesOf(factoryDefaultImage()) + QByteArray(1, '\0'));
        else if (kind == "unreadable") {
            // Permission bits do not stop root from reading, so this case cannot fail as expected
            // when run as root.
            if (::geteuid() == 0)
                QSKIP("root reads any file");
            fileWith(kind, bytesOf(factoryDefaultImage()));
            // Mode 0 removes every permission, so opening the file for reading fails with
            // Permission denied.
            QCOMPARE(::chmod(QFile::encodeName(file).constData(), 0), 0);
        }

        // Four commands that read a settings file. put gets /dev/null as its port, so its command
        // line is otherwise complete.
        const QList<QStringList> commands{
            {"check", file}, {"show", file}, {"show", "--json", file}, {"put", "--port", "/dev/null", file}};
        for (const QStringList& command : commands) {
            // The 10-second limit turns a hang, such as one on the fifo, into run.finished being
            // false instead of a stalled test.
            const Run run = runCli(command, 10000);
            QVERIFY2(run.finished, qPrintable(command.join(' ')));
            QCOMPARE(run.exitCode, exitCode);
            // Each error starts with the command's own name and includes the path, and nothing
            // goes to standard output.
            QVERIFY2(run.err.startsWith("lumetra-cli " + command.front() + ": "), qPrintable(run.err));
            QVERIFY2(run.err.contains(message), qPrintable(run.err));
            QVERIFY(run.err.contains(file));
            QVERIFY(run.out.isEmpty());
        }
    }

    // Character 1 gets code 0x41 and 0x7F as its first column. Its other columns stay zero from
    // the factory image.
    void showText()
    {
        SettingsImage image = factoryDefaultImage();
        image[ImageOffset::UserChars] = 0x41;
        image[ImageOffset::UserChars + 1] = 0x7F;
        const Run run = runCli({"show", fileWith("show.vfd", bytesOf(image))});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.err.isEmpty());
        QVERIFY(
            run.out.startsWith("Character type: 0 USA/EUROPE(Default)\nCommand mode: 1 EPSON(Default)\n"));
        QVERIFY(
            run.out.contains("User-defined character 1: code 0x41 'A', columns 7F 00 00 00 00\n  #....\n"));
        // Only the one character with a code is drawn.
        const QStringList grid = run.out.split('\n').filter(QRegularExpression("^  [.#]{5}$"));
        // Each drawn character takes seven lines of five '.' or '#', so seven matching lines mean
        // exactly one grid.
        QCOMPARE(grid.size(), 7);
    }

    // The report comes first, whole; the fault follows on stderr.
    void showInvalidFile_data()
    {
        QTest::addColumn<bool>("json");
        QTest::newRow("text") << false;
        QTest::newRow("json") << true;
    }

    void showInvalidFile()
    {
        QFETCH(bool, json);
        // Byte 4 set to 36 is no known character type. The whole report still goes to standard
        // output, with the entry shown as having no name (null in JSON). The check's error goes to
        // standard error, with exit 1.
        const QByteArray bad = withByte(bytesOf(factoryDefaultImage()), 4, 36);
        QStringList arguments{"show", fileWith("bad.vfd", bad)};
        if (json)
            arguments << "--json";
        const Run run = runCli(arguments);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err, QStringLiteral("Data6 Error: byte 4 (character type) is 0x24, must be 0x00 "
                                         "to 0x23\n"));
        if (json) {
            const QJsonObject object = QJsonDocument::fromJson(run.out.toUtf8()).object();
            QCOMPARE(object.value("character_type").toObject(),
                     (QJsonObject{{"index", 36}, {"name", QJsonValue()}}));
        } else {
            QVERIFY(run.out.startsWith("Character type: 36 (no such entry)\n"));
        }
    }

    // A text file, or a file of the right size without the header, given to every command that
    // reads a settings file (from the command table, and diff's two sides): the file is named, and
    // said not to be a settings file, before the check's own message.
    void notASettingsFileIsSaidSo_data()
    {
        // Rows come from the command table: one command line for every command that reads a
        // settings file, with "@" standing for the file.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("said");
        // "hello world\n" is 12 bytes, while the headless image keeps all 127 bytes with header
        // 0x55. The size in the message tells the two apart.
        const QByteArray text("hello world\n");
        const QByteArray headless = withByte(bytesOf(factoryDefaultImage()), 0, 0x55);
        for (const CliCommandTable::CommandSyntax& entry : CliCommandTable::commands()) {
            QStringList arguments{QString::fromLatin1(entry.name)};
            // A command with --port gets /dev/null, so a port is present.
            if (CliCommandTable::findOption(entry, QStringLiteral("port")))
                arguments << "--port"
                          << "/dev/null";
            // The file goes where the command takes it: as FILE, as --from with "@out" as the
            // --output target, or as both sides of diff. Commands that take no file are skipped.
            if (entry.positional && QLatin1String(entry.positional) == QLatin1String("FILE"))
                arguments << "@";
            else if (CliCommandTable::findOption(entry, QStringLiteral("from")))
                arguments << "--output"
                          << "@out"
                          << "--from"
                          << "@";
            else if (entry.command == CliCommand::Diff)
                arguments = QStringList{"diff", "@", "@"};
            else
                continue;
            QTest::addRow("%s, text", entry.name) << arguments << text << "12 bytes";
            QTest::addRow("%s, no header", entry.name) << arguments << headless << "127 bytes";
        }
    }

    void notASettingsFileIsSaidSo()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, contents);
        QFETCH(QString, said);
        const QString file = fileWith("notes.txt", contents);
        // "@out" must be replaced before "@"; replacing "@" first would turn "@out" into the
        // file's path followed by "out".
        arguments.replaceInStrings(QStringLiteral("@out"), path("out.vfd"));
        arguments.replaceInStrings(QStringLiteral("@"), file);
        const Run run = runCli(arguments);
        const QString named = QStringLiteral("lumetra-cli %1: \"%2\" is not a settings file (%3)\n")
                                  .arg(arguments.front(), file, said);
        // The "not a settings file" line must come earlier in standard error than the check's own
        // Data2 header error.
        const qsizetype at = run.err.indexOf(named);
        QVERIFY2(at >= 0, qPrintable(run.err));
        QVERIFY2(run.err.indexOf(QStringLiteral("Data2 Error: byte 0 (header)")) > at, qPrintable(run.err));
        // A command given --output must not create its target when its source fails.
        QVERIFY(!QFileInfo::exists(path("out.vfd")));
    }

    // A device named without /dev/, where /dev holds it: every command that takes a port says
    // which path was meant.
    void portUnderDevIsSuggested_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // One row for each command that has a --port option, each given the bare name "null" and a
        // 100 ms timeout.
        for (const CliCommandTable::CommandSyntax& entry : CliCommandTable::commands()) {
            if (!CliCommandTable::findOption(entry, QStringLiteral("port")))
                continue;
            QStringList arguments{QString::fromLatin1(entry.name), "--port", "null", "--timeout-ms", "100"};
            // get also needs --output, and diff or a command taking FILE needs a settings file, so
            // the command line is otherwise complete.
            if (entry.command == CliCommand::Get)
                arguments << "--output"
                          << "never.vfd";
            else if (entry.command == CliCommand::Diff ||
                     (entry.positional && QLatin1String(entry.positional) == QLatin1String("FILE")))
                arguments << "@";
            QTest::newRow(entry.name) << arguments;
        }
    }

    void portUnderDevIsSuggested()
    {
        QFETCH(QStringList, arguments);
        arguments.replaceInStrings(QStringLiteral("@"), fileWith("shop.vfd", bytesOf(factoryDefaultImage())));
        QProcess process;
        // The CLI runs in the scratch folder, where nothing is named "null", so only /dev/null can
        // be meant.
        process.setWorkingDirectory(m_dir.path());
        process.start(QStringLiteral(LUMETRA_CLI_PATH), arguments);
        const Run run = awaitRun(process, 10000);
        // The message is searched for in both streams together, so the check passes whichever
        // stream the command uses.
        QVERIFY2((run.out + run.err)
                     .contains(QStringLiteral("the device does not exist. Did you mean /dev/null?")),
                 qPrintable(run.out + run.err));
        QCOMPARE(run.exitCode, 3);
    }

    // Only ten bytes are given. The rest of the 127 reads as zero, which is noted on standard
    // error while the exit code stays 0.
    void showShortFileReadsTheRestAsZero()
    {
        const QString file = fileWith("short.vfd", QByteArray::fromHex("AA000100050002414243"));
        const Run run = runCli({"show", "--json", file});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err,
                 "lumetra-cli show: \"" + file + "\" holds 10 of 127 bytes; the rest reads as zero\n");
        const QJsonObject object = QJsonDocument::fromJson(run.out.toUtf8()).object();
        QCOMPARE(object.value("baud_rate").toObject().value("index").toInt(), 1);
        // Welcome message 1 is 20 bytes, shown as 40 hex digits: the three given bytes 41 42 43,
        // then 17 zero bytes, which make 34 zeros.
        QCOMPARE(object.value("welcome1").toString(),
                 QStringLiteral("414243") + QString(34, QLatin1Char('0')));
        // The tail is four zero bytes, shown as eight hex digits.
        QCOMPARE(object.value("tail").toString(), QStringLiteral("00000000"));
    }

    // - reads standard input, as a file of the same bytes would be read.
    void standardInput_data()
    {
        // Each row gives the arguments with "-", the bytes fed to standard input, the exit code,
        // the start of standard output and the exact error.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("outStart");
        QTest::addColumn<QString>("err");

        const QByteArray defaults = bytesOf(factoryDefaultImage());
        QTest::newRow("check") << QStringList{"check", "-"} << defaults << 0 << "OK\n"
                               << "";
        QTest::newRow("check a bad header")
            << QStringList{"check", "-"} << withByte(defaults, 0, 0x09) << 1 << ""
            << "lumetra-cli check: standard input is not a settings file (127 bytes)\n"
               "Data2 Error: byte 0 (header) is 0x09, must be 0xAA\n";
        QTest::newRow("check nothing")
            << QStringList{"check", "-"} << QByteArray() << 1 << ""
            << "lumetra-cli check: standard input is not a settings file (0 bytes)\n"
               "Data2 Error: byte 0 (header) is 0x00, must be 0xAA\n";
        QTest::newRow("show short")
            << QStringList{"show", "-"} << QByteArray::fromHex("AA000100050002414243") << 0
            << "Character type: 5 Sweden(PC858)\n"
            << "lumetra-cli show: standard input holds 10 of 127 bytes; the rest reads as zero\n";
        // One byte too many: from standard input the message says "more than 127 bytes" instead of
        // giving a count.
        QTest::newRow("show 128 bytes") << QStringList{"show", "--json", "-"} << defaults + '\0' << 1 << ""
                                        << "lumetra-cli show: Cannot load standard input: it holds more than "
                                           "127 bytes, and a settings file "
                                           "holds at most 127\n";
        // A megabyte, 1 << 20 bytes, gets the same message as 128 bytes.
        QTest::newRow("check a megabyte")
            << QStringList{"check", "-"} << QByteArray(1 << 20, '\xAA') << 1 << ""
            << "lumetra-cli check: Cannot load standard input: it holds more than "
               "127 bytes, and a settings file holds at most 127\n";
    }

    void standardInput()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        QFETCH(int, exitCode);
        QFETCH(QString, outStart);
        QFETCH(QString, err);

        const Run run = runCliWithInput(arguments, input);
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(run.out.left(outStart.size()), outStart);
        QCOMPARE(run.err, err);
        // "-" must never be taken as a file name in the working folder.
        QVERIFY(!QFileInfo::exists(QStringLiteral("-")));
    }

    void defaultsToStandardOutput()
    {
        // "-o -" writes the image to standard output. rawOut holds those bytes as they are, and
        // feeding them back to check through "-" must give OK.
        const Run defaults = runCli({"defaults", "-o", "-"});
        QCOMPARE(defaults.exitCode, 0);
        QCOMPARE(defaults.rawOut, bytesOf(factoryDefaultImage()));
        QVERIFY(defaults.err.isEmpty());
        QVERIFY(!QFileInfo::exists(QStringLiteral("-")));
        QCOMPARE(runCliWithInput({"check", "-"}, defaults.rawOut).out, QStringLiteral("OK\n"));
    }

    // The "-o=" row marks the attached form "-oFILE", which the test below builds without an '='.
    void defaultsWritesTheFactoryImage_data()
    {
        QTest::addColumn<QString>("form");
        QTest::newRow("--output FILE") << "--output";
        QTest::newRow("-o FILE") << "-o";
        QTest::newRow("-oFILE") << "-o=";
    }

    void defaultsWritesTheFactoryImage()
    {
        QFETCH(QString, form);
        // The file starts with other contents, so a pass shows that defaults replaces it whole.
        const QString file = fileWith("defaults.vfd", "old contents");
        const QStringList arguments =
            form == "-o=" ? QStringList{"defaults", "-o" + file} : QStringList{"defaults", form, file};
        const Run run = runCli(arguments);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(readFile(file), bytesOf(factoryDefaultImage()));
        QCOMPARE(runCli({"check", file}).out, QStringLiteral("OK\n"));
    }

    // Targets that cannot be written: a path under folders that do not exist, and a path that is
    // itself a folder.
    void defaultsCannotWrite_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("missing folder") << "no/such/folder/defaults.vfd";
        QTest::newRow("a folder") << "folder-target";
    }

    void defaultsCannotWrite()
    {
        QFETCH(QString, target);
        if (target == "folder-target")
            QVERIFY(QDir(m_dir.path()).mkpath(target));
        const Run run = runCli({"defaults", "--output", path(target)});
        // A failed write exits with 3, and the error names the target path.
        QCOMPARE(run.exitCode, 3);
        QVERIFY2(run.err.startsWith("lumetra-cli defaults: Cannot"), qPrintable(run.err));
        QVERIFY(run.err.contains(path(target)));
    }
};

QTEST_GUILESS_MAIN(TestCliFiles)
#include "test_cli_files.moc"
