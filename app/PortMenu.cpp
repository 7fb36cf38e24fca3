#include "app/PortMenu.h"

#include "link/PortChoices.h"

#include <QActionGroup>
#include <QComboBox>
#include <QMenu>

#include <utility>

namespace {

QString menuText(const SerialDevice& device)
{
    const QString about = SerialDevices::describe(device);
    QString text = about.isEmpty() ? device.path : QStringLiteral("%1  (%2)").arg(device.path, about);
    // An ampersand would otherwise mark a shortcut letter and vanish.
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

PortMenu::PortMenu(QComboBox* portList) : QObject(portList), m_portList(portList)
{
    m_portList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_portList, &QWidget::customContextMenuRequested, this, &PortMenu::popUp);
}

void PortMenu::setDeviceSource(DeviceSource source)
{
    m_devices = std::move(source);
}

void PortMenu::popUp(const QPoint& at)
{
    const int number = m_portList->currentIndex() + 1;
    const std::optional<PortMap::Port> current = PortChoices::chosen(number);

    auto* menu = new QMenu(m_portList);
    menu->setAttribute(Qt::WA_DeleteOnClose);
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
    for (const SerialDevice& device : devices) {
        QAction* action = menu->addAction(menuText(device));
        action->setCheckable(true);
        action->setChecked(current && current->device == device.path);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, number, device] {
            const QString about = SerialDevices::describe(device);
            PortChoices::choose(number, {device.path, about.isEmpty()
                                                          ? QStringLiteral("chosen for this run")
                                                          : about + QStringLiteral("; chosen for this run")});
            Q_EMIT choiceChanged();
        });
    }
    menu->popup(m_portList->mapToGlobal(at));
}
