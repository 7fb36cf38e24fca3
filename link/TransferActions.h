#pragma once

#include "link/TransferOutcome.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

// What the transfer protocol asks its owner to carry out, in order.
namespace Transfer {

enum class TimerId
{
    Upload = 1,
    Download = 2,
};

// Write these bytes to the port.
struct Write
{
    std::vector<std::uint8_t> bytes;
    friend bool operator==(const Write&, const Write&) = default;
};
// (Re)start a 2000 ms single-shot timer.
struct StartTimer
{
    TimerId timer;
    friend bool operator==(const StartTimer&, const StartTimer&) = default;
};
struct StopTimer
{
    TimerId timer;
    friend bool operator==(const StopTimer&, const StopTimer&) = default;
};
// Append this text (Latin-1 bytes) to the receive text of the terminal panel.
struct Echo
{
    std::string text;
    friend bool operator==(const Echo&, const Echo&) = default;
};
// The display answered the challenge: build the image from the pages and write its 127 bytes,
// then report imageWritten() or imageWriteFailed() back to the protocol.
struct SendImage
{
    friend bool operator==(const SendImage&, const SendImage&) = default;
};
// An exchange ended. An upload's image is taken where the report stands among the actions; the
// message comes after everything else the same call decided.
struct Report
{
    Outcome outcome;
    friend bool operator==(const Report&, const Report&) = default;
};

using Action = std::variant<Write, StartTimer, StopTimer, Echo, SendImage, Report>;
using Actions = std::vector<Action>;

} // namespace Transfer
