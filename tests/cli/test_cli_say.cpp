// lumetra-cli say against virtual displays on pseudo-terminals: the lines arrive in each display's
// own command mode and character set, as the display's screen shows them, and nothing is written
// before a line is known to fit.
#include "CliHarness.h"
#include "settings/CommandLists.h"
#include "support/TestImages.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <algorithm>

using namespace CliHarness;
using TestImages::patched;

namespace {

// What the display shows now: the last line its --screen file holds.
QJsonObject lastScreen(const QString& path)
{
    // The screen file gains one JSON object per line, so the last non-empty line is the newest. A
    // file without one gives an empty object, whose rows list is empty.
    const QList<QByteArray> lines = readFile(path).split('\n');
    const auto last =
        std::find_if(lines.crbegin(), lines.crend(), [](const QByteArray& line) { return !line.isEmpty(); });
    return last == lines.crend() ? QJsonObject() : QJsonDocument::fromJson(*last).object();
}

// Missing or non-array rows give an empty list, and entries that are not strings become empty
// strings.
QStringList rowsOf(const QJsonObject& screen)
{
    QStringList rows;
    for (const auto& row : screen.value(QStringLiteral("rows")).toArray())
        rows << row.toString();
    return rows;
}

QString padded(const QString& text)
{
    // The screen reports each row at its full 20 characters, so expected text is padded with
    // spaces. Longer text is left as it is.
    return text.leftJustified(20, QLatin1Char(' '));
}

// Waits for the screen to settle on the rows, for up to five seconds.
bool screenShows(const QString& path, const QStringList& rows)
{
    // qWaitFor polls, letting events run, until the rows match, and returns false if they still
    // differ after 5000 ms.
    return QTest::qWaitFor([&] { return rowsOf(lastScreen(path)) == rows; }, 5000);
}

} // namespace

class TestCliSay : public QObject, private ScratchFiles
{
    Q_OBJECT

private Q_SLOTS:
    void showsTwoLinesInEveryMode_data();
    void showsTwoLinesInEveryMode();
    void testPatternNamesModeAndCharacterType();
    void writesInTheDisplaysCharacterSet();
    void refusesBeforeWriting_data();
    void refusesBeforeWriting();
    void silentDisplayIsReportedAndOthersShown();

private:
    // A simulator together with the path of the file it writes its screen to.
    struct Display
    {
        Simulator simulator;
        QString screen;
    };
    // A virtual display holding image, its screen written to a file of its own.
    bool startDisplay(Display& display, const SettingsImage& image, const QString& name,
                      const QStringList& more = {});
};

// Writes image to name.vfd and points the screen at name.screen, both in the scratch directory.
// more is appended after these options, for example a --fault.
bool TestCliSay::startDisplay(Display& display, const SettingsImage& image, const QString& name,
                              const QStringList& more)
{
    display.screen = path(name + QStringLiteral(".screen"));
    const QString file = fileWith(name + QStringLiteral(".vfd"), bytesOf(image));
    return display.simulator.start(
        QStringList{QStringLiteral("--image"), file, QStringLiteral("--screen"), display.screen} + more);
}

// One data row per command mode, tagged with its name in kCommandModes.
void TestCliSay::showsTwoLinesInEveryMode_data()
{
    QTest::addColumn<int>("mode");
    for (int mode = 0; mode < static_cast<int>(CommandLists::kCommandModes.size()); ++mode)
        QTest::addRow("%s", CommandLists::kCommandModes[static_cast<std::size_t>(mode)].data()) << mode;
}

void TestCliSay::showsTwoLinesInEveryMode()
{
    QFETCH(int, mode);
    Display display;
    // Only the stored mode changes, so the report must name that mode and the default character
    // set, both learned by reading the display.
    QVERIFY(startDisplay(display, patched(factoryDefaultImage(), {{ImageOffset::CommandMode, mode}}),
                         QStringLiteral("mode")));

    const Run run = runCli({QStringLiteral("say"), QStringLiteral("--port"), display.simulator.device(),
                            QStringLiteral("TOTAL 12.50"), QStringLiteral("THANK YOU")});
    QVERIFY2(run.finished && run.exitCode == 0, qPrintable(run.err));
    const QString modeName = QString::fromUtf8(CommandLists::kCommandModes[static_cast<std::size_t>(mode)]);
    QCOMPARE(
        run.out,
        QStringLiteral("%1: shown in %2, USA/EUROPE(Default)\n").arg(display.simulator.device(), modeName));
    QVERIFY2(screenShows(display.screen,
                         {padded(QStringLiteral("TOTAL 12.50")), padded(QStringLiteral("THANK YOU"))}),
             qPrintable(rowsOf(lastScreen(display.screen)).join(QLatin1Char('|'))));
}

void TestCliSay::testPatternNamesModeAndCharacterType()
{
    Display display;
    QVERIFY(startDisplay(
        display, patched(factoryDefaultImage(), {{ImageOffset::CommandMode, 7}, {ImageOffset::CharType, 3}}),
        QStringLiteral("pattern")));

    // Named outright, the display is not read first.
    const Run run = runCli({QStringLiteral("say"), QStringLiteral("-p"), display.simulator.device(),
                            QStringLiteral("--mode"), QStringLiteral("cd5220"),
                            QStringLiteral("--character-type"), QStringLiteral("u.k")});
    QVERIFY2(run.finished && run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(run.out, QStringLiteral("%1: shown in CD5220, U.K\n").arg(display.simulator.device()));
    // The test pattern shows a digit ruler on the first row and the mode and character type names
    // on the second.
    QVERIFY(screenShows(display.screen,
                        {QStringLiteral("12345678901234567890"), padded(QStringLiteral("CD5220 U.K"))}));
    QVERIFY(!display.simulator.log().contains(QStringLiteral("upload")));
}

void TestCliSay::writesInTheDisplaysCharacterSet()
{
    // U.K shows the pound sign at 0x23; the display is read to learn that.
    Display display;
    QVERIFY(startDisplay(display, patched(factoryDefaultImage(), {{ImageOffset::CharType, 3}}),
                         QStringLiteral("uk")));
    // "\\x41" passes a backslash escape for one byte, so the second row must show A.
    const Run run = runCli({QStringLiteral("say"), QStringLiteral("--port"), display.simulator.device(),
                            QStringLiteral("£1.99"), QStringLiteral("\\x41")});
    QVERIFY2(run.finished && run.exitCode == 0, qPrintable(run.err));
    QVERIFY(screenShows(display.screen, {padded(QStringLiteral("£1.99")), padded(QStringLiteral("A"))}));
    // codes holds the byte sent for each cell, and the first cell of the first row must be 0x23.
    QCOMPARE(
        lastScreen(display.screen).value(QStringLiteral("codes")).toArray().at(0).toArray().at(0).toInt(),
        0x23);
}

void TestCliSay::refusesBeforeWriting_data()
{
    // read tells whether the display's settings were requested before the refusal. Checks against
    // named options or line length need no read, while a line checked against the display's own
    // set, or for control bytes, comes after it.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("read");

    QTest::newRow("line too long") << QStringList{QString(21, QLatin1Char('X'))}
                                   << QStringLiteral("longer than 20") << 2 << false;
    // An escape such as \x41 counts as one character, so it plus 20 X makes 21, one too many.
    QTest::newRow("escape counts as one")
        << QStringList{QStringLiteral("\\x41") + QString(20, QLatin1Char('X'))}
        << QStringLiteral("longer than 20") << 2 << false;
    QTest::newRow("not in the named set")
        << QStringList{QStringLiteral("--character-type"), QStringLiteral("0"), QStringLiteral("€")}
        << QStringLiteral("LINE1") << 2 << false;
    QTest::newRow("not in the display's set")
        << QStringList{QStringLiteral("€")} << QStringLiteral("LINE1") << 2 << true;
    QTest::newRow("control byte") << QStringList{QStringLiteral("A\\x0D")} << QStringLiteral("control code")
                                  << 2 << true;
}

void TestCliSay::refusesBeforeWriting()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, problem);
    QFETCH(int, exitCode);
    QFETCH(bool, read);

    Display display;
    QVERIFY(startDisplay(display, factoryDefaultImage(), QStringLiteral("refuse")));
    // The short wait lets the simulator write its first screen before it is recorded for
    // comparison.
    QTest::qWait(100);
    const QJsonObject before = lastScreen(display.screen);

    const Run run = runCli(
        QStringList{QStringLiteral("say"), QStringLiteral("--port"), display.simulator.device()} + arguments);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2((run.out + run.err).contains(problem), qPrintable(run.out + run.err));
    // Waits so that any late write to the display would reach the screen file.
    QTest::qWait(200);
    // Nothing but the settings request reached the display: its welcome text still stands.
    QCOMPARE(rowsOf(lastScreen(display.screen)).value(0), rowsOf(before).value(0));
    QCOMPARE(display.simulator.log().contains(QStringLiteral("upload")), read);
}

void TestCliSay::silentDisplayIsReportedAndOthersShown()
{
    Display silent;
    Display good;
    QVERIFY(startDisplay(silent, factoryDefaultImage(), QStringLiteral("silent"),
                         {QStringLiteral("--fault"), QStringLiteral("silent")}));
    QVERIFY(startDisplay(good, factoryDefaultImage(), QStringLiteral("good")));

    // -t 300 bounds the wait on the silent display, and a single failing port makes the exit
    // status 1.
    const Run run =
        runCli({QStringLiteral("say"), QStringLiteral("-p"), silent.simulator.device(), QStringLiteral("-p"),
                good.simulator.device(), QStringLiteral("-t"), QStringLiteral("300"), QStringLiteral("HI")});
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 1);
    // Results come one line per port, in the order the ports were given.
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].startsWith(silent.simulator.device() + QStringLiteral(": Upload Time out")),
             qPrintable(lines[0]));
    QCOMPARE(lines[1],
             good.simulator.device() + QStringLiteral(": shown in EPSON(Default), USA/EUROPE(Default)"));
    // Only one line was given, so the second row must be all spaces.
    QVERIFY(screenShows(good.screen, {padded(QStringLiteral("HI")), padded(QString())}));
}

QTEST_GUILESS_MAIN(TestCliSay)
#include "test_cli_say.moc"
