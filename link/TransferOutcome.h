#pragma once

#include "settings/SettingsImage.h"

#include <optional>
#include <string>
#include <variant>

// How an exchange with the display ended. The window turns an outcome into its message box, the
// command line into its line and exit status; neither has to read the other's form.
namespace Transfer {

enum class Exchange
{
    Upload,
    Download,
};

// The display's 127 bytes arrived and passed every check.
struct UploadDone
{
    SettingsImage image{};
    friend bool operator==(const UploadDone&, const UploadDone&) = default;
};
// The reply did not begin with the header (no fault), or the whole image failed a check.
struct UploadRefused
{
    std::optional<ImageFault> fault;
    friend bool operator==(const UploadRefused&, const UploadRefused&) = default;
};
// The whole image has left the port.
struct DownloadDone
{
    friend bool operator==(const DownloadDone&, const DownloadDone&) = default;
};
// The display answered the challenge with the wrong byte; nothing was sent.
struct DownloadRefused
{
    friend bool operator==(const DownloadRefused&, const DownloadRefused&) = default;
};
struct TimedOut
{
    Exchange exchange = Exchange::Upload;
    friend bool operator==(const TimedOut&, const TimedOut&) = default;
};
// The port failed while the exchange used it; reason is the port layer's own description.
struct PortFailed
{
    std::string reason;
    friend bool operator==(const PortFailed&, const PortFailed&) = default;
};

using Outcome = std::variant<UploadDone, UploadRefused, DownloadDone, DownloadRefused, TimedOut, PortFailed>;

enum class Icon
{
    Warning,
    Information,
    Stop,
};

struct Message
{
    std::string text;
    Icon icon = Icon::Warning;
    friend bool operator==(const Message&, const Message&) = default;
};

// The text and icon the operator is shown for an outcome.
Message messageFor(const Outcome& outcome);

} // namespace Transfer
