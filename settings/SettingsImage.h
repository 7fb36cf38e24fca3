#pragma once

#include "settings/ImageLayout.h"
#include "settings/UserCharTable.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// The whole configuration of a display as one 127-byte record (ImageLayout.h): what travels over
// the wire and what a .vfd file holds, byte for byte.
inline constexpr std::uint8_t kImageHeader = 0xAA;

using SettingsImage = std::array<std::uint8_t, kImageSize>;

// The values the pages edit, in the form the image carries them. The four list indices are
// signed: -1 is a list without a selection and travels as 0xFF.
struct WorkingValues
{
    std::int32_t charType = -1;
    std::int32_t commandMode = -1;
    std::int32_t baudRate = -1;
    std::int32_t passthru = -1;
    std::array<std::uint8_t, kWelcome1Length> welcome1{};
    std::array<std::uint8_t, kWelcome2Length> welcome2{};
    UserCharTable userChars{};

    friend bool operator==(const WorkingValues&, const WorkingValues&) = default;
};

// The first field of an image that fails its check, in the order the fields are checked.
enum class ImageFault
{
    Header,       // "Data2 Error"
    Reserved1,    // "Data3 Error"
    BaudRate,     // "Data4 Error"
    Reserved3,    // "Data5 Error"
    CharType,     // "Data6 Error"
    Reserved5,    // "Data7 Error"
    CommandMode,  // "Data8 Error"
    Reserved67,   // "Data9 Error"
    Passthru,     // "Data10 Error"
    UserCharCode, // "Data13 Error"
};

const char* faultMessage(ImageFault fault);

// Where an image fails its first check: the byte, what it holds, and what it may hold (low to
// high, or also zero where zeroAllowed).
struct ImageFaultSite
{
    ImageFault fault = ImageFault::Header;
    std::size_t offset = 0;
    std::uint8_t value = 0;
    std::uint8_t low = 0;
    std::uint8_t high = 0;
    bool zeroAllowed = false;
};

// Checks every field in order and returns the first fault, or nothing for an image that can be
// applied as a whole.
std::optional<ImageFaultSite> locateImageFault(const SettingsImage& image);
std::optional<ImageFault> findImageFault(const SettingsImage& image);

// The fault's message first, exactly, then the byte, e.g.
// "Data2 Error: byte 0 (header) is 0x09, must be 0xAA".
std::string describeImageFault(const ImageFaultSite& site);

// Writes bytes 0..122 from the working values; the reserved tail 123..126 is left as it is.
void encodeImage(const WorkingValues& values, SettingsImage& image);

// The working values an image carries. Meaningful only for an image without a fault.
WorkingValues decodeImage(const SettingsImage& image);

// What "Set All Default" puts into the pages, and the image built from it (tail zero).
WorkingValues factoryDefaults();
SettingsImage factoryDefaultImage();
