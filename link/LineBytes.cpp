/*
 * Turns a Command Mode index and two 20-byte rows into what a customer display is sent, and builds
 * the test pattern from the names of the two lists. The pattern goes from UTF-8 text
 * (testPatternText) to code points (charactersOf) to bytes of the Character Type (encoded), and
 * then through showTwoRows, which puts each command set's fixed bytes around the rows. Only the
 * Command Mode index is checked against its list here; the Character Type index is passed on as it
 * is.
 */
#include "link/LineBytes.h"

#include "settings/CharacterSets.h"
#include "settings/CommandLists.h"

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace LineBytes {

namespace {

// The switch casts a Command Mode index straight to this type, so the enumerators must stay in the
// order of CommandLists::kCommandModes; an index with no case here yields no bytes.
enum Mode : std::int32_t
{
    KX3310,
    Epson,
    UtcStandard,
    UtcEnhanced,
    Aedex,
    Adm788,
    Dsp800,
    Cd5220,
    Emax,
    LogicControl,
};

void add(std::vector<std::uint8_t>& bytes, std::initializer_list<std::uint8_t> more)
{
    bytes.insert(bytes.end(), more);
}

void add(std::vector<std::uint8_t>& bytes, const Row& row)
{
    bytes.insert(bytes.end(), row.begin(), row.end());
}

// An index outside the list gives an empty name. Only the first "(Default)" is removed, and any
// blank next to it stays.
std::string nameWithoutDefault(std::span<const std::string_view> list, std::int32_t index)
{
    constexpr std::string_view kDefault = "(Default)";
    std::string name(CommandLists::entry(list, index).value_or(std::string_view{}));
    if (const std::size_t at = name.find(kDefault); at != std::string::npos)
        name.erase(at, kDefault.size());
    return name;
}

// The characters of a UTF-8 text; a byte that begins no character stands for itself.
std::u32string charactersOf(std::string_view text)
{
    std::u32string characters;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length: below 0x80 one byte, 0xC0 to 0xDF two, 0xE0 to 0xEF
        // three, 0xF0 and up four; a stray continuation byte (0x80 to 0xBF) counts as one.
        const std::size_t length = lead < 0x80    ? 1
                                   : lead >= 0xF0 ? 4
                                   : lead >= 0xE0 ? 3
                                   : lead >= 0xC0 ? 2
                                                  : 1;
        // The lead keeps its low 7 minus length bits; for é, C3 A9: length 2, C3 & 1F = 03, then
        // (03 << 6) | 29 = E9.
        char32_t character = length == 1 ? lead : lead & (0x3F >> (length - 1));
        std::size_t j = 1;
        for (; j < length && i + j < text.size() && (static_cast<unsigned char>(text[i + j]) & 0xC0) == 0x80;
             ++j)
            character = (character << 6) | (static_cast<unsigned char>(text[i + j]) & 0x3F);
        // A sequence cut short by the end of the text or by a byte that does not continue it
        // becomes its lead byte, and the continuation bytes already read are passed over with it.
        if (j < length)
            character = lead;
        characters.push_back(character);
        i += j;
    }
    return characters;
}

// The first 20 characters, blank-padded.
Row encoded(std::int32_t charType, const std::u32string& characters)
{
    constexpr std::uint8_t kBlank = 0x20;
    constexpr std::uint8_t kQuestionMark = 0x3F;
    Row row{};
    row.fill(kBlank);
    // Characters past the twentieth are dropped, and a character with no byte in the set becomes a
    // question mark.
    for (std::size_t i = 0; i < characters.size() && i < row.size(); ++i)
        row[i] = CharacterSets::byteOf(charType, characters[i]).value_or(kQuestionMark);
    return row;
}

} // namespace

std::vector<std::uint8_t> showTwoRows(std::int32_t commandMode, const Row& row1, const Row& row2)
{
    // A Command Mode outside the list becomes the default before the cast, so the switch gets an
    // enumerator.
    if (!CommandLists::entry(CommandLists::kCommandModes, commandMode))
        commandMode = CommandLists::kDefaultCommandMode;
    std::vector<std::uint8_t> bytes;
    switch (static_cast<Mode>(commandMode)) {
    case KX3310:
        // Clear and home, then the first row wraps into the second.
        add(bytes, {0x0C});
        add(bytes, row1);
        add(bytes, row2);
        break;
    case Epson:
        add(bytes, {0x0C, 0x1F, 0x24, 0x01, 0x01});
        add(bytes, row1);
        add(bytes, {0x1F, 0x24, 0x01, 0x02});
        add(bytes, row2);
        break;
    case UtcStandard:
    case LogicControl:
        // Clear, overwrite mode (both may start in vertical scroll), then each row by position.
        add(bytes, {0x1F, 0x11, 0x10, 0x00});
        add(bytes, row1);
        add(bytes, {0x10, 0x14});
        add(bytes, row2);
        break;
    case UtcEnhanced:
        add(bytes, {0x1B, 0x75, 0x41});
        add(bytes, row1);
        add(bytes, {0x0D, 0x1B, 0x75, 0x42});
        add(bytes, row2);
        add(bytes, {0x0D});
        break;
    case Aedex:
    case Emax:
        add(bytes, {0x21, 0x23, 0x31});
        add(bytes, row1);
        add(bytes, {0x0D, 0x21, 0x23, 0x32});
        add(bytes, row2);
        add(bytes, {0x0D});
        break;
    case Adm788:
        add(bytes, {0x0C, 0x0E});
        add(bytes, row1);
        add(bytes, {0x0F});
        add(bytes, row2);
        break;
    case Dsp800:
        // Clear cells 1 to 40, then each row from its first cell.
        add(bytes, {0x04, 0x01, 0x43, 0x31, 0x58, 0x17, 0x04, 0x01, 0x50, 0x31, 0x17});
        add(bytes, row1);
        add(bytes, {0x04, 0x01, 0x50, 0x45, 0x17});
        add(bytes, row2);
        break;
    case Cd5220:
        add(bytes, {0x0C, 0x1B, 0x6C, 0x01, 0x01});
        add(bytes, row1);
        add(bytes, {0x1B, 0x6C, 0x01, 0x02});
        add(bytes, row2);
        break;
    }
    return bytes;
}

std::array<std::string, 2> testPatternText(std::int32_t commandMode, std::int32_t charType)
{
    const std::string names = nameWithoutDefault(CommandLists::kCommandModes, commandMode) + ' ' +
                              nameWithoutDefault(CommandLists::kCharacterTypes, charType);
    // Cut to a row's characters, not its bytes.
    std::size_t end = 0;
    // Each turn takes a lead byte and the continuation bytes after it: for "aé" (61 C3 A9), end
    // goes to 1, then to 3, so two characters keep three bytes.
    for (std::size_t count = 0; end < names.size() && count < kRowLength; ++count)
        do
            ++end;
        while (end < names.size() && (static_cast<unsigned char>(names[end]) & 0xC0) == 0x80);
    return {"12345678901234567890", names.substr(0, end)};
}

std::array<Row, 2> testPatternRows(std::int32_t commandMode, std::int32_t charType)
{
    const std::array<std::string, 2> text = testPatternText(commandMode, charType);
    // Both rows use the Character Type's set, the column numbers as well as the names.
    return {encoded(charType, charactersOf(text[0])), encoded(charType, charactersOf(text[1]))};
}

std::vector<std::uint8_t> showTestPattern(std::int32_t commandMode, std::int32_t charType)
{
    const std::array<Row, 2> rows = testPatternRows(commandMode, charType);
    return showTwoRows(commandMode, rows[0], rows[1]);
}

} // namespace LineBytes
