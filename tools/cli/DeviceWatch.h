#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <utility>
#include <vector>

// Watches the devices of a set of ports come and go, each port on its own, with a poll a few
// times a second. A device counts as arrived once it has been there at two polls running (at the
// first, udev may still be setting its permissions); a port that has been served waits until its
// device is gone, or another device has taken its name, before its next arrival. A device is
// known by its device number, so that two names for one device count as one display whenever
// it appears.
class DeviceWatch : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kPollInterval{250};

    // names: device paths, by-id links or Com1..Com8, each looked up afresh at every poll.
    explicit DeviceWatch(QStringList names, QObject* parent = nullptr);

    void start();
    void stop();
    // The port's device has been dealt with; the port waits for it to go.
    void served(int index);

Q_SIGNALS:
    void arrived(int index);

private:
    enum class State
    {
        Absent,
        Appearing,
        Serving,
        Served,
    };

    struct Port
    {
        QString name;
        State state = State::Absent;
        // What the name stood for when last seen: empty while nothing is there.
        QString identity;
        // The device number (st_rdev) of the display it serves or has served.
        unsigned long long device = 0;
    };

    void poll();
    // The device behind a name, told apart from one plugged in later under the same name, and
    // its device number, the same under every name; empty while nothing is there.
    static std::pair<QString, unsigned long long> identityOf(const QString& name);
    bool servedElsewhere(std::size_t index, unsigned long long device) const;

    std::vector<Port> m_ports;
    QTimer m_timer;
};
