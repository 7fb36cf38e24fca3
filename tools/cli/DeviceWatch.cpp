/*
 * Polls each named port on a timer and moves it through Absent, Appearing, Serving and Served.
 * arrived is emitted once a port's device keeps the same identity over two polls running. The
 * caller then handles the display and calls served, and the port stays Served until its identity
 * changes or goes away. An identity joins the target's device and inode numbers with the inode of
 * the name itself, so a link that is made anew counts as a new device. Only the device number is
 * compared across ports, in servedElsewhere.
 */
#include "tools/cli/DeviceWatch.h"

#include "link/PortMap.h"
#include "settings/FileName.h"

#include <algorithm>

#include <sys/stat.h>
#include <utility>

DeviceWatch::DeviceWatch(QStringList names, QObject* parent) : QObject(parent)
{
    for (QString& name : names)
        m_ports.push_back(Port{std::move(name), State::Absent, {}, 0});
    m_timer.setInterval(kPollInterval);
    connect(&m_timer, &QTimer::timeout, this, &DeviceWatch::poll);
}

void DeviceWatch::start()
{
    m_timer.start();
    // Polls at once, so a device that is already present becomes Appearing now and arrives at the
    // next poll, a quarter second later, rather than after two intervals.
    poll();
}

void DeviceWatch::stop()
{
    m_timer.stop();
}

void DeviceWatch::served(int index)
{
    Port& port = m_ports[static_cast<std::size_t>(index)];
    if (port.state == State::Serving)
        port.state = State::Served;
}

void DeviceWatch::poll()
{
    for (std::size_t index = 0; index < m_ports.size(); ++index) {
        Port& port = m_ports[index];
        // A port being served is skipped entirely, so its identity stays as it was when it
        // arrived.
        if (port.state == State::Serving)
            continue;
        const auto [identity, device] = identityOf(port.name);
        switch (port.state) {
        case State::Absent:
            if (!identity.isEmpty())
                port.state = State::Appearing;
            break;
        case State::Appearing:
            // A different non-empty identity leaves the port Appearing with the new identity
            // stored below, so that identity must also hold for one more poll.
            if (identity.isEmpty()) {
                port.state = State::Absent;
            } else if (identity == port.identity) {
                // Another name for a device that another port is serving, or has served and
                // still has, is that port's display: it is counted once.
                port.state = servedElsewhere(index, device) ? State::Served : State::Serving;
                port.device = device;
                if (port.state == State::Serving)
                    Q_EMIT arrived(static_cast<int>(index));
            }
            break;
        case State::Serving:
            break;
        case State::Served:
            if (identity != port.identity)
                port.state = identity.isEmpty() ? State::Absent : State::Appearing;
            break;
        }
        // Stored at every pass, Absent included, so that the next poll compares with what this
        // poll saw.
        port.identity = identity;
    }
}

bool DeviceWatch::servedElsewhere(std::size_t index, unsigned long long device) const
{
    for (std::size_t other = 0; other < m_ports.size(); ++other) {
        const Port& port = m_ports[other];
        // Only ports that still have a device count, so a port whose display is gone no longer
        // claims its device number.
        if (other != index && (port.state == State::Serving || port.state == State::Served) &&
            !port.identity.isEmpty() && port.device == device)
            return true;
    }
    return false;
}

std::pair<QString, unsigned long long> DeviceWatch::identityOf(const QString& name)
{
    const QString path = PortMap::deviceFor(name);
    if (path.isEmpty())
        return {};
    const std::optional<FileName::Identity> target = FileName::identify(path);
    if (!target || !target->isCharacterDevice)
        return {};
    // A link such as a by-id name is made anew when its adapter comes back, even on the same node.
    struct stat link
    {
    };
    // 0 when lstat fails, so the identity is still formed but without a link part.
    const ino_t linkInode = ::lstat(FileName::encode(path).constData(), &link) == 0 ? link.st_ino : 0;
    return {QStringLiteral("%1:%2:%3")
                .arg(target->device)
                .arg(target->inode)
                .arg(static_cast<qulonglong>(linkInode)),
            target->device};
}
