/*
 * Turns asynchronous stop signals into a Qt signal through a nonblocking pipe held in file-scope
 * globals, since a signal handler can reach no object. install creates the pipe, watches its read
 * end with a socket notifier and then sets the handlers. Each signal writes its number as one
 * byte, and onReadable turns each byte it reads into stopRequested. Only one instance is installed
 * at a time.
 */
#include "link/StopSignals.h"

#include <QSocketNotifier>
#include <QString>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

int g_stopPipe[2] = {-1, -1};
StopSignals* g_installed = nullptr;
volatile std::sig_atomic_t g_received = 0;

// Saves and restores errno so the interrupted code sees it unchanged, and does only
// async-signal-safe work.
void onStopSignal(int signalNumber)
{
    const int savedErrno = errno;
    g_received = signalNumber;
    const auto byte = static_cast<unsigned char>(signalNumber);
    // A full pipe already holds a request to stop; nothing is lost by dropping this one.
    [[maybe_unused]] const ssize_t written = ::write(g_stopPipe[1], &byte, 1);
    errno = savedErrno;
}

QString systemError(const char* what)
{
    return QStringLiteral("Cannot %1: %2")
        .arg(QString::fromLatin1(what), QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

StopSignals::StopSignals(QObject* parent) : QObject(parent) {}

StopSignals::~StopSignals()
{
    if (g_installed == this)
        g_installed = nullptr;
    // Handlers go back to their defaults before the pipe closes, so a later signal never writes to
    // a closed or reused descriptor.
    if (g_stopPipe[0] < 0 || m_notifier == nullptr)
        return;
    struct sigaction deflt
    {
    };
    deflt.sa_handler = SIG_DFL;
    for (const int signalNumber : kStopSignals)
        ::sigaction(signalNumber, &deflt, nullptr);
    delete m_notifier;
    ::close(g_stopPipe[0]);
    ::close(g_stopPipe[1]);
    g_stopPipe[0] = g_stopPipe[1] = -1;
}

bool StopSignals::install(QString* error)
{
    if (g_installed) {
        *error = QStringLiteral("Cannot install the signal handlers twice");
        return false;
    }
    // Nonblocking keeps the handler from blocking on a full pipe; close-on-exec keeps the pipe out
    // of any program launched later.
    if (::pipe2(g_stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        *error = systemError("create the signal pipe");
        return false;
    }
    m_notifier = new QSocketNotifier(g_stopPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &StopSignals::onReadable);

    struct sigaction action
    {
    };
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART resumes system calls the signal interrupts instead of failing them with EINTR.
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : kStopSignals) {
        if (::sigaction(signalNumber, &action, nullptr) != 0) {
            *error = systemError("install the signal handlers");
            return false;
        }
    }
    g_installed = this;
    return true;
}

StopSignals* StopSignals::installed()
{
    return g_installed;
}

int StopSignals::received()
{
    return g_received;
}

QString StopSignals::name(int signalNumber)
{
    const char* abbreviation = ::sigabbrev_np(signalNumber);
    // sigabbrev_np gives the name without its prefix, e.g. "TERM" for SIGTERM; a number it does
    // not know becomes "signal N".
    return abbreviation ? QStringLiteral("SIG") + QString::fromLatin1(abbreviation)
                        : QStringLiteral("signal %1").arg(signalNumber);
}

void StopSignals::endAsStopped()
{
    const int signalNumber = received();
    if (signalNumber == 0)
        return;
    struct sigaction deflt
    {
    };
    // The default action is restored first, so raise ends the process as the signal would have,
    // and a shell sees it killed by SIGTERM rather than exiting normally.
    deflt.sa_handler = SIG_DFL;
    ::sigaction(signalNumber, &deflt, nullptr);
    ::raise(signalNumber);
}

void StopSignals::onReadable()
{
    unsigned char byte = 0;
    // Reads one byte per activation; the notifier fires again while more bytes remain in the pipe.
    if (::read(g_stopPipe[0], &byte, 1) == 1)
        Q_EMIT stopRequested(byte);
}
