#pragma once

#include "link/SerialPort.h"
#include "link/TransferSession.h"
#include "tools/cli/ExitCode.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <optional>

// Exchanges with the display on one port, through the same session the window uses: an upload
// into a file or into memory, or a download of a given image, read back when asked. Each ends
// exactly once, with an exit code and the line that tells how it went; once it has ended, the
// next may start on the same open port.
class PortExchange : public QObject, private TransferSession::Owner
{
    Q_OBJECT

public:
    struct Result
    {
        ExitCode code = ExitCode::Success;
        QString text;
        // A read: the display's 127 bytes once they all came, whether or not they pass the checks.
        std::optional<SettingsImage> image;
        // A verified download: the fields in which the display's settings differ from those sent.
        QStringList differing;
    };

    // name: a device path, or Com1..Com8 as the window maps them. timeout: for each exchange.
    PortExchange(QString name, int baud, std::chrono::milliseconds timeout, QObject* parent = nullptr);

    // Opens the port; on failure the exchange has already ended.
    bool open();
    // The uploaded image goes to outputPath, and only if it passes every check.
    void startUpload(const QString& outputPath);
    // Reads the display's settings into the result. When the display gives no answer (nothing, or
    // a reply that is not an image) and secondBaud is another speed, that speed is tried once and,
    // if the display answers there, kept for what follows. An answer at secondBaud is asked for
    // once more there, since it may be a late answer to the first speed's request.
    void startRead(int secondBaud = 0);
    // verify: once the image has gone, read the settings back and compare bytes 0 to 122 (the
    // reserved tail need not be kept), trying the other speed once when the display does not
    // answer at the current one. A failure after both speeds says which it tried.
    void startDownload(const SettingsImage& image, std::uint32_t seed, bool verify = false);
    // Writes bytes the display acts on (not an exchange of settings); ends with successText once
    // every byte has left the port.
    void startWrite(const std::vector<std::uint8_t>& bytes, const QString& successText);
    // Ends an exchange still under way with the given line, closing its port.
    void stop(const QString& text);

    // 19200 for 9600, and 9600 for 19200.
    static int otherBaud(int baud);

    // The line speed in use, which a read or a verify may have changed.
    int baud() const { return m_baud; }
    bool finished() const { return m_result.has_value(); }
    const Result& result() const { return *m_result; }

Q_SIGNALS:
    void done();

private:
    enum class Step
    {
        Upload,
        Read,
        Download,
        ReadBack,
        Write,
    };

    const SettingsImage& imageToSend() override;
    void report(const Transfer::Outcome& outcome) override;

    void begin(Step step);
    void requestUpload();
    void requestUploadSoon();
    // A failure during the read-back still says that the image went out.
    QString failureText(const QString& reason) const;
    void readEnded(const Transfer::Outcome& outcome);
    void readBackEnded(const Transfer::Outcome& outcome);
    void confirmEnded(const Transfer::Outcome& outcome);
    // " (tried 9600 and 19200 baud)" once both speeds have been asked; empty before.
    QString speedsTried() const;
    // After no answer at this speed: true when the other one has been set and asked.
    bool retriedAtOtherSpeed(const Transfer::Outcome& outcome);
    void finish(ExitCode code, const QString& text);
    // For a device name without a folder that does not exist as given but does in /dev: the
    // sentence that suggests that path; empty otherwise.
    static QString devicePathHint(const QString& device);

    QString m_name;
    int m_baud;
    std::chrono::milliseconds m_timeout;
    SerialPort m_comm;
    SettingsImage m_toSend{};
    TransferSession m_session;
    // Bounds what the session's timers do not: an image that never leaves the port.
    QTimer m_guard;
    QString m_outputPath;
    Step m_step = Step::Upload;
    bool m_verify = false;
    int m_otherBaud = 0;
    // A read: the speed asked first, and whether an answer at the other one is being confirmed.
    int m_firstBaud = 0;
    bool m_confirming = false;
    QString m_answerText;
    QList<int> m_tried;
    // What the first speed brought when it was a reply, though no image ("Data1 Error").
    QString m_firstReply;
    qint64 m_unwritten = 0;
    QString m_successText;
    Result m_pending;
    std::optional<Result> m_result;
};
