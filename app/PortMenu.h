#pragma once

#include "link/SerialDevices.h"

#include <QObject>
#include <functional>
#include <vector>

class QComboBox;
class QPoint;

// The context menu of the port list: the serial devices found, any of which can stand for the
// selected ComN until the program ends, and "Automatic" to give that ComN back to the usual
// mapping. Nothing of it is stored.
class PortMenu : public QObject
{
    Q_OBJECT

public:
    using DeviceSource = std::function<std::vector<SerialDevice>()>;

    // portList holds Com1, Com2, ... in this order; the menu becomes its context menu.
    explicit PortMenu(QComboBox* portList);

    // Where the devices come from; SerialDevices::found() unless replaced.
    void setDeviceSource(DeviceSource source);

Q_SIGNALS:
    // A ComN now stands for another device.
    void choiceChanged();

private:
    void popUp(const QPoint& at);

    QComboBox* m_portList;
    DeviceSource m_devices = &SerialDevices::found;
};
