/*
 * Feeds byte streams into CommandInterpreter, an emulator of a two-row character display, and
 * checks the resulting screen cells, cursor, settings, replies and timed changes for each command
 * set. A Config sets the command mode, the passthru mode, the character type, the welcome text and
 * the user characters. configFor builds it, run feeds one batch of bytes and returns the reply,
 * and rowText, padded and checkScreen turn the screen into text for comparison. The ten per-mode
 * tables share one set of columns and all go through checkScreen, while the other tests inspect
 * screen() directly. Time passes only through advance(ms), and msUntilChange reports the next
 * timed change (a welcome scroll, a clock tick, a scrolling message or a demo step), or nullopt
 * when none is pending.
 */
#include "display/interpreter/CommandInterpreter.h"
#include "display/interpreter/commandsets/CommandSets.h"
#include "settings/GlyphSource.h"

#include <QtTest>

#include <string>

namespace {

using Config = CommandInterpreter::Config;

// kLine1 fills exactly one row, and k41 is one byte more than both rows, so its final X shows what
// each mode does once the screen is full.
const QByteArray kLine1 = "ABCDEFGHIJKLMNOPQRST";
const QByteArray kLine2 = "abcdefghijklmnopqrst";
const QByteArray k41 = kLine1 + kLine2 + "X";

// Hex bytes; anything else between them is skipped.
QByteArray h(const char* hex)
{
    // fromHex skips characters that are not hex digits, so the spaces in the literals only help
    // reading.
    return QByteArray::fromHex(hex);
}

std::span<const std::uint8_t> spanOf(const QByteArray& bytes)
{
    // Returns a view of the array's storage without copying, so it is valid only while bytes lives
    // and is unchanged.
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())};
}

// Every other Config field keeps its default value.
Config configFor(int mode, int passthru = 0)
{
    Config config;
    config.commandMode = mode;
    config.passthru = passthru;
    return config;
}

// Reads only each cell's code; attributes, marks and glyph patterns are ignored here.
QByteArray rowText(const ScreenState& screen, int row)
{
    QByteArray text;
    for (const ScreenCell& cell : screen.cells[static_cast<std::size_t>(row)])
        text += static_cast<char>(cell.code);
    return text;
}

// Expected rows are padded with spaces to the full width, since blank cells hold spaces in the
// expected values.
QByteArray padded(const QByteArray& text)
{
    return text.leftJustified(ScreenState::kColumns, ' ');
}

// Each call uses a fresh Output, so the reply holds only what this batch produced; printer output
// is dropped.
QByteArray run(CommandInterpreter& display, const QByteArray& bytes)
{
    CommandInterpreter::Output out;
    display.feed(spanOf(bytes), out);
    return QByteArray(reinterpret_cast<const char*>(out.reply.data()), static_cast<int>(out.reply.size()));
}

// Seven rows of five dots, top first, as hex row bytes.
DotGlyph glyph(std::array<std::uint8_t, 7> rows)
{
    return DotGlyph{rows};
}

const DotGlyph kEight = glyph({0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E});

UserCharRecord configuredRecord(std::uint8_t code)
{
    // Column bytes with the top dot in bit 6: a checkerboard-like pattern.
    return UserCharRecord{code, {0x55, 0x2A, 0x55, 0x2A, 0x55}};
}

// These columns are shared by all ten per-mode tables; row and column are the 0-based cursor
// position after the bytes.
void addScreenColumns()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("row1");
    QTest::addColumn<QByteArray>("row2");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
}

// Each data row gets a fresh interpreter, so no state carries over between rows.
void checkScreen(int mode)
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, row1);
    QFETCH(QByteArray, row2);
    QFETCH(int, row);
    QFETCH(int, column);

    CommandInterpreter display(configFor(mode));
    run(display, bytes);
    QCOMPARE(rowText(display.screen(), 0), padded(row1));
    QCOMPARE(rowText(display.screen(), 1), padded(row2));
    QCOMPARE(display.screen().row, row);
    QCOMPARE(display.screen().column, column);
}

} // namespace

class TestCommandInterpreter : public QObject
{
    Q_OBJECT

private slots:
    void kx3310_data();
    // Each per-mode slot runs the shared check with its own command set; the data comes from the
    // matching _data function.
    void kx3310() { checkScreen(CommandSets::kKx3310); }
    void epson_data();
    void epson() { checkScreen(CommandSets::kEpson); }
    void utcStandard_data();
    void utcStandard() { checkScreen(CommandSets::kUtcStandard); }
    void utcEnhanced_data();
    void utcEnhanced() { checkScreen(CommandSets::kUtcEnhanced); }
    void aedex_data();
    void aedex() { checkScreen(CommandSets::kAedex); }
    void adm788_data();
    void adm788() { checkScreen(CommandSets::kAdm788); }
    void dsp800_data();
    void dsp800() { checkScreen(CommandSets::kDsp800); }
    void cd5220_data();
    void cd5220() { checkScreen(CommandSets::kCd5220); }
    void emax_data();
    void emax() { checkScreen(CommandSets::kEmax); }
    void logicControl_data();
    void logicControl() { checkScreen(CommandSets::kLogicControl); }

    void unfinishedCommandIsDroppedAt256Bytes_data();
    void unfinishedCommandIsDroppedAt256Bytes();
    void dsp800Replies_data();
    void dsp800Replies();
    void settings_data();
    void settings();
    void internationalSets_data();
    void internationalSets();
    void cellMarks_data();
    void cellMarks();
    void adm788RowBlink();
    void configuredUserCharactersShowInEveryMode_data();
    void configuredUserCharactersShowInEveryMode();
    void runtimeUserCharacters_data();
    void runtimeUserCharacters();
    void downloadedGlyphLayouts();
    void logicControlDownloadReplacesAtOnce();
    void welcomeScrollsUntilTheFirstByte();
    void welcomeShowsControlBytesBlank();
    void clock_data();
    void clock();
    void scrollingMessages_data();
    void scrollingMessages();
    void dsp800DemoStopsOnNewData();
    void utcSetsSwitchToEachOther();
    void wholeAndBytewiseGiveTheSameScreen_data();
    void wholeAndBytewiseGiveTheSameScreen();
    void configOfFallsBackToDefaults();
};

void TestCommandInterpreter::kx3310_data()
{
    addScreenColumns();
    QTest::newRow("text") << QByteArray("HELLO") << QByteArray("HELLO") << QByteArray() << 0 << 5;
    // Forty printables fill both rows, and the 41st wraps to cell (0,0) and overwrites A, leaving
    // the cursor at (0,1).
    QTest::newRow("41 printables wrap to row 1") << k41 << "X" + kLine1.mid(1) << kLine2 << 0 << 1;
    QTest::newRow("carriage return overwrites")
        << "HELLO" + h("0D") + "J" << QByteArray("JELLO") << QByteArray() << 0 << 1;
    // A backspace at the first cell wraps to the last cell of row 2, (1,19).
    QTest::newRow("back at the start wraps") << h("08") << QByteArray() << QByteArray() << 1 << 19;
    // LF moves from (0,2) down to (1,2), where C lands; VT homes the cursor, so D overwrites A.
    QTest::newRow("down, home, clear")
        << "AB" + h("0A") + "C" + h("0B") + "D" << QByteArray("DB") << QByteArray("  C") << 0 << 1;
    QTest::newRow("clear") << "AB" + h("0C") << QByteArray() << QByteArray() << 0 << 0;
    // BEL, ESC, US and NUL each vanish on their own here, so B follows A directly.
    QTest::newRow("other control bytes ignored")
        << "A" + h("07 1B 1F 00") + "B" << QByteArray("AB") << QByteArray() << 0 << 2;
}

void TestCommandInterpreter::epson_data()
{
    addScreenColumns();
    // 1F 24 takes the column and then the row, both 1-based, so 01 02 is the start of row 2.
    QTest::newRow("two lines") << h("1B 40 0C 1F 24 01 01") + "TOTAL" + h("1F 24 01 02") + "12.50"
                               << QByteArray("TOTAL") << QByteArray("12.50") << 1 << 5;
    // In overwrite mode a full row 2 wraps the cursor back to (0,0).
    QTest::newRow("two full lines") << h("1B 40 0C 1F 24 01 01") + kLine1 + h("1F 24 01 02") + kLine2
                                    << kLine1 << kLine2 << 0 << 0;
    QTest::newRow("overwrite: 41 printables") << h("0C") + k41 << "X" + kLine1.mid(1) << kLine2 << 0 << 1;
    // In vertical mode the cursor rests on the last cell after 40 printables; nothing scrolls
    // until another byte needs room.
    QTest::newRow("vertical: 40 printables stay")
        << h("1F 02 0C") + kLine1 + kLine2 << kLine1 << kLine2 << 1 << 19;
    // The 41st byte scrolls row 2 up into row 1 and starts a new row 2 with X.
    QTest::newRow("vertical: the 41st scrolls") << h("1F 02 0C") + k41 << kLine2 << QByteArray("X") << 1 << 1;
    // After a full row 2, CR LF scrolls once and leaves the cursor at the start of the new, empty
    // row 2.
    QTest::newRow("vertical: CR LF after a full row 2")
        << h("1F 02 0C") + kLine1 + kLine2 + h("0D 0A") << kLine2 << QByteArray() << 1 << 0;
    // HT on a full row 2 also scrolls, leaving the cursor at (1,1).
    QTest::newRow("vertical: HT after a full row 2")
        << h("1F 02 0C") + kLine1 + kLine2 + h("09") << kLine2 << QByteArray() << 1 << 1;
    // Moving left from the resting position lands on the last cell itself, so Z replaces T and
    // nothing scrolls.
    QTest::newRow("vertical: left after a full row 2")
        << h("1F 02 0C") + kLine1 + kLine2 + h("08") + "Z" << kLine1 << kLine2.left(19) + "Z" << 1 << 19;
    // Horizontal mode keeps to row 1 and shifts it left, so the last 20 of the 41 bytes remain and
    // the cursor stays at column 19.
    QTest::newRow("horizontal: 41 printables")
        << h("1F 03 0C") + k41 << kLine2.mid(1) + "X" << QByteArray() << 0 << 19;
    // Twenty bytes fill row 1 exactly, so nothing is shifted out.
    QTest::newRow("horizontal: 20 printables all seen")
        << h("1F 03 0C") + kLine1 << kLine1 << QByteArray() << 0 << 19;
    QTest::newRow("overwrite: left at the start") << h("0C 08") << QByteArray() << QByteArray() << 1 << 19;
    // Moving left from the start of row 2 goes to the end of row 1.
    QTest::newRow("overwrite: left from row 2 start")
        << h("1F 24 01 02 08") << QByteArray() << QByteArray() << 0 << 19;
    // VT homes the cursor; a left move at the home cell then scrolls row 1 down into row 2 and
    // puts the cursor at (0,19).
    QTest::newRow("vertical: left at the start moves row 1 down")
        << h("1F 02 0C") + "AB" + h("0B 08") << QByteArray() << QByteArray("AB") << 0 << 19;
    // CR returns to the start; a left move there shifts the row one cell right, leaving the cursor
    // at (0,0).
    QTest::newRow("horizontal: left at the start shifts right")
        << h("1F 03 0C") + "ABC" + h("0D 08") << QByteArray(" ABC") << QByteArray() << 0 << 0;
    QTest::newRow("vertical: left from row 2 start goes up")
        << h("1F 02 1F 24 01 02 08") << QByteArray() << QByteArray() << 0 << 19;
    // 1F 24 03 02 puts the cursor at (1,2); in overwrite mode LF on row 2 returns to row 1 in the
    // same column.
    QTest::newRow("overwrite: down on row 2 goes to row 1")
        << h("1F 24 03 02 0A") << QByteArray() << QByteArray() << 0 << 2;
    // In vertical mode LF on row 2 scrolls AB up and keeps the column.
    QTest::newRow("vertical: down on row 2 scrolls")
        << h("1F 02 1F 24 01 02") + "AB" + h("0A") << QByteArray("AB") << QByteArray() << 1 << 2;
    // 1F 0A moves up; on row 1 in vertical mode that scrolls the screen down, so AB moves to row 2
    // and the cursor stays at (0,2).
    QTest::newRow("vertical: up on row 1 scrolls down")
        << h("1F 02") + "AB" + h("1F 0A") << QByteArray() << QByteArray("AB") << 0 << 2;
    // Horizontal mode has a single row, so both down and up leave the cursor where it is.
    QTest::newRow("horizontal: up and down stay")
        << h("1F 03") + "AB" + h("0A 1F 0A") << QByteArray("AB") << QByteArray() << 0 << 2;
    // 1F 0D jumps to the last column of the row, so C lands in cell 19; D then appears at the
    // start of row 2.
    QTest::newRow("column 20, bottom, home")
        << "AB" + h("1F 0D") + "C" + h("1F 42") + "D" << QByteArray("AB").leftJustified(19, ' ') + "C"
        << QByteArray("D") << 1 << 1;
    // 18 clears the cursor's row, here row 2 holding CD, and returns the cursor to the start of
    // that row.
    QTest::newRow("clear row") << "AB" + h("1F 24 05 02") + "CD" + h("18") << QByteArray("AB") << QByteArray()
                               << 1 << 0;
    // Column 0x15 (21) and row 3 are both out of range; the whole command is skipped and the
    // cursor stays after AB.
    QTest::newRow("position out of range ignored")
        << "AB" + h("1F 24 15 01 1F 24 01 03") + "C" << QByteArray("ABC") << QByteArray() << 0 << 3;
    // An unknown ESC or US sequence swallows exactly one byte after its prefix, so B and C still
    // print.
    QTest::newRow("unknown escape takes two bytes")
        << "A" + h("1B 7A") + "B" + h("1F 99") + "C" << QByteArray("ABC") << QByteArray() << 0 << 3;
    // 10 followed by a byte that completes no request is dropped alone, and 41 is then taken as
    // text.
    QTest::newRow("10 before another byte stands alone")
        << "A" + h("10 41") << QByteArray("AA") << QByteArray() << 0 << 2;
    QTest::newRow("real-time request consumed")
        << "A" + h("10 04") + "B" << QByteArray("AB") << QByteArray() << 0 << 2;
    // 1F 23 swallows its two parameter bytes without showing anything.
    QTest::newRow("annunciator consumed")
        << "A" + h("1F 23 01 05") + "B" << QByteArray("AB") << QByteArray() << 0 << 2;
    QTest::newRow("initialise clears")
        << "AB" + h("1F 02 1B 40") + "C" << QByteArray("C") << QByteArray() << 0 << 1;
    // Each of 1F 2E, 1F 2C and 1F 3B writes one character and moves on; the marks they add are
    // checked in cellMarks.
    QTest::newRow("period, comma") << h("1F 2E 31 1F 2C 32 1F 3B 33") << QByteArray("123") << QByteArray()
                                   << 0 << 3;
    // 1F 3A starts and ends recording while AB is shown, and 1F 5E 01 01 replays the macro once,
    // giving ABAB.
    QTest::newRow("macro played back")
        << h("1F 3A") + "AB" + h("1F 3A 1F 5E 01 01") << QByteArray("ABAB") << QByteArray() << 0 << 4;
    // The second 1F 3A ends recording before 0C, so the macro holds only 10 41; replayed after the
    // clear, the 10 again stands alone and a single A shows.
    QTest::newRow("macro keeps what stood alone once")
        << h("1F 3A 10 41 1F 3A 0C 1F 5E 01 01") << QByteArray("A") << QByteArray() << 0 << 1;
    QTest::newRow("self-test clears") << "AB" + h("1F 40") << QByteArray() << QByteArray() << 0 << 0;
    // The window shown spans columns 5 to 10 of row 1; ABCDEFGH scrolls inside it, so only CDEFGH
    // remains in cells 4 to 9 and the cells before it stay blank.
    QTest::newRow("horizontal window") << h("1F 03 1B 57 01 01 05 01 0A 01 1F 24 05 01") + "ABCDEFGH"
                                       << QByteArray("    CDEFGH") << QByteArray() << 0 << 9;
}

void TestCommandInterpreter::utcStandard_data()
{
    addScreenColumns();
    // 10 n moves to one position counted across both rows, so 00 is the start of row 1 and 14 (20)
    // the start of row 2.
    QTest::newRow("two lines") << h("1F 11 10 00") + "TOTAL" + h("10 14") + "12.50" << QByteArray("TOTAL")
                               << QByteArray("12.50") << 1 << 5;
    // Unlike EPSON, UTC/S scrolls as soon as row 2 is full, so 40 printables already leave row 2
    // empty with the cursor at (1,0).
    QTest::newRow("vertical at power-on: 40 printables scroll at once")
        << kLine1 + kLine2 << kLine2 << QByteArray() << 1 << 0;
    // 1F resets to vertical mode, and the 41st byte ends up as X at the start of the new row 2.
    QTest::newRow("vertical: 41 printables") << h("1F") + k41 << kLine2 << QByteArray("X") << 1 << 1;
    QTest::newRow("normal: 41 printables") << h("1F 11") + k41 << "X" + kLine1.mid(1) << kLine2 << 0 << 1;
    // Backspace moves left and blanks the cell it lands on.
    QTest::newRow("back space erases")
        << h("11") + "ABC" + h("08") << QByteArray("AB") << QByteArray() << 0 << 2;
    QTest::newRow("back space at the start") << h("11 08") << QByteArray() << QByteArray() << 1 << 19;
    QTest::newRow("line feed on row 2 scrolls")
        << h("10 14") + "AB" + h("0A") << QByteArray("AB") << QByteArray() << 1 << 2;
    // CR goes to the start of the row and never scrolls, unlike the LF case above.
    QTest::newRow("carriage return never scrolls")
        << h("10 14") + "AB" + h("0D") << QByteArray() << QByteArray("AB") << 1 << 0;
    // 10 28 (40) is past the last position, 39, so the command is ignored.
    QTest::newRow("position 28 ignored")
        << "AB" + h("10 28") + "C" << QByteArray("ABC") << QByteArray() << 0 << 3;
    // 10 01 goes to column 1, and 18 clears from there to the end of the row.
    QTest::newRow("clear to end of row")
        << h("11") + "ABCD" + h("10 01 18") << QByteArray("A") << QByteArray() << 0 << 1;
    // 1B 64 switches to UTC/P, where a frame writes HI; 1B 0F 0D switches back, and Z then
    // overwrites H at the home cell.
    QTest::newRow("switch to enhanced and back")
        << h("1B 64 1B 75 41") + "HI" + h("0D 1B 0F 0D") + "Z" << QByteArray("ZI") << QByteArray() << 0 << 1;
    QTest::newRow("unknown escape takes two bytes")
        << "A" + h("1B 41") + "B" << QByteArray("AB") << QByteArray() << 0 << 2;
}

void TestCommandInterpreter::utcEnhanced_data()
{
    addScreenColumns();
    // In UTC/P a frame is 1B 75, a type byte and text ending in 0D; type 41 writes row 1 and 42
    // writes row 2, and frames leave the cursor at (0,0).
    QTest::newRow("two lines") << h("1B 75 41") + "TOTAL" + h("0D 1B 75 42") + "12.50" + h("0D")
                               << QByteArray("TOTAL") << QByteArray("12.50") << 0 << 0;
    QTest::newRow("both rows") << h("1B 75 49") + kLine1 + kLine2 + h("0D") << kLine1 << kLine2 << 0 << 0;
    // A single-row frame keeps the first 20 bytes and drops the rest.
    QTest::newRow("line frame keeps 20")
        << h("1B 75 41") + kLine1 + "XYZ" + h("0D") << kLine1 << QByteArray() << 0 << 0;
    // Each frame rewrites its whole row, so a shorter second frame blanks what the first left
    // behind.
    QTest::newRow("short frame blanks the rest") << h("1B 75 41") + kLine1 + h("0D 1B 75 41") + "AB" + h("0D")
                                                 << QByteArray("AB") << QByteArray() << 0 << 0;
    QTest::newRow("text outside frames not shown")
        << QByteArray("HELLO") << QByteArray() << QByteArray() << 0 << 0;
    // Type 48 replaces the two-byte frame prefix with 21 21; after that 1B 75 42 is no longer a
    // frame and OLD never shows.
    QTest::newRow("attention code replaced")
        << h("1B 75 48 21 21 0D 21 21 41") + "NEW" + h("0D 1B 75 42") + "OLD" + h("0D") << QByteArray("NEW")
        << QByteArray() << 0 << 0;
    // An unknown type is consumed up to its 0D without changing the screen.
    QTest::newRow("unknown frame swallowed") << h("1B 75 5A") + "JUNK" + h("0D 1B 75 41") + "OK" + h("0D")
                                             << QByteArray("OK") << QByteArray() << 0 << 0;
    // Inside a frame the escape byte is dropped while the bytes after it join the text, so row 1
    // reads ABCuBX and row 2 stays blank.
    QTest::newRow("frame cut short by the next one") << h("1B 75 41") + "ABC" + h("1B 75 42") + "X" + h("0D")
                                                     << QByteArray("ABCuBX") << QByteArray() << 0 << 0;
    // 1B 1E 0D returns to UTC/S, where plain text prints at the cursor.
    QTest::newRow("back to standard by ESC RS")
        << h("1B 1E 0D") + "Z" << QByteArray("Z") << QByteArray() << 0 << 1;
}

void TestCommandInterpreter::aedex_data()
{
    addScreenColumns();
    // An AEDEX frame is 21 23, a type byte and text ending in 0D; type 31 writes row 1, 32 writes
    // row 2 and 39 writes both.
    QTest::newRow("two lines") << h("21 23 31") + "TOTAL" + h("0D 21 23 32") + "12.50" + h("0D")
                               << QByteArray("TOTAL") << QByteArray("12.50") << 0 << 0;
    QTest::newRow("both rows") << h("21 23 39") + kLine1 + kLine2 + h("0D") << kLine1 << kLine2 << 0 << 0;
    QTest::newRow("text outside frames not shown")
        << "HELLO" + h("0D 0A") << QByteArray() << QByteArray() << 0 << 0;
    // A stray 21 before the real prefix is skipped, and the frame still takes effect.
    QTest::newRow("stray ! before a frame")
        << h("21 21 23 31") + "A" + h("0D") << QByteArray("A") << QByteArray() << 0 << 0;
    // Type 38 sets the prefix to 40 40, so the later 21 23 32 frame is no longer recognised.
    QTest::newRow("attention code replaced")
        << h("21 23 38 40 40 0D 40 40 31") + "NEW" + h("0D 21 23 32") + "OLD" + h("0D") << QByteArray("NEW")
        << QByteArray() << 0 << 0;
    // Type 41 under the new prefix restores 21 23, so the next frame written with it works.
    QTest::newRow("reset restores the attention code")
        << h("21 23 38 40 40 0D 40 40 41 0D 21 23 31") + "A" + h("0D") << QByteArray("A") << QByteArray() << 0
        << 0;
    QTest::newRow("reset clears") << h("21 23 31") + "A" + h("0D 21 23 41 0D") << QByteArray() << QByteArray()
                                  << 0 << 0;
    QTest::newRow("row 2 message") << h("21 23 42") + "B" + h("0D") << QByteArray() << QByteArray("B") << 0
                                   << 0;
    // The control byte 07 inside the text is left out, so row 1 shows AB.
    QTest::newRow("control bytes in data left out")
        << h("21 23 31 41 07 42 0D") << QByteArray("AB") << QByteArray() << 0 << 0;
}

void TestCommandInterpreter::emax_data()
{
    addScreenColumns();
    QTest::newRow("two lines") << h("21 23 31") + "TOTAL" + h("0D 21 23 32") + "12.50" + h("0D")
                               << QByteArray("TOTAL") << QByteArray("12.50") << 0 << 0;
    QTest::newRow("both rows") << h("21 23 39") + kLine1 + kLine2 + h("0D") << kLine1 << kLine2 << 0 << 0;
    // EMAX shares the AEDEX frames but not type 41 or 42; both are swallowed, so A stays and B
    // never shows.
    QTest::newRow("AEDEX-only frame swallowed")
        << h("21 23 31") + "A" + h("0D 21 23 41 0D 21 23 42") + "B" + h("0D") << QByteArray("A")
        << QByteArray() << 0 << 0;
    QTest::newRow("text outside frames not shown")
        << QByteArray("HELLO") << QByteArray() << QByteArray() << 0 << 0;
}

void TestCommandInterpreter::adm788_data()
{
    addScreenColumns();
    QTest::newRow("two lines") << h("0C 0E") + "TOTAL" + h("0F") + "12.50" << QByteArray("TOTAL")
                               << QByteArray("12.50") << 1 << 5;
    QTest::newRow("41 printables") << h("0C") + k41 << "X" + kLine1.mid(1) << kLine2 << 0 << 1;
    // 0E goes to the start of row 1 and clears it, while row 2 keeps CD.
    QTest::newRow("clear row 1") << "AB" + h("0F") + "CD" + h("0E") << QByteArray() << QByteArray("CD") << 0
                                 << 0;
    // 1F clears row 2 here and leaves the cursor at its start, while row 1 keeps AB.
    QTest::newRow("clear fields") << "AB" + h("0F") + "CD" + h("1F") << QByteArray("AB") << QByteArray() << 1
                                  << 0;
    QTest::newRow("carriage return") << "AB" + h("0D") + "C" << QByteArray("CB") << QByteArray() << 0 << 1;
    // 10, 11 and 12 each consume exactly one parameter byte, so B follows A.
    QTest::newRow("period and blink consume their byte")
        << "A" + h("10 32 11 31 12 02") + "B" << QByteArray("AB") << QByteArray() << 0 << 2;
}

void TestCommandInterpreter::dsp800_data()
{
    addScreenColumns();
    // A DSP800 frame is 04 01, a command letter and its parameters, ending in 17; TOTAL and 12.50
    // land at the starts of rows 1 and 2.
    QTest::newRow("two lines") << h("04 01 43 31 58 17 04 01 50 31 17") + "TOTAL" + h("04 01 50 45 17") +
                                      "12.50"
                               << QByteArray("TOTAL") << QByteArray("12.50") << 1 << 5;
    QTest::newRow("41 printables") << k41 << "X" + kLine1.mid(1) << kLine2 << 0 << 1;
    // Clearing cells 3 to 5 of row 1 blanks CDE and puts the cursor on the first cleared cell,
    // (0,2).
    QTest::newRow("clear part, cursor to its start")
        << kLine1 + h("04 01 43 33 35 17") << QByteArray("AB   FGHIJKLMNOPQRST") << QByteArray() << 0 << 2;
    // 03 does not end a frame, so everything up to the next 17, including what looks like a
    // position frame, is one frame, and Z lands at the home cell.
    QTest::newRow("frame ended by ETX runs to the next 17")
        << h("04 01 41") + "AB" + h("03 04 01 50 45 17") + "Z" << QByteArray("Z") << QByteArray() << 0 << 1;
    // 04 without a following 01 is dropped, and the bytes after it print as text.
    QTest::newRow("04 without 01 ignored") << h("04") + "AB" << QByteArray("AB") << QByteArray() << 0 << 2;
}

void TestCommandInterpreter::cd5220_data()
{
    addScreenColumns();
    QTest::newRow("two lines") << h("0C 1B 6C 01 01") + "TOTAL" + h("1B 6C 01 02") + "12.50"
                               << QByteArray("TOTAL") << QByteArray("12.50") << 1 << 5;
    // String mode (1B 51 plus a row letter, ending in 0D) writes a row without moving the cursor.
    QTest::newRow("string mode lines") << h("1B 51 41") + "TOTAL" + h("0D 1B 51 42") + "12.50" + h("0D")
                                       << QByteArray("TOTAL") << QByteArray("12.50") << 0 << 0;
    // Once in string mode, cursor commands and plain text are ignored.
    QTest::newRow("string mode ignores a cursor command and text")
        << h("1B 51 41") + "HELLO" + h("0D 1B 6C 05 02") + "X" << QByteArray("HELLO") << QByteArray() << 0
        << 0;
    // 0C leaves string mode and clears the screen, so Y prints at the home cell.
    QTest::newRow("string mode ends with 0C") << h("1B 51 41") + "HELLO" + h("0D 1B 6C 05 02 0C") + "Y"
                                              << QByteArray("Y") << QByteArray() << 0 << 1;
    QTest::newRow("string mode ends with 18")
        << h("1B 51 41") + "HELLO" + h("0D 18") + "Y" << QByteArray("Y") << QByteArray() << 0 << 1;
    // 1B 11, 1B 12 and 1B 13 select overwrite, vertical and horizontal mode, and each gives the
    // same 41-byte result as the EPSON mode of the same name.
    QTest::newRow("overwrite: 41 printables")
        << h("1B 11 0C") + k41 << "X" + kLine1.mid(1) << kLine2 << 0 << 1;
    QTest::newRow("vertical: 41 printables") << h("1B 12 0C") + k41 << kLine2 << QByteArray("X") << 1 << 1;
    QTest::newRow("horizontal: 41 printables")
        << h("1B 13 0C") + k41 << kLine2.mid(1) + "X" << QByteArray() << 0 << 19;
    QTest::newRow("US aliases of the modes") << h("1F 02 0C") + k41 << kLine2 << QByteArray("X") << 1 << 1;
    QTest::newRow("cursor left at the start") << h("0C 1B 5B 44") << QByteArray() << QByteArray() << 1 << 19;
    // 1B 5B 4C goes to the start of the row and 1B 5B 52 to its end, which puts C over A and D in
    // cell 19; E then appears at the start of row 2.
    QTest::newRow("ESC [ cursor moves")
        << "AB" + h("1B 5B 4C") + "C" + h("1B 5B 52") + "D" + h("1B 5B 4B") + "E"
        << QByteArray("CB").leftJustified(19, ' ') + "D" << QByteArray("E") << 1 << 1;
    QTest::newRow("window bounds the horizontal scroll")
        << h("1B 13 1B 57 01 05 0A 01 1B 6C 05 01") + "ABCDEFGH" << QByteArray("    CDEFGH") << QByteArray()
        << 0 << 9;
    QTest::newRow("unknown escape takes two bytes")
        << "A" + h("1B 7A") + "B" << QByteArray("AB") << QByteArray() << 0 << 2;
    // The ESC [ form swallows one byte more than a plain unknown escape.
    QTest::newRow("unknown ESC [ takes three bytes")
        << "A" + h("1B 5B 5A") + "B" << QByteArray("AB") << QByteArray() << 0 << 2;
}

void TestCommandInterpreter::logicControl_data()
{
    addScreenColumns();
    QTest::newRow("two lines") << h("1F 11 10 00") + "TOTAL" + h("10 14") + "12.50" << QByteArray("TOTAL")
                               << QByteArray("12.50") << 1 << 5;
    // LogicControl at power-on waits for the 41st byte before scrolling, unlike UTC/S, which
    // scrolls at 40.
    QTest::newRow("vertical at power-on: 41 printables") << k41 << kLine2 << QByteArray("X") << 1 << 1;
    // In vertical mode LF scrolls row 2 up and keeps the cursor's column.
    QTest::newRow("vertical: LF moves row 2 up")
        << h("10 14") + "TOTAL" + h("0A") << QByteArray("TOTAL") << QByteArray() << 1 << 5;
    QTest::newRow("vertical: CR only returns")
        << h("10 14") + "TOTAL" + h("0D") << QByteArray() << QByteArray("TOTAL") << 1 << 0;
    QTest::newRow("normal: 41 printables") << h("11") + k41 << "X" + kLine1.mid(1) << kLine2 << 0 << 1;
    QTest::newRow("back space erases")
        << h("11") + "ABC" + h("08") << QByteArray("AB") << QByteArray() << 0 << 2;
    // 10 30 (48) is past the last position, so C follows AB.
    QTest::newRow("position out of range ignored")
        << "AB" + h("10 30") + "C" << QByteArray("ABC") << QByteArray() << 0 << 3;
    // 1F restores the power-on state, so the 41 bytes give the same result as at power-on.
    QTest::newRow("reset") << h("11") + "AB" + h("1F") + k41 << kLine2 << QByteArray("X") << 1 << 1;
}

// setup is sent first, command opens an unfinished command and end closes it; whenWhole is row 1
// when the command fits in the limit, and whenDropped is row 1 after it is dropped and end + "ok"
// arrives.
void TestCommandInterpreter::unfinishedCommandIsDroppedAt256Bytes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("setup");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("end");
    QTest::addColumn<QByteArray>("whenWhole");
    QTest::addColumn<QByteArray>("whenDropped");

    QTest::newRow("CD5220 string frame") << CommandSets::kCd5220 << QByteArray() << h("1B 51 41") << h("0D")
                                         << QByteArray(20, 'x') << QByteArray("ok");
    QTest::newRow("UTC/P frame") << CommandSets::kUtcEnhanced << QByteArray() << h("1B 75 41") << h("0D")
                                 << QByteArray(20, 'x') << QByteArray();
    QTest::newRow("AEDEX frame") << CommandSets::kAedex << QByteArray() << h("21 23 31") << h("0D")
                                 << QByteArray(20, 'x') << QByteArray();
    QTest::newRow("LogicControl message")
        << CommandSets::kLogicControl << h("11") << h("1B 06") << h("0D") << QByteArray() << QByteArray("ok");
}

void TestCommandInterpreter::unfinishedCommandIsDroppedAt256Bytes()
{
    QFETCH(int, mode);
    QFETCH(QByteArray, setup);
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, end);
    QFETCH(QByteArray, whenWhole);
    QFETCH(QByteArray, whenDropped);
    // The filler sizes below depend on this limit, so the test fails here first if it changes.
    const int limit = static_cast<int>(CommandInterpreter::kMaxUnfinished);
    QCOMPARE(limit, 256);

    // A command of exactly 256 bytes, terminator included, still counts.
    CommandInterpreter whole(configFor(mode));
    // The filler makes the command plus its end exactly 256 bytes, for example 3 + 252 + 1 for the
    // CD5220 string frame.
    run(whole, setup + command + QByteArray(limit - command.size() - end.size(), 'x') + end);
    QCOMPARE(rowText(whole.screen(), 0), padded(whenWhole));
    QVERIFY(whole.betweenCommands());

    // 256 bytes without the end: dropped, and what follows is taken afresh.
    CommandInterpreter dropped(configFor(mode));
    // This leaves 255 bytes pending; the next byte is the 256th without an end and causes the
    // drop.
    run(dropped, setup + command + QByteArray(limit - command.size() - 1, 'x'));
    QCOMPARE(dropped.unfinishedBytes(), std::size_t(limit - 1));
    QVERIFY(!dropped.betweenCommands());
    run(dropped, "x");
    QCOMPARE(dropped.unfinishedBytes(), std::size_t{0});
    QVERIFY(dropped.betweenCommands());
    // After the drop the end byte is read as fresh input, so ok prints only in modes that show
    // plain text.
    run(dropped, end + "ok");
    QCOMPARE(rowText(dropped.screen(), 0), padded(whenDropped));
}

void TestCommandInterpreter::dsp800Replies_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("reply");

    // Each complete valid frame gets one 06 byte in reply and plain text gets none, so three
    // frames give three 06 bytes.
    QTest::newRow("valid frames") << h("04 01 43 31 58 17 04 01 50 31 17") + "AB" + h("04 01 25 17")
                                  << h("06 06 06");
    // A bad parameter, a missing parameter, an unknown letter or an unsupported value each get a
    // single 15 byte in reply.
    QTest::newRow("position out of range") << h("04 01 50 59 17") << h("15");
    QTest::newRow("clear range reversed") << h("04 01 43 35 31 17") << h("15");
    QTest::newRow("missing parameter") << h("04 01 50 17") << h("15");
    QTest::newRow("unknown letter") << h("04 01 5A 31 32 17") << h("15");
    QTest::newRow("international set 3B") << h("04 01 49 3B 17") << h("15");
    QTest::newRow("demo of layers never kept") << h("04 01 44 31 31 17") << h("15");
    // The T frame replies 06 followed by both rows as text, row 1 first.
    QTest::newRow("screen sent back") << "HI" + h("04 01 54 17") << h("06") + padded("HI") + padded("");
    // 300 bytes without a 17 pass the 256-byte limit; the frame is dropped with a single 15 byte.
    QTest::newRow("frame never ended") << h("04 01 50") + QByteArray(300, '1') << h("15");
    QTest::newRow("text alone") << QByteArray("HELLO") << QByteArray();
}

void TestCommandInterpreter::dsp800Replies()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, reply);
    CommandInterpreter display(configFor(CommandSets::kDsp800));
    // Comparing hex strings with spaces makes a mismatch readable in the failure message.
    QCOMPARE(run(display, bytes).toHex(' '), reply.toHex(' '));
}

void TestCommandInterpreter::settings_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("brightness");
    QTest::addColumn<int>("blink");
    QTest::addColumn<bool>("cursorVisible");
    QTest::addColumn<int>("displayMode");

    const int overwrite = static_cast<int>(DisplayMode::Overwrite);
    const int vertical = static_cast<int>(DisplayMode::VerticalScroll);
    const int horizontal = static_cast<int>(DisplayMode::HorizontalScroll);
    // A space is fed only so that something is processed; power-on gives brightness 100, no blink,
    // a visible cursor and overwrite mode.
    QTest::newRow("EPSON power-on") << CommandSets::kEpson << h("20") << 100 << 0 << true << overwrite;
    // EPSON brightness is 20 per step: level 1 gives 20 and level 3 gives 60; level 5 is rejected
    // and 60 stays.
    QTest::newRow("EPSON brightness 1")
        << CommandSets::kEpson << h("1F 58 01") << 20 << 0 << true << overwrite;
    QTest::newRow("EPSON brightness 5 ignored")
        << CommandSets::kEpson << h("1F 58 03 1F 58 05") << 60 << 0 << true << overwrite;
    // The blink value is stored as sent (0A becomes 10), and 1F 43 00 hides the cursor.
    QTest::newRow("EPSON blink, cursor off")
        << CommandSets::kEpson << h("1F 45 0A 1F 43 00") << 100 << 10 << false << overwrite;
    // 1B 40 brings back all four power-on values after each was changed.
    QTest::newRow("EPSON initialise") << CommandSets::kEpson << h("1F 58 01 1F 45 FF 1F 43 00 1F 03 1B 40")
                                      << 100 << 0 << true << overwrite;
    QTest::newRow("CD5220 brightness, cursor, horizontal")
        << CommandSets::kCd5220 << h("1B 2A 02 1B 5F 00 1B 13") << 40 << 0 << false << horizontal;
    QTest::newRow("UTC/S power-on") << CommandSets::kUtcStandard << h("20") << 100 << 0 << true << vertical;
    QTest::newRow("UTC/S reset restores vertical")
        << CommandSets::kUtcStandard << h("11 14 1F") << 100 << 0 << true << vertical;
    // This sequence ends with brightness 40, the cursor hidden and overwrite mode.
    QTest::newRow("LogicControl brightness 40")
        << CommandSets::kLogicControl << h("04 40 14 11") << 40 << 0 << false << overwrite;
    // 04 50 is rejected, so the earlier value of 60 stays and the other settings keep their
    // power-on values.
    QTest::newRow("LogicControl brightness 50 ignored")
        << CommandSets::kLogicControl << h("04 60 04 50") << 60 << 0 << true << vertical;
    // UTC/P starts with the cursor hidden, unlike the other modes checked here.
    QTest::newRow("UTC/P power-on") << CommandSets::kUtcEnhanced << h("20") << 100 << 0 << false << overwrite;
}

void TestCommandInterpreter::settings()
{
    QFETCH(int, mode);
    QFETCH(QByteArray, bytes);
    QFETCH(int, brightness);
    QFETCH(int, blink);
    QFETCH(bool, cursorVisible);
    QFETCH(int, displayMode);
    CommandInterpreter display(configFor(mode));
    run(display, bytes);
    QCOMPARE(display.screen().brightness, brightness);
    QCOMPARE(display.screen().blink, blink);
    QCOMPARE(display.screen().cursorVisible, cursorVisible);
    QCOMPARE(static_cast<int>(display.screen().mode), displayMode);
}

void TestCommandInterpreter::internationalSets_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("charType");

    // Configured type 5 (Sweden) stays where a command is out of range or maps to no list entry.
    QTest::newRow("EPSON ESC R 2: Germany") << CommandSets::kEpson << h("1B 52 02") << 2;
    QTest::newRow("EPSON ESC R 0C: Russia") << CommandSets::kEpson << h("1B 52 0C") << 12;
    QTest::newRow("EPSON ESC R 0D ignored") << CommandSets::kEpson << h("1B 52 0D") << 5;
    // Only some code tables map to a character type: 01 gives 8 and 07 gives 11, while 02 leaves
    // the configured type.
    QTest::newRow("EPSON code table Katakana") << CommandSets::kEpson << h("1B 74 01") << 8;
    QTest::newRow("EPSON code table Slavonic") << CommandSets::kEpson << h("1B 74 07") << 11;
    QTest::newRow("EPSON code table multilingual kept") << CommandSets::kEpson << h("1B 74 02") << 5;
    QTest::newRow("EPSON initialise returns to the setting")
        << CommandSets::kEpson << h("1B 52 02 1B 40") << 5;
    QTest::newRow("CD5220 letter G: Germany") << CommandSets::kCd5220 << h("1B 66 47") << 2;
    QTest::newRow("CD5220 letter W: Sweden") << CommandSets::kCd5220 << h("1B 66 55") << 3;
    QTest::newRow("CD5220 letter Z ignored") << CommandSets::kCd5220 << h("1B 66 5A") << 5;
    QTest::newRow("CD5220 family R: Russia") << CommandSets::kCd5220 << h("1B 63 52") << 12;
    QTest::newRow("DSP800 I 32: Germany") << CommandSets::kDsp800 << h("04 01 49 32 17") << 2;
    QTest::newRow("DSP800 I 3A: Denmark II") << CommandSets::kDsp800 << h("04 01 49 3A 17") << 10;
    QTest::newRow("DSP800 I 3B ignored") << CommandSets::kDsp800 << h("04 01 49 3B 17") << 5;
}

void TestCommandInterpreter::internationalSets()
{
    QFETCH(int, mode);
    QFETCH(QByteArray, bytes);
    QFETCH(int, charType);
    Config config = configFor(mode);
    config.charType = 5;
    CommandInterpreter display(config);
    // A is written before the command and B after it, so B must carry the new type while A keeps
    // the one it was written with.
    run(display, "A" + bytes + "B");
    QCOMPARE(display.screen().charType, charType);
    const auto& row = display.screen().cells[0];
    // B is the last cell written, one to the left of the cursor.
    const auto written = static_cast<std::size_t>(display.screen().column - 1);
    QCOMPARE(row[written].code, std::uint8_t{'B'});
    QCOMPARE(row[written].charType, charType);
    // 1B 40 clears the screen, so A is checked only where it is still shown.
    if (row[0].code == 'A')
        QCOMPARE(row[0].charType, 5);
}

void TestCommandInterpreter::cellMarks_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("attributes");

    // 1F 2E 31 writes 1 with a period mark in cell 1, and the B after it is plain.
    QTest::newRow("EPSON period") << CommandSets::kEpson << "A" + h("1F 2E 31") + "B" << 1
                                  << int(CellAttribute::Period);
    QTest::newRow("EPSON plain after it") << CommandSets::kEpson << "A" + h("1F 2E 31") + "B" << 2 << 0;
    QTest::newRow("EPSON period and comma")
        << CommandSets::kEpson << h("1F 3B 31") << 0 << int(CellAttribute::Period | CellAttribute::Comma);
    QTest::newRow("EPSON reversed from 1F 72 01")
        << CommandSets::kEpson << "A" + h("1F 72 01") + "B" << 1 << int(CellAttribute::Reversed);
    // 1F 72 00 ends reversing, so B in cell 1 is plain.
    QTest::newRow("EPSON reversed off")
        << CommandSets::kEpson << h("1F 72 01") + "A" + h("1F 72 00") + "B" << 1 << 0;
    // 1C starts flashing and 1D ends it, so only B in cell 1 is marked.
    QTest::newRow("UTC/S flashing") << CommandSets::kUtcStandard << "A" + h("1C") + "B" + h("1D") + "C" << 1
                                    << int(CellAttribute::Flashing);
    // The period mark goes to cell 17 whatever text is on the row.
    QTest::newRow("ADM788 period before the last two")
        << CommandSets::kAdm788 << "12345" + h("10 32") << 17 << int(CellAttribute::Period);
    // The later 10 03 moves the mark, so cell 17 is left unmarked.
    QTest::newRow("ADM788 period moved") << CommandSets::kAdm788 << h("10 32 10 03") << 17 << 0;
}

void TestCommandInterpreter::cellMarks()
{
    QFETCH(int, mode);
    QFETCH(QByteArray, bytes);
    QFETCH(int, column);
    QFETCH(int, attributes);
    CommandInterpreter display(configFor(mode));
    run(display, bytes);
    QCOMPARE(int(display.screen().cells[0][static_cast<std::size_t>(column)].attributes), attributes);

    // A reversed cell shows its glyph's dots inverted.
    const DotGlyph shown = display.glyphAt(0, column);
    if (attributes & CellAttribute::Reversed) {
        // The reversed case writes B into cell 1, so a plain B in the same cell is the reference;
        // each drawn row must be its complement limited to five dots.
        CommandInterpreter unreversed(configFor(CommandSets::kEpson));
        run(unreversed, "AB");
        for (int row = 0; row < DotGlyph::kRows; ++row)
            QCOMPARE(shown.rows[static_cast<std::size_t>(row)],
                     std::uint8_t(~unreversed.glyphAt(0, 1).rows[static_cast<std::size_t>(row)] & 0x1F));
    }
}

void TestCommandInterpreter::adm788RowBlink()
{
    CommandInterpreter display(configFor(CommandSets::kAdm788));
    run(display, h("11 32 11 01"));
    // Blink is kept per row and persists between feeds, so the second run changes the state the
    // first one left.
    QCOMPARE(display.screen().rowBlink, (std::array<bool, 2>{true, true}));
    run(display, h("12 31 11 33"));
    QCOMPARE(display.screen().rowBlink, (std::array<bool, 2>{false, true}));
}

void TestCommandInterpreter::configuredUserCharactersShowInEveryMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");

    QTest::newRow("KX3310") << CommandSets::kKx3310 << QByteArray("xA") << 0 << 1;
    QTest::newRow("EPSON") << CommandSets::kEpson << QByteArray("xA") << 0 << 1;
    // Selecting and then cancelling the runtime set leaves configured characters showing.
    QTest::newRow("EPSON after user set cancelled")
        << CommandSets::kEpson << h("1B 25 01 1B 25 00") + "xA" << 0 << 1;
    QTest::newRow("EPSON after initialise") << CommandSets::kEpson << h("1B 40") + "xA" << 0 << 1;
    QTest::newRow("UTC/S") << CommandSets::kUtcStandard << QByteArray("xA") << 0 << 1;
    // UTC/P shows text only through frames; type 42 writes row 2, so A is at (1,1).
    QTest::newRow("UTC/P") << CommandSets::kUtcEnhanced << h("1B 75 42") + "xA" + h("0D") << 1 << 1;
    QTest::newRow("AEDEX") << CommandSets::kAedex << h("21 23 31") + "xA" + h("0D") << 0 << 1;
    QTest::newRow("ADM788") << CommandSets::kAdm788 << QByteArray("xA") << 0 << 1;
    QTest::newRow("DSP800") << CommandSets::kDsp800 << QByteArray("xA") << 0 << 1;
    QTest::newRow("CD5220") << CommandSets::kCd5220 << QByteArray("xA") << 0 << 1;
    QTest::newRow("EMAX") << CommandSets::kEmax << h("21 23 39") + "xA" + h("0D") << 0 << 1;
    QTest::newRow("LogicControl") << CommandSets::kLogicControl << QByteArray("xA") << 0 << 1;
    QTest::newRow("LogicControl after reset") << CommandSets::kLogicControl << h("1F") + "xA" << 0 << 1;
}

void TestCommandInterpreter::configuredUserCharactersShowInEveryMode()
{
    QFETCH(int, mode);
    QFETCH(QByteArray, bytes);
    QFETCH(int, row);
    QFETCH(int, column);
    Config config = configFor(mode);
    // The record is stored at index 3; the tests expect it to match by its code byte, not by its
    // index.
    config.userChars[3] = configuredRecord('A');
    CommandInterpreter display(config);
    run(display, bytes);

    // patternOf turns the record's column bytes into the glyph the screen should hold.
    const DotGlyph expected = GlyphSource::patternOf(configuredRecord('A'));
    const ScreenCell& cell =
        display.screen().cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    QCOMPARE(cell.code, std::uint8_t{'A'});
    QVERIFY(cell.pattern == expected);
    QVERIFY(display.glyphAt(row, column) == expected);
    // The x before it has no configured record, so its cell holds no pattern.
    QVERIFY(
        !display.screen().cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column - 1)].pattern);
}

void TestCommandInterpreter::runtimeUserCharacters_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("bytes");
    // Per cell of row 1: '8' the defined glyph, 'C' the configured one, '-' none.
    QTest::addColumn<QByteArray>("patterns");

    // 1B 26 01 is followed by the first and last codes, then for each code a width byte (05) and
    // that many column bytes; here it defines A alone.
    const QByteArray defineA = h("1B 26 01 41 41 05 36 49 49 49 36");
    const QByteArray defineB = h("1B 26 01 42 42 05 36 49 49 49 36");
    QTest::newRow("defined, not selected") << CommandSets::kEpson << defineA + "A" << QByteArray("C");
    QTest::newRow("selected") << CommandSets::kEpson << defineA + h("1B 25 01") + "A" << QByteArray("8");
    // A cell's pattern is fixed when it is written, so the A written before selection keeps the
    // configured glyph.
    QTest::newRow("selection does not change the screen")
        << CommandSets::kEpson << "A" + defineA + h("1B 25 01") + "A" << QByteArray("C8");
    QTest::newRow("cancelled: written ones stay")
        << CommandSets::kEpson << defineA + h("1B 25 01") + "A" + h("1B 25 00") + "A" << QByteArray("8C");
    // 1B 3F 41 deletes the definition of A, so the configured glyph shows again.
    QTest::newRow("deleted") << CommandSets::kEpson << defineA + h("1B 25 01 1B 3F 41") + "A"
                             << QByteArray("C");
    QTest::newRow("initialise erases definitions")
        << CommandSets::kEpson << defineA + h("1B 40 1B 25 01") + "A" << QByteArray("C");
    // B has only a runtime glyph and A only a configured one, so each cell shows the glyph that
    // exists for its code.
    QTest::newRow("code without a configured glyph")
        << CommandSets::kEpson << defineB + h("1B 25 01") + "AB" << QByteArray("C8");
    QTest::newRow("several codes in one command")
        << CommandSets::kEpson << h("1B 26 01 41 42 05 36 49 49 49 36 05 36 49 49 49 36 1B 25 01") + "AB"
        << QByteArray("88");
    // Code 1F is below 20 and is rejected, so A keeps the configured glyph.
    QTest::newRow("code below 20 ignored")
        << CommandSets::kEpson << h("1B 26 01 1F 1F 05 36 49 49 49 36 1B 25 01") + "A" << QByteArray("C");
    // On CD5220 the runtime definition survives 1B 40 here, and B still shows it after selection.
    QTest::newRow("CD5220 kept over initialise")
        << CommandSets::kCd5220 << defineB + h("1B 73 01 1B 40 1B 64 01 1B 25 01") + "B" << QByteArray("8");
    // A LogicControl download takes effect without any selection command.
    QTest::newRow("LogicControl at once")
        << CommandSets::kLogicControl << h("11 03 42 2E 46 17 A3 03") + "AB" << QByteArray("C8");
    // 1F clears the runtime glyph, and B has no configured record, so its cell holds no pattern at
    // all.
    QTest::newRow("LogicControl reset erases")
        << CommandSets::kLogicControl << h("03 42 2E 46 17 A3 03 1F 11") + "B" << QByteArray("-");
}

void TestCommandInterpreter::runtimeUserCharacters()
{
    QFETCH(int, mode);
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, patterns);
    Config config = configFor(mode);
    config.userChars[0] = configuredRecord('A');
    CommandInterpreter display(config);
    run(display, bytes);

    const DotGlyph configured = GlyphSource::patternOf(configuredRecord('A'));
    for (int column = 0; column < patterns.size(); ++column) {
        const std::optional<DotGlyph>& pattern =
            display.screen().cells[0][static_cast<std::size_t>(column)].pattern;
        // Any glyph other than the two known ones reads as ?, so an unexpected pattern fails the
        // comparison.
        const char shown = !pattern ? '-' : *pattern == kEight ? '8' : *pattern == configured ? 'C' : '?';
        QCOMPARE(shown, patterns[column]);
    }
}

void TestCommandInterpreter::downloadedGlyphLayouts()
{
    // The manuals' worked examples: the same "8" as columns with bit 0 on top (EPSON) and as rows
    // of five dots, bit 0 first (LogicControl).
    CommandInterpreter epson(configFor(CommandSets::kEpson));
    run(epson, h("1B 26 01 7C 7C 05 36 49 49 49 36 1B 25 01 7C"));
    QVERIFY(epson.glyphAt(0, 0) == kEight);

    CommandInterpreter logicControl(configFor(CommandSets::kLogicControl));
    run(logicControl, h("03 7C 2E 46 17 A3 03 7C"));
    QVERIFY(logicControl.glyphAt(0, 0) == kEight);

    // Fewer than five columns leave the right-hand ones blank.
    CommandInterpreter narrow(configFor(CommandSets::kEpson));
    run(narrow, h("1B 26 01 7C 7C 01 7F 1B 25 01 7C"));
    // Only the single column is lit, and 0x10 in each row is its left dot, so bit 4 of a row byte
    // is the left column.
    QVERIFY(narrow.glyphAt(0, 0) == glyph({0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10}));
}

void TestCommandInterpreter::logicControlDownloadReplacesAtOnce()
{
    CommandInterpreter display(configFor(CommandSets::kLogicControl));
    // | (7C) is on screen before its glyph is downloaded; the download changes that cell at once
    // and leaves x untouched.
    run(display, "x|" + h("03 7C 2E 46 17 A3 03"));
    QVERIFY(display.screen().cells[0][1].pattern == kEight);
    QVERIFY(!display.screen().cells[0][0].pattern);
    // A second download for 7C with different data replaces the glyph already shown.
    run(display, h("03 7C 20 20 20 20 20 03 80 2E 46 17 A3 03"));
    QVERIFY(display.screen().cells[0][1].pattern != kEight);
}

void TestCommandInterpreter::welcomeScrollsUntilTheFirstByte()
{
    Config config = configFor(CommandSets::kUtcStandard);
    // Row 1 holds 20 characters and row 2 holds 40 and scrolls one step every 250 ms, wrapping
    // round.
    const QByteArray welcome1 = "*** VFD DISPLAY  ***";
    const QByteArray welcome2 = "**HAVE A NICE DAY AND THANK YOU**       ";
    std::copy(welcome1.begin(), welcome1.end(), config.welcome1.begin());
    std::copy(welcome2.begin(), welcome2.end(), config.welcome2.begin());
    CommandInterpreter display(config);

    QVERIFY(display.showingWelcome());
    QCOMPARE(rowText(display.screen(), 0), welcome1);
    QCOMPARE(rowText(display.screen(), 1), welcome2.left(20));
    // The first step is due 250 ms after power-on; after 249 ms only 1 ms remains.
    QCOMPARE(display.msUntilChange(), std::optional<std::int64_t>(250));
    display.advance(249);
    QCOMPARE(rowText(display.screen(), 1), welcome2.left(20));
    QCOMPARE(display.msUntilChange(), std::optional<std::int64_t>(1));
    display.advance(1);
    QCOMPARE(rowText(display.screen(), 1), welcome2.mid(1, 20));
    // After 31 steps row 2 starts at character 31, so its last 9 are followed by the first 11.
    display.advance(250 * 30);
    QCOMPARE(rowText(display.screen(), 1), welcome2.mid(31) + welcome2.left(11));
    // Forty steps in all go once round the 40 characters and back to the start.
    display.advance(250 * 9);
    QCOMPARE(rowText(display.screen(), 1), welcome2.left(20));

    // The first byte ends the welcome, clears both rows, starts from the UTC/S power-on mode and
    // leaves no pending change.
    run(display, "A");
    QVERIFY(!display.showingWelcome());
    QCOMPARE(rowText(display.screen(), 0), padded("A"));
    QCOMPARE(rowText(display.screen(), 1), padded(""));
    QCOMPARE(display.screen().mode, DisplayMode::VerticalScroll);
    QCOMPARE(display.msUntilChange(), std::nullopt);
    display.advance(1000);
    QCOMPARE(rowText(display.screen(), 1), padded(""));

    // powerOn brings the welcome back with the same config.
    display.powerOn(config);
    QVERIFY(display.showingWelcome());
    QCOMPARE(rowText(display.screen(), 0), welcome1);

    // Moved, it runs on where it was.
    CommandInterpreter moved = std::move(display);
    moved.advance(250);
    QCOMPARE(rowText(moved.screen(), 1), welcome2.mid(1, 20));
    run(moved, "B");
    QCOMPARE(rowText(moved.screen(), 0), padded("B"));
}

void TestCommandInterpreter::welcomeShowsControlBytesBlank()
{
    Config config = configFor(CommandSets::kEpson);
    // The rest of welcome1 is zero-filled, and those zero bytes show blank like the 00 and 1F
    // here.
    config.welcome1 = {0x00, 'A', 0x1F, 'B'};
    config.welcome2[0] = 0x07;
    config.welcome2[1] = 'C';
    config.userChars[0] = configuredRecord('B');
    CommandInterpreter display(config);
    QCOMPARE(rowText(display.screen(), 0), padded(" A B"));
    QCOMPARE(rowText(display.screen(), 1), padded(" C"));
    // Cell 3 holds B from the welcome and gets the configured glyph, as text written by commands
    // does.
    QVERIFY(display.screen().cells[0][3].pattern == GlyphSource::patternOf(configuredRecord('B')));
}

void TestCommandInterpreter::clock_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("row1");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");

    // 1F 54 takes hour and minute bytes (0C 1E is 12:30), clears the screen and shows the time
    // right-aligned on row 2.
    QTest::newRow("EPSON set clears the screen")
        << CommandSets::kEpson << "AB" + h("1F 54 0C 1E") << QByteArray() << QByteArray("12:30")
        << QByteArray("12:31");
    // One minute after 23:59 the clock wraps to 00:00.
    QTest::newRow("EPSON across midnight") << CommandSets::kEpson << h("1F 54 17 3B") << QByteArray()
                                           << QByteArray("23:59") << QByteArray("00:00");
    QTest::newRow("EPSON counter since power-on")
        << CommandSets::kEpson << h("1F 55") << QByteArray() << QByteArray("00:00") << QByteArray("00:01");
    // Hour 18 (24) is out of range, so nothing is cleared and no clock appears.
    QTest::newRow("EPSON out of range ignored")
        << CommandSets::kEpson << "AB" + h("1F 54 18 00") << QByteArray("AB") << QByteArray() << QByteArray();
    // UTC/P frame 45 reads the time from its text and leaves row 1 as it is.
    QTest::newRow("UTC/P keeps row 1")
        << CommandSets::kUtcEnhanced << h("1B 75 41 41 0D 1B 75 45") + "07:05" + h("0D") << QByteArray("A")
        << QByteArray("07:05") << QByteArray("07:06");
    QTest::newRow("AEDEX") << CommandSets::kAedex << h("21 23 35") + "23:59" + h("0D") << QByteArray()
                           << QByteArray("23:59") << QByteArray("00:00");
    // A non-digit in the time makes the frame change nothing.
    QTest::newRow("AEDEX bad digits ignored") << CommandSets::kAedex << h("21 23 35") + "2x:59" + h("0D")
                                              << QByteArray() << QByteArray() << QByteArray();
}

void TestCommandInterpreter::clock()
{
    QFETCH(int, mode);
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, row1);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    CommandInterpreter display(configFor(mode));
    run(display, bytes);
    QCOMPARE(rowText(display.screen(), 0), padded(row1));
    QCOMPARE(rowText(display.screen(), 1), before.rightJustified(ScreenState::kColumns, ' '));
    // Cases where no clock appears have no timed change to check.
    if (before.isEmpty())
        return;
    QVERIFY(display.msUntilChange().has_value());
    // One millisecond before the change the old time must still show, so the minute turns exactly
    // when msUntilChange says.
    display.advance(*display.msUntilChange() - 1);
    QCOMPARE(rowText(display.screen(), 1), before.rightJustified(ScreenState::kColumns, ' '));
    display.advance(1);
    QCOMPARE(rowText(display.screen(), 1), after.rightJustified(ScreenState::kColumns, ' '));
}

void TestCommandInterpreter::scrollingMessages_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("elapsedMs");
    QTest::addColumn<QByteArray>("row1");
    QTest::addColumn<QByteArray>("row2");

    // Type 05 starts a row 1 message that enters from the right one cell per 250 ms; after 5 steps
    // HELLO fills the last five cells.
    QTest::newRow("LogicControl row 1 enters at the right")
        << CommandSets::kLogicControl << h("05") + "HELLO" + h("0D") << 1250 << QByteArray(15, ' ') + "HELLO"
        << QByteArray();
    // After 24 steps only the final O is left at the start of the row.
    QTest::newRow("LogicControl row 1 runs on round")
        << CommandSets::kLogicControl << h("05") + "HELLO" + h("0D") << 250 * 24 << QByteArray("O")
        << QByteArray();
    // 1B 0B scrolls on row 2 the other way; after 2 steps LO shows at the start of the row.
    QTest::newRow("LogicControl row 2 left to right")
        << CommandSets::kLogicControl << h("1B 0B") + "HELLO" + h("0D") << 500 << QByteArray()
        << QByteArray("LO");
    // Moving to row 1 and sending CR stops the message and blanks the row.
    QTest::newRow("LogicControl message stopped by CR on row 1")
        << CommandSets::kLogicControl << h("05") + "HELLO" + h("0D 10 00 0D") << 1000 << QByteArray()
        << QByteArray();
    // Text typed on row 2 leaves the row 1 message running.
    QTest::newRow("LogicControl typing on row 2 leaves it running")
        << CommandSets::kLogicControl << h("05") + "HELLO" + h("0D") + "AB" << 500
        << QByteArray(18, ' ') + "HE" << QByteArray("AB");
    // An empty message blanks the row and starts no timer.
    QTest::newRow("LogicControl empty message blanks the row")
        << CommandSets::kLogicControl << h("11") + "AB" + h("05 0D") << 0 << QByteArray() << QByteArray();
    QTest::newRow("CD5220 ESC Q D") << CommandSets::kCd5220 << h("1B 51 44") + "HELLO" + h("0D") << 500
                                    << QByteArray(18, ' ') + "HE" << QByteArray();
    // Type 46 scrolls once and stops in place, so HI stays however long the wait.
    QTest::newRow("UTC/P once stops in place") << CommandSets::kUtcEnhanced << h("1B 75 46") + "HI" + h("0D")
                                               << 250 * 100 << QByteArray("HI") << QByteArray();
    // Type 34 runs continuously, so after 19 steps HI sits at cells 1 and 2.
    QTest::newRow("AEDEX continuous") << CommandSets::kAedex << h("21 23 34") + "HI" + h("0D") << 250 * 19
                                      << QByteArray(" HI") << QByteArray();
    // A normal line frame stops the scrolling and replaces the row.
    QTest::newRow("AEDEX line frame stops it")
        << CommandSets::kAedex << h("21 23 34") + "HI" + h("0D 21 23 31") + "OK" + h("0D") << 250 * 21
        << QByteArray("OK") << QByteArray();
}

void TestCommandInterpreter::scrollingMessages()
{
    QFETCH(int, mode);
    QFETCH(QByteArray, bytes);
    QFETCH(int, elapsedMs);
    QFETCH(QByteArray, row1);
    QFETCH(QByteArray, row2);
    CommandInterpreter display(configFor(mode));
    run(display, bytes);
    display.advance(elapsedMs);
    // With no time passed, an empty message must leave no pending change.
    if (elapsedMs == 0)
        QCOMPARE(display.msUntilChange(), std::nullopt);
    QCOMPARE(rowText(display.screen(), 0), padded(row1));
    QCOMPARE(rowText(display.screen(), 1), padded(row2));
}

void TestCommandInterpreter::dsp800DemoStopsOnNewData()
{
    CommandInterpreter display(configFor(CommandSets::kDsp800));
    // S stores the screen as a numbered layer, and D starts a demo that cycles the layers every
    // 2000 ms; all five frames are answered with 06.
    QCOMPARE(run(display, "ONE" + h("04 01 53 31 17 04 01 43 31 58 17") + "TWO" +
                              h("04 01 53 32 17 04 01 43 31 58 17") + "NOW" + h("04 01 44 33 31 17")),
             h("06 06 06 06 06"));
    QCOMPARE(rowText(display.screen(), 0), padded("ONE"));
    QCOMPARE(display.msUntilChange(), std::optional<std::int64_t>(2000));
    display.advance(2000);
    QCOMPARE(rowText(display.screen(), 0), padded("TWO"));
    display.advance(2000);
    QCOMPARE(rowText(display.screen(), 0), padded("ONE"));
    // New data stops the demo and brings back the live screen, where ! follows NOW.
    run(display, "!");
    QCOMPARE(rowText(display.screen(), 0), padded("NOW!"));
    QCOMPARE(display.msUntilChange(), std::nullopt);
}

void TestCommandInterpreter::utcSetsSwitchToEachOther()
{
    CommandInterpreter display(configFor(CommandSets::kUtcStandard));
    run(display, h("1B 64"));
    QCOMPARE(display.activeCommandMode(), CommandSets::kUtcEnhanced);
    // The attention code is changed to 21 21, yet 1B 0F 0D still returns to UTC/S.
    run(display, h("1B 75 48 21 21 0D 1B 0F 0D"));
    QCOMPARE(display.activeCommandMode(), CommandSets::kUtcStandard);
    // Back in UTC/P the attention code is the power-on one again.
    run(display, h("1B 64 1B 75 41") + "A" + h("0D"));
    QCOMPARE(rowText(display.screen(), 0), padded("A"));
    // powerOn takes the command set from the config it is given.
    display.powerOn(configFor(CommandSets::kUtcEnhanced));
    QCOMPARE(display.activeCommandMode(), CommandSets::kUtcEnhanced);
}

void TestCommandInterpreter::wholeAndBytewiseGiveTheSameScreen_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("passthru");
    QTest::addColumn<QByteArray>("bytes");

    // The common tail mixes wrapping, cursor moves, clears, partial and unknown sequences, so
    // splitting at every byte reaches each parser state.
    const QByteArray common = k41 + h("08 09 0A 0B 0C 0D 10 05 1B 7A 1F 99 18") + "xyz";
    QTest::newRow("KX3310") << CommandSets::kKx3310 << 0 << common;
    QTest::newRow("EPSON") << CommandSets::kEpson << 1
                           << h("1B 40 1F 02 1B 26 01 41 42 05 36 49 49 49 36 02 01 02 1B 25 01 1B 3D 03") +
                                  common + h("1F 54 0C 1E 1F 3A 41 1F 3A 1F 5E 01 01");
    QTest::newRow("UTC/S") << CommandSets::kUtcStandard << 2
                           << common + h("1B 64 1B 75 41") + "HI" + h("0D 1B 0F 0D");
    QTest::newRow("UTC/P") << CommandSets::kUtcEnhanced << 0
                           << h("1B 75 48 40 40 0D 40 40 49") + k41 + h("0D 40 40 44") + "MSG" + h("0D") +
                                  common;
    QTest::newRow("AEDEX") << CommandSets::kAedex << 2
                           << h("21 23 31") + "A" + h("0D 21 21 23 39") + k41 + h("0D") + common;
    QTest::newRow("ADM788") << CommandSets::kAdm788 << 0 << common + h("0E 0F 10 31 11 32 1E 1F");
    QTest::newRow("DSP800") << CommandSets::kDsp800 << 0
                            << h("04 01 50 45 17") + common +
                                   h("04 01 53 31 17 04 01 44 31 31 17 04 04 01 54 17");
    QTest::newRow("CD5220") << CommandSets::kCd5220 << 1
                            << h("1B 3D 33 1B 51 41") + "AB" + h("0D 1B 6C 01 01 18 1B 13") + common +
                                   h("1B 51 44") + "RUN" + h("0D");
    QTest::newRow("EMAX") << CommandSets::kEmax << 0 << h("21 23 32") + "B" + h("0D") + common;
    QTest::newRow("LogicControl") << CommandSets::kLogicControl << 0
                                  << h("03 41 2E 46 17 A3 03 05") + "SCROLL" + h("0D") + common +
                                         h("1B 06 41 0D");
}

void TestCommandInterpreter::wholeAndBytewiseGiveTheSameScreen()
{
    QFETCH(int, mode);
    QFETCH(int, passthru);
    QFETCH(QByteArray, bytes);
    CommandInterpreter whole(configFor(mode, passthru));
    CommandInterpreter bytewise(configFor(mode, passthru));
    CommandInterpreter::Output wholeOut;
    CommandInterpreter::Output bytewiseOut;
    whole.feed(spanOf(bytes), wholeOut);
    // One-byte spans force every command to resume from saved state between calls.
    for (const std::uint8_t byte : spanOf(bytes))
        bytewise.feed(std::span(&byte, 1), bytewiseOut);
    QVERIFY(whole.screen() == bytewise.screen());
    // Printer output and replies must match too, not only the screen.
    QVERIFY(wholeOut.printer == bytewiseOut.printer);
    QVERIFY(wholeOut.reply == bytewiseOut.reply);
    // Timed changes must match as well, so both advance by the same amount.
    whole.advance(1234);
    bytewise.advance(1234);
    QVERIFY(whole.screen() == bytewise.screen());
}

void TestCommandInterpreter::configOfFallsBackToDefaults()
{
    SettingsImage image = factoryDefaultImage();
    // In-range values are copied from the settings image into Config.
    image[ImageOffset::CommandMode] = 7;
    image[ImageOffset::CharType] = 12;
    image[ImageOffset::Passthru] = 2;
    image[ImageOffset::Welcome1] = 'Q';
    Config config = CommandInterpreter::configOf(image);
    QCOMPARE(config.commandMode, 7);
    QCOMPARE(config.charType, 12);
    QCOMPARE(config.passthru, 2);
    QCOMPARE(config.welcome1[0], std::uint8_t{'Q'});

    // These three values are out of range, so configOf falls back to command mode 1, character
    // type 0 and passthru 0.
    image[ImageOffset::CommandMode] = 10;
    image[ImageOffset::CharType] = 36;
    image[ImageOffset::Passthru] = 5;
    config = CommandInterpreter::configOf(image);
    QCOMPARE(config.commandMode, 1);
    QCOMPARE(config.charType, 0);
    QCOMPARE(config.passthru, 0);
}

// No QApplication is needed, so the appless main is used.
QTEST_APPLESS_MAIN(TestCommandInterpreter)
#include "test_command_interpreter.moc"
