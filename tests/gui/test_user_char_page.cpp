/*
 * Exercises the page for editing nine user-defined characters: a read-only number field, a
 * two-character code field, Prev and Next arrows, a Clear button and a grid of CDotButton dots.
 * Each test builds a fresh Fixture and drives the widgets with real mouse and key events. It then
 * checks both the widgets and the shared globals g_UserChars and g_nCurChar, which the page
 * writes. Codes are checked when the code field loses focus, and rejections are reported through
 * RecordingMessageBoxes. Tests that depend on focus first wait for the window to become active.
 */
#include "controls/CDotButton.h"
#include "pages/CUserCharPage.h"
#include "res/ControlIds.h"
#include "res/TemplateBuilder.h"
#include "settings/UserCharTable.h"
#include "support/RecordingMessageBoxes.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

namespace {

// The exact text of the one warning that a rejected code must raise; the focus-loss test compares
// the recorded texts against it.
const QString kRange = QStringLiteral("Range:0x20-0x7E");

// A page that is shown and active, so that focus changes are real ones.
struct Fixture
{
    // The page is built on the message recorder, so messages must stay declared before page:
    // members are constructed in declaration order, and swapping them would hand the page an
    // object not yet built.
    Fixture() : page(messages)
    {
        page.show();
        page.activateWindow();
    }

    // Focus-driven steps such as the Tab in typeCode only work once the window is active, so tests
    // call this first and fail through QVERIFY if it times out.
    bool isReady() { return QTest::qWaitForWindowActive(&page); }

    QLineEdit* field(int id) const { return Control<QLineEdit>(&page, id); }
    QPushButton* button(int id) const { return Control<QPushButton>(&page, id); }
    CDotButton* dot(int row, int column) const
    {
        // Dots are addressed 1-based, row then column, and their ids come from
        // UserCharId::dotButtonId.
        return Control<CDotButton>(&page, UserCharId::dotButtonId(row, column));
    }
    QString number() const { return field(UserCharId::Number)->text(); }
    QString code() const { return field(UserCharId::Code)->text(); }

    void click(int id) const { QTest::mouseClick(button(id), Qt::LeftButton); }
    void clickDot(int row, int column) const { QTest::mouseClick(dot(row, column), Qt::LeftButton); }

    // Types into the code field and lets the focus go on, as the Tab key does.
    void typeCode(const QString& text) const
    {
        QLineEdit* edit = field(UserCharId::Code);
        edit->setFocus();
        // Select-all then Delete empties the field, so the typed text replaces the old code
        // instead of joining it. The final Tab is what moves the focus out and sets off the page's
        // check.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
    }

    RecordingMessageBoxes messages;
    CUserCharPage page;
};

int litDots(const Fixture& fixture)
{
    // Counts lit dots over the whole grid, so a result of 0 means the display is blank.
    int lit = 0;
    for (int row = 1; row <= kDotRows; ++row)
        for (int column = 1; column <= kDotColumns; ++column)
            lit += fixture.dot(row, column)->isLit() ? 1 : 0;
    return lit;
}

// Builds an expected record from a code and five column bytes, for whole-record comparison against
// g_UserChars entries.
UserCharRecord record(std::uint8_t code, std::array<std::uint8_t, 5> columns)
{
    UserCharRecord result;
    result.code = code;
    result.columns = columns;
    return result;
}

} // namespace

class TestUserCharPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsOnAnEmptyCharacterOne();
    void dotsStandInTheGridInColumnOrder();
    void arrowsDisableOnlyWhenClickedAtTheEnd();
    void codeIsCheckedWhenTheFieldLosesFocus_data();
    void codeIsCheckedWhenTheFieldLosesFocus();
    void emptyCodeFieldKeepsTheStoredCode();
    void typedCodeIsStoredBeforeAnArrowMoves();
    void lowerCaseCodeIsShownInCapitalsOnlyOnReturn();
    void eachDotClickFlipsItsOwnBit();
    void doubleClickLeavesTheDotAsItWas();
    void clearEmptiesThePatternButKeepsTheCode();
    void refreshShowsALoadedPatternWithoutBitSeven();
    void resetUserCharsReturnsToAnEmptyTable();
};

void TestUserCharPage::startsOnAnEmptyCharacterOne()
{
    // The globals are dirtied before the page exists, so the checks below show that constructing
    // the page empties the whole table and sets g_nCurChar back to 1.
    g_UserChars[4].code = 0x41;
    g_nCurChar = 5;
    Fixture f;
    QCOMPARE(f.number(), QStringLiteral("1"));
    QCOMPARE(f.code(), QString());
    QCOMPARE(f.field(UserCharId::Code)->maxLength(), 2);
    QVERIFY(f.field(UserCharId::Number)->isReadOnly());
    QVERIFY(!f.button(UserCharId::Prev)->isEnabled());
    QVERIFY(f.button(UserCharId::Next)->isEnabled());
    QCOMPARE(g_nCurChar, std::int8_t(1));
    QVERIFY(std::all_of(g_UserChars.begin(), g_UserChars.end(),
                        [](const UserCharRecord& r) { return r == UserCharRecord{}; }));
    for (int row = 1; row <= kDotRows; ++row) {
        for (int column = 1; column <= kDotColumns; ++column) {
            CDotButton* dot = f.dot(row, column);
            QVERIFY(dot);
            QVERIFY(!dot->isLit());
            QVERIFY(!dot->isFlatLook());
        }
    }
    QCOMPARE(f.field(UserCharId::Code)->accessibleName(), QStringLiteral("Character code"));
    QCOMPARE(f.field(UserCharId::Number)->accessibleName(), QStringLiteral("Character number"));
}

void TestUserCharPage::dotsStandInTheGridInColumnOrder()
{
    Fixture f;
    QVERIFY(f.isReady());
    // The focus chain must run down each column first: (1,1), (2,1) and on to the last row, then
    // the top of the next column, and after the last dot it reaches Clear. Positions are checked
    // alongside: x grows with the column, y with the row, and each dot lines up with the first dot
    // of its row and of its column.
    QWidget* focus = f.dot(1, 1);
    for (int column = 1; column <= kDotColumns; ++column) {
        for (int row = 1; row <= kDotRows; ++row) {
            CDotButton* dot = f.dot(row, column);
            QCOMPARE(focus, dot);
            QCOMPARE(dot->accessibleName(), QStringLiteral("Dot row %1, column %2").arg(row).arg(column));
            if (column > 1)
                QVERIFY(dot->x() > f.dot(row, column - 1)->x());
            if (row > 1)
                QVERIFY(dot->y() > f.dot(row - 1, column)->y());
            QCOMPARE(dot->x(), f.dot(1, column)->x());
            QCOMPARE(dot->y(), f.dot(row, 1)->y());
            focus = focus->nextInFocusChain();
        }
    }
    QCOMPARE(focus, f.button(UserCharId::Clear));
}

void TestUserCharPage::arrowsDisableOnlyWhenClickedAtTheEnd()
{
    Fixture f;
    QVERIFY(f.isReady());
    for (int n = 2; n <= 9; ++n) {
        f.click(UserCharId::Next);
        QCOMPARE(f.number(), QString::number(n));
        QVERIFY(f.button(UserCharId::Prev)->isEnabled());
    }
    QVERIFY(f.button(UserCharId::Next)->isEnabled());
    // Arriving at 9 does not disable Next; only a click made at 9 does, and that click leaves the
    // number at 9.
    f.click(UserCharId::Next);
    QVERIFY(!f.button(UserCharId::Next)->isEnabled());
    QCOMPARE(g_nCurChar, std::int8_t(9));
    QCOMPARE(f.number(), QStringLiteral("9"));

    f.click(UserCharId::Prev);
    QCOMPARE(f.number(), QStringLiteral("8"));
    QVERIFY(f.button(UserCharId::Next)->isEnabled());

    // Seven Prev clicks go from 8 back to 1, where Prev stays enabled until it is clicked once
    // more.
    for (int n = 7; n >= 1; --n)
        f.click(UserCharId::Prev);
    QCOMPARE(g_nCurChar, std::int8_t(1));
    QVERIFY(f.button(UserCharId::Prev)->isEnabled());
    f.click(UserCharId::Prev);
    QVERIFY(!f.button(UserCharId::Prev)->isEnabled());
    QCOMPARE(f.number(), QStringLiteral("1"));
}

void TestUserCharPage::codeIsCheckedWhenTheFieldLosesFocus_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stored");

    // Each row gives the typed text and the code expected in the record. A value of -1 means
    // rejected: the seeded 0x41 must stay and one warning must appear. "1F" and "80", just outside
    // the accepted rows, are rejected, as are a single digit, blanks, signs and "0x".
    QTest::newRow("lowest") << "20" << 0x20;
    QTest::newRow("letter") << "41" << 0x41;
    QTest::newRow("highest, lower case") << "7f" << 0x7F;
    QTest::newRow("blank before one digit") << " 7" << -1;
    QTest::newRow("below") << "1F" << -1;
    QTest::newRow("above") << "80" << -1;
    QTest::newRow("top") << "FF" << -1;
    QTest::newRow("one digit") << "5" << -1;
    QTest::newRow("negative") << "-1" << -1;
    QTest::newRow("plus sign") << "+4" << -1;
    QTest::newRow("zero and x") << "0x" << -1;
    // No number begins in these.
    QTest::newRow("letter first") << "G1" << -1;
    QTest::newRow("x first") << "x5" << -1;
    QTest::newRow("blank") << " " << -1;
    QTest::newRow("lone minus") << "-" << -1;
    QTest::newRow("lone plus") << "+" << -1;
}

void TestUserCharPage::codeIsCheckedWhenTheFieldLosesFocus()
{
    QFETCH(QString, typed);
    QFETCH(int, stored);
    Fixture f;
    QVERIFY(f.isReady());
    // Seeded after construction, which empties the table, so that a rejected entry is seen to
    // leave a known code in place.
    g_UserChars[0].code = 0x41;

    f.typeCode(typed);
    QVERIFY(!f.field(UserCharId::Code)->hasFocus());
    // The field keeps exactly what was typed in both cases; only the record shows whether the code
    // was taken.
    QCOMPARE(f.code(), typed);
    if (stored >= 0) {
        QCOMPARE(g_UserChars[0].code, std::uint8_t(stored));
        QVERIFY(f.messages.boxes().empty());
    } else {
        QCOMPARE(g_UserChars[0].code, std::uint8_t(0x41));
        QCOMPARE(f.messages.texts(), QStringList{kRange});
        QCOMPARE(f.messages.boxes().front().icon, MessageIcon::Warning);
    }
    // Losing focus never moves to another character.
    QCOMPARE(f.number(), QStringLiteral("1"));
}

void TestUserCharPage::emptyCodeFieldKeepsTheStoredCode()
{
    Fixture f;
    QVERIFY(f.isReady());
    f.typeCode(QStringLiteral("41"));
    // Typing nothing and tabbing out is neither stored nor warned about; going to character 2 and
    // back reloads "41" from the record.
    f.typeCode(QString());
    QCOMPARE(g_UserChars[0].code, std::uint8_t(0x41));
    QVERIFY(f.messages.boxes().empty());
    f.click(UserCharId::Next);
    f.click(UserCharId::Prev);
    QCOMPARE(f.code(), QStringLiteral("41"));
}

void TestUserCharPage::typedCodeIsStoredBeforeAnArrowMoves()
{
    Fixture f;
    QVERIFY(f.isReady());
    QLineEdit* edit = f.field(UserCharId::Code);
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("41"));
    // No Tab here: the arrow click itself takes the focus. The code must land in character 1
    // (index 0) before the page moves to character 2, whose record keeps code 0.
    f.click(UserCharId::Next);
    QCOMPARE(g_UserChars[0].code, std::uint8_t(0x41));
    QCOMPARE(g_nCurChar, std::int8_t(2));
    QCOMPARE(f.number(), QStringLiteral("2"));
    QCOMPARE(f.code(), QString());

    f.click(UserCharId::Prev);
    QCOMPARE(f.code(), QStringLiteral("41"));
    QCOMPARE(g_UserChars[1].code, std::uint8_t(0));
}

void TestUserCharPage::lowerCaseCodeIsShownInCapitalsOnlyOnReturn()
{
    Fixture f;
    QVERIFY(f.isReady());
    f.typeCode(QStringLiteral("7f"));
    QCOMPARE(f.code(), QStringLiteral("7f"));
    f.click(UserCharId::Next);
    f.click(UserCharId::Prev);
    // While being edited, the field keeps the lower-case text; only when the page reloads
    // character 1 from the record does it show capitals.
    QCOMPARE(f.code(), QStringLiteral("7F"));
}

void TestUserCharPage::eachDotClickFlipsItsOwnBit()
{
    Fixture f;
    QVERIFY(f.isReady());
    f.click(UserCharId::Next);
    f.click(UserCharId::Next);
    for (int row = 1; row <= kDotRows; ++row) {
        for (int column = 1; column <= kDotColumns; ++column) {
            std::array<std::uint8_t, 5> columns{};
            // This works on character 3, which is index 2. Each dot owns one bit of its column's
            // byte: column c is byte c-1 and row r is bit 7-r, so row 1 is 0x40 and row 7 is 0x01.
            // For row 3, column 2, columns[1] = 1 << 4 = 0x10.
            columns[static_cast<std::size_t>(column - 1)] = static_cast<std::uint8_t>(1u << (7 - row));
            f.clickDot(row, column);
            QVERIFY(f.dot(row, column)->isLit());
            QCOMPARE(g_UserChars[2], record(0, columns));
            f.clickDot(row, column);
            QVERIFY(!f.dot(row, column)->isLit());
            QCOMPARE(g_UserChars[2], UserCharRecord{});
        }
    }
    // Clicks touch only the current character's record, so character 1 stays empty.
    QCOMPARE(g_UserChars[0], UserCharRecord{});
}

void TestUserCharPage::doubleClickLeavesTheDotAsItWas()
{
    Fixture f;
    QVERIFY(f.isReady());
    f.clickDot(3, 2);
    // The double-click goes to the window at a point inside dot (3,2). After the earlier single
    // click, the dot must still be lit with the same 0x10 byte.
    QTest::mouseDClick(f.page.windowHandle(), Qt::LeftButton, {}, f.dot(3, 2)->mapTo(&f.page, QPoint(4, 4)));
    QVERIFY(f.dot(3, 2)->isLit());
    QCOMPARE(g_UserChars[0], record(0, {0, 0x10, 0, 0, 0}));
}

void TestUserCharPage::clearEmptiesThePatternButKeepsTheCode()
{
    Fixture f;
    QVERIFY(f.isReady());
    f.click(UserCharId::Next);
    f.typeCode(QStringLiteral("41"));
    f.clickDot(1, 1);
    f.clickDot(7, 5);
    // Bit 7 of a column has no dot, so it is set directly. Clear must zero it along with the dot
    // bits (0x40 in column 1, 0x01 in column 5) while keeping code 0x41.
    g_UserChars[1].columns[2] |= 0x80;

    f.click(UserCharId::Clear);
    QCOMPARE(g_UserChars[1], record(0x41, {0, 0, 0, 0, 0}));
    QCOMPARE(litDots(f), 0);
    QCOMPARE(f.code(), QStringLiteral("41"));
    QCOMPARE(f.number(), QStringLiteral("2"));
    QVERIFY(f.button(UserCharId::Prev)->isEnabled());
    QVERIFY(f.button(UserCharId::Next)->isEnabled());
}

void TestUserCharPage::refreshShowsALoadedPatternWithoutBitSeven()
{
    Fixture f;
    QVERIFY(f.isReady());
    // What applying an image does: the table, then the code through the members, then the dots.
    g_UserChars[0] = record(0x5A, {0xC0, 0x80, 0x01, 0, 0x7F});
    f.page.m_strCharCode = QStringLiteral("5A");
    f.page.ShowCharFields();
    f.page.RefreshDots();

    QCOMPARE(f.code(), QStringLiteral("5A"));
    QCOMPARE(f.number(), QStringLiteral("1"));
    // Traced through the loaded bytes: 0xC0 lights only row 1 of column 1, since bit 7 has no dot.
    // 0x80 in column 2 lights nothing, 0x01 lights row 7 of column 3, and 0x7F lights all seven
    // rows of column 5.
    QVERIFY(f.dot(1, 1)->isLit());
    QVERIFY(!f.dot(1, 2)->isLit());
    QVERIFY(f.dot(7, 3)->isLit());
    QCOMPARE(litDots(f), 1 + 1 + 7);

    f.clickDot(1, 1);
    QVERIFY(!f.dot(1, 1)->isLit());
    // Clicking (1,1) clears bit 6 only: 0xC0 becomes 0x80, and the loaded bit 7 is left as it was.
    QCOMPARE(g_UserChars[0], record(0x5A, {0x80, 0x80, 0x01, 0, 0x7F}));
}

void TestUserCharPage::resetUserCharsReturnsToAnEmptyTable()
{
    Fixture f;
    QVERIFY(f.isReady());
    for (int i = 0; i < 4; ++i)
        f.click(UserCharId::Next);
    f.typeCode(QStringLiteral("33"));
    f.clickDot(4, 4);
    // Character 5 is edited through the page and index 8 is filled directly, so ResetUserChars has
    // both kinds of change to undo.
    g_UserChars[8] = record(0x7E, {1, 2, 3, 4, 5});

    f.page.ResetUserChars();
    QCOMPARE(g_nCurChar, std::int8_t(1));
    QVERIFY(std::all_of(g_UserChars.begin(), g_UserChars.end(),
                        [](const UserCharRecord& r) { return r == UserCharRecord{}; }));
    QCOMPARE(f.number(), QStringLiteral("1"));
    QCOMPARE(f.code(), QString());
    QCOMPARE(litDots(f), 0);
    // After the reset the arrows are as on a new page: Prev off, Next on.
    QVERIFY(!f.button(UserCharId::Prev)->isEnabled());
    QVERIFY(f.button(UserCharId::Next)->isEnabled());
}

// QTEST_MAIN creates the application and runs each private slot as a test; the moc include
// supplies the Q_OBJECT code for the class defined in this .cpp.
QTEST_MAIN(TestUserCharPage)
#include "test_user_char_page.moc"
