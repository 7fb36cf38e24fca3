/*
 * Converts between the 127-byte image and WorkingValues, and validates images. kFieldChecks lists
 * the fixed fields in check order. locateImageFault() runs those checks, then checks each
 * user-defined character's code byte, and stops at the first failure. describeImageFault() turns
 * that site into a message from faultMessage(), fieldName() and allowedValues(). encodeImage() and
 * decodeImage() map fields to their ImageOffset positions: list indices are stored as their low
 * byte and come back sign-extended. factoryDefaults() and factoryDefaultImage() give the starting
 * values.
 */
#include "settings/SettingsImage.h"

#include "settings/CommandLists.h"
#include "settings/WelcomeBuffers.h"

#include <algorithm>
#include <cstdio>

namespace {

// A list index travels as one byte and reads back sign-extended: 0xFF is -1, no selection.
std::int32_t signedAt(const SettingsImage& image, std::size_t offset)
{
    const std::uint8_t byte = image[offset];
    // 0x02 gives 2, and 0xFF gives 255 - 256 = -1.
    return byte < 0x80 ? std::int32_t{byte} : std::int32_t{byte} - 0x100;
}

std::uint8_t lowByte(std::int32_t value)
{
    // -1 becomes 0xFF and 2 becomes 0x02; any bits above the low byte are dropped.
    return static_cast<std::uint8_t>(value & 0xFF);
}

template <std::size_t N> constexpr std::uint8_t lastIndexOf(const std::array<std::string_view, N>&)
{
    // The highest valid index of a list, for example 2 for a three-item list.
    return static_cast<std::uint8_t>(N - 1);
}

// One check of one byte. The display reads the index fields as signed bytes; as every range lies
// within 0x00 to 0x7F, the unsigned comparison below gives the same verdict.
struct ByteCheck
{
    ImageFault fault;
    std::size_t offset;
    const char* field;
    std::uint8_t low;
    std::uint8_t high;
    // When set, zero passes as well as low to high; only the character-code checks set it.
    bool zeroAllowed;
};

// Inclusive bounds for each user-defined character code; locateImageFault also lets zero through.
constexpr std::uint8_t kFirstCharCode = 0x20;
constexpr std::uint8_t kLastCharCode = 0x7F;

// In the order the fields are checked; the user-defined character codes follow them.
constexpr std::array<ByteCheck, 9> kFieldChecks{{
    {ImageFault::Header, ImageOffset::Header, "header", kImageHeader, kImageHeader, false},
    {ImageFault::Reserved1, kReservedBytes[0], "reserved", 0, 0, false},
    {ImageFault::BaudRate, ImageOffset::BaudRate, "baud rate", 0, lastIndexOf(CommandLists::kBaudRates),
     false},
    {ImageFault::Reserved3, kReservedBytes[1], "reserved", 0, 0, false},
    {ImageFault::CharType, ImageOffset::CharType, "character type", 0,
     lastIndexOf(CommandLists::kCharacterTypes), false},
    {ImageFault::Reserved5, kReservedBytes[2], "reserved", 0, 0, false},
    {ImageFault::CommandMode, ImageOffset::CommandMode, "command mode", 0,
     lastIndexOf(CommandLists::kCommandModes), false},
    {ImageFault::Reserved67, kReservedBytes[3], "reserved", 0, 0, false},
    // The Passthru Mode list has three items; a larger index would be accepted yet select
    // nothing, and the next image built from it would carry 0xFF and be refused.
    {ImageFault::Passthru, ImageOffset::Passthru, "pass-through mode", 0,
     lastIndexOf(CommandLists::kPassthruModes), false},
}};

// For the header check, low and high are both kImageHeader, so only 0xAA passes, and 0x09 yields a
// site holding 0x09 and the bounds.
std::optional<ImageFaultSite> failedCheck(const SettingsImage& image, const ByteCheck& check)
{
    const std::uint8_t value = image[check.offset];
    if ((check.zeroAllowed && value == 0) || (value >= check.low && value <= check.high))
        return std::nullopt;
    return ImageFaultSite{check.fault, check.offset, value, check.low, check.high, check.zeroAllowed};
}

std::string hexByte(std::uint8_t value)
{
    char text[5];
    // Five chars fit "0x", two hex digits and the terminator, and a uint8_t never needs more than
    // two digits.
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(value));
    return text;
}

std::string fieldName(const ImageFaultSite& site)
{
    // Matched by offset; any offset not in kFieldChecks is a character code.
    for (const ByteCheck& check : kFieldChecks)
        if (check.offset == site.offset)
            return check.field;
    // For example, offset UserChars + 2 * kUserCharSize gives character 3.
    return "code of user-defined character " +
           std::to_string((site.offset - ImageOffset::UserChars) / kUserCharSize + 1);
}

std::string allowedValues(const ImageFaultSite& site)
{
    // Header gives "0xAA", bounds 0 and 1 give "0x00 or 0x01", and a code check gives "0x00 or
    // 0x20 to 0x7F".
    std::string text = site.zeroAllowed ? hexByte(0) + " or " : std::string();
    text += hexByte(site.low);
    if (site.high == site.low + 1)
        text += " or " + hexByte(site.high);
    else if (site.high > site.low)
        text += " to " + hexByte(site.high);
    return text;
}

} // namespace

const char* faultMessage(ImageFault fault)
{
    switch (fault) {
    case ImageFault::Header:
        return "Data2 Error";
    case ImageFault::Reserved1:
        return "Data3 Error";
    case ImageFault::BaudRate:
        return "Data4 Error";
    case ImageFault::Reserved3:
        return "Data5 Error";
    case ImageFault::CharType:
        return "Data6 Error";
    case ImageFault::Reserved5:
        return "Data7 Error";
    case ImageFault::CommandMode:
        return "Data8 Error";
    case ImageFault::Reserved67:
        return "Data9 Error";
    case ImageFault::Passthru:
        return "Data10 Error";
    case ImageFault::UserCharCode:
        return "Data13 Error";
    }
    // Reached only for a value outside the enumerators.
    return "";
}

std::optional<ImageFaultSite> locateImageFault(const SettingsImage& image)
{
    // Fixed fields first, so a bad header is reported before any later byte.
    for (const ByteCheck& check : kFieldChecks)
        if (const std::optional<ImageFaultSite> site = failedCheck(image, check))
            return site;
    // Only the code byte of each record is checked; its pattern bytes may hold anything.
    for (int n = 0; n < kUserCharCount; ++n) {
        const ByteCheck code{ImageFault::UserCharCode,
                             ImageOffset::UserChars + kUserCharSize * static_cast<std::size_t>(n),
                             nullptr,
                             kFirstCharCode,
                             kLastCharCode,
                             true};
        if (const std::optional<ImageFaultSite> site = failedCheck(image, code))
            return site;
    }
    return std::nullopt;
}

std::optional<ImageFault> findImageFault(const SettingsImage& image)
{
    if (const std::optional<ImageFaultSite> site = locateImageFault(image))
        return site->fault;
    return std::nullopt;
}

std::string describeImageFault(const ImageFaultSite& site)
{
    // For example, "Data2 Error: byte 0 (header) is 0x09, must be 0xAA".
    return std::string(faultMessage(site.fault)) + ": byte " + std::to_string(site.offset) + " (" +
           fieldName(site) + ") is " + hexByte(site.value) + ", must be " + allowedValues(site);
}

void encodeImage(const WorkingValues& values, SettingsImage& image)
{
    namespace Off = ImageOffset;
    // Header and reserved bytes are written as constants, so those checks always pass on an
    // encoded image.
    image[Off::Header] = kImageHeader;
    for (const std::size_t reserved : kReservedBytes)
        image[reserved] = 0;
    // A list without a selection (-1) becomes 0xFF, which lies outside every range in
    // kFieldChecks, so such an image fails locateImageFault.
    image[Off::BaudRate] = lowByte(values.baudRate);
    image[Off::CharType] = lowByte(values.charType);
    image[Off::CommandMode] = lowByte(values.commandMode);
    std::copy(values.welcome1.begin(), values.welcome1.end(), image.begin() + Off::Welcome1);
    std::copy(values.welcome2.begin(), values.welcome2.end(), image.begin() + Off::Welcome2);
    image[Off::Passthru] = lowByte(values.passthru);
    // The table flattened by UserChars::toBytes: each record's code followed by its columns.
    const auto chars = UserChars::toBytes(values.userChars);
    std::copy(chars.begin(), chars.end(), image.begin() + Off::UserChars);
}

WorkingValues decodeImage(const SettingsImage& image)
{
    namespace Off = ImageOffset;
    WorkingValues values;
    // Sign-extended, so a stored 0xFF returns as -1.
    values.baudRate = signedAt(image, Off::BaudRate);
    values.charType = signedAt(image, Off::CharType);
    values.commandMode = signedAt(image, Off::CommandMode);
    values.passthru = signedAt(image, Off::Passthru);
    std::copy_n(image.begin() + Off::Welcome1, kWelcome1Length, values.welcome1.begin());
    std::copy_n(image.begin() + Off::Welcome2, kWelcome2Length, values.welcome2.begin());
    for (int n = 0; n < kUserCharCount; ++n) {
        const std::size_t at = Off::UserChars + kUserCharSize * static_cast<std::size_t>(n);
        values.userChars[static_cast<std::size_t>(n)] = UserChars::recordFromBytes(image.data() + at);
    }
    return values;
}

WorkingValues factoryDefaults()
{
    // The user-defined characters keep the WorkingValues default of all zero.
    WorkingValues values;
    values.charType = CommandLists::kDefaultCharType;
    values.commandMode = CommandLists::kDefaultCommandMode;
    values.baudRate = CommandLists::kDefaultBaudRate;
    values.passthru = CommandLists::kDefaultPassthru;
    std::copy_n(Welcome::kDefaultText1.begin(), kWelcome1Length, values.welcome1.begin());
    std::copy_n(Welcome::kDefaultText2.begin(), kWelcome2Length, values.welcome2.begin());
    return values;
}

SettingsImage factoryDefaultImage()
{
    // Zeroed first, so the tail that encodeImage leaves alone stays zero.
    SettingsImage image{};
    encodeImage(factoryDefaults(), image);
    return image;
}
