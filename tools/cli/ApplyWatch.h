#pragma once

#include "settings/SettingsImage.h"
#include "tools/cli/ApplyJob.h"
#include "tools/cli/CliOptions.h"
#include "tools/cli/DeviceWatch.h"
#include "tools/cli/ExitCode.h"

#include <QEventLoop>
#include <QObject>

#include <memory>
#include <vector>

// apply --watch: a bench where displays are plugged in one after another. Whenever a port's device
// arrives, the image is applied to it and one line is printed with the time; a slow or failing
// display holds up no other port. SIGINT or SIGTERM ends it once the displays being served are
// done (a second signal at once) with the summary line.
class ApplyWatch : public QObject
{
    Q_OBJECT

public:
    ApplyWatch(const CliOptions& options, const SettingsImage& image);
    ~ApplyWatch() override;

    ExitCode run();

private:
    void onArrived(int index);
    void onJobDone(int index);
    void onStop();
    void count(ApplyJob::Result result);
    void print(int index, const ApplyJob::Outcome& outcome);
    bool serving() const;

    const CliOptions& m_options;
    SettingsImage m_image;
    DeviceWatch m_watch;
    // One slot per port, empty while the port has no display being served.
    std::vector<std::unique_ptr<ApplyJob>> m_jobs;
    QEventLoop m_loop;
    bool m_stopping = false;
    int m_changed = 0;
    int m_unchanged = 0;
    int m_failed = 0;
};
