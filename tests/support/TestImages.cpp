/*
 * Builds settings images for tests. distinct fills every field from the variant number, so the
 * images of two variants, and the factory defaults, differ field by field. patched overwrites
 * chosen bytes of a copy of an image.
 */
#include "support/TestImages.h"

namespace TestImages {

SettingsImage distinct(int variant)
{
    const SettingsImage defaults = factoryDefaultImage();
    // For variant 3 the mask is 0x83, the character type 33, the command mode 7, the passthru 2
    // and the baud index 1.
    const auto v = static_cast<std::uint8_t>(variant);
    // Any default byte XOR a mask of its own per variant is neither the default nor another
    // variant's byte.
    const auto mask = static_cast<std::uint8_t>(0x80 | v);

    // Value-initialised, so any byte not set below stays zero.
    SettingsImage image{};
    image[ImageOffset::Header] = kImageHeader;
    image[ImageOffset::BaudRate] = v % 2;
    image[ImageOffset::CharType] = static_cast<std::uint8_t>(36 - v);
    image[ImageOffset::CommandMode] = static_cast<std::uint8_t>(10 - v);
    image[ImageOffset::Passthru] = static_cast<std::uint8_t>(1 + v % 2);
    // XOR with a mask that is never zero changes every byte from the start of message 1 through
    // the end of message 2.
    for (std::size_t at = ImageOffset::Welcome1; at < ImageOffset::Welcome2 + kWelcome2Length; ++at)
        image[at] = defaults[at] ^ mask;
    // The zero byte moves with the variant: variant 1 puts it at index 5 of message 1 and index 21
    // of message 2.
    image[ImageOffset::Welcome1 + 4 + v] = 0x00;
    image[ImageOffset::Welcome2 + 20 + v] = 0x00;
    for (std::size_t record = 0; record < kUserCharCount; ++record) {
        const std::size_t at = ImageOffset::UserChars + 6 * record;
        // The modulo keeps each code from 0x20 to 0x7F; for variant 1 the codes start at 0x29.
        image[at] = static_cast<std::uint8_t>(0x20 + (9 * v + record) % 0x60);
        for (std::size_t column = 1; column <= 5; ++column)
            image[at + column] = static_cast<std::uint8_t>(mask ^ (5 * record + column));
    }
    for (std::size_t i = 0; i < 4; ++i)
        image[ImageOffset::Tail + i] = static_cast<std::uint8_t>(0x10 * v + 1 + i);
    return image;
}

SettingsImage patched(SettingsImage image, const Patches& patches)
{
    for (const Patch& patch : patches)
        image[static_cast<std::size_t>(patch.offset)] = static_cast<std::uint8_t>(patch.value);
    return image;
}

} // namespace TestImages
