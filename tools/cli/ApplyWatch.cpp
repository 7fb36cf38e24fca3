/*
 * Runs apply --watch. DeviceWatch reports the index of a port whose device has arrived, and
 * onArrived starts an ApplyJob in that port's slot. onJobDone prints and counts the outcome,
 * empties the slot and reports the port as served. The first stop signal stops the watch and lets
 * running jobs end; a second gives them up as failures. run holds the event loop until one of
 * these quits it, then prints the summary.
 */
#include "tools/cli/ApplyWatch.h"

#include "link/StopSignals.h"
#include "tools/cli/ApplyLines.h"
#include "tools/cli/Console.h"

#include <QTime>

#include <algorithm>
#include <random>

ApplyWatch::ApplyWatch(const CliOptions& options, const SettingsImage& image)
    : m_options(options), m_image(image), m_watch(options.ports)
{
    // The same index reaches m_jobs and options.ports, so both hold one entry per port.
    m_jobs.resize(static_cast<std::size_t>(options.ports.size()));
    connect(&m_watch, &DeviceWatch::arrived, this, &ApplyWatch::onArrived);
}

ApplyWatch::~ApplyWatch() = default;

ExitCode ApplyWatch::run()
{
    StopSignals stopSignals;
    QString error;
    // Without the signal handlers the watch could not be ended, so it doesn't start.
    if (!stopSignals.install(&error)) {
        Console::error(error);
        return ExitCode::IoError;
    }
    // The first signal lets the displays being served finish; onStop gives them up at the second.
    stopSignals.setEndsExchanges(false);
    connect(&stopSignals, &StopSignals::stopRequested, this, &ApplyWatch::onStop);
    m_watch.start();
    // Returns only once onStop or onJobDone quits the loop.
    m_loop.exec();
    Console::out(m_options.json ? ApplyLines::summaryJson(m_changed, m_unchanged, m_failed)
                                : ApplyLines::summaryText(m_changed, m_unchanged, m_failed));
    // Any failed display, interrupted ones included, makes the exit status Refused.
    return m_failed == 0 ? ExitCode::Success : ExitCode::Refused;
}

void ApplyWatch::onArrived(int index)
{
    std::unique_ptr<ApplyJob>& job = m_jobs[static_cast<std::size_t>(index)];
    // Each job gets its own seed from random_device, and the assignment destroys any job the slot
    // still held.
    job = std::make_unique<ApplyJob>(m_options.ports[index], m_options.baud,
                                     std::chrono::milliseconds(m_options.timeoutMs), m_image,
                                     std::random_device()());
    // The connection is queued so that onJobDone, which destroys the job, runs after the job's
    // done signal has returned instead of inside it.
    connect(
        job.get(), &ApplyJob::done, this, [this, index] { onJobDone(index); }, Qt::QueuedConnection);
    job->start();
}

void ApplyWatch::onJobDone(int index)
{
    std::unique_ptr<ApplyJob>& job = m_jobs[static_cast<std::size_t>(index)];
    // A job given up at the second signal may still have a queued done. Its slot is empty by then,
    // so that job is not printed or counted twice.
    if (!job)
        return;
    print(index, job->outcome());
    count(job->outcome().result);
    job.reset();
    // The port is reported as served only after its slot has been emptied.
    m_watch.served(index);
    // After the first stop signal, the last job to finish ends the loop.
    if (m_stopping && !serving())
        m_loop.quit();
}

void ApplyWatch::onStop()
{
    if (m_stopping) {
        // Asked twice: the displays still being served are given up.
        for (std::size_t index = 0; index < m_jobs.size(); ++index) {
            if (!m_jobs[index])
                continue;
            // A given-up display counts as failed, so run then exits with Refused.
            const ApplyJob::Outcome interrupted{
                ApplyJob::Result::Failed, ExitCode::Refused, QStringLiteral("interrupted"), {}};
            print(static_cast<int>(index), interrupted);
            count(interrupted.result);
            m_jobs[index].reset();
        }
        m_loop.quit();
        return;
    }
    // On the first signal the watch is stopped. The loop ends now if no job is running, otherwise
    // when the last one finishes.
    m_stopping = true;
    m_watch.stop();
    if (!serving())
        m_loop.quit();
}

void ApplyWatch::count(ApplyJob::Result result)
{
    switch (result) {
    case ApplyJob::Result::Changed:
        ++m_changed;
        break;
    case ApplyJob::Result::Unchanged:
        ++m_unchanged;
        break;
    case ApplyJob::Result::Failed:
        ++m_failed;
        break;
    }
}

void ApplyWatch::print(int index, const ApplyJob::Outcome& outcome)
{
    // The local time, such as 09:05:30, taken when the line is printed rather than when the
    // display arrived.
    const QString time = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
    const QString& port = m_options.ports[index];
    Console::out(m_options.json ? ApplyLines::timedJson(time, port, outcome)
                                : ApplyLines::timedText(time, port, outcome));
}

bool ApplyWatch::serving() const
{
    // True while any slot holds a job.
    return std::any_of(m_jobs.begin(), m_jobs.end(), [](const auto& job) { return job != nullptr; });
}
