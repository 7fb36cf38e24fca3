// The program builds the two pages behind the first tab only after the window's first paint. The
// window must look and behave the same as one built whole, and anything that needs those pages
// before then must build them first.
#include "app/CSetupDlg.h"
#include "pages/CUserCharPage.h"
#include "pages/CWelcomePage.h"
#include "res/ControlIds.h"
#include "res/TemplateBuilder.h"
#include "support/TestImages.h"
#include "support/WindowState.h"

#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace WindowState;

namespace {

using Action = std::function<void(Session&, const QString& file)>;

// Lists each tab as its title, page class and least size, taking the larger of minimumSizeHint and
// minimumSize in each dimension. For example, a hint of 300x180 and a minimum of 320x0 give
// 320x180. Two windows therefore compare equal only with the same pages in the same order at the
// same minimum.
QStringList tabsOf(CSetupDlg& window)
{
    auto* tabs = Control<QTabWidget>(&window, MainId::Tabs);
    QStringList shown;
    for (int index = 0; index < tabs->count(); ++index) {
        const QWidget* page = tabs->widget(index);
        const QSize least = page->minimumSizeHint().expandedTo(page->minimumSize());
        shown << QStringLiteral("%1 %2 %3x%4")
                     .arg(tabs->tabText(index), page->metaObject()->className())
                     .arg(least.width())
                     .arg(least.height());
    }
    return shown;
}

// True only once both page classes exist somewhere below the window. findChild searches
// recursively, so this does not depend on where the pages are parented.
bool pagesBuilt(CSetupDlg& window)
{
    return window.findChild<CWelcomePage*>() && window.findChild<CUserCharPage*>();
}

} // namespace

// QTest::addColumn and QFETCH need a registered metatype, so the std::function column can only be
// stored after this declaration.
Q_DECLARE_METATYPE(Action)

class TestWindowStart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function, so a folder that could not be made fails the test before any
    // file is written into it.
    void init() { QVERIFY(m_folder.isValid()); }

    void pagesFollowTheFirstPaint()
    {
        // Before it is shown, the deferred window has no pages yet but must already have the same
        // size as one built whole.
        Session later(CSetupDlg::HiddenPages::AfterFirstPaint);
        QVERIFY(!pagesBuilt(later.window));
        Session whole;
        QCOMPARE(later.window.size(), whole.window.size());

        // Showing the window and waiting for exposure gives it its first paint. QTRY_VERIFY keeps
        // processing events until the pages appear or its timeout runs out.
        later.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&later.window));
        QTRY_VERIFY(pagesBuilt(later.window));
        QCOMPARE(later.window.size(), whole.window.size());
        QCOMPARE(tabsOf(later.window), tabsOf(whole.window));
        // Building the pages late must not move the selection away from the first tab.
        QCOMPARE(Control<QTabWidget>(&later.window, MainId::Tabs)->currentIndex(), 0);
        QCOMPARE(stateOf(later.window), stateOf(whole.window));
    }

    // Each row pairs an action that needs the hidden pages with the tab expected to be current
    // afterwards. Only the last two rows select a page; the others must leave tab 0.
    void whatNeedsThePagesBuildsThem_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<int>("tab");
        QTest::newRow("load") << Action([](Session& session, const QString& file) { session.load(file); })
                              << 0;
        QTest::newRow("save") << Action([](Session& session, const QString& file) {
            session.save(file + ".saved");
        }) << 0;
        QTest::newRow("set all default")
            << Action([](Session& session, const QString&) { session.click(MainId::SetAllDefault); }) << 0;
        QTest::newRow("choose the welcome tab") << Action([](Session& session, const QString&) {
            Control<QTabWidget>(&session.window, MainId::Tabs)->setCurrentIndex(1);
        }) << 1;
        QTest::newRow("choose the character tab") << Action([](Session& session, const QString&) {
            Control<QTabWidget>(&session.window, MainId::Tabs)->setCurrentIndex(2);
        }) << 2;
    }

    void whatNeedsThePagesBuildsThem()
    {
        QFETCH(Action, action);
        QFETCH(int, tab);
        const QString file = m_folder.filePath(QStringLiteral("distinct.vfd"));
        QVERIFY(writeFile(file, bytesOf(TestImages::distinct(1))));

        Session later(CSetupDlg::HiddenPages::AfterFirstPaint);
        // The window is never shown here, so the action alone must build the pages. The next line
        // checks this right away, with no event processing in between.
        action(later, file);
        QVERIFY(pagesBuilt(later.window));
        Session whole;
        // The same action on a whole window is the reference for every comparison below, including
        // the messages the action raised.
        action(whole, file);

        auto* tabs = Control<QTabWidget>(&later.window, MainId::Tabs);
        QCOMPARE(tabs->currentIndex(), tab);
        QCOMPARE(
            tabs->currentWidget()->metaObject()->className(),
            Control<QTabWidget>(&whole.window, MainId::Tabs)->currentWidget()->metaObject()->className());
        QCOMPARE(tabsOf(later.window), tabsOf(whole.window));
        QCOMPARE(stateOf(later.window), stateOf(whole.window));
        QCOMPARE(later.messages.texts(), whole.messages.texts());
    }

private:
    // Lives as long as the test object, so each row rewrites the same file before using it.
    QTemporaryDir m_folder;
};

QTEST_MAIN(TestWindowStart)
#include "test_window_start.moc"
