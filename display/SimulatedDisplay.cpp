/*
 * Simulates the display at the byte level. feed() splits what arrives into text, which goes to the
 * CommandInterpreter, and the display's own requests. An ESC followed by the upload byte is
 * answered with the stored settings image. An ESC followed by the download prefix and four more
 * bytes is answered with a challenge response, and the next kImageSize bytes are then taken as a
 * new image. The stage is kept between feed() calls, so a request or image may arrive split over
 * any number of them; the chosen DisplayFault alters or withholds answers, and every outcome is
 * logged in the Output.
 */
#include "display/SimulatedDisplay.h"

#include "link/TransferProtocol.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kUploadCommand = 0xEE;
constexpr std::array<std::uint8_t, 6> kDownloadPrefix{0x1B, 0xEF, 0x02, 0x00, 0x01, 0x02};
constexpr std::size_t kDownloadRequestSize = 10;
constexpr std::uint8_t kBadHeader = 0x55;
constexpr std::uint8_t kBadCharType = 36;

// Two uppercase hex digits; the buffer also holds the terminating zero.
std::string hexByte(std::uint8_t byte)
{
    char text[3];
    std::snprintf(text, sizeof text, "%02X", static_cast<unsigned>(byte));
    return text;
}

bool isPrintable(std::uint8_t byte)
{
    return byte >= 0x20 && byte <= 0x7E;
}

} // namespace

// The interpreter starts with the configuration held in the given image.
SimulatedDisplay::SimulatedDisplay(const SettingsImage& image, DisplayFault fault, int delayMs)
    : m_image(image), m_fault(fault), m_nDelayMs(delayMs), m_interpreter(CommandInterpreter::configOf(image))
{
}

void SimulatedDisplay::setFault(DisplayFault fault, int delayMs)
{
    m_fault = fault;
    m_nDelayMs = delayMs;
}

SimulatedDisplay::Output SimulatedDisplay::feed(std::span<const std::uint8_t> bytes)
{
    Output out;
    std::size_t at = 0;
    while (at < bytes.size()) {
        // Only an ESC can begin a request, so the bytes up to the next one go to the interpreter
        // in one piece.
        if (m_stage == Stage::Text && bytes[at] != kEsc) {
            // With no further ESC, end is bytes.size(), so the rest of the input goes in one
            // piece.
            const auto escape = std::find(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end(), kEsc);
            const auto end = static_cast<std::size_t>(escape - bytes.begin());
            showText(bytes.subspan(at, end - at), out);
            at = end;
            continue;
        }
        takeByte(bytes[at++], out);
    }
    // Text shown during this call ends up in one log line, after any request lines logged on the
    // way.
    flushTextLog(out);
    // A slow display delays the whole reply of this call, interpreter answers included.
    if (m_fault == DisplayFault::Slow && !out.reply.empty())
        out.delayMs = m_nDelayMs;
    return out;
}

void SimulatedDisplay::takeByte(std::uint8_t byte, Output& out)
{
    switch (m_stage) {
    case Stage::Text:
        // Inside an unfinished command an ESC is that command's own byte.
        if (byte == kEsc && m_interpreter.betweenCommands()) {
            m_request.assign(1, byte);
            m_stage = Stage::Request;
        } else {
            showText(std::span(&byte, 1), out);
        }
        break;
    case Stage::Request:
        takeRequestByte(byte, out);
        break;
    case Stage::Image:
        takeImageByte(byte, out);
        break;
    }
}

void SimulatedDisplay::takeRequestByte(std::uint8_t byte, Output& out)
{
    // m_request always starts with the ESC, so position is 1 for the first byte after it.
    const std::size_t position = m_request.size();
    if (position == 1 && byte == kUploadCommand) {
        m_stage = Stage::Text;
        m_request.clear();
        answerUpload(out);
        return;
    }
    // Positions 1 to 5 must match the prefix; positions 6 to 9 take any byte. Example: ESC EF 02
    // 00 01 02 and then four more bytes complete the 10-byte request.
    if (position >= kDownloadPrefix.size() || byte == kDownloadPrefix[position]) {
        m_request.push_back(byte);
        if (m_request.size() == kDownloadRequestSize)
            answerChallenge(out);
        return;
    }

    // Not a request after all: what came of it is for the interpreter, and this byte may begin the
    // next one.
    showText(m_request, out);
    m_request.clear();
    m_stage = Stage::Text;
    // Example: ESC then 'A' hands the ESC alone to the interpreter, then 'A' is taken afresh in
    // the Text stage.
    takeByte(byte, out);
}

void SimulatedDisplay::answerUpload(Output& out)
{
    // Text received before the request is logged ahead of the request's line.
    flushTextLog(out);
    std::string line = "upload: ";
    // The reply is a copy, so faults alter only what is sent, never the stored image.
    std::vector<std::uint8_t> reply(m_image.begin(), m_image.end());
    switch (m_fault) {
    case DisplayFault::Silent:
        // A silent display sends nothing; the stage is already back to Text.
        out.log.push_back(line + "request ignored (silent)");
        return;
    case DisplayFault::BadHeader:
        reply[ImageOffset::Header] = kBadHeader;
        break;
    case DisplayFault::ShortReply:
        reply.resize(kShortReplyLength);
        break;
    case DisplayFault::BadImage:
        reply[ImageOffset::CharType] = kBadCharType;
        break;
    case DisplayFault::None:
    case DisplayFault::WrongResponse:
    case DisplayFault::Slow:
    case DisplayFault::WrongImage:
        break;
    }
    line += "sent " + std::to_string(reply.size()) + " bytes";
    if (m_fault == DisplayFault::BadHeader)
        line += " (bad header)";
    else if (m_fault == DisplayFault::BadImage)
        line += " (bad image)";
    else if (m_fault == DisplayFault::Slow)
        line += " after " + std::to_string(m_nDelayMs) + " ms";
    out.log.push_back(line);
    out.reply.insert(out.reply.end(), reply.begin(), reply.end());
}

void SimulatedDisplay::answerChallenge(Output& out)
{
    flushTextLog(out);
    std::array<std::uint8_t, kDownloadRequestSize> request{};
    // m_request holds exactly kDownloadRequestSize bytes here.
    std::copy(m_request.begin(), m_request.end(), request.begin());
    m_request.clear();

    std::string line = "download: challenge";
    // Only the bytes after the fixed prefix vary, so only they are logged.
    for (std::size_t i = kDownloadPrefix.size(); i < request.size(); ++i)
        line += ' ' + hexByte(request[i]);

    const std::uint8_t response = TransferProtocol::DownloadResponse(request);
    switch (m_fault) {
    case DisplayFault::Silent:
        // The program sends no image to a display that did not answer rightly, so none is awaited.
        out.log.push_back(line + ", not answered (silent)");
        // Silent and wrong answers leave the display in Text, so the bytes that follow are treated
        // as text.
        m_stage = Stage::Text;
        return;
    case DisplayFault::WrongResponse: {
        // The cast wraps the sum, so a correct 0xFF becomes 0x00; either way it differs from the
        // right answer.
        const auto wrong = static_cast<std::uint8_t>(response + 1);
        out.log.push_back(line + ", answered " + hexByte(wrong) + " (wrong)");
        out.reply.push_back(wrong);
        m_stage = Stage::Text;
        return;
    }
    case DisplayFault::Slow:
        line += ", answered " + hexByte(response) + " after " + std::to_string(m_nDelayMs) + " ms";
        break;
    case DisplayFault::None:
    case DisplayFault::BadHeader:
    case DisplayFault::ShortReply:
    case DisplayFault::BadImage:
    case DisplayFault::WrongImage:
        line += ", answered " + hexByte(response);
        break;
    }
    out.log.push_back(line);
    out.reply.push_back(response);
    // Only a correct answer leads to the Image stage, with image bytes counted from 0.
    m_nIncoming = 0;
    m_stage = Stage::Image;
}

void SimulatedDisplay::takeImageByte(std::uint8_t byte, Output& out)
{
    // m_nIncoming is below kImageSize here: it is reset to 0 on entering and on leaving the Image
    // stage.
    m_incoming[m_nIncoming] = byte;
    ++m_nIncoming;
    if (m_nIncoming < kImageSize)
        return;

    // Refused or accepted, the display goes back to Text after kImageSize bytes.
    m_stage = Stage::Text;
    m_nIncoming = 0;
    if (const auto fault = findImageFault(m_incoming)) {
        out.log.push_back(std::string("download: refused image (") + faultMessage(*fault) + ")");
        return;
    }
    m_image = m_incoming;
    if (m_fault == DisplayFault::WrongImage) {
        // Flips the lowest bit of the Welcome1 byte, so the image kept and reported differs from
        // the one sent.
        m_image[ImageOffset::Welcome1] ^= 0x01;
        out.log.emplace_back("download: accepted image, kept it altered (wrong-image)");
    } else {
        out.log.emplace_back("download: accepted image");
    }
    out.acceptedImage = m_image;
    // A display that takes new settings starts again with them, welcome text and all.
    m_interpreter.powerOn(CommandInterpreter::configOf(m_image));
}

int SimulatedDisplay::lineSpeed() const
{
    // A value of 1 selects 19200; any other value 9600.
    return m_image[ImageOffset::BaudRate] == 1 ? 19200 : 9600;
}

void SimulatedDisplay::showText(std::span<const std::uint8_t> bytes, Output& out)
{
    CommandInterpreter::Output interpreted;
    m_interpreter.feed(bytes, interpreted);
    out.reply.insert(out.reply.end(), interpreted.reply.begin(), interpreted.reply.end());
    // answered counts only interpreter replies, not upload or download answers.
    out.answered += interpreted.reply.size();
    out.printer.insert(out.printer.end(), interpreted.printer.begin(), interpreted.printer.end());

    for (const std::uint8_t byte : bytes) {
        m_shown += static_cast<char>(byte);
        if (isPrintable(byte))
            m_textLog += static_cast<char>(byte);
    }
    // m_shown keeps only the last kShownLength bytes, dropping the oldest from the front.
    if (m_shown.size() > kShownLength)
        m_shown.erase(0, m_shown.size() - kShownLength);
}

void SimulatedDisplay::flushTextLog(Output& out)
{
    if (m_textLog.empty())
        return;
    out.log.push_back("text: " + m_textLog);
    // Cleared once logged, so each log line holds only text not logged before.
    m_textLog.clear();
}

std::optional<DisplayFault> SimulatedDisplay::parseFault(std::string_view text, int& delayMs)
{
    struct Name
    {
        std::string_view name;
        DisplayFault fault;
    };
    static constexpr Name kNames[] = {
        {"none", DisplayFault::None},
        {"silent", DisplayFault::Silent},
        {"wrong-response", DisplayFault::WrongResponse},
        {"bad-header", DisplayFault::BadHeader},
        {"short-reply", DisplayFault::ShortReply},
        {"bad-image", DisplayFault::BadImage},
        {"wrong-image", DisplayFault::WrongImage},
    };
    for (const Name& entry : kNames) {
        if (text == entry.name) {
            // Named faults carry no delay, so delayMs is reset.
            delayMs = 0;
            return entry.fault;
        }
    }

    constexpr std::string_view kSlow = "slow=";
    // On any failure delayMs is left as it was.
    if (!text.starts_with(kSlow))
        return std::nullopt;
    const std::string_view digits = text.substr(kSlow.size());
    // from_chars would also take a leading minus sign.
    if (digits.empty() || digits.front() < '0' || digits.front() > '9')
        return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Example: "slow=250" gives Slow with 250 ms; "slow=", "slow=12x" and values above kMaxDelayMs
    // are refused, as is a number too large for int, which from_chars reports as out of range.
    if (error != std::errc() || end != digits.data() + digits.size() || value > kMaxDelayMs)
        return std::nullopt;
    delayMs = value;
    return DisplayFault::Slow;
}
