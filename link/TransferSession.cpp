/*
 * Runs a TransferProtocol over one SerialPort and carries out what it decides. Requests and
 * received batches go to the protocol, and run works through the actions it returns in order:
 * writes, the two single-shot timers, echoes and image sends. Reports are held back and handed to
 * the owner last. Write progress is kept as two running byte counts: write adds to the queued
 * count, and the port's bytesWritten signal adds to the written count. Each image send records the
 * queued count at its last byte, so the protocol learns imageWritten only once the port has passed
 * that many bytes.
 */
#include "link/TransferSession.h"

#include "link/SerialPort.h"

#include <chrono>

TransferSession::TransferSession(SerialPort& comm, Owner& owner, QObject* parent)
    : QObject(parent), m_comm(comm), m_owner(owner)
{
    // Both timers get the same setup: single-shot, precise, and an interval of kTimeoutMs until
    // setTimeout changes it.
    for (QTimer* timer : {&m_uploadTimer, &m_downloadTimer}) {
        timer->setSingleShot(true);
        // A coarse timer may fire up to 5 % early; the display is owed its full 2000 ms.
        timer->setTimerType(Qt::PreciseTimer);
        timer->setInterval(std::chrono::milliseconds(TransferProtocol::kTimeoutMs));
        // Either timer's expiry goes to the protocol the same way, since timerExpired takes no
        // timer id.
        connect(timer, &QTimer::timeout, this, [this] { run(m_protocol.timerExpired()); });
    }
    connect(&m_comm, &SerialPort::bytesArrived, this, &TransferSession::onComm);
    connect(&m_comm, &SerialPort::bytesWritten, this, &TransferSession::onBytesWritten);
}

void TransferSession::setTimeout(std::chrono::milliseconds timeout)
{
    m_uploadTimer.setInterval(timeout);
    m_downloadTimer.setInterval(timeout);
}

void TransferSession::requestUpload()
{
    // An exchange still in flight returns here, before anything is written.
    if (!m_protocol.uploadClickStarts())
        return;
    const auto request = m_protocol.uploadRequest();
    // If this write throws, uploadRequestWritten is never reached, so the protocol's state stays
    // as it was.
    write({request.begin(), request.end()});
    run(m_protocol.uploadRequestWritten());
}

void TransferSession::requestDownload(std::uint32_t tickCount)
{
    if (!m_protocol.downloadClickStarts())
        return;
    // The challenge is drawn and stored before the write, so a failed write still leaves the new
    // challenge in place.
    const auto request = m_protocol.prepareDownload(tickCount);
    write({request.begin(), request.end()});
    run(m_protocol.downloadRequestWritten());
}

void TransferSession::portClosed(TransferProtocol::Closure closure)
{
    // Bytes still queued will never be written. Zeroing both counts together keeps later image
    // ends measured from the same start.
    m_bytesQueued = m_bytesWritten = 0;
    m_imageEnds.clear();
    run(m_protocol.portClosed(closure));
}

void TransferSession::onComm()
{
    const bool hex = m_owner.receiveHex();
    // Everything the port holds at this moment goes to the protocol as one batch.
    const std::vector<std::uint8_t> batch = m_comm.readAll();
    run(m_protocol.received(batch, hex));
}

void TransferSession::onBytesWritten(qint64 bytes)
{
    m_bytesWritten += bytes;
    // Image ends are absolute queued counts in write order, so one signal can complete several
    // images. With ends 30 and 60 and 70 bytes written, imageWritten is reported twice.
    while (!m_imageEnds.empty() && m_bytesWritten >= m_imageEnds.front()) {
        m_imageEnds.erase(m_imageEnds.begin());
        run(m_protocol.imageWritten());
    }
}

void TransferSession::write(const std::vector<std::uint8_t>& bytes)
{
    m_comm.write(bytes);
    // The count grows only after the port's write returns, so a throwing write leaves it
    // unchanged.
    m_bytesQueued += static_cast<qint64>(bytes.size());
}

void TransferSession::run(const Transfer::Actions& actions)
{
    using namespace Transfer;
    // Reports from the actions, and from an image write failure, are gathered here and delivered
    // after every other action.
    std::vector<Outcome> outcomes;
    const auto keepOutcomes = [&outcomes](const Actions& more) {
        for (const Action& action : more)
            if (const auto* report = std::get_if<Report>(&action))
                outcomes.push_back(report->outcome);
    };
    for (const Action& action : actions) {
        if (const auto* bytes = std::get_if<Write>(&action)) {
            try {
                write(bytes->bytes);
            } catch (const CommError&) {
                break; // a failure while handling received bytes drops the rest of the batch
            }
        } else if (const auto* start = std::get_if<StartTimer>(&action)) {
            (start->timer == TimerId::Upload ? m_uploadTimer : m_downloadTimer).start();
        } else if (const auto* stop = std::get_if<StopTimer>(&action)) {
            (stop->timer == TimerId::Upload ? m_uploadTimer : m_downloadTimer).stop();
        } else if (const auto* text = std::get_if<Echo>(&action)) {
            m_owner.echo(text->text);
        } else if (std::holds_alternative<SendImage>(action)) {
            const SettingsImage& image = m_owner.imageToSend();
            try {
                write({image.begin(), image.end()});
                // The queued count now stands at this image's last byte, the mark onBytesWritten
                // waits for.
                m_imageEnds.push_back(m_bytesQueued);
            } catch (const CommError& error) {
                // Only the Report actions of the failure's result are kept. Its other actions are
                // not carried out, and the remaining actions of this batch are dropped.
                keepOutcomes(m_protocol.imageWriteFailed(error.description().toStdString()));
                break;
            }
        } else if (const auto* report = std::get_if<Report>(&action)) {
            // An accepted upload's image goes to the owner at once, ahead of every report of the
            // same call.
            if (const auto* uploaded = std::get_if<UploadDone>(&report->outcome))
                m_owner.uploadAccepted(uploaded->image);
            outcomes.push_back(report->outcome);
        }
    }
    // Reports go out in the order their actions came.
    for (const Outcome& outcome : outcomes)
        m_owner.report(outcome);
}
