/*
 * Implements apply. It first gets the checked settings image for the displays, then either hands
 * over to ApplyWatch or writes the image once to every given port in parallel. Each port gets its
 * own ApplyJob. Results are printed in port order as text or JSON lines, and the exit code is the
 * highest outcome code of all the jobs.
 */
#include "tools/cli/commands/Commands.h"

#include "tools/cli/ApplyJob.h"
#include "tools/cli/ApplyLines.h"
#include "tools/cli/ApplyWatch.h"
#include "tools/cli/Console.h"
#include "tools/cli/DisplayExchanges.h"

#include <QEventLoop>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {

ExitCode applyOnce(const CliOptions& options, const SettingsImage& image)
{
    // Each job receives its own value drawn from the random device.
    std::random_device entropy;
    std::vector<std::unique_ptr<ApplyJob>> jobs;
    for (const QString& port : options.ports)
        jobs.push_back(std::make_unique<ApplyJob>(
            port, options.baud, std::chrono::milliseconds(options.timeoutMs), image, entropy()));

    // Lines go out in the order the ports were given, each as soon as those before it are known.
    QEventLoop loop;
    std::size_t printed = 0;
    ExitCode worst = ExitCode::Success;
    const auto printReady = [&] {
        // A job's line is printed only after every job before it has finished, so a fast port
        // waits behind a slower earlier one.
        while (printed < jobs.size() && jobs[printed]->finished()) {
            const ApplyJob::Outcome& outcome = jobs[printed]->outcome();
            const QString& port = options.ports[static_cast<qsizetype>(printed)];
            Console::out(options.json ? ApplyLines::json(port, outcome) : ApplyLines::text(port, outcome));
            worst = std::max(worst, outcome.code);
            ++printed;
        }
        if (printed == jobs.size())
            loop.quit();
    };
    for (const auto& job : jobs)
        QObject::connect(job.get(), &ApplyJob::done, &loop, printReady, Qt::QueuedConnection);
    for (const auto& job : jobs)
        job->start();
    // With no ports the loop is never entered; nothing is printed and the result is Success.
    if (printed < jobs.size())
        loop.exec();
    return worst;
}

} // namespace

ExitCode runApply(const CliOptions& options)
{
    const auto checked = DisplayExchanges::imageForDisplays(options);
    if (const auto* code = std::get_if<ExitCode>(&checked))
        return *code;
    const auto& image = std::get<SettingsImage>(checked);
    if (options.watch)
        return ApplyWatch(options, image).run();
    return applyOnce(options, image);
}
