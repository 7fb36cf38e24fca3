/*
 * GUI tests of the whole settings window, CSetupDlg. They cover its start-up state, how each
 * control is found by its numeric id, the three tabs, the hidden terminal controls and the About
 * box opened from the context menu. They also cover layout under larger and smaller fonts. init
 * and cleanup give each test function a fresh WindowState::Session, which holds the window and a
 * recorder for message boxes. Tests that depend on the font build their own window while a changed
 * application font is in force. They put the old font back at once, because only construction
 * reads it.
 */
#include "app/CSetupDlg.h"
#include "pages/CCommandPage.h"
#include "res/ControlIds.h"
#include "res/TemplateBuilder.h"
#include "support/WindowState.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <optional>

class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void startsInTheDocumentedState();
    void everyControlIsFoundByItsId();
    void switchingPagesKeepsTheirContents();
    void terminalPanelStaysHidden();
    void aboutBoxOpensFromTheContextMenu();
    void renderingScalesWithTheFont();
    void groupBoxesHoldTheirControls_data();
    void groupBoxesHoldTheirControls();

private:
    // A fresh window for each test function.
    std::optional<WindowState::Session> m_session;
};

void TestMainWindow::init()
{
    // Every test function starts from a new window and an empty message recorder.
    m_session.emplace();
}

void TestMainWindow::cleanup()
{
    // The window is destroyed after each test, so no state passes on to the next one.
    m_session.reset();
}

void TestMainWindow::startsInTheDocumentedState()
{
    CSetupDlg& window = m_session->window;
    QCOMPARE(window.windowTitle(), QStringLiteral("Lumetra1.5"));
    QCOMPARE(Control<QComboBox>(&window, MainId::Port)->currentText(), QStringLiteral("Com1"));
    // The port list holds eight entries, and the first, Com1, is chosen at start.
    QCOMPARE(Control<QComboBox>(&window, MainId::Port)->count(), 8);
    QCOMPARE(Control<QComboBox>(&window, MainId::PortSettings)->currentText(), QStringLiteral("9600,n,8,1"));
    QCOMPARE(Control<QPushButton>(&window, MainId::OpenCom)->text(), QStringLiteral("Open COM"));
    // At start, Get Setting and Download Setting are disabled while Load is enabled.
    QVERIFY(!Control<QPushButton>(&window, MainId::GetSetting)->isEnabled());
    QVERIFY(!Control<QPushButton>(&window, MainId::DownloadSetting)->isEnabled());
    QVERIFY(Control<QPushButton>(&window, MainId::Load)->isEnabled());

    auto* tabs = Control<QTabWidget>(&window, MainId::Tabs);
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(0), QStringLiteral("Command Setting"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Welcome Msg"));
    QCOMPARE(tabs->tabText(2), QStringLiteral("User Defined Character"));
    QCOMPARE(tabs->currentIndex(), 0);

    CCommandPage& page = window.commandPage();
    QCOMPARE(WindowState::listTexts(page),
             (QStringList{"USA/EUROPE(Default)", "EPSON(Default)", "9600,n,8,1(Default)", "None(Default)"}));
    // Inside the window the members hold real indices from the start, unlike a CCommandPage built
    // alone, where they read -1.
    QCOMPARE(page.m_nCharType, 0);
    QCOMPARE(page.m_nCommandMode, 1);
    QCOMPARE(page.m_nBaudRate, 0);
    QCOMPARE(page.m_nPassthru, 0);
    // Start-up must not raise any message box.
    QVERIFY(m_session->messages.boxes().empty());
    const QList<QSize> iconSizes = window.windowIcon().availableSizes();
    QVERIFY(iconSizes.contains(QSize(16, 16)) && iconSizes.contains(QSize(32, 32)));
    QVERIFY(!window.windowIcon().pixmap(32, 32).isNull());
}

void TestMainWindow::everyControlIsFoundByItsId()
{
    CSetupDlg& window = m_session->window;
    for (const int id : {MainId::Port, MainId::PortSettings, MainId::OpenCom, MainId::Load, MainId::Save,
                         MainId::SetAllDefault, MainId::DownloadSetting, MainId::Tabs, MainId::ReceiveText,
                         MainId::SendText, MainId::ReceiveHex, MainId::GetSetting, MainId::SendHex,
                         MainId::ClearReceive, MainId::ClearSend, MainId::Send}) {
        QWidget* control = FindControl(&window, id);
        QVERIFY2(control, qPrintable(QString::number(id)));
        // Each control carries its own id, as decimal text, in its accessible description.
        QCOMPARE(control->accessibleDescription(), QString::number(id));
    }
    QCOMPARE(FindControl(&window, MainId::Port)->accessibleName(), QStringLiteral("Com Port Select"));
}

void TestMainWindow::switchingPagesKeepsTheirContents()
{
    CSetupDlg& window = m_session->window;
    window.show();
    auto* tabs = Control<QTabWidget>(&window, MainId::Tabs);
    auto* charType = Control<QComboBox>(&window.commandPage(), CommandId::CharType);
    // The choice is made before switching tabs, so the final check shows that hiding and showing
    // the page keeps it.
    charType->setCurrentIndex(7);

    tabs->setCurrentIndex(1);
    QVERIFY(!window.commandPage().isVisible());
    tabs->setCurrentIndex(2);
    tabs->setCurrentIndex(0);
    QVERIFY(window.commandPage().isVisible());
    QCOMPARE(charType->currentIndex(), 7);
}

void TestMainWindow::terminalPanelStaysHidden()
{
    CSetupDlg& window = m_session->window;
    window.show();
    auto* tabs = Control<QTabWidget>(&window, MainId::Tabs);
    for (int page = 0; page < 3; ++page)
        tabs->setCurrentIndex(page);
    // These receive and send controls exist and can be found by id, yet stay hidden on every tab.
    for (const int id : {MainId::ReceiveText, MainId::SendText, MainId::ReceiveHex, MainId::SendHex,
                         MainId::ClearReceive, MainId::ClearSend, MainId::Send})
        QVERIFY2(!FindControl(&window, id)->isVisible(), qPrintable(QString::number(id)));
}

void TestMainWindow::aboutBoxOpensFromTheContextMenu()
{
    CSetupDlg& window = m_session->window;
    QCOMPARE(window.contextMenuPolicy(), Qt::ActionsContextMenu);
    auto* about = window.findChild<QAction*>(QStringLiteral("about"));
    QVERIFY(about);
    QCOMPARE(about->text(), QStringLiteral("About Lumetra(&A)..."));
    QVERIFY(window.actions().contains(about));

    QString seenTitle;
    // The zero-time timer runs inside the modal loop that trigger() starts. It records the
    // dialog's title and clicks OK so that trigger() returns. If no modal dialog is open, the
    // title stays empty and the comparison fails.
    QTimer::singleShot(0, &window, [&seenTitle] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!box)
            return;
        seenTitle = box->windowTitle();
        QTest::mouseClick(Control<QPushButton>(box, AboutId::Ok), Qt::LeftButton);
    });
    about->trigger();
    QCOMPARE(seenTitle, QStringLiteral("About Lumetra"));
}

void TestMainWindow::renderingScalesWithTheFont()
{
    CSetupDlg& small = m_session->window;
    const QImage image = small.grab().toImage();
    QVERIFY(!image.isNull());
    QVERIFY(image.width() > 300 && image.height() > 200);
    int distinct = 0;
    const QRgb first = image.pixel(0, 0);
    // Every seventh pixel in each direction is sampled. More than 100 pixels differing from the
    // top-left one means the window painted real content.
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            distinct += image.pixel(x, y) != first;
    QVERIFY2(distinct > 100, "the rendered window is blank");

    const QFont original = QApplication::font();
    QFont larger = original;
    larger.setPointSize(original.pointSize() * 2);
    // The doubled font is in force only while `big` is built, then restored. The check asks for
    // more than 1.5 times the size in width or in height.
    QApplication::setFont(larger);
    CSetupDlg big(m_session->messages, m_session->files);
    QApplication::setFont(original);
    QVERIFY(big.width() > small.width() * 3 / 2 || big.height() > small.height() * 3 / 2);
}

void TestMainWindow::groupBoxesHoldTheirControls_data()
{
    // Each row scales the application font, so the layout is checked at the desktop size and at
    // larger and smaller sizes.
    QTest::addColumn<double>("fontScale");
    QTest::newRow("desktop font") << 1.0;
    QTest::newRow("larger font") << 1.5;
    QTest::newRow("smaller font") << 0.8;
}

// Every visible control whose centre lies in a group box lies wholly inside the box's contents, clear
// of the frame and the caption, whatever the font: the Com Port Select list no longer lies across
// the top line of "Interface Setting".
void TestMainWindow::groupBoxesHoldTheirControls()
{
    QFETCH(double, fontScale);
    const QFont original = QApplication::font();
    QFont font = original;
    font.setPointSizeF(original.pointSizeF() * fontScale);
    // The session's window is built under the scaled font, which is restored before any check so
    // that the next row starts from the original.
    QApplication::setFont(font);
    WindowState::Session session;
    QApplication::setFont(original);
    CSetupDlg& window = session.window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    auto* tabs = Control<QTabWidget>(&window, MainId::Tabs);
    // Group boxes and the controls drawn in them are sibling children of the same host, the window
    // or a tab page. So a box's controls are found by geometry, not by parentage.
    std::vector<QWidget*> hosts{&window};
    for (int page = 0; page < tabs->count(); ++page)
        hosts.push_back(tabs->widget(page));
    int groups = 0;
    for (QWidget* host : hosts) {
        for (QGroupBox* box : host->findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly)) {
            ++groups;
            // contentsRect is in the box's own coordinates. It is moved by the box's position so
            // it can be compared with the geometry of sibling controls.
            const QRect contents = box->contentsRect().translated(box->pos());
            int held = 0;
            for (QWidget* control : host->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                // The box itself, hidden controls such as the terminal panel, and controls whose
                // centre lies outside this box are skipped.
                if (control == box || control->isHidden() ||
                    !box->geometry().contains(control->geometry().center()))
                    continue;
                ++held;
                QVERIFY2(contents.contains(control->geometry()),
                         qPrintable(QStringLiteral("%1 (%2) at y %3..%4 in \"%5\", contents y %6..%7")
                                        .arg(control->objectName(), control->metaObject()->className())
                                        .arg(control->geometry().top())
                                        .arg(control->geometry().bottom())
                                        .arg(box->title())
                                        .arg(contents.top())
                                        .arg(contents.bottom())));
            }
            // Each box must hold at least one control, so the containment check above is never
            // vacuous.
            QVERIFY2(held > 0, qPrintable(box->title()));
        }
    }
    // Three group boxes are expected across the window and its three pages.
    QCOMPARE(groups, 3);
    const QWidget* portList = Control<QComboBox>(&window, MainId::Port);
    // The port list's top must lie below the top of the window's first group box, so it no longer
    // crosses the box's top line.
    QVERIFY(portList->geometry().top() > window.findChild<QGroupBox*>()->geometry().top());
}

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
