// The help, the shell completion and the package, each held against the command table: every
// usage line lists every option of its command, the completion offers each option once and no
// picture where a settings file is read, and the package recommends what the completion needs.
#include "CliHarness.h"

#include "tools/cli/CommandTable.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace CliHarness;

namespace {

// This file's folder is tests/cli; the project is two up.
QString sourceFile(const QString& relative)
{
    // Resolves against the folder in `__FILE__` as the compiler was given it, so the test finds
    // the packaging files from the source tree, not from the build tree. If that path is relative,
    // the result is relative to the working directory.
    return QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("../../") + relative);
}

// The completion run as bash-completion runs it, with minimal stand-ins for its two helpers; the
// words are completed in folder, the last one being completed.
QStringList complete(const QStringList& words, const QString& folder)
{
    // The two helpers set just what the completion reads: `words`, `cword`, `cur`, `prev` and
    // `split`. `_filedir` with an extension keeps only names ending in `.ext`, and `IFS` set to a
    // newline keeps names with blanks whole. After `shift 2` the remaining arguments are the
    // words, so `COMP_CWORD` is the index of the last one.
    const QString script = QStringLiteral(R"sh(
_init_completion() { words=("${COMP_WORDS[@]}"); cword=$COMP_CWORD; cur=${words[cword]}; prev=${words[cword-1]}; split=false; }
_filedir() { local IFS=$'\n'; if [[ -n $1 ]]; then COMPREPLY=($(compgen -f -X "!*.$1" -- "$cur")); else COMPREPLY=($(compgen -f -- "$cur")); fi; }
source "$1"
cd "$2"
shift 2
COMP_WORDS=("$@")
COMP_CWORD=$(($# - 1))
_lumetra_cli "$LUMETRA_CLI"
printf '%s\n' "${COMPREPLY[@]}"
)sh");
    QProcess bash;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The completion gets the binary's path as the first argument of `_lumetra_cli`, through
    // `$LUMETRA_CLI` in the script.
    environment.insert(QStringLiteral("LUMETRA_CLI"), QStringLiteral(LUMETRA_CLI_PATH));
    bash.setProcessEnvironment(environment);
    // The word after the script becomes `$0`, so the completion file is `$1`, the folder is `$2`
    // and the words follow.
    bash.start(QStringLiteral("/bin/bash"),
               QStringList{QStringLiteral("-c"), script, QStringLiteral("bash"),
                           sourceFile(QStringLiteral("packaging/lumetra-cli.bash-completion")), folder} +
                   words);
    const Run run = awaitRun(bash, 10000);
    // Errors from bash are only logged; the comparison in the caller decides the test.
    if (!run.err.isEmpty())
        qWarning("%s", qPrintable(run.err));
    // With an empty `COMPREPLY`, `printf '%s\n'` still prints one empty line; `SkipEmptyParts`
    // turns that into an empty list.
    return run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TestCliHelpAndCompletion : public QObject, private ScratchFiles
{
    Q_OBJECT

    static void everyCommand()
    {
        // One row per entry of the command table, named by the command, so a command added to the
        // table is tested by both row-driven tests below.
        QTest::addColumn<QString>("command");
        for (const CliCommandTable::CommandSyntax& entry : CliCommandTable::commands())
            QTest::newRow(entry.name) << QString::fromLatin1(entry.name);
    }

private Q_SLOTS:
    // Runs before every test function; each needs the scratch folder.
    void init() { QVERIFY(m_dir.isValid()); }

    void usageLineListsEveryOption_data() { everyCommand(); }
    void usageLineListsEveryOption()
    {
        QFETCH(QString, command);
        const Run run = runCli({command, QStringLiteral("--help")});
        QCOMPARE(run.exitCode, 0);
        const QString usage = run.out.section(QLatin1Char('\n'), 0, 0);
        // Each option must be followed by a blank, `]`, `|` or the end of the line. This keeps
        // `--welcome1` from being found inside `--welcome1-hex`.
        for (const CliCommandTable::CommandOption& option : CliCommandTable::find(command)->options)
            QVERIFY2(usage.contains(QStringLiteral("--%1 ").arg(QLatin1String(option.name))) ||
                         usage.contains(QStringLiteral("--%1]").arg(QLatin1String(option.name))) ||
                         usage.contains(QStringLiteral("--%1|").arg(QLatin1String(option.name))) ||
                         usage.endsWith(QStringLiteral("--%1").arg(QLatin1String(option.name))),
                     qPrintable(QStringLiteral("--%1 is not in: %2").arg(QLatin1String(option.name), usage)));
    }

    void completionOffersEachOptionOnce_data() { everyCommand(); }
    void completionOffersEachOptionOnce()
    {
        QFETCH(QString, command);
        // `--help` is offered for every command besides the table's options. Sorting both lists
        // makes order irrelevant, but a name offered twice still fails the comparison.
        QStringList expected{QStringLiteral("--help")};
        for (const CliCommandTable::CommandOption& option : CliCommandTable::find(command)->options)
            expected << QStringLiteral("--%1").arg(QLatin1String(option.name));
        expected.sort();
        // Completing the word `--` right after the command.
        QStringList offered =
            complete({QStringLiteral("lumetra-cli"), command, QStringLiteral("--")}, m_dir.path());
        offered.sort();
        QCOMPARE(offered, expected);
    }

    void completionOffersPicturesOnlyAfterPng_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QStringList>("offered");
        // The empty last word completes from nothing; a settings file is offered here, never
        // `old.png`.
        QTest::newRow("show FILE") << QStringList{"show", ""} << QStringList{"shop.vfd"};
        QTest::newRow("check FILE") << QStringList{"check", ""} << QStringList{"shop.vfd"};
        QTest::newRow("show --png") << QStringList{"show", "shop.vfd", "--png", ""} << QStringList{"old.png"};
    }

    void completionOffersPicturesOnlyAfterPng()
    {
        QFETCH(QStringList, words);
        QFETCH(QStringList, offered);
        // Only the names matter to the completion; the picture's contents are never read.
        fileWith(QStringLiteral("shop.vfd"), bytesOf(factoryDefaultImage()));
        fileWith(QStringLiteral("old.png"), "not really");
        // Compared unsorted, since each row expects a single name.
        QCOMPARE(complete(QStringList{QStringLiteral("lumetra-cli")} + words, m_dir.path()), offered);
    }

    void packageRecommendsBashCompletion()
    {
        QFile packaging(sourceFile(QStringLiteral("packaging/CMakeLists.txt")));
        QVERIFY(packaging.open(QIODevice::ReadOnly));
        // A byte-for-byte match of the whole line, so a reformatted line or a second recommended
        // package in the same `set()` fails it.
        QVERIFY(packaging.readAll().contains("set(CPACK_DEBIAN_PACKAGE_RECOMMENDS bash-completion)"));
    }
};

// `QTEST_GUILESS_MAIN` runs the tests without a GUI application. The `.moc` include is needed
// because the `Q_OBJECT` class is declared in this `.cpp`.
QTEST_GUILESS_MAIN(TestCliHelpAndCompletion)
#include "test_cli_help_and_completion.moc"
