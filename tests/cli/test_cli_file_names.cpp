// File and port names that are not UTF-8, given to every command that takes a file or a port, the
// commands and their options taken from the command table: each name reaches the system as the
// bytes given, and no message or warning comes of it.
#include "CliHarness.h"

#include "tools/cli/CommandTable.h"

#include <QDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace CliHarness;

namespace {

// The value of an option that names a file, a path to be made, or a port.
enum class NameKind
{
    None,
    File,
    Path,
    Port,
};

NameKind kindOf(const char* value)
{
    if (!value)
        return NameKind::None;
    const QLatin1String text(value);
    if (text == QLatin1String("DEVICE"))
        return NameKind::Port;
    if (text == QLatin1String("PATH"))
        return NameKind::Path;
    if (text == QLatin1String("FILE") || text == QLatin1String("SOURCE") ||
        text.endsWith(QLatin1String(".png")))
        return NameKind::File;
    return NameKind::None;
}

bool exists(const QByteArray& path)
{
    struct stat status
    {
    };
    return ::lstat(path.constData(), &status) == 0;
}

} // namespace

class TestCliFileNames : public QObject, private ScratchFiles
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QVERIFY(m_dir.isValid()); }

    void everyCommandTakesTheBytesGiven_data()
    {
        QTest::addColumn<QString>("command");
        for (const CliCommandTable::CommandSyntax& entry : CliCommandTable::commands()) {
            const bool takesName =
                (entry.positional && QLatin1String(entry.positional) == QLatin1String("FILE")) ||
                std::any_of(entry.options.begin(), entry.options.end(),
                            [](const auto& option) { return kindOf(option.value) != NameKind::None; });
            if (takesName)
                QTest::newRow(entry.name) << QString::fromLatin1(entry.name);
        }
    }

    void everyCommandTakesTheBytesGiven()
    {
        QFETCH(QString, command);
        const CliCommandTable::CommandSyntax& entry = *CliCommandTable::find(command);
        // A folder of the command's own, in which the command runs.
        QVERIFY(QDir(m_dir.path()).mkdir(command));
        const QString where = path(command);
        const QByteArray folder = QFile::encodeName(where);
        const QByteArray image = bytesOf(factoryDefaultImage());

        // Each name is the option's own with an e-acute in Latin-1, which is no UTF-8.
        QByteArray line = "cd \"$1\" && exec timeout -s TERM 3 \"$0\" " + command.toLatin1();
        QList<QByteArray> files;
        QList<QByteArray> paths;
        std::vector<std::unique_ptr<Simulator>> displays;
        const auto addName = [&](const QByteArray& option, const QByteArray& name) {
            line += (option.isEmpty() ? QByteArray() : " --" + option) + " \"$(printf '" + name + "\\351')\"";
            return name + '\xe9';
        };
        for (const CliCommandTable::CommandOption& option : entry.options) {
            const NameKind kind = kindOf(option.value);
            const QByteArray name = option.name;
            const int times = kind == NameKind::Port && option.repeatable ? 2 : 1;
            for (int i = 0; i < times && kind != NameKind::None; ++i) {
                const QByteArray given = addName(name, name + QByteArray::number(i));
                if (kind == NameKind::Port) {
                    displays.push_back(std::make_unique<Simulator>());
                    QVERIFY(displays.back()->start());
                    QCOMPARE(::symlink(QFile::encodeName(displays.back()->device()).constData(),
                                       (folder + '/' + given).constData()),
                             0);
                } else if (kind == NameKind::File) {
                    files << given;
                } else {
                    paths << given;
                }
            }
        }
        if (entry.positional && QLatin1String(entry.positional) == QLatin1String("FILE"))
            files << addName({}, "positional");
        // Files to read are settings files; those to be written are replaced.
        for (const QByteArray& file : files) {
            const int fd = ::open((folder + '/' + file).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            QVERIFY(fd >= 0);
            QCOMPARE(::write(fd, image.constData(), static_cast<size_t>(image.size())),
                     ssize_t(image.size()));
            ::close(fd);
        }

        QProcess shell;
        shell.setProgram(QStringLiteral("/bin/bash"));
        shell.setArguments(
            {QStringLiteral("-c"), QString::fromLatin1(line), QStringLiteral(LUMETRA_CLI_PATH), where});
        shell.start();
        const Run run = awaitRun(shell, 20000);
        QVERIFY(run.finished);
        // 124: stopped by timeout's SIGTERM, as a command that serves until stopped is.
        const bool serves = QLatin1String(entry.help).contains(QLatin1String("until interrupted"));
        QVERIFY2(run.exitCode == 0 || (serves && run.exitCode == 124),
                 qPrintable(QStringLiteral("%1: %2").arg(run.exitCode).arg(run.err)));
        if (!serves)
            QCOMPARE(run.err, QString());
        QVERIFY2(!run.err.contains(QLatin1String("QFile")) && !run.err.contains(QLatin1String("Cannot")),
                 qPrintable(run.err));
        for (const QByteArray& file : files + paths)
            QVERIFY2(exists(folder + '/' + file) || paths.contains(file), file.constData());
        // Nothing made under the name Qt would have turned it into.
        for (const QString& entryName : QDir(where).entryList(QDir::AllEntries | QDir::System))
            QVERIFY2(!entryName.contains(QChar(0xFFFD)), qPrintable(entryName));
    }

    // A display that appears under such a name is seen, and served.
    void watchSeesADisplayUnderSuchAName()
    {
        const QString file = fileWith(QStringLiteral("bench.vfd"), bytesOf(factoryDefaultImage()));
        QProcess watch;
        watch.setProgram(QStringLiteral("/bin/bash"));
        watch.setArguments({QStringLiteral("-c"),
                            QStringLiteral("cd \"$1\" && exec \"$0\" apply --watch --timeout-ms 1500 -p "
                                           "\"$(printf 'bench\\351')\" \"$2\""),
                            QStringLiteral(LUMETRA_CLI_PATH), m_dir.path(), file});
        watch.start();
        QVERIFY(watch.waitForStarted());
        Simulator display;
        QVERIFY(display.start());
        QCOMPARE(::symlink(QFile::encodeName(display.device()).constData(),
                           (QFile::encodeName(m_dir.path()) + "/bench\xe9").constData()),
                 0);
        QTRY_VERIFY_WITH_TIMEOUT(watch.canReadLine(), 5000);
        const QByteArray served = watch.readLine();
        QVERIFY2(served.endsWith(" bench\xe9: unchanged\n"), served.constData());
        watch.terminate();
        QVERIFY(watch.waitForFinished(5000));
        const QByteArray summary = watch.readAll();
        QVERIFY2(summary.contains("1 displays: 0 changed, 1 unchanged, 0 failed"), summary.constData());
    }
};

QTEST_GUILESS_MAIN(TestCliFileNames)
#include "test_cli_file_names.moc"
