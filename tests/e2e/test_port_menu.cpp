// The port list's context menu: a serial device chosen there stands for the selected ComN for the
// rest of the run, ahead of LUMETRA_COMN, while the other ComN keep their mapping. The displays are
// simulated on pseudo-terminals, reached through links named the way udev names them in
// /dev/serial/by-id/.
#include "app/CSetupDlg.h"
#include "app/PortMenu.h"
#include "display/interpreter/ScreenState.h"
#include "link/DeviceSafety.h"
#include "link/PortChoices.h"
#include "link/PortMap.h"
#include "link/SerialDevices.h"
#include "pages/CCommandPage.h"
#include "res/ControlIds.h"
#include "res/TemplateBuilder.h"
#include "settings/SettingsImage.h"
#include "support/RecordingMessageBoxes.h"
#include "support/ScriptedFileDialogs.h"
#include "support/SimulatedPort.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Drives the setup window's port-list context menu end to end. The anonymous helpers send a
// synthetic right-click to the port list, take the popup Qt reports as active, and click entries
// by text prefix, so each test sees the menu as an operator would. init clears the recorded
// message boxes. cleanup forgets the choices for Com1 to Com8, drops the pseudo-terminal before
// its display, and removes the link, so nothing leaks into the next test. Tests that need the
// chosen device call startChosenDisplay before building the window and
// useChosenDisplayAsOnlyDevice after it, which replaces the menu's device scan with that one link.
const QString kStableName = QStringLiteral("usb-Lumetra_Test_Display_LT0042-if00-port0");

// Differs from the factory image in two bytes, so comparing the window's image after Get Setting
// tells which display answered.
SettingsImage otherImage()
{
    SettingsImage image = factoryDefaultImage();
    image[ImageOffset::CharType] = 7;
    image[ImageOffset::Welcome1] = 'L';
    return image;
}

QComboBox* portList(const CSetupDlg& window)
{
    return Control<QComboBox>(&window, MainId::Port);
}

QPushButton* button(const CSetupDlg& window, int id)
{
    return Control<QPushButton>(&window, id);
}

// Right-clicks the port list and returns the menu that came up.
QMenu* openMenu(const CSetupDlg& window)
{
    QComboBox* list = portList(window);
    // A Mouse-reason event at (5,5) in list coordinates, with the matching global point, is what a
    // right-click delivers. sendEvent runs the handler synchronously, so any popup it shows is
    // active by the next line.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), list->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(list, &event);
    // Null when nothing popped up or the active popup is not a QMenu; callers check before use.
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

QStringList entriesOf(const QMenu& menu)
{
    QStringList texts;
    // Separators become "-" so an expected list shows where the groups break.
    for (const QAction* action : menu.actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// Returns the first match in menu order, or null. Several tests dereference the result directly,
// so the entry must exist there.
QAction* entryStartingWith(const QMenu& menu, const QString& start)
{
    for (QAction* action : menu.actions())
        if (action->text().startsWith(start))
            return action;
    return nullptr;
}

// Clicks the entry that starts with start, as the operator would; false if there is none.
bool pick(const CSetupDlg& window, const QString& start)
{
    QMenu* menu = openMenu(window);
    if (!menu)
        return false;
    QAction* action = entryStartingWith(*menu, start);
    if (!action) {
        // Closes the popup so the next openMenu does not find this one still showing.
        menu->close();
        return false;
    }
    // Real mouse events at the centre of the entry's rectangle, so the action triggers through the
    // same path as a click.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    // Succeeds once the menu has hidden, at once or within 1000 ms; a menu that stays visible
    // counts as failure.
    return !menu->isVisible() || QTest::qWaitFor([menu] { return !menu->isVisible(); }, 1000);
}

} // namespace

// QTest runs each private slot as a test case between init and cleanup; the members live for the
// whole run and are reset in those two slots.
class TestPortMenu : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void chosenDeviceIsWhatOpenComOpens();
    void automaticGivesTheComBack();
    void menuListsTheDevicesFound();
    void menuWithNoDevices();
    void stableNamesReplaceDeviceNodes();
    void unmappedComNamesThePortMenu();
    void consoleIsMarkedAndRefused();
    void openComRefusesTheConsole();
    void testTextOnlyWhileThePortIsOpen();
    // Supplies the rows; QTest runs testTextShowsOnTheDisplay once for each.
    void testTextShowsOnTheDisplay_data();
    void testTextShowsOnTheDisplay();

private:
    // A simulated display holding otherImage(), reached through a by-id style link.
    bool startChosenDisplay();
    // Makes the menu's device list exactly the link, with its maker, product and serial, so this
    // machine's real devices never appear.
    void useChosenDisplayAsOnlyDevice(CSetupDlg& window);

    // Records each box the window raises instead of showing it.
    RecordingMessageBoxes m_messages;
    ScriptedFileDialogs m_files;
    // Created once for the whole run; holds the by-id style link.
    QTemporaryDir m_links;
    std::unique_ptr<SimulatedDisplay> m_display;
    std::unique_ptr<PtyDisplay> m_pty;
};

void TestPortMenu::init()
{
    m_messages.clear();
}

void TestPortMenu::cleanup()
{
    // Choices last for the run, so without this a device chosen in one test would still override
    // that ComN in the next.
    for (int number = 1; number <= 8; ++number)
        PortChoices::forget(number);
    // The pseudo-terminal was built over the display, so it goes first.
    m_pty.reset();
    m_display.reset();
    // The link name is fixed, and QFile::link fails if the name already exists, so the next
    // startChosenDisplay needs it gone.
    QFile::remove(m_links.filePath(kStableName));
}

bool TestPortMenu::startChosenDisplay()
{
    m_display = std::make_unique<SimulatedDisplay>(otherImage());
    m_pty = std::make_unique<PtyDisplay>(*m_display);
    // Short-circuits: no link is made when the pseudo-terminal fails to open.
    return m_pty->open() && QFile::link(m_pty->devicePath(), m_links.filePath(kStableName));
}

void TestPortMenu::useChosenDisplayAsOnlyDevice(CSetupDlg& window)
{
    const QString path = m_links.filePath(kStableName);
    // The PortMenu is found as a child of the list. The lambda copies path, so it stays valid
    // after this returns.
    portList(window)->findChild<PortMenu*>()->setDeviceSource([path] {
        return std::vector<SerialDevice>{
            {path, QStringLiteral("Lumetra"), QStringLiteral("Test Display"), QStringLiteral("LT0042")}};
    });
}

void TestPortMenu::chosenDeviceIsWhatOpenComOpens()
{
    // Com1 holds the factory image, to show that choosing for Com2 leaves Com1 alone.
    SimulatedPort com1;
    QVERIFY(com1.start());
    // The choice wins over the variable for the rest of the run.
    ScopedPortMapping com2(2, QStringLiteral("/nonexistent"));
    QVERIFY(startChosenDisplay());
    CSetupDlg window(m_messages, m_files);
    useChosenDisplayAsOnlyDevice(window);
    // Index 1 is Com2.
    portList(window)->setCurrentIndex(1);

    // Device entries begin with the device path, so the link path selects it.
    QVERIFY(pick(window, m_links.filePath(kStableName)));
    const QString tip = m_links.filePath(kStableName) +
                        QStringLiteral(" (Lumetra, Test Display, serial LT0042; chosen for this run)");
    // The list, the Open COM button and item 1 all carry the choice, while item 0 keeps its
    // variable's text.
    QCOMPARE(portList(window)->toolTip(), tip);
    QCOMPARE(button(window, MainId::OpenCom)->toolTip(), tip);
    QCOMPARE(portList(window)->itemData(1, Qt::ToolTipRole).toString(), tip);
    QCOMPARE(portList(window)->itemData(0, Qt::ToolTipRole).toString(),
             com1.devicePath() + QStringLiteral(" (set by LUMETRA_COM1)"));
    QCOMPARE(button(window, MainId::OpenCom)->text(), QStringLiteral("Open COM"));

    // Opens the chosen link rather than /nonexistent, which LUMETRA_COM2 names.
    button(window, MainId::OpenCom)->click();
    QCOMPARE(button(window, MainId::OpenCom)->text(), QStringLiteral("Close COM"));
    button(window, MainId::GetSetting)->click();
    QVERIFY(waitForBoxes(m_messages, 1));
    QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("Upload OK!")});
    // otherImage came back, so the chosen display answered, and Com1's empty log shows nothing
    // reached it.
    QVERIFY(window.settingsImage() == otherImage());
    QVERIFY(com1.log().isEmpty());

    // Com1 still reaches its own display.
    button(window, MainId::OpenCom)->click();
    // The click before this closed the port. The list is disabled while a port is open, so the
    // index can change only now.
    portList(window)->setCurrentIndex(0);
    button(window, MainId::OpenCom)->click();
    button(window, MainId::GetSetting)->click();
    QVERIFY(waitForBoxes(m_messages, 2));
    QCOMPARE(m_messages.texts().last(), QStringLiteral("Upload OK!"));
    QVERIFY(window.settingsImage() == factoryDefaultImage());
    QVERIFY(!com1.log().isEmpty());
}

void TestPortMenu::automaticGivesTheComBack()
{
    // A path that cannot open makes the return to automatic visible as a failed Open COM.
    ScopedPortMapping com3(3, QStringLiteral("/nonexistent"));
    QVERIFY(startChosenDisplay());
    CSetupDlg window(m_messages, m_files);
    useChosenDisplayAsOnlyDevice(window);
    portList(window)->setCurrentIndex(2);

    QVERIFY(pick(window, m_links.filePath(kStableName)));
    QMenu* menu = openMenu(window);
    QVERIFY(menu);
    // Of the automatic entry and the device entries, only the one in force is checked.
    QVERIFY(entryStartingWith(*menu, m_links.filePath(kStableName))->isChecked());
    QVERIFY(!entryStartingWith(*menu, QStringLiteral("Com3: automatic"))->isChecked());
    menu->close();

    // Automatic drops the choice, and the tooltip reverts to the variable's device.
    QVERIFY(pick(window, QStringLiteral("Com3: automatic")));
    QCOMPARE(portList(window)->toolTip(), QStringLiteral("/nonexistent (set by LUMETRA_COM3)"));
    button(window, MainId::OpenCom)->click();
    // One Stop box names the failing path, and the button still says Open COM because no port
    // opened.
    QCOMPARE(m_messages.boxes().size(), std::size_t{1});
    QCOMPARE(m_messages.boxes().front().icon, MessageIcon::Stop);
    QVERIFY2(m_messages.boxes().front().text.contains(QStringLiteral("/nonexistent")),
             qPrintable(m_messages.boxes().front().text));
    QCOMPARE(button(window, MainId::OpenCom)->text(), QStringLiteral("Open COM"));
}

// Each device by its stable name, with what it tells of itself, in the order given.
void TestPortMenu::menuListsTheDevicesFound()
{
    CSetupDlg window(m_messages, m_files);
    // Index 4 is Com5, hence the "Com5: automatic" entry.
    portList(window)->setCurrentIndex(4);
    // Whatever this machine's console is, none of these is it.
    portList(window)->findChild<PortMenu*>()->setSurroundingsSource(
        [] { return DeviceSafety::Surroundings{}; });
    // Three devices: one with all fields, one with only a maker containing an ampersand, and one
    // with no fields.
    portList(window)->findChild<PortMenu*>()->setDeviceSource([] {
        return std::vector<SerialDevice>{
            {"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0", "FTDI", "FT232R USB UART",
             "A1B2C3"},
            {"/dev/serial/by-id/usb-Fish_&_Chips_Till-if00", "Fish & Chips", "", ""},
            {"/dev/ttyS0", "", "", ""},
        };
    });
    const QString kFtdiEntry =
        QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0") +
        QStringLiteral("  (FTDI, FT232R USB UART, serial A1B2C3)");
    QMenu* menu = openMenu(window);
    QVERIFY(menu);
    // Device entries keep the order given. Empty fields are left out, and a device with no fields
    // shows just its path. Every ampersand is doubled, because Qt reads a single one in action
    // text as a shortcut marker.
    QCOMPARE(entriesOf(*menu), (QStringList{
                                   "Com5: automatic (LUMETRA_COM5, else the port order)",
                                   "-",
                                   kFtdiEntry,
                                   "/dev/serial/by-id/usb-Fish_&&_Chips_Till-if00  (Fish && Chips)",
                                   "/dev/ttyS0",
                                   "-",
                                   "Show test text on the display",
                               }));
    // With nothing chosen, automatic is the checked entry.
    QVERIFY(menu->actions().first()->isChecked());
    menu->close();
    // Opening and closing the menu chooses nothing.
    QVERIFY(!PortChoices::chosen(5));
}

void TestPortMenu::menuWithNoDevices()
{
    CSetupDlg window(m_messages, m_files);
    portList(window)->findChild<PortMenu*>()->setDeviceSource([] { return std::vector<SerialDevice>{}; });
    QMenu* menu = openMenu(window);
    QVERIFY(menu);
    // An empty scan still yields an entry, shown disabled so it cannot be picked.
    QAction* none = entryStartingWith(*menu, QStringLiteral("No serial devices found"));
    QVERIFY(none);
    QVERIFY(!none->isEnabled());
    menu->close();
}

void TestPortMenu::stableNamesReplaceDeviceNodes()
{
    QTemporaryDir root;
    const QDir folder(root.path());
    // A temporary tree with nodes/ for device files and by-id/ for links.
    QVERIFY(folder.mkpath(QStringLiteral("nodes")) && folder.mkpath(QStringLiteral("by-id")));
    for (const QString& node :
         {QStringLiteral("ttyUSB0"), QStringLiteral("ttyUSB1"), QStringLiteral("ttyACM0")}) {
        // Empty regular files at the node paths the links will point to.
        QFile file(folder.filePath(QStringLiteral("nodes/") + node));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // Relative, as udev makes them, and one whose device is gone.
    QVERIFY(QFile::link(QStringLiteral("../nodes/ttyUSB0"),
                        folder.filePath(QStringLiteral("by-id/usb-B_second"))));
    QVERIFY(QFile::link(QStringLiteral("../nodes/ttyACM0"),
                        folder.filePath(QStringLiteral("by-id/usb-A_first"))));
    // No file ttyUSB9 exists, so this link dangles.
    QVERIFY(
        QFile::link(QStringLiteral("../nodes/ttyUSB9"), folder.filePath(QStringLiteral("by-id/usb-C_gone"))));

    // Given in node order: ttyUSB0 (maker B), ttyUSB1 (no maker), ttyACM0 (maker A).
    std::vector<SerialDevice> devices{{folder.filePath(QStringLiteral("nodes/ttyUSB0")), "B", "", ""},
                                      {folder.filePath(QStringLiteral("nodes/ttyUSB1")), "", "", ""},
                                      {folder.filePath(QStringLiteral("nodes/ttyACM0")), "A", "", ""}};
    SerialDevices::useStableNames(devices, folder.filePath(QStringLiteral("by-id")));
    QStringList names;
    for (const SerialDevice& device : devices)
        names << QDir(root.path()).relativeFilePath(device.path) + QLatin1Char(' ') + device.maker;
    // Linked devices come out under their link path, usb-A_first before usb-B_second even though
    // their nodes came in the other order. ttyUSB1 has no link and comes last under its node path.
    // Makers stay with their devices, and the dangling link adds no entry.
    QCOMPARE(names, (QStringList{"by-id/usb-A_first A", "by-id/usb-B_second B", "nodes/ttyUSB1 "}));

    // A missing folder leaves the list as it was: still three devices, still led by the by-id
    // name.
    SerialDevices::useStableNames(devices, folder.filePath(QStringLiteral("no-such-folder")));
    QCOMPARE(devices.size(), std::size_t{3});
    QCOMPARE(devices.front().path, folder.filePath(QStringLiteral("by-id/usb-A_first")));
}

// Open COM on a ComN that nothing stands for: the box explains the variable and the port order, and
// names the port menu, the one way to a device without a restart.
void TestPortMenu::unmappedComNamesThePortMenu()
{
    // With the variable unset, only the port order could map Com8.
    qunsetenv("LUMETRA_COM8");
    if (!PortMap::portFor(8).device.isEmpty())
        QSKIP("this computer has eight serial ports: Com8 stands for the eighth");
    CSetupDlg window(m_messages, m_files);
    // Index 7 is Com8.
    portList(window)->setCurrentIndex(7);
    button(window, MainId::OpenCom)->click();
    QCOMPARE(m_messages.boxes().size(), std::size_t{1});
    const QString text = m_messages.boxes().front().text;
    // Only the start and end of the text are fixed; the middle is free.
    QVERIFY2(text.startsWith(
                 QStringLiteral("Cannot open Com8: no serial port is mapped to it. Com8 is the device "
                                "named by LUMETRA_COM8, or else serial port number 8 of this computer")),
             qPrintable(text));
    QVERIFY2(
        text.endsWith(QStringLiteral(". In the window, select Com8 and right-click the port list to choose a "
                                     "device for it without a restart.")),
        qPrintable(text));
    QCOMPARE(button(window, MainId::OpenCom)->text(), QStringLiteral("Open COM"));
}

namespace {

// The rule's view of this host with the pseudo-terminal at device as the kernel's console.
DeviceSafety::Surroundings consoleAt(const QString& device)
{
    DeviceSafety::Surroundings surroundings;
    // Resolves links, then names the node relative to /dev; a pseudo-terminal at /dev/pts/3
    // becomes "pts/3". The menu lists the by-id link, so the marking below holds only if the rule
    // sees through that link.
    surroundings.consoles
        << QDir(QStringLiteral("/dev")).relativeFilePath(QFileInfo(device).canonicalFilePath());
    return surroundings;
}

} // namespace

// The console is offered as ports lists it, marked, and choosing it is refused with the rule's words:
// nothing is chosen and nothing is written to it.
void TestPortMenu::consoleIsMarkedAndRefused()
{
    QVERIFY(startChosenDisplay());
    CSetupDlg window(m_messages, m_files);
    useChosenDisplayAsOnlyDevice(window);
    auto* menu = portList(window)->findChild<PortMenu*>();
    // The console is the pseudo-terminal behind the link.
    menu->setSurroundingsSource([this] { return consoleAt(m_pty->devicePath()); });
    portList(window)->setCurrentIndex(1);

    const QString link = m_links.filePath(kStableName);
    QMenu* shown = openMenu(window);
    QVERIFY(shown);
    QVERIFY(entriesOf(*shown).contains(
        link + QStringLiteral("  (Lumetra, Test Display, serial LT0042, the kernel's console)")));
    shown->close();

    QVERIFY(pick(window, link));
    // The refusal names the link as offered and Com2, the ComN it was chosen for.
    QCOMPARE(m_messages.texts(),
             QStringList{QStringLiteral("Cannot use %1 for Com2: it is the kernel's console.").arg(link)});
    QCOMPARE(m_messages.boxes().front().icon, MessageIcon::Stop);
    QVERIFY(!PortChoices::chosen(2));
}

// A ComN that stands for the console (here named by LUMETRA_COM3) is not opened: Open COM says why
// in the command line's words, Get Setting stays unavailable, and the console receives nothing.
void TestPortMenu::openComRefusesTheConsole()
{
    SimulatedPort console(factoryDefaultImage(), 3);
    QVERIFY(console.start());
    CSetupDlg window(m_messages, m_files);
    // Captured by reference, which holds because console is declared before window and so outlives
    // it.
    portList(window)->findChild<PortMenu*>()->setSurroundingsSource(
        [&console] { return consoleAt(console.devicePath()); });
    portList(window)->setCurrentIndex(2);

    button(window, MainId::OpenCom)->click();
    // This message names the device path itself, not a link.
    QCOMPARE(
        m_messages.texts(),
        QStringList{
            QStringLiteral("Cannot open Com3 (%1): it is the kernel's console.").arg(console.devicePath())});
    QCOMPARE(button(window, MainId::OpenCom)->text(), QStringLiteral("Open COM"));
    QVERIFY(!button(window, MainId::GetSetting)->isEnabled());
    // The button is disabled, so this click should do nothing. The 300 ms wait gives any stray
    // write time to arrive before the log is checked.
    button(window, MainId::GetSetting)->click();
    QTest::qWait(300);
    QCOMPARE(m_messages.boxes().size(), std::size_t{1});
    QVERIFY(console.log().isEmpty());

    // The same port, no longer the console, opens.
    portList(window)->findChild<PortMenu*>()->setSurroundingsSource(
        [] { return DeviceSafety::Surroundings{}; });
    // Swapping the source is enough for the port to open, so the surroundings are read again at
    // each Open COM.
    button(window, MainId::OpenCom)->click();
    QCOMPARE(button(window, MainId::OpenCom)->text(), QStringLiteral("Close COM"));
}

namespace {

QString rowOf(const ScreenState& screen, int row)
{
    QString text;
    // One character per cell, its code cut to 8 bits; row must be within the screen's rows.
    for (const ScreenCell& cell : screen.cells[static_cast<std::size_t>(row)])
        text += QLatin1Char(static_cast<char>(cell.code));
    return text;
}

bool clickTestText(const CSetupDlg& window)
{
    return pick(window, QStringLiteral("Show test text on the display"));
}

} // namespace

void TestPortMenu::testTextOnlyWhileThePortIsOpen()
{
    SimulatedPort com1;
    QVERIFY(com1.start());
    CSetupDlg window(m_messages, m_files);
    QMenu* menu = openMenu(window);
    QVERIFY(menu);
    // With no port open, the test-text entry is disabled.
    QVERIFY(!entryStartingWith(*menu, QStringLiteral("Show test text"))->isEnabled());
    menu->close();

    button(window, MainId::OpenCom)->click();
    // An open port locks the port list itself.
    QVERIFY(!portList(window)->isEnabled());
    menu = openMenu(window);
    QVERIFY(menu);
    QVERIFY(entryStartingWith(*menu, QStringLiteral("Show test text"))->isEnabled());
    // The open port's ComN keeps its device.
    QVERIFY(!entryStartingWith(*menu, QStringLiteral("Com1: automatic"))->isEnabled());
    menu->close();

    button(window, MainId::OpenCom)->click();
    menu = openMenu(window);
    QVERIFY(menu);
    QVERIFY(!entryStartingWith(*menu, QStringLiteral("Show test text"))->isEnabled());
    menu->close();
    // Opening and closing without clicking test text writes nothing to Com1.
    QVERIFY(com1.log().isEmpty());
}

void TestPortMenu::testTextShowsOnTheDisplay_data()
{
    // The mode and character type go into both the display's image and the command page. secondRow
    // is exactly 20 characters, padded with spaces or cut, as the row names say.
    QTest::addColumn<int>("commandMode");
    QTest::addColumn<int>("charType");
    QTest::addColumn<QString>("secondRow");
    QTest::newRow("defaults") << 1 << 0 << "EPSON USA/EUROPE    ";
    QTest::newRow("CD5220, U.K.") << 7 << 3 << "CD5220 U.K          ";
    QTest::newRow("LogicControl, cut to 20") << 9 << 27 << "LogicControl Germany";
    QTest::newRow("UTC/P, Russia") << 3 << 12 << "UTC/P Russia(PC866) ";
    QTest::newRow("DSP800, Hebrew") << 6 << 26 << "DSP800 Hebrew(PC862)";
}

// The pattern goes out through the window's open port in the Command Setting page's mode and
// character type, and the display's screen shows it.
void TestPortMenu::testTextShowsOnTheDisplay()
{
    QFETCH(int, commandMode);
    QFETCH(int, charType);
    QFETCH(QString, secondRow);
    SettingsImage image = factoryDefaultImage();
    image[ImageOffset::CommandMode] = static_cast<std::uint8_t>(commandMode);
    image[ImageOffset::CharType] = static_cast<std::uint8_t>(charType);
    SimulatedPort com1(image);
    QVERIFY(com1.start());
    CSetupDlg window(m_messages, m_files);
    // The page gets the same mode and type as the display's image, so what the window sends
    // matches what the display expects.
    window.commandPage().m_nCommandMode = commandMode;
    window.commandPage().m_nCharType = charType;
    window.commandPage().ShowSelections();

    button(window, MainId::OpenCom)->click();
    QCOMPARE(button(window, MainId::OpenCom)->text(), QStringLiteral("Close COM"));
    QVERIFY(clickTestText(window));
    const ScreenState& screen = com1.display().interpreter().screen();
    // The text arrives asynchronously through the pseudo-terminal, so this polls for up to 3000
    // ms.
    QTRY_COMPARE_WITH_TIMEOUT(rowOf(screen, 1), secondRow, 3000);
    // The first row is a fixed column ruler, 1 to 0 twice, for 20 columns.
    QCOMPARE(rowOf(screen, 0), QStringLiteral("12345678901234567890"));
    // Test text raises no box on success.
    QVERIFY(m_messages.boxes().empty());
}

// Creates the application object and runs every test slot.
QTEST_MAIN(TestPortMenu)
#include "test_port_menu.moc"
