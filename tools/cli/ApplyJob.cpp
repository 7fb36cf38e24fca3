#include "tools/cli/ApplyJob.h"

#include "tools/cli/ImageComparison.h"
#include "tools/cli/PortExchange.h"

#include <algorithm>
#include <utility>

namespace {

constexpr std::size_t kComparedBytes = ImageOffset::Tail;

} // namespace

ApplyJob::ApplyJob(QString port, int baud, std::chrono::milliseconds timeout, const SettingsImage& image,
                   std::uint32_t seed, QObject* parent)
    : QObject(parent), m_port(std::move(port)), m_baud(baud), m_timeout(timeout), m_image(image), m_seed(seed)
{
}

void ApplyJob::start()
{
    m_exchange = new PortExchange(m_port, m_baud, m_timeout, this);
    connect(m_exchange, &PortExchange::done, this, &ApplyJob::onRead);
    if (!m_exchange->open())
        return;
    // A display may run at either speed, whatever the file selects: one set by hand, or by an
    // earlier run of another file.
    m_exchange->startRead(PortExchange::otherBaud(m_baud));
}

void ApplyJob::onRead()
{
    disconnect(m_exchange, &PortExchange::done, this, &ApplyJob::onRead);
    const PortExchange::Result& read = m_exchange->result();
    if (!read.image) {
        finish(Result::Failed, read.code, read.text);
        return;
    }
    if (read.code == ExitCode::Success &&
        std::equal(m_image.begin(), m_image.begin() + kComparedBytes, read.image->begin())) {
        finish(Result::Unchanged, ExitCode::Success, resultName(Result::Unchanged));
        return;
    }
    // A display whose settings fail the checks is set right like any other that differs.
    m_fields = ImageComparison::differingFields(*read.image, m_image);
    connect(m_exchange, &PortExchange::done, this, &ApplyJob::onDownloaded);
    m_exchange->startDownload(m_image, m_seed, true);
}

void ApplyJob::onDownloaded()
{
    const PortExchange::Result& downloaded = m_exchange->result();
    if (downloaded.code == ExitCode::Success)
        finish(Result::Changed, ExitCode::Success, resultName(Result::Changed));
    else
        finish(Result::Failed, downloaded.code, downloaded.text);
}

void ApplyJob::finish(Result result, ExitCode code, const QString& message)
{
    if (m_outcome)
        return;
    m_outcome = Outcome{result, code, message, m_fields};
    // The exchange, and the port with it, goes once its signal has returned.
    m_exchange->disconnect(this);
    m_exchange->deleteLater();
    m_exchange = nullptr;
    Q_EMIT done();
}

QString ApplyJob::resultName(Result result)
{
    switch (result) {
    case Result::Unchanged:
        return QStringLiteral("unchanged");
    case Result::Changed:
        return QStringLiteral("changed");
    case Result::Failed:
        break;
    }
    return QStringLiteral("failed");
}
