/*
 * Runs one exchange with a display over a serial port. open() comes first, then a start call, and
 * done() is emitted once the Result is set. The session reports each transfer outcome through
 * report(), which dispatches on m_step. Upload writes a file. Read may move to the other speed and
 * confirm a late answer. Download may go on to ReadBack and a comparison. Write waits for
 * bytesWritten. A single-shot guard timer covers each step, and finish() keeps only its first
 * call; m_pending gathers images and differing fields until finish moves it into the result.
 */
#include "tools/cli/PortExchange.h"

#include "link/PortMap.h"
#include "link/StopSignals.h"
#include "settings/FileName.h"
#include "settings/SettingsFile.h"
#include "tools/cli/ImageComparison.h"

#include <utility>

namespace {

// Time for the image to leave the port once the display has answered, beyond the exchange's own
// time-out: 127 bytes take well under a second even at 9600 baud.
constexpr std::chrono::milliseconds kDrainAllowance{3000};

QString outcomeText(const Transfer::Outcome& outcome)
{
    return QString::fromStdString(Transfer::messageFor(outcome).text);
}

// A reply that never came, or one that is no image at all: the display may be at the other speed.
bool noAnswer(const Transfer::Outcome& outcome)
{
    // A refusal with a fault carries a received image and counts as an answer; one without a fault
    // counts as silence, like a time-out.
    if (std::holds_alternative<Transfer::TimedOut>(outcome))
        return true;
    const auto* refused = std::get_if<Transfer::UploadRefused>(&outcome);
    return refused && !refused->fault;
}

// The handlers of this process: those a command installed, or else one set made for every exchange.
StopSignals* stopSignals()
{
    // Handlers a command installed are reused; otherwise one set is made the first time any
    // exchange asks, kept for the rest of the process, and a failure to install only warns.
    if (StopSignals* installed = StopSignals::installed())
        return installed;
    static StopSignals* const own = [] {
        auto* handlers = new StopSignals;
        QString error;
        if (!handlers->install(&error))
            qWarning("%s", qPrintable(error));
        return handlers;
    }();
    return own;
}

} // namespace

PortExchange::PortExchange(QString name, int baud, std::chrono::milliseconds timeout, QObject* parent)
    : QObject(parent), m_name(std::move(name)), m_baud(baud), m_timeout(timeout), m_session(m_comm, *this)
{
    m_session.setTimeout(timeout);
    m_guard.setSingleShot(true);
    // The guard covers the session's time-out plus the drain allowance for the whole step.
    m_guard.setInterval(timeout + kDrainAllowance);
    connect(&m_guard, &QTimer::timeout, this, [this] {
        finish(ExitCode::IoError,
               QStringLiteral("Cannot write to %1: the %2 did not leave the port")
                   .arg(m_comm.portName(),
                        m_step == Step::Write ? QStringLiteral("text") : QStringLiteral("image")));
    });
    connect(&m_comm, &SerialPort::bytesWritten, this, [this](qint64 bytes) {
        // Written bytes count down only during Write and before a result; once all are out, the
        // step ends in success.
        if (m_step != Step::Write || m_result)
            return;
        m_unwritten -= bytes;
        if (m_unwritten <= 0)
            finish(ExitCode::Success, m_successText);
    });
    connect(&m_comm, &SerialPort::portLost, this, [this](const QString& reason) {
        // The session is told of the loss before finish records the failure.
        m_session.portClosed(TransferProtocol::Closure::Lost);
        finish(ExitCode::IoError, failureText(reason));
    });
}

int PortExchange::otherBaud(int baud)
{
    // 19200 gives 9600, and any other speed gives 19200, 4800 included.
    return baud == 19200 ? 9600 : 19200;
}

bool PortExchange::open()
{
    // Whatever command opens a port, a stop signal closes it, and with it its lock and its
    // exclusive hold, before the program ends by that signal.
    StopSignals* handlers = stopSignals();
    // The stop handler is connected only when the handlers end exchanges; a stop then closes the
    // port and ends with IoError.
    if (handlers->endsExchanges())
        connect(handlers, &StopSignals::stopRequested, this, [this](int signalNumber) {
            stop(QStringLiteral("Stopped by %1 before the exchange ended")
                     .arg(StopSignals::name(signalNumber)));
        });
    const QString device = PortMap::deviceFor(m_name);
    if (device.isEmpty()) {
        // Only Com1..Com8 map to nothing, and the digit is the number.
        const int number = m_name.right(1).toInt();
        finish(ExitCode::IoError, QStringLiteral("Cannot open %1: no serial port is mapped to it. %2")
                                      .arg(m_name, PortMap::explainMapping(number)));
        return false;
    }
    try {
        // The speed with no parity, 8 data bits and 1 stop bit: "9600,n,8,1".
        m_comm.open(PortTarget::path(device), QStringLiteral("%1,n,8,1").arg(m_baud));
    } catch (const CommError& error) {
        finish(ExitCode::IoError, error.description() + devicePathHint(device));
        return false;
    }
    return true;
}

QString PortExchange::devicePathHint(const QString& device)
{
    // "ttyS0" for /dev/ttyS0, as a technician who has read the kernel's log may write it.
    if (device.contains(QLatin1Char('/')) || FileName::identify(device))
        return {};
    const QString underDev = QStringLiteral("/dev/") + device;
    if (!FileName::identify(underDev))
        return {};
    return QStringLiteral(" Did you mean %1?").arg(underDev);
}

void PortExchange::startUpload(const QString& outputPath)
{
    // begin comes first, because it clears the result and every per-step field.
    begin(Step::Upload);
    m_outputPath = outputPath;
    requestUpload();
}

void PortExchange::startRead(int secondBaud)
{
    begin(Step::Read);
    m_otherBaud = secondBaud;
    // The starting speed is kept so readEnded can tell that an answer came at the second speed.
    m_firstBaud = m_baud;
    requestUpload();
}

void PortExchange::startDownload(const SettingsImage& image, std::uint32_t seed, bool verify)
{
    begin(Step::Download);
    m_toSend = image;
    m_verify = verify;
    try {
        // The guard starts only once the request went out; a throw ends the step at once.
        m_session.requestDownload(seed);
        m_guard.start();
    } catch (const CommError& error) {
        finish(ExitCode::IoError, error.description());
    }
}

void PortExchange::startWrite(const std::vector<std::uint8_t>& bytes, const QString& successText)
{
    begin(Step::Write);
    m_unwritten = static_cast<qint64>(bytes.size());
    m_successText = successText;
    try {
        m_comm.write(bytes);
        m_guard.start();
    } catch (const CommError& error) {
        finish(ExitCode::IoError, error.description());
    }
    // Writing nothing brings no bytesWritten signal, so the step ends here; after a throw finish
    // has already run and this call is ignored.
    if (m_unwritten == 0)
        finish(ExitCode::Success, m_successText);
}

void PortExchange::stop(const QString& text)
{
    // Once a result exists, a stop does nothing, not even close the port.
    if (m_result)
        return;
    m_comm.close();
    finish(ExitCode::IoError, text);
}

void PortExchange::begin(Step step)
{
    // Resets every per-step field, so one object can run another step, and restores the time-out
    // that a confirmation halves.
    m_step = step;
    m_otherBaud = 0;
    m_firstBaud = 0;
    m_confirming = false;
    m_session.setTimeout(m_timeout);
    m_tried.clear();
    m_firstReply.clear();
    m_pending = Result{};
    m_result.reset();
}

void PortExchange::requestUpload()
{
    // Each speed is recorded once, in the order tried, for speedsTried.
    if (!m_tried.contains(m_baud))
        m_tried << m_baud;
    try {
        m_session.requestUpload();
        m_guard.start();
    } catch (const CommError& error) {
        finish(ExitCode::IoError, failureText(error.description()));
    }
}

void PortExchange::requestUploadSoon()
{
    // Not from inside the session's own report, whose caller is still at work.
    m_guard.stop();
    // Queued so the request runs after the current call returns to the event loop; it is skipped
    // if the exchange finished meanwhile, and the guard stays stopped until requestUpload restarts
    // it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_result)
                requestUpload();
        },
        Qt::QueuedConnection);
}

QString PortExchange::failureText(const QString& reason) const
{
    // In ReadBack the download itself succeeded, so every failure says so first.
    return m_step == Step::ReadBack ? QStringLiteral("Download OK! Verify failed: ") + reason : reason;
}

const SettingsImage& PortExchange::imageToSend()
{
    return m_toSend;
}

void PortExchange::report(const Transfer::Outcome& outcome)
{
    using namespace Transfer;
    // Outcomes after a result are ignored.
    if (m_result)
        return;
    // A port failure ends any step with an I/O error.
    if (std::holds_alternative<PortFailed>(outcome)) {
        finish(ExitCode::IoError, failureText(outcomeText(outcome)));
        return;
    }
    switch (m_step) {
    case Step::Upload:
        if (const auto* uploaded = std::get_if<UploadDone>(&outcome)) {
            // SettingsFile::write returns a message on failure and nothing on success.
            if (const std::optional<QString> failure = SettingsFile::write(m_outputPath, uploaded->image))
                finish(ExitCode::IoError, *failure);
            else
                finish(ExitCode::Success, outcomeText(outcome));
        } else {
            finish(ExitCode::Refused, outcomeText(outcome));
        }
        return;
    case Step::Read:
        readEnded(outcome);
        return;
    case Step::Download:
        if (!std::holds_alternative<DownloadDone>(outcome)) {
            finish(ExitCode::Refused, outcomeText(outcome));
        } else if (!m_verify) {
            finish(ExitCode::Success, outcomeText(outcome));
        } else {
            // Verification reads the image back, allowed one move to the other speed.
            m_step = Step::ReadBack;
            m_otherBaud = otherBaud(m_baud);
            requestUploadSoon();
        }
        return;
    case Step::ReadBack:
        readBackEnded(outcome);
        return;
    case Step::Write:
        // A Write step is ended only by bytesWritten, the guard, a lost port or a stop.
        return;
    }
}

void PortExchange::readEnded(const Transfer::Outcome& outcome)
{
    using namespace Transfer;
    // The second request of a confirmation ends here.
    if (m_confirming) {
        confirmEnded(outcome);
        return;
    }
    // Silence at the first speed moves to the other one; this returns when that retry was started,
    // or when it failed and finish already ran.
    if (noAnswer(outcome) && retriedAtOtherSpeed(outcome))
        return;
    if (const auto* uploaded = std::get_if<UploadDone>(&outcome)) {
        m_pending.image = uploaded->image;
        m_answerText = outcomeText(outcome);
        // An answer at the speed tried second may be the first speed's answer, come late. A
        // display at this speed answers again at once; a late one does not, within half the time.
        if (m_firstBaud != 0 && m_baud != m_firstBaud) {
            m_confirming = true;
            m_session.setTimeout(m_timeout / 2);
            requestUploadSoon();
            return;
        }
        finish(ExitCode::Success, m_answerText);
        return;
    }
    // A refusal with a fault still leaves its received image in the result for the caller.
    if (const auto* refused = std::get_if<UploadRefused>(&outcome); refused && refused->fault)
        m_pending.image = m_session.protocol().receivedImage();
    const bool silent = std::holds_alternative<TimedOut>(outcome);
    // After a reply at the first speed and silence at the second, the first reply is reported:
    // "... (tried 9600 and 19200 baud)".
    finish(ExitCode::Refused,
           (silent && !m_firstReply.isEmpty() ? m_firstReply : outcomeText(outcome)) + speedsTried());
}

void PortExchange::confirmEnded(const Transfer::Outcome& outcome)
{
    m_confirming = false;
    m_session.setTimeout(m_timeout);
    // No second answer means the first was the late reply at the first speed, so the port goes
    // back to that speed and drops what it holds; either way the first answer's image stands.
    if (!std::holds_alternative<Transfer::UploadDone>(outcome)) {
        try {
            m_comm.changeSettings(QStringLiteral("%1,n,8,1").arg(m_firstBaud));
        } catch (const CommError& error) {
            finish(ExitCode::IoError, error.description());
            return;
        }
        m_baud = m_firstBaud;
        m_comm.readAll();
    }
    finish(ExitCode::Success, m_answerText);
}

QString PortExchange::speedsTried() const
{
    // A single speed tried adds nothing to the message.
    if (m_tried.size() < 2)
        return {};
    return QStringLiteral(" (tried %1 and %2 baud)").arg(m_tried[0]).arg(m_tried[1]);
}

void PortExchange::readBackEnded(const Transfer::Outcome& outcome)
{
    using namespace Transfer;
    if (noAnswer(outcome) && retriedAtOtherSpeed(outcome))
        return;
    // A clean upload or a faulty refusal's received image is compared; anything else fails the
    // verification.
    std::optional<SettingsImage> kept;
    if (const auto* uploaded = std::get_if<UploadDone>(&outcome))
        kept = uploaded->image;
    else if (const auto* refused = std::get_if<UploadRefused>(&outcome); refused && refused->fault)
        kept = m_session.protocol().receivedImage();
    if (!kept) {
        const bool silent = std::holds_alternative<TimedOut>(outcome);
        // A reply that was no image is reported as it is; on silence, the first speed's reply if
        // there was one, else "no answer".
        const QString reply = !silent                   ? outcomeText(outcome)
                              : !m_firstReply.isEmpty() ? m_firstReply
                                                        : QStringLiteral("no answer");
        finish(ExitCode::Refused, failureText(reply + speedsTried()));
        return;
    }
    m_pending.image = kept;
    // The sent image is compared against what came back, the tail left out, and the differing
    // names stay in the result.
    m_pending.differing = ImageComparison::differingFields(m_toSend, *kept);
    if (m_pending.differing.isEmpty())
        finish(ExitCode::Success, QStringLiteral("Download OK! Verify OK"));
    else
        finish(ExitCode::Refused, failureText(m_pending.differing.join(QStringLiteral(", "))));
}

bool PortExchange::retriedAtOtherSpeed(const Transfer::Outcome& outcome)
{
    // No retry once the other speed is spent or is the current one.
    if (m_otherBaud == 0 || m_otherBaud == m_baud)
        return false;
    // Something that was no image says more than the silence the other speed may bring.
    if (!std::holds_alternative<Transfer::TimedOut>(outcome))
        m_firstReply = outcomeText(outcome);
    // exchange zeroes m_otherBaud, so each step moves to the other speed at most once.
    const int other = std::exchange(m_otherBaud, 0);
    try {
        m_comm.changeSettings(QStringLiteral("%1,n,8,1").arg(other));
    } catch (const CommError& error) {
        // true, because finish has already ended the step.
        finish(ExitCode::IoError, failureText(error.description()));
        return true;
    }
    m_baud = other;
    // Whatever came at the old speed does not belong to the answer.
    m_comm.readAll();
    requestUploadSoon();
    return true;
}

void PortExchange::finish(ExitCode code, const QString& text)
{
    // Only the first finish counts; later ones from the guard, a stop or the session are dropped.
    if (m_result)
        return;
    m_guard.stop();
    // The pending image and differing fields move into the result, and done is emitted only after
    // m_result is set so handlers can read it.
    Result result = std::move(m_pending);
    result.code = code;
    result.text = text;
    m_result = std::move(result);
    Q_EMIT done();
}
