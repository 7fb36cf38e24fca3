/*
 * Test fixtures for a simulated display. ScopedPortMapping points the LUMETRA_COMn variable at a
 * device for as long as it lives. SimulatedPort joins a SimulatedDisplay to a PtyDisplay, records
 * the log lines and accepted images the pseudo-terminal signals, and on start maps ComN to it.
 */
#include "support/SimulatedPort.h"

#include "support/RecordingMessageBoxes.h"

#include <QFile>
#include <QTest>

ScopedPortMapping::ScopedPortMapping(int number, const QString& device)
    : m_name(QStringLiteral("LUMETRA_COM%1").arg(number).toLatin1())
{
    // An unset variable leaves m_previous empty, so the destructor unsets it again instead of
    // writing back an empty value.
    if (qEnvironmentVariableIsSet(m_name.constData()))
        m_previous = qgetenv(m_name.constData());
    qputenv(m_name.constData(), QFile::encodeName(device));
}

ScopedPortMapping::~ScopedPortMapping()
{
    if (m_previous)
        qputenv(m_name.constData(), *m_previous);
    else
        qunsetenv(m_name.constData());
}

SimulatedPort::SimulatedPort(const SettingsImage& image, int number)
    : m_number(number), m_display(image), m_pty(m_display)
{
    // Both lambdas use m_pty as their context object, so they are disconnected when m_pty is
    // destroyed along with this object.
    QObject::connect(&m_pty, &PtyDisplay::logLine, &m_pty, [this](const QString& line) { m_log << line; });
    QObject::connect(&m_pty, &PtyDisplay::imageAccepted, &m_pty,
                     [this](const SettingsImage& accepted) { m_accepted.push_back(accepted); });
}

bool SimulatedPort::start()
{
    if (!m_pty.open(&m_error))
        return false;
    // The mapping is made only after the pseudo-terminal has opened, because it needs the device
    // path.
    m_mapping.emplace(m_number, m_pty.devicePath());
    return true;
}

bool waitForBoxes(const RecordingMessageBoxes& messages, std::size_t count, int timeoutMs)
{
    // qWaitFor keeps processing events while it polls, so boxes raised from queued signals can
    // still arrive during the wait.
    return QTest::qWaitFor([&] { return messages.boxes().size() >= count; }, timeoutMs);
}
