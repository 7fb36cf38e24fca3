/*
 * Exercises the welcome page, which edits two message buffers through one QLineEdit cell per byte,
 * with consecutive control ids: g_strWelcome1 of 20 bytes and g_strWelcome2 of 40. Each message
 * has Hex and Ascii radio buttons that choose how its cells show bytes, plus a Clear button. Cells
 * store their text when they lose focus, typing and pasting move the caret from cell to cell, and
 * a preview panel per message describes what it shows. Constructing a CWelcomePage restores both
 * default texts, so each test starts from them. Helpers send keys to whichever widget holds the
 * focus, so the page's own caret moves are followed.
 */
#include "controls/CDisplayPreview.h"
#include "pages/CWelcomePage.h"
#include "pages/CWelcomePreview.h"
#include "res/ControlIds.h"
#include "res/TemplateBuilder.h"
#include "settings/WelcomeBuffers.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <algorithm>
#include <string>
#include <utility>

using namespace WelcomeId;

namespace {

// The first cell of each message.
constexpr int kFirstCell1 = FirstCell;
// Message 2's cells follow message 1's twenty, so position p of message 2 is kFirstCell2 + p and
// its last cell is kFirstCell2 + 39.
constexpr int kFirstCell2 = FirstCell + 20;

QLineEdit* cell(const CWelcomePage& page, int id)
{
    return Control<QLineEdit>(&page, id);
}

// Reads count cells with consecutive ids from firstId, in position order.
QStringList cellTexts(const CWelcomePage& page, int firstId, int count)
{
    QStringList texts;
    for (int id = firstId; id < firstId + count; ++id)
        texts << cell(page, id)->text();
    return texts;
}

QStringList repeated(const QString& text, int count)
{
    QStringList texts;
    for (int i = 0; i < count; ++i)
        texts << text;
    return texts;
}

void click(const CWelcomePage& page, int id)
{
    // Looked up as QAbstractButton, so one helper clicks both the radio buttons and the Clear push
    // buttons.
    QTest::mouseClick(Control<QAbstractButton>(&page, id), Qt::LeftButton);
}

bool showActive(QWidget& page)
{
    // Focus checks need a visible, active window; callers wrap this in QVERIFY, so a window that
    // never activates fails the test.
    page.show();
    page.activateWindow();
    return QTest::qWaitForWindowActive(&page);
}

// Keys as the operator presses them: each goes to whichever cell has the focus by then.
void typeKeys(const QString& typed)
{
    // The focus widget is looked up again for every character, because the page may move the focus
    // after a key. toLatin1 suits the ASCII text passed here; typeAndLeave sends anything else
    // another way.
    for (const QChar c : typed)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}

void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

// Gives the cell the focus, replaces its text by typing, and tabs out of it: the real way a cell
// loses the focus. A cell that is full has passed the caret on already.
void typeAndLeave(const CWelcomePage& page, int id, const QString& typed)
{
    QLineEdit* edit = cell(page, id);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    // An empty text also takes this branch, so the cell is simply left empty before the Tab.
    if (std::all_of(typed.begin(), typed.end(), [](QChar c) { return c.unicode() < 0x80; })) {
        typeKeys(typed);
    } else {
        // What a keyboard layout or input method hands over for a character beyond ASCII.
        QInputMethodEvent commit;
        commit.setCommitString(typed);
        QCoreApplication::sendEvent(edit, &commit);
    }
    pressKey(Qt::Key_Tab);
}

QLineEdit* focusedCell()
{
    // Null when the focus is not on a line edit, so a comparison with a cell fails instead of
    // crashing.
    return qobject_cast<QLineEdit*>(QApplication::focusWidget());
}

// What the preview under the messages says a message shows, row by row.
QString previewOf(CWelcomePage& page, std::size_t message)
{
    // The message index is 0-based: 0 is message 1 and 1 is message 2.
    return page.preview().panel(message).accessibleDescription();
}

void leave(const CWelcomePage& page, int id)
{
    // Leaves a cell without editing it, so any change to the buffer can only come from the page
    // storing what the cell shows.
    cell(page, id)->setFocus();
    QTest::keyClick(cell(page, id), Qt::Key_Tab);
}

} // namespace

class TestWelcomePage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsInHexWithDefaultTextsAndNoLimit();
    void asciiShowsOneCharacterPerCellWithLimitOne();
    void hexClickAndShowDifferInLeadingZero_data();
    void hexClickAndShowDifferInLeadingZero();
    void clearEmptiesOneMessageInEitherMode();
    void hexCellStoresOnFocusLoss_data();
    void hexCellStoresOnFocusLoss();
    void asciiCellStoresOnFocusLoss_data();
    void asciiCellStoresOnFocusLoss();
    void everyByteRoundTripsThroughAnAsciiCell();
    void leavingUntouchedCellsKeepsTheBuffers();
    void editedCellIsStoredBeforeItsModeSwitches();
    void resetKeepsLimitsAndShowsTwoDigits();
    void zeroByteInTheMiddleKeepsTheLength();

    void typingMovesToTheNextCell();
    void hexTypingMovesOnAfterTwoDigits();
    void typingStopsAtTheMessagesEnd();
    void backspaceInAnEmptyCellGoesBack();
    void pasteFillsTheCells_data();
    void pasteFillsTheCells();
    void pasteThroughTheContextMenu();
    void pastedMessageShowsInThePreview();
};

void TestWelcomePage::startsInHexWithDefaultTextsAndNoLimit()
{
    CWelcomePage page;
    // Message 2's default is padded with blanks to its full 40 bytes, which is why its last cell
    // reads "20".
    QCOMPARE(g_strWelcome1, std::string("*** VFD DISPLAY  ***"));
    QCOMPARE(g_strWelcome2, std::string("**HAVE A NICE DAY AND THANK YOU**       "));
    // Message 1's default in hex, with each byte's two digits in its own cell.
    QCOMPARE(cellTexts(page, kFirstCell1, 20),
             QString("2A 2A 2A 20 56 46 44 20 44 49 53 50 4C 41 59 20 20 2A 2A 2A").split(' '));
    QCOMPARE(cell(page, kFirstCell2 + 39)->text(), QStringLiteral("20"));
    QVERIFY(Control<QRadioButton>(&page, Hex1)->isChecked());
    QVERIFY(Control<QRadioButton>(&page, Hex2)->isChecked());
    QVERIFY(!Control<QRadioButton>(&page, Ascii1)->isChecked());

    QLineEdit* first = cell(page, kFirstCell1);
    QCOMPARE(first->accessibleName(), QStringLiteral("Welcome message 1, position 1"));
    // Accessible names count positions from 1, so id kFirstCell2 + 39 is position 40.
    QCOMPARE(cell(page, kFirstCell2 + 39)->accessibleName(),
             QStringLiteral("Welcome message 2, position 40"));
}

void TestWelcomePage::asciiShowsOneCharacterPerCellWithLimitOne()
{
    CWelcomePage page;
    QVERIFY(showActive(page));
    // Only message 1 switches; message 2's first cell still shows hex.
    click(page, Ascii1);
    QCOMPARE(cellTexts(page, kFirstCell1, 20).join(QString()), QStringLiteral("*** VFD DISPLAY  ***"));
    for (int position : {3, 7, 15, 16})
        QCOMPARE(cell(page, kFirstCell1 + position)->text(), QStringLiteral(" "));
    QCOMPARE(cell(page, kFirstCell2)->text(), QStringLiteral("2A"));

    QLineEdit* first = cell(page, kFirstCell1);
    first->setFocus();
    first->selectAll();
    // With one character per cell, "XY" puts X in the first cell and Y moves on into the second.
    typeKeys(QStringLiteral("XY"));
    QCOMPARE(first->text(), QStringLiteral("X"));
    QCOMPARE(cell(page, kFirstCell1 + 1)->text(), QStringLiteral("Y"));

    click(page, Hex1);
    QCOMPARE(first->text(), QStringLiteral("58"));
    first->setFocus();
    first->selectAll();
    // Back in hex a cell holds two digits: "12" fills the first cell and is stored as 0x12. The
    // "3" goes on into the second cell, whose byte stays 'Y', because a single digit is only
    // stored when the caret leaves.
    typeKeys(QStringLiteral("123"));
    QCOMPARE(first->text(), QStringLiteral("12"));
    QCOMPARE(cell(page, kFirstCell1 + 1)->text(), QStringLiteral("3"));
    QCOMPARE(g_strWelcome1.substr(0, 2), std::string("\x12Y"));
}

void TestWelcomePage::hexClickAndShowDifferInLeadingZero_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<QString>("afterHexClick");
    QTest::addColumn<QString>("afterShow");
    // The hex button's display drops a leading zero (0x0A shows as "A", zero as empty), while
    // ShowWelcomeTexts pads to two digits. Both must read back to the same byte.
    QTest::newRow("zero") << 0x00 << ""
                          << "";
    QTest::newRow("one digit") << 0x0A << "A"
                               << "0A";
    QTest::newRow("two digits") << 0x41 << "41"
                                << "41";
    QTest::newRow("top") << 0xFF << "FF"
                         << "FF";
}

void TestWelcomePage::hexClickAndShowDifferInLeadingZero()
{
    QFETCH(int, byte);
    QFETCH(QString, afterHexClick);
    QFETCH(QString, afterShow);
    CWelcomePage page;
    QVERIFY(showActive(page));
    const int id = kFirstCell2 + 25;
    // Position 25 of message 2 is written straight into the buffer; clicking Hex2, although
    // already checked, redisplays the cells from the buffer.
    g_strWelcome2[25] = static_cast<char>(byte);

    click(page, Hex2);
    QCOMPARE(cell(page, id)->text(), afterHexClick);
    leave(page, id);
    QCOMPARE(static_cast<unsigned char>(g_strWelcome2[25]), byte);

    page.ShowWelcomeTexts();
    QCOMPARE(cell(page, id)->text(), afterShow);
    leave(page, id);
    QCOMPARE(static_cast<unsigned char>(g_strWelcome2[25]), byte);
}

void TestWelcomePage::clearEmptiesOneMessageInEitherMode()
{
    // Runs once per mode on a fresh page. Clear2 must leave forty zero bytes and empty cells, keep
    // the mode, and leave message 1 at its default.
    for (int mode : {Ascii2, Hex2}) {
        CWelcomePage page;
        click(page, mode);
        click(page, Clear2);
        QCOMPARE(g_strWelcome2, std::string(40, '\0'));
        QCOMPARE(cellTexts(page, kFirstCell2, 40), repeated(QString(), 40));
        QVERIFY(Control<QRadioButton>(&page, mode)->isChecked());
        click(page, mode == Ascii2 ? Hex2 : Ascii2);
        QCOMPARE(cellTexts(page, kFirstCell2, 40), repeated(QString(), 40));
        QCOMPARE(g_strWelcome1, Welcome::kDefaultText1);
    }

    // The new page brings message 2 back to its default, and Clear1 empties only message 1's
    // twenty bytes.
    CWelcomePage page;
    click(page, Clear1);
    QCOMPARE(g_strWelcome1, std::string(20, '\0'));
    QCOMPARE(g_strWelcome2, Welcome::kDefaultText2);
}

void TestWelcomePage::hexCellStoresOnFocusLoss_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("shown");
    // Position 4 of message 1 starts as 'V'. Accepted text stays in the cell as typed, and the
    // byte comes from the leading hex digits: "1G" gives 0x01, " 5" gives 0x05 past the blank,
    // "0x" gives 0, and an empty cell stores 0.
    QTest::newRow("upper") << "4A" << 0x4A << "4A";
    QTest::newRow("lower") << "4a" << 0x4A << "4a";
    QTest::newRow("one digit") << "7" << 0x07 << "7";
    QTest::newRow("letter") << "A" << 0x0A << "A";
    QTest::newRow("stops at a non-digit") << "1G" << 0x01 << "1G";
    // The third digit is typed into the next cell.
    QTest::newRow("two digits fill the cell") << "123" << 0x12 << "12";
    QTest::newRow("leading blank") << " 5" << 0x05 << " 5";
    QTest::newRow("zero then x") << "0x" << 0x00 << "0x";
    QTest::newRow("empty") << "" << 0x00 << "";
    // No number begins in these: the byte stays 0x56 ("V") and the cell says so again.
    QTest::newRow("letter first") << "G1" << 0x56 << "56";
    QTest::newRow("no digits") << "ZZ" << 0x56 << "56";
    QTest::newRow("lone blank") << " " << 0x56 << "56";
}

void TestWelcomePage::hexCellStoresOnFocusLoss()
{
    QFETCH(QString, typed);
    QFETCH(int, stored);
    QFETCH(QString, shown);
    CWelcomePage page;
    QVERIFY(showActive(page));
    const int position = 4;
    typeAndLeave(page, kFirstCell1 + position, typed);
    QCOMPARE(static_cast<unsigned char>(g_strWelcome1[position]), stored);
    QCOMPARE(cell(page, kFirstCell1 + position)->text(), shown);
    // However the cell is read, message 1 stays 20 bytes long.
    QCOMPARE(g_strWelcome1.size(), std::size_t(20));
}

void TestWelcomePage::asciiCellStoresOnFocusLoss_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "A" << 0x41 << "A";
    QTest::newRow("space") << " " << 0x20 << " ";
    QTest::newRow("empty") << "" << 0x00 << "";
    // A byte maps to the character with the same code. A control byte is shown and typed as its
    // control picture, U+2400 plus the byte, so U+241B stores 0x1B.
    QTest::newRow("Latin-1") << QString(QChar(0xE9)) << 0xE9 << QString(QChar(0xE9));
    QTest::newRow("control picture") << QString(QChar(0x241B)) << 0x1B << QString(QChar(0x241B));
    // A character with no byte of its own keeps the byte 0x56 ("V") and shows it again.
    QTest::newRow("outside Latin-1") << QString(QChar(0x20AC)) << 0x56 << "V";
}

void TestWelcomePage::asciiCellStoresOnFocusLoss()
{
    QFETCH(QString, typed);
    QFETCH(int, stored);
    QFETCH(QString, shown);
    CWelcomePage page;
    QVERIFY(showActive(page));
    click(page, Ascii1);
    const int position = 4;
    typeAndLeave(page, kFirstCell1 + position, typed);
    QCOMPARE(static_cast<unsigned char>(g_strWelcome1[position]), stored);
    QCOMPARE(cell(page, kFirstCell1 + position)->text(), shown);
}

void TestWelcomePage::everyByteRoundTripsThroughAnAsciiCell()
{
    CWelcomePage page;
    QVERIFY(showActive(page));
    click(page, Ascii2);
    const int position = 30;
    QLineEdit* edit = cell(page, kFirstCell2 + position);
    for (int byte = 0x01; byte <= 0xFF; ++byte) {
        // Each byte from 0x01 to 0xFF must show as exactly one character. The buffer byte is then
        // zeroed before leaving, so getting it back proves it came from the cell's text alone.
        g_strWelcome2[position] = static_cast<char>(byte);
        page.ShowWelcomeTexts();
        QCOMPARE(edit->text().size(), 1);
        g_strWelcome2[position] = '\0';
        leave(page, kFirstCell2 + position);
        QCOMPARE(static_cast<unsigned char>(g_strWelcome2[position]), byte);
    }
}

void TestWelcomePage::leavingUntouchedCellsKeepsTheBuffers()
{
    CWelcomePage page;
    QVERIFY(showActive(page));
    // A line feed and a zero byte are the awkward cases for both views; after ShowWelcomeTexts,
    // the snapshots are what the cells now show.
    g_strWelcome1[2] = '\x0A';
    g_strWelcome2[9] = '\0';
    page.ShowWelcomeTexts();
    const std::string before1 = g_strWelcome1;
    const std::string before2 = g_strWelcome2;
    for (const auto& [mode1, mode2] : {std::pair{Hex1, Hex2}, std::pair{Ascii1, Ascii2}}) {
        click(page, mode1);
        click(page, mode2);
        // Leaves all 60 cells of both messages once per pair of modes, and nothing may change.
        for (int id = kFirstCell1; id < kFirstCell2 + 40; ++id)
            leave(page, id);
        QCOMPARE(g_strWelcome1, before1);
        QCOMPARE(g_strWelcome2, before2);
    }
}

void TestWelcomePage::editedCellIsStoredBeforeItsModeSwitches()
{
    CWelcomePage page;
    QVERIFY(showActive(page));
    QLineEdit* first = cell(page, kFirstCell1);
    first->setFocus();
    first->selectAll();
    // One digit leaves the caret in the cell, unstored.
    QTest::keyClicks(first, QStringLiteral("4"));
    QCOMPARE(g_strWelcome1[0], '*');
    // Clicking Ascii1 takes the focus from the cell, so the lone "4" is stored as 0x04 first and
    // is then shown in ASCII as its control picture U+2404.
    click(page, Ascii1);
    QVERIFY(!first->hasFocus());
    QCOMPARE(g_strWelcome1[0], '\x04');
    QCOMPARE(first->text(), QString(QChar(0x2404)));
}

void TestWelcomePage::resetKeepsLimitsAndShowsTwoDigits()
{
    CWelcomePage page;
    QVERIFY(showActive(page));
    click(page, Ascii1);
    click(page, Clear2);
    // The reset comes after an ASCII switch and a clear, and must bring back both defaults and hex
    // mode.
    page.ResetWelcomeTexts();

    QVERIFY(Control<QRadioButton>(&page, Hex1)->isChecked());
    QCOMPARE(g_strWelcome2, Welcome::kDefaultText2);
    QCOMPARE(cell(page, kFirstCell1)->text(), QStringLiteral("2A"));
    QCOMPARE(cell(page, kFirstCell2)->text(), QStringLiteral("2A"));

    // Message 1 keeps the limit of one character that ASCII gave it, so each digit fills a cell;
    // message 2 never had one and takes two digits a cell, as Hex does.
    QLineEdit* limited = cell(page, kFirstCell1);
    limited->setFocus();
    limited->end(false);
    // Traced: "BC" in message 1 gives 0x0B and 0x0C in two cells, while "BCD" in message 2 gives
    // 0xBC in one cell and leaves "D" in the next.
    typeKeys(QStringLiteral("BC"));
    QCOMPARE(cellTexts(page, kFirstCell1, 2), (QStringList{"B", "C"}));
    QCOMPARE(g_strWelcome1.substr(0, 2), std::string("\x0B\x0C"));
    QLineEdit* unlimited = cell(page, kFirstCell2);
    unlimited->setFocus();
    unlimited->end(false);
    typeKeys(QStringLiteral("BCD"));
    QCOMPARE(cellTexts(page, kFirstCell2, 2), (QStringList{"BC", "D"}));
    QCOMPARE(g_strWelcome2[0], '\xBC');
}

void TestWelcomePage::zeroByteInTheMiddleKeepsTheLength()
{
    CWelcomePage page;
    QVERIFY(showActive(page));
    // A zero byte shows as an empty cell in both modes, unlike its neighbour. Leaving it must keep
    // the zero in place rather than shorten the string, so positions 11 onwards keep their
    // defaults.
    g_strWelcome1[10] = '\0';
    for (int mode : {Ascii1, Hex1}) {
        click(page, mode);
        page.ShowWelcomeTexts();
        QCOMPARE(cell(page, kFirstCell1 + 10)->text(), QString());
        QCOMPARE(cell(page, kFirstCell1 + 11)->text().isEmpty(), false);
        leave(page, kFirstCell1 + 10);
        QCOMPARE(g_strWelcome1.size(), std::size_t(20));
        QCOMPARE(g_strWelcome1[10], '\0');
        QCOMPARE(g_strWelcome1.substr(11), Welcome::kDefaultText1.substr(11));
    }
}

// The operator types a text into the first cell as into any line: every character is stored and the
// caret moves on, and the preview shows each at once.
void TestWelcomePage::typingMovesToTheNextCell()
{
    CWelcomePage page;
    QVERIFY(showActive(page));
    click(page, Ascii1);
    cell(page, kFirstCell1)->setFocus();
    // "HELLO WORLD" fills cells 0 to 10, and cells 11 onwards keep the default "PLAY  ***". The
    // focus lands on cell 11 with its text selected, ready to be overwritten.
    typeKeys(QStringLiteral("HELLO WORLD"));

    QCOMPARE(cellTexts(page, kFirstCell1, 11),
             (QStringList{"H", "E", "L", "L", "O", " ", "W", "O", "R", "L", "D"}));
    QCOMPARE(g_strWelcome1, std::string("HELLO WORLDPLAY  ***"));
    QCOMPARE(focusedCell(), cell(page, kFirstCell1 + 11));
    QVERIFY(focusedCell()->hasSelectedText());
    QCOMPARE(previewOf(page, 0), QStringLiteral("HELLO WORLDPLAY  ***"));
    QCOMPARE(g_strWelcome2, Welcome::kDefaultText2);
}

void TestWelcomePage::hexTypingMovesOnAfterTwoDigits()
{
    CWelcomePage page;
    QVERIFY(showActive(page));
    click(page, Hex2);
    QLineEdit* first = cell(page, kFirstCell2);
    first->setFocus();
    first->selectAll();
    // "48" and "65" each fill a cell and store 'H' and 'e'. The focus moves to cell 2, whose
    // default 'H' is still stored.
    typeKeys(QStringLiteral("4865"));
    QCOMPARE(cellTexts(page, kFirstCell2, 2), (QStringList{"48", "65"}));
    QCOMPARE(g_strWelcome2.substr(0, 3), std::string("HeH"));
    QCOMPARE(focusedCell(), cell(page, kFirstCell2 + 2));

    // One digit stays in its cell, shown at once and stored when the caret leaves.
    typeKeys(QStringLiteral("7"));
    QCOMPARE(focusedCell(), cell(page, kFirstCell2 + 2));
    QCOMPARE(g_strWelcome2[2], 'H');
    // While cell 2 holds only "7", the preview marks that position with U+FFFD, and the buffer
    // keeps 'H' until the cell is left.
    QVERIFY(previewOf(page, 1).startsWith(QStringLiteral("He\uFFFDAVE")));
    typeKeys(QStringLiteral("e"));
    QCOMPARE(cell(page, kFirstCell2 + 2)->text(), QStringLiteral("7e"));
    // "7e" completes the cell as 0x7E, '~', and cell 3 still holds its default 'A'.
    QCOMPARE(g_strWelcome2.substr(0, 4), std::string("He~A"));
    QCOMPARE(focusedCell(), cell(page, kFirstCell2 + 3));
}

// At the last cell the caret stays, and the next character takes that cell's place.
void TestWelcomePage::typingStopsAtTheMessagesEnd()
{
    CWelcomePage page;
    QVERIFY(showActive(page));
    click(page, Ascii1);
    click(page, Ascii2);
    cell(page, kFirstCell1 + 18)->setFocus();
    // Traced: X goes to cell 18 and Y to cell 19. With no cell after 19, Z replaces Y there.
    typeKeys(QStringLiteral("XYZ"));
    QCOMPARE(cellTexts(page, kFirstCell1 + 18, 2), (QStringList{"X", "Z"}));
    QCOMPARE(g_strWelcome1.substr(18), std::string("XZ"));
    QCOMPARE(focusedCell(), cell(page, kFirstCell1 + 19));
    QCOMPARE(g_strWelcome2, Welcome::kDefaultText2);
}

void TestWelcomePage::backspaceInAnEmptyCellGoesBack()
{
    CWelcomePage page;
    QVERIFY(showActive(page));
    click(page, Ascii1);
    cell(page, kFirstCell1 + 5)->setFocus();
    typeKeys(QStringLiteral("AB"));
    // After A and B land in cells 5 and 6, the focus is on cell 7 with its default blank selected.
    QCOMPARE(focusedCell(), cell(page, kFirstCell1 + 7));

    pressKey(Qt::Key_Backspace); // the selected blank
    QCOMPARE(focusedCell(), cell(page, kFirstCell1 + 7));
    QCOMPARE(cell(page, kFirstCell1 + 7)->text(), QString());
    // Backspace in an empty cell moves back one cell, and the cell left behind is stored as zero.
    pressKey(Qt::Key_Backspace); // back to the B
    QCOMPARE(focusedCell(), cell(page, kFirstCell1 + 6));
    QCOMPARE(g_strWelcome1[7], '\0');
    pressKey(Qt::Key_Backspace);
    pressKey(Qt::Key_Backspace);
    // The third Backspace deletes B inside cell 6; the fourth, in the now empty cell, moves to
    // cell 5 without touching the A.
    QCOMPARE(focusedCell(), cell(page, kFirstCell1 + 5));
    QCOMPARE(g_strWelcome1.substr(5, 3), std::string("A\0\0", 3));
    QCOMPARE(cell(page, kFirstCell1 + 5)->text(), QStringLiteral("A"));

    // Not across into the other message.
    cell(page, kFirstCell2)->setFocus();
    cell(page, kFirstCell2)->selectAll();
    // The first Backspace empties message 2's first cell; the second has no earlier cell in that
    // message to go to.
    pressKey(Qt::Key_Backspace);
    pressKey(Qt::Key_Backspace);
    QCOMPARE(focusedCell(), cell(page, kFirstCell2));
}

void TestWelcomePage::pasteFillsTheCells_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("position"); // in message 1
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("message"); // message 1 afterwards
    QTest::addColumn<int>("caret");       // the position of the cell with the focus

    // Traced: "characters" puts HELLO in cells 2 to 6 and leaves the focus on 7. In hex, blanks
    // and line breaks between digit pairs are skipped, while a lone digit between blanks is one
    // byte, so "4 45 6" gives 0x04, 0x45 and 0x06. Text past the last cell is dropped, and the
    // focus stays on cell 19.
    QTest::newRow("characters") << int{Ascii1} << 2 << "HELLO"
                                << "**HELLO DISPLAY  ***" << 7;
    QTest::newRow("line break dropped") << int{Ascii1} << 0 << "Hi\n"
                                        << "Hi* VFD DISPLAY  ***" << 2;
    QTest::newRow("hex pairs with blanks") << int{Hex1} << 4 << "48 45 4c 4C 4F"
                                           << "*** HELLOISPLAY  ***" << 9;
    QTest::newRow("hex pairs without") << int{Hex1} << 4 << "48454C4C4F"
                                       << "*** HELLOISPLAY  ***" << 9;
    QTest::newRow("hex, blanks and lines") << int{Hex1} << 4 << "  4845\n4C4C 4F\n"
                                           << "*** HELLOISPLAY  ***" << 9;
    QTest::newRow("hex, single digits") << int{Hex1} << 0 << "4 45 6"
                                        << "\x04"
                                           "E\x06 VFD DISPLAY  ***"
                                        << 3;
    QTest::newRow("cut at the end") << int{Ascii1} << 15 << "ABCDEFGH"
                                    << "*** VFD DISPLAYABCDE" << 19;
    QTest::newRow("hex cut at the end") << int{Hex1} << 18 << "414243"
                                        << "*** VFD DISPLAY  *AB" << 19;
    // Not hexadecimal: nothing changes.
    QTest::newRow("not hex") << int{Hex1} << 4 << "HELLO"
                             << "*** VFD DISPLAY  ***" << 4;
}

void TestWelcomePage::pasteFillsTheCells()
{
    QFETCH(int, mode);
    QFETCH(int, position);
    QFETCH(QString, pasted);
    QFETCH(QString, message);
    QFETCH(int, caret);
    CWelcomePage page;
    QVERIFY(showActive(page));
    click(page, mode);
    QApplication::clipboard()->setText(pasted);
    cell(page, kFirstCell1 + position)->setFocus();
    pressKey(Qt::Key_V, Qt::ControlModifier);

    // fromLatin1 turns each buffer byte into the character with the same code, so bytes such as
    // 0x04 compare one for one against the expected QString.
    QCOMPARE(QString::fromLatin1(g_strWelcome1.data(), static_cast<qsizetype>(g_strWelcome1.size())),
             message);
    QCOMPARE(focusedCell(), cell(page, kFirstCell1 + caret));
    QCOMPARE(g_strWelcome2, Welcome::kDefaultText2);
}

void TestWelcomePage::pasteThroughTheContextMenu()
{
    CWelcomePage page;
    QVERIFY(showActive(page));
    click(page, Ascii2);
    QApplication::clipboard()->setText(QStringLiteral("THANKS"));
    QLineEdit* edit = cell(page, kFirstCell2 + 20);
    edit->setFocus();
    // The menu is opened by a context-menu event rather than a right click. Its paste action is
    // found by the object name "edit-paste" and triggered directly, and the menu is closed
    // afterwards so it does not stay open as a popup.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), edit->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(edit, &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    auto* paste = menu->findChild<QAction*>(QStringLiteral("edit-paste"));
    QVERIFY(paste);
    paste->trigger();
    menu->close();
    // "THANKS" fills positions 20 to 25, and position 26 keeps its default 'K', so the paste
    // writes only as many bytes as it carries.
    QCOMPARE(g_strWelcome2.substr(20, 7), std::string("THANKSK"));
    QCOMPARE(cellTexts(page, kFirstCell2 + 20, 6), (QStringList{"T", "H", "A", "N", "K", "S"}));
}

// A whole message pasted at once, in either view: the buffer holds it and the preview shows it
// before any cell has lost the focus.
void TestWelcomePage::pastedMessageShowsInThePreview()
{
    CWelcomePage page;
    QVERIFY(showActive(page));
    click(page, Ascii2);
    const QString text = QStringLiteral("FRESH BREAD DAILY   OPEN 7 DAYS A WEEK  ");
    // The text is exactly 40 characters, so "AND MORE" falls past the last cell and is dropped.
    QApplication::clipboard()->setText(text + QStringLiteral("AND MORE"));
    cell(page, kFirstCell2)->setFocus();
    pressKey(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(g_strWelcome2, text.toStdString());
    // Message 2's preview gives its two rows of 20 joined by a line break; message 1's preview is
    // a single row.
    QCOMPARE(previewOf(page, 1), text.left(20) + QLatin1Char('\n') + text.mid(20));
    QCOMPARE(focusedCell(), cell(page, kFirstCell2 + 39));

    click(page, Hex1);
    // Twenty hex pairs fill message 1 exactly, and the cells keep showing hex after the paste.
    QApplication::clipboard()->setText(
        QStringLiteral("2D 2D 20 57 45 4C 43 4F 4D 45 20 2D 2D 20 20 20 20 20 20 20"));
    cell(page, kFirstCell1)->setFocus();
    pressKey(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(g_strWelcome1, std::string("-- WELCOME --       "));
    QCOMPARE(previewOf(page, 0), QStringLiteral("-- WELCOME --       "));
    QCOMPARE(cellTexts(page, kFirstCell1, 3), (QStringList{"2D", "2D", "20"}));
}

// QTEST_MAIN creates the application and runs each private slot; the moc include supplies the
// Q_OBJECT code for the class defined in this .cpp.
QTEST_MAIN(TestWelcomePage)
#include "test_welcome_page.moc"
