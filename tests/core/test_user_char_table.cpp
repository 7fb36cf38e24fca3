/*
 * Checks the user-character table, where each record is one code byte followed by five column
 * bytes, and a dot at row r (1 to 7) of a column is one bit of that column's byte, row 1 highest.
 * The tests cover the dot helpers (dotMask, setDot, isDotLit, dotButtonId), whole-record
 * operations (clearPattern, recordFromBytes) and the 54-byte image made by toBytes, nine records
 * of six bytes each. initTestCase reads the globals g_UserChars and g_nCurChar before any test
 * touches them. currentRecordFollowsTheNumber later changes both, so tests added after it cannot
 * count on the start-up state.
 */
#include "res/ControlIds.h"
#include "settings/UserCharTable.h"

#include <QtTest>

#include <algorithm>
#include <set>

namespace {

// The dot buttons as they stand on the page, row by row from the top.
constexpr int kGrid[kDotRows][kDotColumns] = {
    {1027, 1040, 1047, 1054, 1061}, {1034, 1041, 1048, 1055, 1062}, {1035, 1042, 1049, 1056, 1063},
    {1036, 1043, 1050, 1057, 1064}, {1037, 1044, 1051, 1058, 1065}, {1038, 1045, 1052, 1059, 1066},
    {1039, 1046, 1053, 1060, 1067},
};
// Row 1 maps to bit 6 (0x40) and row 7 to bit 0, so bit 7 of a column byte never holds a dot.
constexpr std::uint8_t kRowBit[kDotRows] = {0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};

// Lays the record out as the table does: the code first, then the five columns, six bytes in all.
QByteArray bytesOf(const UserCharRecord& record)
{
    QByteArray bytes(1, static_cast<char>(record.code));
    for (std::uint8_t column : record.columns)
        bytes.append(static_cast<char>(column));
    return bytes;
}

QByteArray bytesOf(const UserCharTable& table)
{
    // Copies the raw table bytes into a QByteArray so they can be compared with fromHex literals
    // and slices.
    const auto bytes = UserChars::toBytes(table);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// Goes through setDot for every row and column, so only bits 0 to 6 change; a zero column becomes
// 0x7F and a 0x80 column becomes 0xFF.
void lightAll(UserCharRecord& record)
{
    for (int row = 1; row <= kDotRows; ++row)
        for (int column = 1; column <= kDotColumns; ++column)
            UserChars::setDot(record, {row, column}, true);
}

} // namespace

class TestUserCharTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void dots_data();
    void dots();
    void dotIdsAreNoOtherControls();
    void placesOffTheGridAreIgnored();
    void examplesLandAtTheirTableBytes();
    void bit7IsNeitherShownNorTouched();
    void clearPatternKeepsTheCode();
    void resetEmptiesTheTable();
    void currentRecordFollowsTheNumber();
    void recordFromBytesReadsCodeThenColumns();
};

// The table is empty with no current character at program start, before any test changes it.
void TestUserCharTable::initTestCase()
{
    QCOMPARE(g_nCurChar, std::int8_t{0});
    // Nine zeroed records of six bytes each give 54 zero bytes.
    QCOMPARE(bytesOf(g_UserChars), QByteArray(54, '\0'));
}

void TestUserCharTable::dots_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("buttonId");
    QTest::addColumn<int>("bit");
    // One data row per dot, 35 in all; the expected bit depends only on the row.
    for (int row = 1; row <= kDotRows; ++row)
        for (int column = 1; column <= kDotColumns; ++column)
            QTest::addRow("row %d column %d", row, column)
                << row << column << kGrid[row - 1][column - 1] << int{kRowBit[row - 1]};
}

void TestUserCharTable::dots()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, buttonId);
    QFETCH(int, bit);
    const DotPlace place{row, column};

    QCOMPARE(UserChars::dotMask(row), bit);
    QCOMPARE(UserCharId::dotButtonId(row, column), buttonId);

    // Byte 0 is the code, so column c sits at byte c; for row 3, column 2 the expected bytes are
    // 41 00 10 00 00 00.
    UserCharRecord record{0x41, {}};
    UserChars::setDot(record, place, true);
    QByteArray expected = QByteArray::fromHex("410000000000");
    expected[column] = static_cast<char>(bit);
    QCOMPARE(bytesOf(record), expected);
    QVERIFY(UserChars::isDotLit(record, place));

    // Starting from all dots lit, clearing one dot must remove only its bit: for row 1 the column
    // becomes 0x7F & ~0x40 = 0x3F, and the loop confirms every other dot is still lit.
    UserCharRecord full{};
    lightAll(full);
    UserChars::setDot(full, place, false);
    QVERIFY(!UserChars::isDotLit(full, place));
    QCOMPARE(full.columns[static_cast<std::size_t>(column - 1)], std::uint8_t(0x7F & ~bit));
    for (int r = 1; r <= kDotRows; ++r)
        for (int c = 1; c <= kDotColumns; ++c)
            QCOMPARE(UserChars::isDotLit(full, {r, c}), r != row || c != column);
}

void TestUserCharTable::dotIdsAreNoOtherControls()
{
    // A set keeps each id once, so a size of 35 shows that no two dots share an id.
    std::set<int> ids;
    for (int row = 1; row <= kDotRows; ++row)
        for (int column = 1; column <= kDotColumns; ++column)
            ids.insert(UserCharId::dotButtonId(row, column));
    QCOMPARE(ids.size(), std::size_t{kDotRows * kDotColumns});
    // 0 is the id returned for places off the grid, so a dot must never get it either.
    for (int id : {0, int{UserCharId::Prev}, int{UserCharId::Next}, int{UserCharId::Clear},
                   int{UserCharId::Number}, int{UserCharId::Code}})
        QVERIFY2(!ids.contains(id), qPrintable(QString::number(id)));
}

void TestUserCharTable::placesOffTheGridAreIgnored()
{
    // Every bit is set, so any write to the record would show, and isDotLit must still answer
    // false off the grid.
    UserCharRecord record{0x41, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
    const UserCharRecord before = record;
    // Rows 0 and 8 and columns 0 and 6 lie one step outside the 1..7 by 1..5 grid.
    for (DotPlace place : {DotPlace{0, 1}, DotPlace{8, 1}, DotPlace{1, 0}, DotPlace{1, 6}}) {
        QCOMPARE(UserCharId::dotButtonId(place.row, place.column), 0);
        QVERIFY(!UserChars::isDotLit(record, place));
        UserChars::setDot(record, place, false);
    }
    QCOMPARE(record, before);
    QCOMPARE(UserChars::dotMask(0), std::uint8_t{0});
    QCOMPARE(UserChars::dotMask(8), std::uint8_t{0});
}

void TestUserCharTable::examplesLandAtTheirTableBytes()
{
    // Record n starts at byte 6n: record 0 at 0, record 1 at 6, record 8 at 48.
    UserCharTable table{};
    table[0].code = 0x41;
    lightAll(table[0]);
    UserChars::setDot(table[8], {1, 1}, true);
    // Row 7, column 5 is bit 0x01 in the fifth column byte, so it becomes the last byte of record
    // 1 (byte 11).
    UserChars::setDot(table[1], {7, 5}, true);

    const QByteArray bytes = bytesOf(table);
    QCOMPARE(bytes.mid(0, 6), QByteArray::fromHex("417F7F7F7F7F"));
    QCOMPARE(bytes.mid(6, 6), QByteArray::fromHex("000000000001"));
    QCOMPARE(bytes.mid(12, 36), QByteArray(36, '\0'));
    // Row 1, column 1 of record 8 is 0x40 in its first column byte, which is byte 49 of the table.
    QCOMPARE(bytes.mid(48, 6), QByteArray::fromHex("004000000000"));
}

void TestUserCharTable::bit7IsNeitherShownNorTouched()
{
    // Only bit 7 is set in each column, and that bit is no dot, so every place must read unlit.
    UserCharRecord record{0x30, {0x80, 0x80, 0x80, 0x80, 0x80}};
    for (int row = 1; row <= kDotRows; ++row)
        for (int column = 1; column <= kDotColumns; ++column)
            QVERIFY(!UserChars::isDotLit(record, {row, column}));

    lightAll(record);
    QCOMPARE(bytesOf(record), QByteArray::fromHex("30FFFFFFFFFF"));
    for (int row = 1; row <= kDotRows; ++row)
        for (int column = 1; column <= kDotColumns; ++column)
            UserChars::setDot(record, {row, column}, false);
    QCOMPARE(bytesOf(record), QByteArray::fromHex("308080808080"));
}

void TestUserCharTable::clearPatternKeepsTheCode()
{
    // Unlike setDot, clearPattern zeroes the whole column byte, bit 7 included (0x80 and 0xFF both
    // become 00), while the code 0x41 stays.
    UserCharRecord record{0x41, {0x80, 0x7F, 0x01, 0xFF, 0x40}};
    UserChars::clearPattern(record);
    QCOMPARE(bytesOf(record), QByteArray::fromHex("410000000000"));
}

void TestUserCharTable::resetEmptiesTheTable()
{
    UserCharTable table{};
    for (auto& record : table)
        record = {0x7F, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
    // reset must zero all 54 bytes and set the current number from 5 to 1.
    std::int8_t current = 5;

    UserChars::reset(table, current);

    QCOMPARE(bytesOf(table), QByteArray(54, '\0'));
    QCOMPARE(current, std::int8_t{1});
}

void TestUserCharTable::currentRecordFollowsTheNumber()
{
    // 0 until the table is first reset.
    g_nCurChar = 0;
    // Numbers 0 and 1 both select record 0; from then on number n selects index n - 1.
    QCOMPARE(&UserChars::currentRecord(), &g_UserChars[0]);

    UserChars::reset(g_UserChars, g_nCurChar);
    QCOMPARE(&UserChars::currentRecord(), &g_UserChars[0]);

    g_nCurChar = 9;
    // currentRecord returns a reference, so this write lands in g_UserChars[8].
    UserChars::currentRecord().code = 0x5A;
    QCOMPARE(g_UserChars[8].code, std::uint8_t{0x5A});

    g_nCurChar = 5;
    QCOMPARE(&UserChars::currentRecord(), &g_UserChars[4]);
}

void TestUserCharTable::recordFromBytesReadsCodeThenColumns()
{
    // Reading starts one byte in, so only 7E and the five bytes after it are taken; the 00 before
    // and the 99 after must not appear.
    const std::uint8_t bytes[] = {0x00, 0x7E, 0x41, 0x01, 0x80, 0x20, 0x12, 0x99};
    const UserCharRecord record = UserChars::recordFromBytes(bytes + 1);
    QCOMPARE(bytesOf(record), QByteArray::fromHex("7E4101802012"));

    UserCharTable table{};
    table[3] = record;
    // Record 3 starts at byte 18 (3 × 6), and its copy in the table must match the record byte for
    // byte.
    QCOMPARE(bytesOf(table).mid(18, 6), bytesOf(record));
}

// The tests need no QApplication, so the appless main is used.
QTEST_APPLESS_MAIN(TestUserCharTable)
#include "test_user_char_table.moc"
