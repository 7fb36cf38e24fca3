/*
 * Qt Test cases for CCommandPage built on its own, with no window around it. They check the
 * entries, order and sizes of its four lists, and what the page shows before it is given any
 * selections. They also check the two-way exchange between the integer members and the lists:
 * ShowSelections copies the members into the lists, and ReadSelections copies the lists back into
 * the members. Nothing moves between the two unless one of these calls is made, and an index that
 * lies outside its list shows as no selection.
 */
#include "pages/CCommandPage.h"
#include "res/ControlIds.h"
#include "res/TemplateBuilder.h"
#include "support/WindowState.h"

#include <QComboBox>
#include <QTest>

class TestCommandPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void createdPageShowsDefaultsWithMembersUnset();
    void listsKeepTheirOrder_data();
    void listsKeepTheirOrder();
    void showSelectionsClearsListsForIndicesOutsideThem_data();
    void showSelectionsClearsListsForIndicesOutsideThem();
    void choiceReachesMembersOnlyThroughReadSelections();
};

void TestCommandPage::createdPageShowsDefaultsWithMembersUnset()
{
    // A page built alone has had no selections copied to it. Its lists still show their
    // "(Default)" entries while every member reads -1, so what is shown and what is stored really
    // are separate.
    CCommandPage page;
    QCOMPARE(WindowState::listTexts(page),
             (QStringList{"USA/EUROPE(Default)", "EPSON(Default)", "9600,n,8,1(Default)", "None(Default)"}));
    QCOMPARE(page.m_nCharType, -1);
    QCOMPARE(page.m_nCommandMode, -1);
    QCOMPARE(page.m_nBaudRate, -1);
    QCOMPARE(page.m_nPassthru, -1);
}

void TestCommandPage::listsKeepTheirOrder_data()
{
    QTest::addColumn<int>("list");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("index");
    // Each row names a list by its control id, then one entry, the list's expected size and that
    // entry's expected index. For example, "Polish(PC852)" must be the last of the 36 character
    // types, at index 35.
    QTest::newRow("U.K") << int{CommandId::CharType} << "U.K" << 36 << 3;
    QTest::newRow("Polish") << int{CommandId::CharType} << "Polish(PC852)" << 36 << 35;
    QTest::newRow("KX3310") << int{CommandId::CommandMode} << "KX3310" << 10 << 0;
    QTest::newRow("LogicControl") << int{CommandId::CommandMode} << "LogicControl" << 10 << 9;
    QTest::newRow("19200") << int{CommandId::BaudRate} << "19200,n,8,1" << 2 << 1;
    QTest::newRow("without ESC/POS") << int{CommandId::Passthru} << "without ESC/POS Command" << 3 << 2;
}

void TestCommandPage::listsKeepTheirOrder()
{
    QFETCH(int, list);
    QFETCH(QString, entry);
    QFETCH(int, count);
    QFETCH(int, index);
    CCommandPage page;
    auto* combo = Control<QComboBox>(&page, list);
    QCOMPARE(combo->count(), count);
    QCOMPARE(combo->findText(entry), index);
    // A non-editable list can only hold one of its own entries, so a chosen index always maps back
    // to a listed entry.
    QVERIFY(!combo->isEditable());
}

void TestCommandPage::showSelectionsClearsListsForIndicesOutsideThem_data()
{
    QTest::addColumn<int>("passthru");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("readBack");
    // The passthru list has 3 entries, indices 0 to 2. So 2 shows and reads back as itself, while
    // 3 and 255 lie outside the list and end up as -1, the same as the "none" row.
    QTest::newRow("in range") << 2 << 2 << 2;
    QTest::newRow("one past the end") << 3 << -1 << -1;
    QTest::newRow("far past the end") << 255 << -1 << -1;
    QTest::newRow("none") << -1 << -1 << -1;
}

void TestCommandPage::showSelectionsClearsListsForIndicesOutsideThem()
{
    QFETCH(int, passthru);
    QFETCH(int, shown);
    QFETCH(int, readBack);
    CCommandPage page;
    // The other members hold in-range values. This shows that an out-of-range passthru clears only
    // its own list, and that character type 4 still shows and reads back.
    page.m_nCharType = 4;
    page.m_nCommandMode = 1;
    page.m_nBaudRate = 0;
    page.m_nPassthru = passthru;
    page.ShowSelections();
    QCOMPARE(Control<QComboBox>(&page, CommandId::Passthru)->currentIndex(), shown);
    QCOMPARE(Control<QComboBox>(&page, CommandId::CharType)->currentIndex(), 4);
    // ReadSelections reads -1 from a list with no current item, so the out-of-range value is not
    // kept.
    page.ReadSelections();
    QCOMPARE(page.m_nPassthru, readBack);
    QCOMPARE(page.m_nCharType, 4);
}

void TestCommandPage::choiceReachesMembersOnlyThroughReadSelections()
{
    CCommandPage page;
    page.m_nCharType = 0;
    page.ShowSelections();
    // Changing the list directly leaves the member at 0 until ReadSelections copies the list's
    // index into it.
    Control<QComboBox>(&page, CommandId::CharType)->setCurrentIndex(3);
    QCOMPARE(page.m_nCharType, 0);
    page.ReadSelections();
    QCOMPARE(page.m_nCharType, 3);
}

QTEST_MAIN(TestCommandPage)
#include "test_command_page.moc"
