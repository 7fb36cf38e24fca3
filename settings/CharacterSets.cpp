#include "settings/CharacterSets.h"

#include "settings/CommandLists.h"

#include <iconv.h>

#include <algorithm>
#include <cstddef>
#include <mutex>

namespace CharacterSets {

namespace {

constexpr std::size_t kTypeCount = CommandLists::kCharacterTypes.size();

// In the order of the Character Type list. A national set takes its ISO 646 variant for the
// lower half; the upper half is the code page its entry names, or PC437 where it names none.
constexpr std::array<Tables, kTypeCount> kTables{{
    {"CP437", "CP437"},         // USA/EUROPE(Default)
    {"ISO646-FR", "CP437"},     // France
    {"ISO646-DE", "CP858"},     // Germany(PC858)
    {"ISO646-GB", "CP437"},     // U.K
    {"ISO646-DK", "CP437"},     // Denmark I
    {"ISO646-SE", "CP858"},     // Sweden(PC858)
    {"ISO646-IT", "CP858"},     // Italy(PC858)
    {"ISO646-ES", "CP858"},     // Spain(PC858)
    {"ISO646-JP", "SHIFT_JIS"}, // Japan: JIS X 0201 katakana at 0xA1..0xDF
    {"ISO646-NO", "CP858"},     // Norway(PC858)
    {"ISO646-DK", "CP437"},     // Denmark II
    {"CP852", "CP852"},         // Slavonic
    {"CP866", "CP866"},         // Russia(PC866)
    {"CP737", "CP737"},         // Greek
    {"CP852", "CP852"},         // Czech
    {"CP850", "CP850"},         // Latin
    {"CP860", "CP860"},         // Portuguese
    {"CP864", "CP864"},         // Arabic
    {"CP865", "CP865"},         // Nordic
    {"CP852", "CP852"},         // Croatia
    {"CP852", "CP852"},         // Bosnia
    {"CP852", "CP852"},         // Hungarian
    {"CP852", "CP852"},         // Romanian
    {"MIK", "MIK"},             // Bulgaria
    {"ISO646-FI", "CP437"},     // Finnish
    {"CP862", "CP862"},         // Turkish(PC862): the code page it names
    {"CP862", "CP862"},         // Hebrew(PC862)
    {"ISO646-DE", "CP1252"},    // Germany(WPC1252)
    {"ISO646-SE", "CP1252"},    // Sweden(WPC1252)
    {"ISO646-IT", "CP1252"},    // Italy(WPC1252)
    {"ISO646-ES", "CP1252"},    // Spain(WPC1252)
    {"ISO646-NO", "CP1252"},    // Norway(WPC1252)
    {"CP1251", "CP1251"},       // Russia(WPC1251)
    {"CP1254", "CP1254"},       // Turkish(WPC1254)
    {"CP1255", "CP1255"},       // Hebrew(WPC1255)
    {"CP852", "CP852"},         // Polish(PC852)
}};

std::size_t indexOf(std::int32_t charType)
{
    if (charType < 0 || static_cast<std::size_t>(charType) >= kTypeCount)
        return static_cast<std::size_t>(CommandLists::kDefaultCharType);
    return static_cast<std::size_t>(charType);
}

bool isControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

// Converts first..last of one table byte by byte; a byte the table does not define, and every
// byte of a table this system's iconv does not have, stays without a character.
void convert(const char* table, unsigned first, unsigned last, std::array<char32_t, 256>& characters)
{
    iconv_t converter = iconv_open("UTF-32LE", table);
    // iconv_open reports failure as (iconv_t)-1, which only a cast can name.
    if (converter == reinterpret_cast<iconv_t>(-1)) // NOLINT(performance-no-int-to-ptr)
        return;
    for (unsigned byte = first; byte <= last; ++byte) {
        char in = static_cast<char>(byte);
        unsigned char out[8] = {};
        char* inPointer = &in;
        char* outPointer = reinterpret_cast<char*>(out);
        std::size_t inLeft = 1;
        std::size_t outLeft = sizeof out;
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
        // A table that composes letters with the accents after them holds a letter back until the
        // flush.
        if (iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft) == static_cast<std::size_t>(-1) ||
            iconv(converter, nullptr, nullptr, &outPointer, &outLeft) == static_cast<std::size_t>(-1) ||
            sizeof out - outLeft != 4)
            continue;
        const auto c = static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
        if (!isControl(c))
            characters[byte] = c;
    }
    iconv_close(converter);
}

} // namespace

Tables tablesOf(std::int32_t charType)
{
    return kTables[indexOf(charType)];
}

const std::array<char32_t, 256>& charactersOf(std::int32_t charType)
{
    static std::array<std::array<char32_t, 256>, kTypeCount> sets;
    static std::array<std::once_flag, kTypeCount> converted;
    const std::size_t index = indexOf(charType);
    std::call_once(converted[index], [index] {
        std::array<char32_t, 256>& characters = sets[index];
        characters.fill(kNoCharacter);
        convert(kTables[index].lowerHalf, 0x00, 0x7F, characters);
        convert(kTables[index].upperHalf, 0x80, 0xFF, characters);
    });
    return sets[index];
}

std::optional<std::uint8_t> byteOf(std::int32_t charType, char32_t character)
{
    if (character == kNoCharacter)
        return std::nullopt;
    const std::array<char32_t, 256>& characters = charactersOf(charType);
    const auto found = std::find(characters.begin(), characters.end(), character);
    if (found == characters.end())
        return std::nullopt;
    return static_cast<std::uint8_t>(found - characters.begin());
}

} // namespace CharacterSets
