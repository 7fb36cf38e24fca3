#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The shape of the display and where each field lies in the 127-byte settings image.

// A row of the display is 20 character cells; a cell is 7 rows of 5 dots.
inline constexpr int kDisplayColumns = 20;
inline constexpr int kDotRows = 7;
inline constexpr int kDotColumns = 5;

inline constexpr std::size_t kImageSize = 127;
// Message 1 fills one row of the display, message 2 both.
inline constexpr std::size_t kWelcome1Length = kDisplayColumns;
inline constexpr std::size_t kWelcome2Length = 2 * kWelcome1Length;
inline constexpr int kUserCharCount = 9;
// A user-defined character is its code and then one byte per dot column.
inline constexpr std::size_t kUserCharSize = 1 + kDotColumns;

namespace ImageOffset {
inline constexpr std::size_t Header = 0;
inline constexpr std::size_t BaudRate = 2;
inline constexpr std::size_t CharType = 4;
inline constexpr std::size_t CommandMode = 6;
inline constexpr std::size_t Welcome1 = 7;
inline constexpr std::size_t Welcome2 = 27;
inline constexpr std::size_t Passthru = 68;
inline constexpr std::size_t UserChars = 69;
inline constexpr std::size_t Tail = 123;
} // namespace ImageOffset

inline constexpr std::size_t kTailLength = kImageSize - ImageOffset::Tail;

// The bytes between the settings that hold nothing; an image that passes its checks has zero in
// each.
inline constexpr std::array<std::size_t, 4> kReservedBytes{1, 3, 5, 67};

namespace ImageLayout {

enum class FieldKind
{
    Header,
    Reserved,
    Setting,
    Message,
    Tail,
    UserChar,
};

// count parts of length bytes each, one after the other.
struct Field
{
    FieldKind kind;
    std::string_view name;
    std::size_t offset;
    std::size_t length;
    int count = 1;
};

// In the order show describes the fields, after the header and the reserved bytes, which it does
// not show.
inline constexpr std::array<Field, 13> kFields{{
    {FieldKind::Header, "Header", ImageOffset::Header, 1},
    {FieldKind::Reserved, "Reserved byte", kReservedBytes[0], 1},
    {FieldKind::Reserved, "Reserved byte", kReservedBytes[1], 1},
    {FieldKind::Reserved, "Reserved byte", kReservedBytes[2], 1},
    {FieldKind::Reserved, "Reserved byte", kReservedBytes[3], 1},
    {FieldKind::Setting, "Character type", ImageOffset::CharType, 1},
    {FieldKind::Setting, "Command mode", ImageOffset::CommandMode, 1},
    {FieldKind::Setting, "Baud rate", ImageOffset::BaudRate, 1},
    {FieldKind::Setting, "Passthru mode", ImageOffset::Passthru, 1},
    {FieldKind::Message, "Welcome message 1", ImageOffset::Welcome1, kWelcome1Length},
    {FieldKind::Message, "Welcome message 2", ImageOffset::Welcome2, kWelcome2Length},
    {FieldKind::Tail, "Reserved tail", ImageOffset::Tail, kTailLength},
    {FieldKind::UserChar, "User-defined character", ImageOffset::UserChars, kUserCharSize, kUserCharCount},
}};

constexpr bool coversEveryByteOnce()
{
    std::array<int, kImageSize> owners{};
    for (const Field& field : kFields)
        for (std::size_t at = field.offset;
             at < field.offset + field.length * static_cast<std::size_t>(field.count); ++at) {
            if (at >= kImageSize)
                return false;
            ++owners[at];
        }
    for (const int owner : owners)
        if (owner != 1)
            return false;
    return true;
}
static_assert(coversEveryByteOnce());

// One part of a field, named as every report names it: a reserved byte by its offset
// ("Reserved byte 3"), a user-defined character by its number 1..9 ("User-defined character 2").
struct Part
{
    FieldKind kind;
    std::string name;
    std::size_t offset;
    std::size_t length;
    int number;
};

// Every part of every field, in the order of kFields.
const std::vector<Part>& parts();

} // namespace ImageLayout
