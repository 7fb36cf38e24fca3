// lumetra-dotfont FONT OUTPUT: writes the C++ table of settings/DotFont.h with the glyph of every
// character that some entry of the Character Type list shows, read from a 5 x 7 bitmap font.
//
// The font's character cell is the display's: its top row is the font's ascent and its bottom row
// the descent, column 0 the pen position. A glyph that reaches outside the cell is cut to it.
#include "settings/CharacterSets.h"
#include "settings/CommandLists.h"
#include "settings/DotGlyph.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

// Collects each distinct character that any character type maps some byte to; the set removes
// duplicates across types and orders the table by code point.
std::set<char32_t> charactersShown()
{
    std::set<char32_t> characters;
    for (std::int32_t type = 0; type < static_cast<std::int32_t>(CommandLists::kCharacterTypes.size());
         ++type)
        for (unsigned byte = 0; byte <= 0xFF; ++byte) {
            const char32_t c = CharacterSets::characterOf(type, static_cast<std::uint8_t>(byte));
            if (c != CharacterSets::kNoCharacter)
                characters.insert(c);
        }
    return characters;
}

// Only a bitmap strike of exactly kColumns by kRows is accepted; a font without one makes the tool
// fail.
bool selectCellSize(FT_Face face)
{
    for (int i = 0; i < face->num_fixed_sizes; ++i)
        if (face->available_sizes[i].width == DotGlyph::kColumns &&
            face->available_sizes[i].height == DotGlyph::kRows)
            return FT_Select_Size(face, i) == 0;
    return false;
}

// Counts the lit pixels that fall outside the cell.
int toGlyph(const FT_GlyphSlot slot, int ascent, DotGlyph& glyph)
{
    int cut = 0;
    const FT_Bitmap& bitmap = slot->bitmap;
    for (unsigned y = 0; y < bitmap.rows; ++y) {
        // pitch can be larger than the row's width in bytes, so each row starts pitch bytes after
        // the one before.
        const unsigned char* line = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
        for (unsigned x = 0; x < bitmap.width; ++x) {
            // Mono bitmaps pack eight pixels per byte with the most significant bit first: pixel x
            // is bit 7 - x % 8 of byte x / 8.
            if (!((line[x / 8] >> (7 - x % 8)) & 1))
                continue;
            // bitmap_top counts rows from the baseline up to the bitmap's top, so font row y lands
            // at cell row ascent - bitmap_top + y; with ascent 6 and bitmap_top 6, row 0 goes to
            // cell row 0.
            const int row = ascent - slot->bitmap_top + static_cast<int>(y);
            const int column = slot->bitmap_left + static_cast<int>(x);
            if (row < 0 || row >= DotGlyph::kRows || column < 0 || column >= DotGlyph::kColumns)
                ++cut;
            else
                glyph.setLit(row, column);
        }
    }
    return cut;
}

// Formats one line of the table: the code point in hex, then the glyph's seven row values.
std::string entryLine(char32_t c, const DotGlyph& glyph)
{
    char line[96];
    std::snprintf(line, sizeof line,
                  "    {0x%04X, {{0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X}}},\n",
                  static_cast<unsigned>(c), glyph.rows[0], glyph.rows[1], glyph.rows[2], glyph.rows[3],
                  glyph.rows[4], glyph.rows[5], glyph.rows[6]);
    return line;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "Usage: lumetra-dotfont FONT OUTPUT\n");
        return 2;
    }
    const char* fontPath = argv[1];
    const char* outputPath = argv[2];

    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, fontPath, 0, &face) != 0) {
        std::fprintf(stderr, "lumetra-dotfont: cannot read the font %s\n", fontPath);
        FT_Done_FreeType(library);
        return 1;
    }
    if (!selectCellSize(face)) {
        std::fprintf(stderr, "lumetra-dotfont: %s has no %d x %d bitmaps\n", fontPath, DotGlyph::kColumns,
                     DotGlyph::kRows);
        FT_Done_Face(face);
        FT_Done_FreeType(library);
        return 1;
    }
    // The ascender is in 26.6 fixed point, so shifting right by 6 gives whole pixels: 448 becomes
    // 7.
    const int ascent = static_cast<int>(face->size->metrics.ascender >> 6);

    std::ostringstream table;
    std::size_t count = 0;
    std::size_t missing = 0;
    int cut = 0;
    for (const char32_t c : charactersShown()) {
        const FT_UInt index = FT_Get_Char_Index(face, c);
        // A character counts as missing if the font has no glyph for it, loading fails, or the
        // bitmap is not one bit per pixel, the only layout toGlyph reads.
        if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0 ||
            face->glyph->bitmap.pixel_mode != FT_PIXEL_MODE_MONO) {
            ++missing;
            continue;
        }
        DotGlyph glyph;
        // cut adds up the dots dropped across all glyphs, for the summary printed at the end.
        cut += toGlyph(face->glyph, ascent, glyph);
        table << entryLine(c, glyph);
        ++count;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    // The output is opened only after the font has been fully read, so an unreadable font leaves
    // any earlier output file untouched.
    std::ofstream output(outputPath, std::ios::binary | std::ios::trunc);
    output << "// Written by lumetra-dotfont from " << fontPath << "; not to be edited.\n"
           << "#include \"settings/DotFont.h\"\n\n"
           << "namespace DotFont {\n\n"
           << "const Entry kGlyphs[] = {\n"
           << table.str() << "};\n\n"
           << "const std::size_t kGlyphCount = " << count << ";\n\n"
           << "} // namespace DotFont\n";
    output.close();
    // Checked after close, so a failure while flushing is caught too; the partial file is then
    // removed.
    if (!output) {
        std::fprintf(stderr, "lumetra-dotfont: cannot write %s\n", outputPath);
        std::remove(outputPath);
        return 1;
    }
    std::printf("lumetra-dotfont: %zu glyphs; %zu characters the font does not have; %d dots cut\n", count,
                missing, cut);
    return 0;
}
