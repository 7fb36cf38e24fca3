#pragma once

#include "link/DeviceSafety.h"
#include "link/SerialDevices.h"

#include <QObject>
#include <functional>
#include <optional>
#include <vector>

class MessageBoxes;
class QComboBox;
class QPoint;

// The context menu of the port list: the serial devices found, any of which can stand for the
// selected ComN until the program ends, and "Automatic" to give that ComN back to the usual
// mapping. Nothing of it is stored. A device the window must not open unasked (DeviceRule: the
// kernel's console, the terminal the program was started from) is marked as the command line's
// ports marks it, and choosing it is refused with the rule's words. While the port is open, the
// menu shows the test pattern on the display through it.
class PortMenu : public QObject
{
    Q_OBJECT

public:
    using DeviceSource = std::function<std::vector<SerialDevice>()>;
    using SurroundingsSource = std::function<DeviceSafety::Surroundings()>;

    // portList holds Com1, Com2, ... in this order; the menu becomes its context menu.
    PortMenu(QComboBox* portList, MessageBoxes& messages);

    // Where the devices come from; SerialDevices::found() unless replaced.
    void setDeviceSource(DeviceSource source);
    // What the rule knows of this host and process; DeviceSafety::current() unless replaced.
    void setSurroundingsSource(SurroundingsSource source);

    // Why the device a ComN stands for must not be opened by the window, in the rule's words;
    // nothing when it may be, or when it is not there (opening it says so).
    std::optional<QString> refusalToOpen(const QString& device) const;

    // While the port is open the list cannot be changed, and the menu offers what can be done
    // through the port instead.
    void setPortOpen(bool open);

Q_SIGNALS:
    // A ComN now stands for another device.
    void choiceChanged();
    // "Show test text on the display" was chosen, with the port open.
    void testTextRequested();

protected:
    // The list is disabled while the port is open; its menu still comes up.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void popUp(const QPoint& at);

    QComboBox* m_portList;
    MessageBoxes& m_messages;
    bool m_portOpen = false;
    DeviceSource m_devices = &SerialDevices::found;
    SurroundingsSource m_surroundings = [] { return DeviceSafety::current(); };
};
