#pragma once

#include "settings/SettingsImage.h"
#include "tools/cli/ExitCode.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <optional>

class PortExchange;

// Makes one display hold a settings image: reads what it holds, and only when bytes 0 to 122
// differ downloads the image and verifies it. Ends exactly once.
class ApplyJob : public QObject
{
    Q_OBJECT

public:
    enum class Result
    {
        Unchanged,
        Changed,
        Failed,
    };

    struct Outcome
    {
        Result result = Result::Failed;
        ExitCode code = ExitCode::Success;
        // "unchanged", "changed", or the failure as put prints it.
        QString message;
        // Where the display differed from the image when it was read.
        QStringList fields;
    };

    ApplyJob(QString port, int baud, std::chrono::milliseconds timeout, const SettingsImage& image,
             std::uint32_t seed, QObject* parent = nullptr);

    void start();
    bool finished() const { return m_outcome.has_value(); }
    const Outcome& outcome() const { return *m_outcome; }

    static QString resultName(Result result);

Q_SIGNALS:
    void done();

private:
    void onRead();
    void onDownloaded();
    void finish(Result result, ExitCode code, const QString& message);

    QString m_port;
    int m_baud;
    std::chrono::milliseconds m_timeout;
    SettingsImage m_image;
    std::uint32_t m_seed;
    PortExchange* m_exchange = nullptr;
    QStringList m_fields;
    std::optional<Outcome> m_outcome;
};
