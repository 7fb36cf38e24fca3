/*
 * Builds and runs the port list's context menu. The constructor makes the menu the list's custom
 * context menu. It also filters the list's events, so that while the list is disabled the filter
 * pops the menu up itself. popUp fills a fresh menu each time: an automatic entry, one checkable
 * entry per device found (marked by its verdict), and a test-text entry. The port entries form one
 * exclusive group, which is disabled while the port is open, and the test-text entry is enabled
 * only then. Choices are stored through PortChoices and announced by choiceChanged. A refused
 * device is reported and the choice is left as it was.
 */
#include "app/PortMenu.h"

#include "controls/MessageBoxes.h"
#include "link/PortChoices.h"

#include <QActionGroup>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>

#include <utility>

namespace {

// The mark ports puts beside such a device ("the kernel's console"); none for a device that may be
// opened or that the rule knows nothing of.
QString markOf(DeviceRule::Verdict verdict)
{
    // Only the console and caller's-terminal verdicts get a mark. Every other verdict gives an
    // empty string, which menuText then leaves out.
    switch (verdict) {
    case DeviceRule::Verdict::Console:
        return QStringLiteral("the kernel's console");
    case DeviceRule::Verdict::CallersTerminal:
        return QStringLiteral("the terminal this program was started from");
    default:
        return {};
    }
}

// Example: a device with no description and no mark shows just its path; with both, it shows "path
// (description, mark)".
QString menuText(const SerialDevice& device, DeviceRule::Verdict verdict)
{
    QStringList parts;
    // Empty parts are skipped, so no stray comma is left behind.
    for (const QString& part : {SerialDevices::describe(device), markOf(verdict)})
        if (!part.isEmpty())
            parts << part;
    const QString about = parts.join(QStringLiteral(", "));
    QString text = about.isEmpty() ? device.path : QStringLiteral("%1  (%2)").arg(device.path, about);
    // An ampersand would otherwise mark a shortcut letter and vanish.
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

PortMenu::PortMenu(QComboBox* portList, MessageBoxes& messages)
    : QObject(portList), m_portList(portList), m_messages(messages)
{
    m_portList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_portList, &QWidget::customContextMenuRequested, this, &PortMenu::popUp);
    // Needed for the disabled case, which eventFilter handles.
    m_portList->installEventFilter(this);
}

void PortMenu::setDeviceSource(DeviceSource source)
{
    m_devices = std::move(source);
}

void PortMenu::setSurroundingsSource(SurroundingsSource source)
{
    m_surroundings = std::move(source);
}

// Allowed and Missing both pass: a missing device is left for the open attempt to report.
std::optional<QString> PortMenu::refusalToOpen(const QString& device) const
{
    const DeviceRule::Verdict verdict = DeviceSafety::verdictOn(device, m_surroundings());
    if (verdict == DeviceRule::Verdict::Allowed || verdict == DeviceRule::Verdict::Missing)
        return std::nullopt;
    return DeviceSafety::reasonFor(verdict);
}

void PortMenu::setPortOpen(bool open)
{
    m_portOpen = open;
}

bool PortMenu::eventFilter(QObject* watched, QEvent* event)
{
    // Only context-menu events on a disabled list are taken here. Returning true stops further
    // handling of the event.
    if (watched == m_portList && event->type() == QEvent::ContextMenu && !m_portList->isEnabled()) {
        popUp(static_cast<QContextMenuEvent*>(event)->pos());
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void PortMenu::popUp(const QPoint& at)
{
    // List index 0 is Com1. No stored choice means the port follows the automatic mapping.
    const int number = m_portList->currentIndex() + 1;
    const std::optional<PortMap::Port> current = PortChoices::chosen(number);

    auto* menu = new QMenu(m_portList);
    // The menu is parented to the list and deletes itself once closed, so each popup builds a
    // fresh one.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // QActionGroup is exclusive by default, so at most one entry carries the check mark.
    auto* group = new QActionGroup(menu);

    QAction* automatic =
        menu->addAction(QStringLiteral("Com%1: automatic (LUMETRA_COM%1, else the port order)").arg(number));
    automatic->setCheckable(true);
    automatic->setChecked(!current);
    group->addAction(automatic);
    connect(automatic, &QAction::triggered, this, [this, number] {
        PortChoices::forget(number);
        Q_EMIT choiceChanged();
    });
    menu->addSeparator();

    const std::vector<SerialDevice> devices = m_devices();
    if (devices.empty())
        menu->addAction(QStringLiteral("No serial devices found"))->setEnabled(false);
    // Fetched once, for the marks. The click handler asks refusalToOpen again, so the verdict is
    // checked afresh at the moment of choosing.
    const DeviceSafety::Surroundings surroundings = m_surroundings();
    for (const SerialDevice& device : devices) {
        const DeviceRule::Verdict verdict = DeviceSafety::verdictOn(device.path, surroundings);
        QAction* action = menu->addAction(menuText(device, verdict));
        action->setCheckable(true);
        action->setChecked(current && current->device == device.path);
        group->addAction(action);
        // The device is captured by value because the list it comes from is local to this call.
        connect(action, &QAction::triggered, this, [this, number, device] {
            if (const std::optional<QString> refusal = refusalToOpen(device.path)) {
                // The check mark stays where it was.
                m_messages.show(
                    m_portList->window(),
                    QStringLiteral("Cannot use %1 for Com%2: %3.").arg(device.path).arg(number).arg(*refusal),
                    MessageIcon::Stop);
                return;
            }
            const QString about = SerialDevices::describe(device);
            // The stored description always says the choice lasts for this run, appended to the
            // device's own description when there is one.
            PortChoices::choose(number, {device.path, about.isEmpty()
                                                          ? QStringLiteral("chosen for this run")
                                                          : about + QStringLiteral("; chosen for this run")});
            Q_EMIT choiceChanged();
        });
    }
    // The open port's ComN keeps its device until the port is closed.
    group->setEnabled(!m_portOpen);

    menu->addSeparator();
    QAction* testText = menu->addAction(QStringLiteral("Show test text on the display"));
    // Enabled only with the port open, the reverse of the device group above.
    testText->setEnabled(m_portOpen);
    testText->setToolTip(
        QStringLiteral("Every column numbered, then the command mode and character type of the "
                       "Command Setting page, in that mode and type"));
    connect(testText, &QAction::triggered, this, &PortMenu::testTextRequested);
    // popup does not block, so popUp returns while the menu is still showing.
    menu->popup(m_portList->mapToGlobal(at));
}
