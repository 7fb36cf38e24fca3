#include "app/ProgramStart.h"

#include "link/StandardStreams.h"
#include "link/StopSignals.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace {

// Run by the application's constructor, or at once when it exists already.
void quitOnStopSignals()
{
    auto* stopSignals = new StopSignals(QCoreApplication::instance());
    QString error;
    if (!stopSignals->install(&error)) {
        qWarning("%s", qPrintable(error));
        return;
    }
    // exit() leaves every event loop, those of open message boxes too.
    QObject::connect(stopSignals, &StopSignals::stopRequested, QCoreApplication::instance(),
                     [] { QCoreApplication::exit(0); });
}

} // namespace

void ProgramStart::prepare()
{
    StandardStreams::openMissing();
    qAddPreRoutine(quitOnStopSignals);
}

void ProgramStart::limitIdleThreads()
{
    constexpr int kIdleMs = 1000;
    QThreadPool::globalInstance()->setExpiryTimeout(kIdleMs);
}
