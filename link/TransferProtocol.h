#pragma once

#include "link/TransferActions.h"
#include "settings/SettingsImage.h"

#include <array>
#include <cstdint>
#include <span>

// The upload and download exchanges with the display, as a machine with no port, no timer and
// no clock. See TransferProtocol.cpp for the theory of operation and the transition table.
class TransferProtocol
{
public:
    static constexpr int kTimeoutMs = 2000;
    static constexpr std::array<std::uint8_t, 2> kUploadRequest{0x1B, 0xEE};

    // Clicks. The request is written by the owner first; only once the write has succeeded does
    // the owner report it, so a failed write leaves the state as it was. A click on an exchange
    // that is still in flight starts nothing: its request would restart the count or replace the
    // challenge under the reply that is already on its way.
    bool uploadClickStarts() const { return !m_bUploading; }
    bool downloadClickStarts() const { return !m_bDownloading && m_nImageSendsPending == 0; }
    std::array<std::uint8_t, 2> uploadRequest() const { return kUploadRequest; }
    Transfer::Actions uploadRequestWritten();

    // Draws a new challenge from the tick count (milliseconds) and returns the request to write.
    // The challenge stays stored even when the write then fails.
    std::array<std::uint8_t, 10> prepareDownload(std::uint32_t tickCount);
    Transfer::Actions downloadRequestWritten();

    // One batch of received bytes, everything one read returned.
    Transfer::Actions received(std::span<const std::uint8_t> batch, bool receiveHex);
    // Any timer expiry ends every pending exchange.
    Transfer::Actions timerExpired();

    // The port closed under the exchanges: each pending one ends at once, none reaches a later one.
    // Closed by the operator, each reports its time-out; lost, none reports, since the loss
    // itself is reported once by whoever owns the port.
    enum class Closure
    {
        ByOperator,
        Lost,
    };
    Transfer::Actions portClosed(Closure closure);

    // Outcome of a SendImage action.
    Transfer::Actions imageWritten();
    Transfer::Actions imageWriteFailed(const std::string& reason);

    bool uploading() const { return m_bUploading; }
    bool downloading() const { return m_bDownloading; }
    int receivedCount() const { return m_nRecvPos; }
    bool imageSendPending() const { return m_nImageSendsPending > 0; }
    // The upload's bytes so far; an image goes anywhere else only once it has passed its checks.
    const SettingsImage& receivedImage() const { return m_received; }
    const std::array<std::uint8_t, 10>& downloadRequest() const { return m_downloadRequest; }

    // The byte the display must answer to a challenge, in wrapping 8-bit arithmetic.
    static std::uint8_t DownloadResponse(const std::array<std::uint8_t, 10>& request);
    // Challenge bytes c0..c3 drawn from a generator seeded with the tick count, first value
    // thrown away: c0 = 0, c1 in 0..1, c2 in 0..2, c3 in 0..3.
    static std::array<std::uint8_t, 4> DrawChallenge(std::uint32_t tickCount);

private:
    void takeByte(std::uint8_t byte, Transfer::Actions& actions);
    void storeUploadByte(std::uint8_t byte, Transfer::Actions& actions);
    void checkResponse(std::uint8_t byte, Transfer::Actions& actions);

    SettingsImage m_received{};
    bool m_bUploading = false;
    bool m_bDownloading = false;
    int m_nRecvPos = 0;
    // SendImage actions whose write has not been reported back yet.
    int m_nImageSendsPending = 0;
    std::array<std::uint8_t, 10> m_downloadRequest{0x1B, 0xEF, 0x02, 0x00, 0x01,
                                                   0x02, 0x01, 0x01, 0x01, 0x01};
};
