/*
 * Serves a SimulatedDisplay over a pseudo-terminal from Qt's event loop. Bytes the program writes
 * are read from the master in onReadable. They go to the display at once through take(), or, when
 * a pace is set, wait on the inbound Line until the timer file fires serviceLines(). Replies from
 * take() or send() pass through queueReply (their delay), release (the outbound Line when paced)
 * and flush (the master, resumed by the write notifier when it is full). A single-shot QTimer lets
 * the display's own time run on between bytes, so changes such as scrolling are reported even when
 * nothing arrives.
 */
#include "display/PtyDisplay.h"

#include <QSocketNotifier>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <sys/timerfd.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr qint64 kBitsPerByte = 10;
constexpr qint64 kNsPerSecond = 1'000'000'000;

// Formats "what: reason" from the current errno, so it has to be called right after the failing
// call, before anything else can change errno.
QString systemError(const char* what)
{
    return QStringLiteral("%1: %2").arg(QString::fromLatin1(what),
                                        QString::fromLocal8Bit(std::strerror(errno)));
}

// Reads the descriptor's flags with getCommand and writes them back with flags added, so flags
// already set are kept; false if either fcntl call fails. The same helper serves file status flags
// (F_GETFL/F_SETFL) and descriptor flags (F_GETFD/F_SETFD).
bool addFlags(int fd, int getCommand, int setCommand, int flags)
{
    const int current = ::fcntl(fd, getCommand);
    return current >= 0 && ::fcntl(fd, setCommand, current | flags) == 0;
}

} // namespace

PtyDisplay::PtyDisplay(SimulatedDisplay& display, QObject* parent) : QObject(parent), m_display(display)
{
    // Both timers are single-shot; the code they call rearms each one for the next moment that
    // matters.
    m_delayTimer.setSingleShot(true);
    connect(&m_delayTimer, &QTimer::timeout, this, &PtyDisplay::releaseDueReplies);
    m_screenTimer.setSingleShot(true);
    connect(&m_screenTimer, &QTimer::timeout, this, &PtyDisplay::advanceClock);
    // The clock runs from construction, so elapsed times can be read before open(); open()
    // restarts it.
    m_clock.start();
}

PtyDisplay::~PtyDisplay()
{
    close();
}

bool PtyDisplay::open(QString* error)
{
    // Closing first lets open() be called on an already open object: the old pseudo-terminal and
    // everything waiting for it are discarded.
    close();
    // Every failure after this point undoes what was already created, so a failed open() leaves
    // the object closed.
    const auto fail = [this, error](const QString& reason) {
        close();
        if (error)
            *error = reason;
        return false;
    };

    if (::openpty(&m_master, &m_slave, nullptr, nullptr, nullptr) != 0) {
        // openpty may leave the descriptors unset on failure, and close() must not act on them.
        m_master = m_slave = -1;
        return fail(systemError("openpty"));
    }
    // Raw mode on the slave passes every byte through unchanged, without echo, line editing or
    // translation of control characters.
    termios settings{};
    if (::tcgetattr(m_slave, &settings) != 0)
        return fail(systemError("tcgetattr"));
    ::cfmakeraw(&settings);
    if (::tcsetattr(m_slave, TCSANOW, &settings) != 0)
        return fail(systemError("tcsetattr"));
    // Non-blocking, so reads and writes on the master return EAGAIN instead of stalling the event
    // loop; onReadable and flush rely on that to know when to stop.
    if (!addFlags(m_master, F_GETFL, F_SETFL, O_NONBLOCK))
        return fail(systemError("fcntl"));
    // Close-on-exec keeps child processes of this program from inheriting either end of the
    // pseudo-terminal.
    if (!addFlags(m_master, F_GETFD, F_SETFD, FD_CLOEXEC) || !addFlags(m_slave, F_GETFD, F_SETFD, FD_CLOEXEC))
        return fail(systemError("fcntl"));
    std::array<char, 256> name{};
    if (::ttyname_r(m_slave, name.data(), name.size()) != 0)
        return fail(systemError("ttyname_r"));
    m_devicePath = QString::fromLocal8Bit(name.data());
    // The timer file is monotonic and non-blocking, so reading it in the notifier never waits.
    m_lineTimer = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_lineTimer < 0)
        return fail(systemError("timerfd_create"));

    m_readNotifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    // Follows m_reading, so a setReading(false) made before open() still holds.
    m_readNotifier->setEnabled(m_reading);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &PtyDisplay::onReadable);
    m_writeNotifier = new QSocketNotifier(m_master, QSocketNotifier::Write, this);
    // Enabled only by flush() while the master refuses bytes; left on, it would fire for as long
    // as the master is writable.
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &PtyDisplay::flush);
    m_lineNotifier = new QSocketNotifier(m_lineTimer, QSocketNotifier::Read, this);
    connect(m_lineNotifier, &QSocketNotifier::activated, this, [this] {
        std::uint64_t expirations = 0;
        // How often it expired does not matter: the lines are served by the clock, not by count.
        if (::read(m_lineTimer, &expirations, sizeof expirations) < 0)
            expirations = 0;
        serviceLines();
    });

    // The display's time is counted from this restart, so m_advancedAtMs starts at 0 with it.
    m_bytesReceived = 0;
    m_clock.start();
    m_advancedAtMs = 0;
    armScreenTimer();
    return true;
}

QString PtyDisplay::devicePath() const
{
    return m_devicePath;
}

void PtyDisplay::setPace(int baud)
{
    // A negative speed counts as 0, no pacing.
    m_baud = std::max(baud, 0);
    const qint64 now = m_clock.nsecsElapsed();
    // Bytes already on either line are rescheduled at the new speed from now, in their order.
    if (m_baud > 0) {
        retime(m_inbound, now);
        retime(m_outbound, now);
        armLineTimer();
        return;
    }
    // Replies already on their way go before any that the waiting bytes bring about.
    for (const auto& [dueNs, byte] : m_outbound.bytes)
        m_unwritten += static_cast<char>(byte);
    m_outbound = {};
    // The inbound bytes are copied out before m_inbound is cleared and fed only after flush(), so
    // any replies they bring reach the master behind the earlier ones; with m_baud now 0 those
    // replies go straight to m_unwritten.
    std::vector<std::uint8_t> waiting;
    for (const auto& [dueNs, byte] : m_inbound.bytes)
        waiting.push_back(byte);
    m_inbound = {};
    armLineTimer();
    flush();
    if (!waiting.empty())
        take(waiting.data(), waiting.size());
}

void PtyDisplay::setReading(bool reading)
{
    m_reading = reading;
    if (m_readNotifier)
        m_readNotifier->setEnabled(reading);
}

void PtyDisplay::setLineSpeedChecked(bool checked)
{
    m_lineSpeedChecked = checked;
}

void PtyDisplay::close()
{
    // Deleted later: close() may run inside a notifier's own signal.
    for (QSocketNotifier** notifier : {&m_readNotifier, &m_writeNotifier, &m_lineNotifier}) {
        if (*notifier) {
            (*notifier)->setEnabled(false);
            (*notifier)->deleteLater();
            *notifier = nullptr;
        }
    }
    // Everything waiting in either direction is dropped along with the pseudo-terminal;
    // m_bytesReceived and the device path stay as they were until the next open().
    m_delayTimer.stop();
    m_delayed.clear();
    m_delayedBytes = 0;
    m_overflowing = false;
    m_inbound = {};
    m_outbound = {};
    m_unwritten.clear();
    // Each descriptor is set to -1 whether or not it was open, which is what isOpen() and the
    // other guards test.
    for (int* fd : {&m_master, &m_slave, &m_lineTimer}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

void PtyDisplay::send(const std::vector<std::uint8_t>& bytes)
{
    // With no delay the bytes still queue behind any delayed replies, and they are paced like
    // replies.
    queueReply(bytes, 0);
}

void PtyDisplay::onReadable()
{
    std::array<std::uint8_t, 4096> buffer{};
    // Reads until the master reports EAGAIN, so one notification drains everything that has
    // arrived. The test of m_master stops the loop if a slot connected to the emitted signals
    // closed the object.
    while (m_master >= 0) {
        const ssize_t count = ::read(m_master, buffer.data(), buffer.size());
        if (count > 0) {
            // Counted and reported even when the bytes are then lost to a speed mismatch.
            m_bytesReceived += count;
            Q_EMIT bytesArrived(count);
            if (!lineSpeedMatches()) {
                Q_EMIT logLine(
                    QStringLiteral("line: %1 bytes lost, sent at another speed than the display's %2")
                        .arg(count)
                        .arg(m_display.lineSpeed()));
                continue;
            }
            // Unpaced bytes reach the display at once; paced ones get a due time on the inbound
            // line and wait for the timer file.
            if (m_baud == 0) {
                take(buffer.data(), static_cast<std::size_t>(count));
            } else {
                enqueue(m_inbound, buffer.data(), static_cast<std::size_t>(count), m_clock.nsecsElapsed());
                armLineTimer();
            }
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        // End of file or a hard error would make the notifier fire for ever.
        if (m_readNotifier)
            m_readNotifier->setEnabled(false);
        return;
    }
}

bool PtyDisplay::lineSpeedMatches()
{
    if (!m_lineSpeedChecked)
        return true;
    // The program sets its speed on the slave, which we hold open as well.
    termios settings{};
    // If the settings cannot be read, bytes are let through rather than lost.
    if (::tcgetattr(m_slave, &settings) != 0)
        return true;
    // lineSpeed() gives only 19200 or 9600, so any other speed the program sets counts as a
    // mismatch.
    const speed_t wanted = m_display.lineSpeed() == 19200 ? B19200 : B9600;
    return ::cfgetospeed(&settings) == wanted;
}

void PtyDisplay::advanceClock()
{
    // Millisecond clock: the display advances by the whole milliseconds since the last advance,
    // and not at all if none have passed.
    const qint64 now = m_clock.elapsed();
    if (now > m_advancedAtMs) {
        // The screen is compared before and after, so screenChanged is emitted only for a real
        // change.
        const ScreenState before = m_display.interpreter().screen();
        m_display.advance(now - m_advancedAtMs);
        m_advancedAtMs = now;
        if (!(m_display.interpreter().screen() == before))
            Q_EMIT screenChanged();
    }
    armScreenTimer();
}

void PtyDisplay::armScreenTimer()
{
    // Example: a change due in 0 ms is awaited 1 ms; one due in 90000 ms is looked at again after
    // 60000 ms, when advanceClock rearms. With no change pending the timer stops.
    if (const std::optional<std::int64_t> due = m_display.interpreter().msUntilChange())
        m_screenTimer.start(static_cast<int>(std::clamp<std::int64_t>(*due, 1, 60000)));
    else
        m_screenTimer.stop();
}

void PtyDisplay::take(const std::uint8_t* bytes, std::size_t count)
{
    // The display is brought up to the present first, so the bytes act on the screen as it is now.
    advanceClock();
    const ScreenState before = m_display.interpreter().screen();
    SimulatedDisplay::Output out = m_display.feed({bytes, count});
    if (!(m_display.interpreter().screen() == before))
        Q_EMIT screenChanged();
    armScreenTimer();
    if (!out.printer.empty())
        Q_EMIT printerBytes(QByteArray(reinterpret_cast<const char*>(out.printer.data()),
                                       static_cast<qsizetype>(out.printer.size())));
    for (const std::string& line : out.log)
        Q_EMIT logLine(QString::fromStdString(line));
    if (out.acceptedImage)
        Q_EMIT imageAccepted(*out.acceptedImage);
    // Replies produced while closed are dropped.
    if (out.reply.empty() || !isOpen())
        return;
    const auto size = static_cast<qsizetype>(out.reply.size());
    // Example: with 4000 bytes already waiting, a 100-byte reply makes 4100 > 4096 and is dropped
    // whole, while a 96-byte one fits exactly.
    if (waitingReplyBytes() + size > kReplyBufferBytes) {
        if (!m_overflowing)
            Q_EMIT logLine(
                QStringLiteral("reply of %1 bytes dropped: the output buffer is full, nobody reads "
                               "the line (more are dropped until it has been read)")
                    .arg(size));
        // The flag stays set until flush() finds nothing waiting, so a spell of drops logs only
        // its first reply.
        m_overflowing = true;
        return;
    }
    queueReply(std::move(out.reply), out.delayMs);
}

void PtyDisplay::queueReply(std::vector<std::uint8_t> bytes, int delayMs)
{
    if (!isOpen() || bytes.empty())
        return;
    const auto size = static_cast<qsizetype>(bytes.size());
    // A reply without delay skips the queue only when nothing is delayed ahead of it; otherwise it
    // waits its turn, since m_delayed is released strictly from the front.
    if (delayMs <= 0 && m_delayed.empty()) {
        release(bytes);
        return;
    }
    m_delayedBytes += size;
    m_delayed.push_back({m_clock.elapsed() + std::max(delayMs, 0), std::move(bytes)});
    // While the timer runs it is already set for the front reply; otherwise this call releases
    // what is due now and starts the timer for the rest.
    if (!m_delayTimer.isActive())
        releaseDueReplies();
}

void PtyDisplay::releaseDueReplies()
{
    const qint64 now = m_clock.elapsed();
    // Released in queue order: a reply at the front that is not yet due holds back those behind
    // it, even ones due sooner.
    while (!m_delayed.empty() && m_delayed.front().dueMs <= now) {
        const std::vector<std::uint8_t> bytes = std::move(m_delayed.front().bytes);
        m_delayed.pop_front();
        m_delayedBytes -= static_cast<qsizetype>(bytes.size());
        release(bytes);
    }
    // The wait is positive here, since the front reply was not yet due.
    if (!m_delayed.empty())
        m_delayTimer.start(static_cast<int>(m_delayed.front().dueMs - now));
}

void PtyDisplay::release(const std::vector<std::uint8_t>& bytes)
{
    // Unpaced replies go to the master at once; paced ones are spread over the outbound line.
    if (m_baud == 0) {
        m_unwritten.append(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
        flush();
        return;
    }
    enqueue(m_outbound, bytes.data(), bytes.size(), m_clock.nsecsElapsed());
    armLineTimer();
}

void PtyDisplay::enqueue(Line& line, const std::uint8_t* bytes, std::size_t count, qint64 nowNs)
{
    // Called only while m_baud is above 0. At 9600 baud a byte takes 10 * 1,000,000,000 / 9600 =
    // 1,041,666 ns after integer division.
    const qint64 byteNs = kBitsPerByte * kNsPerSecond / m_baud;
    for (std::size_t i = 0; i < count; ++i) {
        // Each byte starts when the line is free or now, whichever is later. Example at 9600 baud
        // on an idle line with nowNs = 0: three bytes are due at 1,041,666, 2,083,332 and
        // 3,124,998 ns.
        line.freeAtNs = std::max(line.freeAtNs, nowNs) + byteNs;
        line.bytes.emplace_back(line.freeAtNs, bytes[i]);
    }
}

void PtyDisplay::retime(Line& line, qint64 nowNs)
{
    // The bytes are taken out and the line reset so freeAtNs forgets the old timing; enqueue then
    // spaces them from nowNs at the current m_baud.
    auto waiting = std::move(line.bytes);
    line = {};
    for (const auto& [dueNs, byte] : waiting)
        enqueue(line, &byte, 1, nowNs);
}

void PtyDisplay::serviceLines()
{
    const qint64 now = m_clock.nsecsElapsed();
    // Everything due goes in one batch, as a serial driver hands over what has arrived.
    std::vector<std::uint8_t> arrived;
    // Inbound goes first: replies its bytes cause are enqueued from now, at least one byte time
    // later, so they fall due in a later pass, not this one.
    while (!m_inbound.bytes.empty() && m_inbound.bytes.front().first <= now) {
        arrived.push_back(m_inbound.bytes.front().second);
        m_inbound.bytes.pop_front();
    }
    if (!arrived.empty())
        take(arrived.data(), arrived.size());

    bool sent = false;
    while (!m_outbound.bytes.empty() && m_outbound.bytes.front().first <= now) {
        // Due outbound bytes are gathered in m_unwritten so that one flush writes them together.
        m_unwritten += static_cast<char>(m_outbound.bytes.front().second);
        m_outbound.bytes.pop_front();
        sent = true;
    }
    if (sent)
        flush();
    // Rearms for whatever is left, including replies just produced by take().
    armLineTimer();
}

void PtyDisplay::armLineTimer()
{
    if (m_lineTimer < 0)
        return;
    // Picks the earlier of the two lines' front due times; each line holds its bytes in due order,
    // so its front is its earliest.
    qint64 next = -1;
    for (const Line* line : {&m_inbound, &m_outbound})
        if (!line->bytes.empty() && (next < 0 || line->bytes.front().first < next))
            next = line->bytes.front().first;
    // Left all zero, the setting disarms the timer when nothing is waiting.
    itimerspec setting{};
    if (next >= 0) {
        // A zero time would disarm the timer instead of firing it at once.
        const qint64 wait = std::max<qint64>(next - m_clock.nsecsElapsed(), 1);
        // Example: a wait of 1,500,000,000 ns becomes 1 s and 500,000,000 ns.
        setting.it_value.tv_sec = static_cast<time_t>(wait / kNsPerSecond);
        setting.it_value.tv_nsec = static_cast<long>(wait % kNsPerSecond);
    }
    ::timerfd_settime(m_lineTimer, 0, &setting, nullptr);
}

void PtyDisplay::flush()
{
    // Writes as much as the master accepts and removes it; after a partial write the rest is tried
    // again in the next pass.
    while (!m_unwritten.isEmpty() && m_master >= 0) {
        const ssize_t count =
            ::write(m_master, m_unwritten.constData(), static_cast<std::size_t>(m_unwritten.size()));
        if (count > 0) {
            m_unwritten.remove(0, count);
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        // The master is full: the write notifier calls flush() again once it can take bytes.
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            m_writeNotifier->setEnabled(true);
            return;
        }
        // Any other failure loses everything waiting to be written, and the loop ends on the
        // emptied buffer.
        Q_EMIT logLine(systemError("write to the pseudo-terminal"));
        m_unwritten.clear();
    }
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(false);
    // Clearing the flag here lets the next dropped reply be logged again.
    if (waitingReplyBytes() == 0)
        m_overflowing = false;
}

qsizetype PtyDisplay::waitingReplyBytes() const
{
    // Each entry of m_outbound holds one byte, so its length counts bytes.
    return m_unwritten.size() + static_cast<qsizetype>(m_outbound.bytes.size()) + m_delayedBytes;
}
