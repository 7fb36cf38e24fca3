/*
 * Checks the command tables that drive the display interpreter. shapeOf must split a syntax string
 * into prefix bytes, a parameter count, a data flag, a terminator and a variable flag.
 * CommandSets::tables() must give one non-empty table per CommandLists::kCommandModes name, in the
 * same order, each listing the same rows as its heading in docs/virtual-display.md. Within a table
 * no prefix may begin another, and CommandTableIndex must find what a scan finds, also behind a
 * changed attention code. Each table-driven slot takes its rows from the matching _data slot.
 */
#include "display/interpreter/CommandTable.h"
#include "display/interpreter/CommandTableIndex.h"
#include "display/interpreter/commandsets/CommandSets.h"
#include "settings/CommandLists.h"

#include <QtTest>

#include <algorithm>

namespace {

// A command as a comparable pair: ordering by syntax, then effect, lets table rows and documented
// rows be sorted into one order, so their own order never matters.
struct Row
{
    QString syntax;
    QString effect;
    friend bool operator<(const Row& a, const Row& b)
    {
        return std::tie(a.syntax, a.effect) < std::tie(b.syntax, b.effect);
    }
};

// The explicit length means the view need not end in a null byte.
QString text(std::string_view view)
{
    return QString::fromUtf8(view.data(), static_cast<qsizetype>(view.size()));
}

// The rows of the bytes/effect table under the heading "### <name>", up to the next heading.
QList<Row> documentedRows(const QStringList& lines, const QString& name)
{
    QList<Row> rows;
    // The heading must match a whole line. Without one the list is empty, which fails against a
    // table that everySetHasItsListName requires to be non-empty.
    const qsizetype heading = lines.indexOf("### " + name);
    if (heading < 0)
        return rows;
    // Any line starting with '#' ends the section, whatever its level.
    for (qsizetype i = heading + 1; i < lines.size() && !lines[i].startsWith('#'); ++i) {
        const QString& line = lines[i];
        if (!line.startsWith("| `"))
            continue;
        // A row like | `0C` | effect | splits into an empty cell, the syntax, the effect and a
        // trailing empty cell, hence at least four. Separator lines lack the backtick and are
        // skipped above.
        const QStringList cells = line.split('|');
        if (cells.size() < 4)
            continue;
        QString syntax = cells[1].trimmed();
        // Drops the backticks around the code span, so `1B 40` becomes 1B 40.
        syntax = syntax.mid(1, syntax.size() - 2);
        rows.push_back({syntax, cells[2].trimmed()});
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// One "syntax : effect" per line, so a failing QCOMPARE prints both whole listings.
QString described(const QList<Row>& rows)
{
    QStringList lines;
    for (const Row& row : rows)
        lines << row.syntax + " : " + row.effect;
    return lines.join('\n');
}

} // namespace

class TestCommandTables : public QObject
{
    Q_OBJECT

private slots:
    void shapes_data();
    void shapes();
    void everySetHasItsListName();
    void tablesMatchTheDocumentation_data();
    void tablesMatchTheDocumentation();
    void noEntryHidesAnother_data();
    void noEntryHidesAnother();
    void indexFindsWhatAScanFinds_data();
    void indexFindsWhatAScanFinds();
};

// In "1B 75 45 h h 3A m m 0D" the prefix ends at the first letter, and the literal 3A between
// letters counts among the five parameters. The final 0D becomes the terminator. "1B 73 01" has no
// letters, so all three bytes are prefix and there is no terminator.
void TestCommandTables::shapes_data()
{
    QTest::addColumn<QString>("syntax");
    QTest::addColumn<QByteArray>("prefix");
    QTest::addColumn<int>("parameters");
    QTest::addColumn<bool>("data");
    QTest::addColumn<int>("terminator");
    QTest::addColumn<bool>("variable");

    QTest::newRow("single byte") << "0C" << QByteArray::fromHex("0C") << 0 << false << -1 << false;
    QTest::newRow("parameters") << "1F 24 x y" << QByteArray::fromHex("1F24") << 2 << false << -1 << false;
    QTest::newRow("fixed bytes only")
        << "1B 73 01" << QByteArray::fromHex("1B7301") << 0 << false << -1 << false;
    QTest::newRow("data and terminator")
        << "1B 51 41 [d…] 0D" << QByteArray::fromHex("1B5141") << 0 << true << 0x0D << false;
    QTest::newRow("parameters and terminator")
        << "04 01 50 q 17" << QByteArray::fromHex("040150") << 1 << false << 0x17 << false;
    QTest::newRow("a literal among parameters")
        << "1B 75 45 h h 3A m m 0D" << QByteArray::fromHex("1B7545") << 5 << false << 0x0D << false;
    QTest::newRow("variable") << "1B 26 s n m …" << QByteArray::fromHex("1B26") << 3 << false << -1 << true;
}

void TestCommandTables::shapes()
{
    QFETCH(QString, syntax);
    QFETCH(QByteArray, prefix);
    QFETCH(int, parameters);
    QFETCH(bool, data);
    QFETCH(int, terminator);
    QFETCH(bool, variable);
    const CommandShape shape = shapeOf(syntax.toStdString());
    QCOMPARE(
        QByteArray(reinterpret_cast<const char*>(shape.prefix.data()), static_cast<int>(shape.prefix.size())),
        prefix);
    QCOMPARE(shape.parameters, parameters);
    QCOMPARE(shape.data, data);
    // An absent terminator compares as -1, the data rows' value for none.
    QCOMPARE(shape.terminator ? int(*shape.terminator) : -1, terminator);
    QCOMPARE(shape.variable, variable);
}

void TestCommandTables::everySetHasItsListName()
{
    const std::vector<CommandTable> tables = CommandSets::tables();
    // Tables and list names pair up by index, so a missing, extra or reordered set fails here.
    QCOMPARE(tables.size(), CommandLists::kCommandModes.size());
    for (std::size_t mode = 0; mode < tables.size(); ++mode) {
        QCOMPARE(text(tables[mode].name), text(CommandLists::kCommandModes[mode]));
        QVERIFY(!tables[mode].entries.empty());
    }
}

void TestCommandTables::tablesMatchTheDocumentation_data()
{
    QTest::addColumn<int>("mode");
    for (std::size_t mode = 0; mode < CommandLists::kCommandModes.size(); ++mode)
        QTest::newRow(std::string(CommandLists::kCommandModes[mode]).c_str()) << static_cast<int>(mode);
}

void TestCommandTables::tablesMatchTheDocumentation()
{
    QFETCH(int, mode);
    // LUMETRA_SOURCE_DIR is a string literal joined to the path, so the document is read from that
    // directory.
    QFile file(QStringLiteral(LUMETRA_SOURCE_DIR "/docs/virtual-display.md"));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');

    const CommandTable table = CommandSets::tables()[static_cast<std::size_t>(mode)];
    QList<Row> rows;
    // Sorted like the documented rows; duplicates stay and must occur equally often on both sides.
    for (const CommandEntry& entry : table.entries)
        rows.push_back({text(entry.syntax), text(entry.effect)});
    std::sort(rows.begin(), rows.end());
    QCOMPARE(described(documentedRows(lines, text(table.name))), described(rows));
}

void TestCommandTables::noEntryHidesAnother_data()
{
    tablesMatchTheDocumentation_data();
}

// The parser takes the first entry whose prefix is complete, so no prefix may begin another's.
void TestCommandTables::noEntryHidesAnother()
{
    QFETCH(int, mode);
    const CommandTable table = CommandSets::tables()[static_cast<std::size_t>(mode)];
    // Every ordered pair is checked, so identical prefixes fail in both directions.
    for (const CommandEntry& first : table.entries)
        for (const CommandEntry& second : table.entries) {
            if (&first == &second)
                continue;
            const std::vector<std::uint8_t> a = shapeOf(first.syntax).prefix;
            const std::vector<std::uint8_t> b = shapeOf(second.syntax).prefix;
            // Passes if a is longer than b or differs from b's first a.size() bytes. When a is not
            // longer, b has at least as many bytes, so std::equal stays within b. For example, 1B
            // 40 against 1B 40 41 fails.
            QVERIFY2(a.size() > b.size() || !std::equal(a.begin(), a.end(), b.begin()),
                     qPrintable(text(first.syntax) + " hides " + text(second.syntax)));
        }
}

// A table made to hold what the real ones avoid: one prefix twice, one inside another, a plain
// command that begins like a frame, a frame that is the attention code alone.
constexpr CommandEntry kTrickyTable[] = {
    {"1B 40", "first of two alike", 1},       {"1B 40", "second of two alike", 2},
    {"1B 40 41 n", "longer than another", 3}, {"04 01 50 n 17", "frame P", 4},
    {"04 01 n", "attention alone", 5},        {"04 02 n", "plain, starting like a frame", 6},
    {"04 01 51 [d…] 17", "frame Q", 7},
};

// Indices of kTrickyTable: 0 and 1 share 1B 40, 2 extends it, 3 and 6 are frames, 4 is the
// attention code alone, and 5 begins with 04. With 1B 40, entry 0 wins and 2 could still follow.
// Under the code 21 23, frames follow the new code (21 23 50 gives 3), and 04 still begins entry
// 5.
void TestCommandTables::indexFindsWhatAScanFinds_data()
{
    QTest::addColumn<QByteArray>("attentionNow");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("whole");
    QTest::addColumn<bool>("longer");

    const QByteArray code = QByteArray::fromHex("0401");
    QTest::newRow("the earlier of two alike") << code << QByteArray::fromHex("1B40") << 0 << true;
    QTest::newRow("a prefix under way") << code << QByteArray::fromHex("1B") << -1 << true;
    QTest::newRow("the longer one") << code << QByteArray::fromHex("1B4041") << 2 << false;
    QTest::newRow("nothing") << code << QByteArray::fromHex("1B41") << -1 << false;
    QTest::newRow("attention code begun") << code << QByteArray::fromHex("04") << -1 << true;
    QTest::newRow("attention code alone is a frame") << code << code << 4 << true;
    QTest::newRow("a frame kind") << code << QByteArray::fromHex("040150") << 3 << false;
    QTest::newRow("another frame kind") << code << QByteArray::fromHex("040151") << 6 << false;
    QTest::newRow("an unknown frame kind") << code << QByteArray::fromHex("04015A") << -1 << false;
    QTest::newRow("plain beside the frames") << code << QByteArray::fromHex("0402") << 5 << false;
    const QByteArray changed = QByteArray::fromHex("2123");
    QTest::newRow("a changed code begun") << changed << QByteArray::fromHex("21") << -1 << true;
    QTest::newRow("frames follow a changed code") << changed << QByteArray::fromHex("212350") << 3 << false;
    QTest::newRow("the old code is no frame") << changed << QByteArray::fromHex("040150") << -1 << false;
    QTest::newRow("the old code's first byte is still plain")
        << changed << QByteArray::fromHex("04") << -1 << true;
}

void TestCommandTables::indexFindsWhatAScanFinds()
{
    QFETCH(QByteArray, attentionNow);
    QFETCH(QByteArray, bytes);
    QFETCH(int, whole);
    QFETCH(bool, longer);

    const CommandTableIndex& index =
        CommandTableIndex::of(kTrickyTable, std::array<std::uint8_t, 2>{0x04, 0x01});
    const std::vector<std::uint8_t> prefix(bytes.begin(), bytes.end());
    const CommandTableIndex::Match match = index.match(
        prefix, {static_cast<std::uint8_t>(attentionNow[0]), static_cast<std::uint8_t>(attentionNow[1])});
    QCOMPARE(match.whole ? static_cast<int>(*match.whole) : -1, whole);
    // The index's shape for the found entry must equal shapeOf on that entry's syntax.
    if (match.whole)
        QCOMPARE(index.shape(*match.whole), shapeOf(kTrickyTable[*match.whole].syntax));
    // longer is compared only when nothing matched whole.
    if (!match.whole)
        QCOMPARE(match.longer, longer);
}

// Runs the slots without creating an application object.
QTEST_APPLESS_MAIN(TestCommandTables)
#include "test_command_tables.moc"
