#include "tools/cli/DeviceWatch.h"

#include "link/PortMap.h"

#include <QFile>

#include <sys/stat.h>
#include <utility>

DeviceWatch::DeviceWatch(QStringList names, QObject* parent) : QObject(parent)
{
    for (QString& name : names)
        m_ports.push_back(Port{std::move(name), State::Absent, {}});
    m_timer.setInterval(kPollInterval);
    connect(&m_timer, &QTimer::timeout, this, &DeviceWatch::poll);
}

void DeviceWatch::start()
{
    m_timer.start();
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
        const QString identity = identityOf(port.name);
        switch (port.state) {
        case State::Absent:
            if (!identity.isEmpty())
                port.state = State::Appearing;
            break;
        case State::Appearing:
            if (identity.isEmpty()) {
                port.state = State::Absent;
            } else if (identity == port.identity) {
                port.state = State::Serving;
                Q_EMIT arrived(static_cast<int>(index));
            }
            break;
        case State::Serving:
            continue;
        case State::Served:
            if (identity != port.identity)
                port.state = identity.isEmpty() ? State::Absent : State::Appearing;
            break;
        }
        port.identity = identity;
    }
}

QString DeviceWatch::identityOf(const QString& name)
{
    const QString device = PortMap::deviceFor(name);
    if (device.isEmpty())
        return {};
    const QByteArray native = QFile::encodeName(device);
    struct stat target
    {
    };
    if (::stat(native.constData(), &target) != 0 || !S_ISCHR(target.st_mode))
        return {};
    // A link such as a by-id name is made anew when its adapter comes back, even on the same node.
    struct stat link
    {
    };
    const ino_t linkInode = ::lstat(native.constData(), &link) == 0 ? link.st_ino : 0;
    return QStringLiteral("%1:%2:%3:%4")
        .arg(QString::fromLocal8Bit(native))
        .arg(static_cast<qulonglong>(target.st_rdev))
        .arg(static_cast<qulonglong>(target.st_ino))
        .arg(static_cast<qulonglong>(linkInode));
}
