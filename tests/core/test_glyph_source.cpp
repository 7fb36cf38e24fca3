/*
 * Checks that CharacterSets maps a character type index and a byte to a Unicode code point, and
 * that GlyphSource turns that choice into a 5x7 dot glyph. The glyph comes from the installed dot
 * font, from the user-defined character table, or is the placeholder box. drawn renders any
 * DotGlyph as rows of '#' and '.', so a failed comparison prints two pictures. FontReader opens
 * the same font separately through FreeType, so glyphOf is checked against the font's own bitmap
 * rather than against hand-drawn expectations. Most cases are QtTest data rows run through one
 * slot each.
 */
#include "settings/CharacterSets.h"
#include "settings/CommandLists.h"
#include "settings/GlyphSource.h"
#include "tests/support/CharTypes.h"

#include <QtTest>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>

namespace {

using namespace CharTypes;

// Produces kRows lines of kColumns characters joined by '\n', with '#' for a lit dot.
// FontReader::glyph uses the same layout, so the two strings compare directly.
QString drawn(const DotGlyph& glyph)
{
    QStringList lines;
    for (int row = 0; row < DotGlyph::kRows; ++row) {
        QString line;
        for (int column = 0; column < DotGlyph::kColumns; ++column)
            line += glyph.isLit(row, column) ? QLatin1Char('#') : QLatin1Char('.');
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

// The installed 5x7 font read here on its own: its 7-row cell, from the top of the ascent.
class FontReader
{
public:
    // Leaves m_ready false if FreeType or the face fails to open. Otherwise it scans every fixed
    // strike and selects one whose height equals kRows. If several strikes match, the result of
    // the last selection decides m_ready.
    FontReader()
    {
        if (FT_Init_FreeType(&m_library) != 0 || FT_New_Face(m_library, LUMETRA_DOT_FONT, 0, &m_face) != 0)
            return;
        for (int i = 0; i < m_face->num_fixed_sizes; ++i)
            if (m_face->available_sizes[i].height == DotGlyph::kRows)
                m_ready = FT_Select_Size(m_face, i) == 0;
    }
    // The null checks cover a constructor that returned early. The face is released before the
    // library it was created from.
    ~FontReader()
    {
        if (m_face)
            FT_Done_Face(m_face);
        if (m_library)
            FT_Done_FreeType(m_library);
    }
    // Copying is deleted because each copy would release the same FreeType handles in its
    // destructor.
    FontReader(const FontReader&) = delete;
    FontReader& operator=(const FontReader&) = delete;

    bool ready() const { return m_ready; }

    // Renders c as a 1-bit monochrome bitmap and places it in an all-'.' kRows x kColumns grid.
    // Returns an empty string when the character cannot be loaded. Callers check ready() first.
    QString glyph(char32_t c) const
    {
        if (FT_Load_Char(m_face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0)
            return {};
        const FT_GlyphSlot slot = m_face->glyph;
        // The ascender is in 26.6 fixed point, so >>6 gives whole pixels. Subtracting bitmap_top
        // makes grid row 0 the top of the ascent. For example, an ascender of 7 and a bitmap_top
        // of 5 put the glyph's first bitmap row at grid row 2.
        const int top = static_cast<int>(m_face->size->metrics.ascender >> 6) - slot->bitmap_top;
        QStringList lines(DotGlyph::kRows, QString(DotGlyph::kColumns, QLatin1Char('.')));
        for (unsigned y = 0; y < slot->bitmap.rows; ++y)
            for (unsigned x = 0; x < slot->bitmap.width; ++x) {
                // Monochrome rows pack eight pixels per byte, most significant bit first, and
                // pitch bytes apart. For example, x = 10 reads byte 1 of the row and tests mask
                // 0x80 >> 2 = 0x20.
                const unsigned char bits =
                    slot->bitmap.buffer[y * static_cast<unsigned>(slot->bitmap.pitch) + x / 8];
                if (bits & (0x80 >> (x % 8)))
                    lines[top + static_cast<int>(y)][slot->bitmap_left + static_cast<int>(x)] =
                        QLatin1Char('#');
            }
        // Gives the same string shape as drawn(), which lets glyphsAreTheFontsOwn compare the two.
        return lines.join(QLatin1Char('\n'));
    }

private:
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
    // Becomes true only after a kRows-high strike was selected successfully.
    bool m_ready = false;
};

// User character numbers are 1-based, so number 3 fills index 2. Every other record stays
// value-initialised, with code 0.
UserCharTable tableWith(int number, std::uint8_t code, std::array<std::uint8_t, 5> columns)
{
    UserCharTable table{};
    table[static_cast<std::size_t>(number - 1)] = {code, columns};
    return table;
}

} // namespace

class TestGlyphSource : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void characters_data();
    void characters();
    void everyEntryHasBothHalves();
    void glyphsAreTheFontsOwn_data();
    void glyphsAreTheFontsOwn();
    void missingCharactersShowTheBox_data();
    void missingCharactersShowTheBox();
    void userCharacterReplacesItsCode();
};

// Each row gives a character type index, a byte and the expected code point. Some indices use
// named CharTypes constants and others are bare numbers.
void TestGlyphSource::characters_data()
{
    QTest::addColumn<int>("charType");
    QTest::addColumn<int>("byte");
    QTest::addColumn<uint>("character");
    // kNoCharacter marks bytes that have no character in the chosen set.
    constexpr auto none = static_cast<uint>(CharacterSets::kNoCharacter);
    QTest::newRow("USA 0x80 is PC437's C cedilla") << kUsa << 0x80 << 0xC7u;
    QTest::newRow("U.K 0x23 is the pound sign") << kUk << 0x23 << 0xA3u;
    QTest::newRow("France 0x40 is a grave") << 1 << 0x40 << 0xE0u;
    QTest::newRow("Germany(PC858) 0x5B is A umlaut") << kGermanyPc858 << 0x5B << 0xC4u;
    QTest::newRow("Germany(PC858) 0xD5 is the euro of PC858") << kGermanyPc858 << 0xD5 << 0x20ACu;
    QTest::newRow("Spain(PC858) 0x5C is N tilde") << 7 << 0x5C << 0xD1u;
    QTest::newRow("Japan 0x5C is the yen sign") << kJapan << 0x5C << 0xA5u;
    QTest::newRow("Japan 0xB1 is katakana a") << kJapan << 0xB1 << 0xFF71u;
    QTest::newRow("Russia(PC866) 0x80 is Cyrillic A") << kRussiaPc866 << 0x80 << 0x410u;
    QTest::newRow("Greek 0x80 is Alpha") << 13 << 0x80 << 0x391u;
    QTest::newRow("Bulgaria 0x80 is Cyrillic A") << 23 << 0x80 << 0x410u;
    QTest::newRow("Hebrew(PC862) 0x80 is alef") << 26 << 0x80 << 0x5D0u;
    QTest::newRow("Germany(WPC1252) 0x80 is the euro") << kGermanyWpc1252 << 0x80 << 0x20ACu;
    QTest::newRow("Russia(WPC1251) 0xC0 is Cyrillic A") << 32 << 0xC0 << 0x410u;
    QTest::newRow("Turkish(WPC1254) 0xF0 is g breve") << 33 << 0xF0 << 0x11Fu;
    QTest::newRow("Hebrew(WPC1255) 0xE0 is alef") << 34 << 0xE0 << 0x5D0u;
    QTest::newRow("Polish(PC852) 0xA5 is a ogonek") << 35 << 0xA5 << 0x105u;
    // A control code, a hole in Windows-1252 and a Shift_JIS lead byte all give no character.
    QTest::newRow("a control code is no character") << kUsa << 0x00 << none;
    QTest::newRow("a byte WPC1252 leaves out") << kGermanyWpc1252 << 0x81 << none;
    QTest::newRow("a lead byte of Shift_JIS") << kJapan << 0x81 << none;
    // Both -1 and the out-of-range 36 fall back to the default set. Byte 0x80 then gives the same
    // 0xC7 as the USA row.
    QTest::newRow("no selection is the default set") << -1 << 0x80 << 0xC7u;
    QTest::newRow("an index past the list is the default set") << 36 << 0x80 << 0xC7u;
}

void TestGlyphSource::characters()
{
    QFETCH(int, charType);
    QFETCH(int, byte);
    QFETCH(uint, character);
    QCOMPARE(static_cast<uint>(CharacterSets::characterOf(charType, static_cast<std::uint8_t>(byte))),
             character);
}

// A table name iconv does not know would leave a whole half without characters.
void TestGlyphSource::everyEntryHasBothHalves()
{
    // Walks every entry of CommandLists::kCharacterTypes by index, so an added entry is checked
    // without changing this test. The entry text is the failure message.
    for (std::int32_t type = 0; type < static_cast<std::int32_t>(CommandLists::kCharacterTypes.size());
         ++type) {
        const QByteArray entry(CommandLists::kCharacterTypes[static_cast<std::size_t>(type)].data());
        // In every set, the bytes 'A' to 'Z' must map to the same letters.
        for (char32_t letter = U'A'; letter <= U'Z'; ++letter)
            QVERIFY2(CharacterSets::characterOf(type, static_cast<std::uint8_t>(letter)) == letter, entry);
        int upper = 0;
        // This counts how many of the 96 bytes from 0xA0 to 0xFF have a character. A set may leave
        // some of them out, but at least 60 must map.
        for (int byte = 0xA0; byte <= 0xFF; ++byte)
            upper += CharacterSets::characterOf(type, static_cast<std::uint8_t>(byte)) !=
                     CharacterSets::kNoCharacter;
        QVERIFY2(upper >= 60, entry);
    }
}

void TestGlyphSource::glyphsAreTheFontsOwn_data()
{
    QTest::addColumn<int>("charType");
    QTest::addColumn<int>("byte");
    QTest::newRow("A") << kUsa << 0x41;
    // g reaches below the baseline, so this row checks that the lower rows of the cell line up
    // with the font.
    QTest::newRow("g, with its descender") << kUsa << 0x67;
    QTest::newRow("pound sign in U.K") << kUk << 0x23;
    QTest::newRow("a umlaut in Germany(PC858)") << kGermanyPc858 << 0x7B;
    QTest::newRow("Cyrillic Zhe in Russia(PC866)") << kRussiaPc866 << 0x86;
}

void TestGlyphSource::glyphsAreTheFontsOwn()
{
    QFETCH(int, charType);
    QFETCH(int, byte);
    // A fresh FontReader is opened for each row. If the font or its 7-row strike is missing, the
    // row fails at once.
    const FontReader font;
    QVERIFY(font.ready());
    const auto b = static_cast<std::uint8_t>(byte);
    // The expected picture is the font's glyph for whatever characterOf chooses. glyphOf must
    // therefore agree with both the mapping and the font cell.
    const QString expected = font.glyph(CharacterSets::characterOf(charType, b));
    // A blank expected picture would let a blank glyph pass, so at least one dot must be lit.
    QVERIFY(expected.contains(QLatin1Char('#')));
    QCOMPARE(drawn(GlyphSource::glyphOf(charType, b, UserCharTable{})), expected);
}

void TestGlyphSource::missingCharactersShowTheBox_data()
{
    QTest::addColumn<int>("charType");
    QTest::addColumn<int>("byte");
    QTest::newRow("zero byte") << kUsa << 0x00;
    QTest::newRow("control code") << kUsa << 0x1B;
    QTest::newRow("byte the code page leaves out") << kGermanyWpc1252 << 0x81;
    // characters_data maps this byte to katakana U+FF71. Because the font has no glyph for it, a
    // mapped character can still show the box.
    QTest::newRow("katakana, not in the font") << kJapan << 0xB1;
    QTest::newRow("Arabic letter, not in the font") << kArabic << 0xA8;
}

void TestGlyphSource::missingCharactersShowTheBox()
{
    QFETCH(int, charType);
    QFETCH(int, byte);
    const DotGlyph glyph = GlyphSource::glyphOf(charType, static_cast<std::uint8_t>(byte), UserCharTable{});
    // Compares the drawn pictures so that a mismatch prints both grids.
    QCOMPARE(drawn(glyph), drawn(GlyphSource::kPlaceholder));
    // The box must differ from the glyph of 0x20, so a missing character is visible rather than
    // blank.
    QVERIFY(glyph != GlyphSource::glyphOf(charType, 0x20, UserCharTable{}));
}

void TestGlyphSource::userCharacterReplacesItsCode()
{
    // A diagonal with bit 7 set in one column: bit 7 is no dot.
    const UserCharTable table = tableWith(3, 0x41, {0x40, 0xA0, 0x10, 0x08, 0x04});
    // Each column byte supplies the column's dots with bit 6 as the top row. For example, 0x40
    // lights row 1 of column 1, and 0xA0, with bit 7 ignored, is 0x20 and lights row 2 of column
    // 2.
    const QString diagonal = QStringLiteral("#....\n.#...\n..#..\n...#.\n....#\n.....\n.....");
    // The user character replaces byte 0x41 whatever the character type is. Byte 0x42 has no
    // record, so it keeps its normal glyph.
    for (std::int32_t type : {kUsa, kJapan, kRussiaPc866, kGermanyWpc1252}) {
        QCOMPARE(drawn(GlyphSource::glyphOf(type, 0x41, table)), diagonal);
        QCOMPARE(GlyphSource::glyphOf(type, 0x42, table), GlyphSource::glyphOf(type, 0x42, UserCharTable{}));
    }
    // userCharFor reports the 1-based record number, here 3.
    QCOMPARE(GlyphSource::userCharFor(0x41, table), std::optional<int>(3));

    // Characters without a code replace nothing, not even the zero byte.
    QCOMPARE(GlyphSource::glyphOf(kUsa, 0x00, table), GlyphSource::kPlaceholder);
    // The records left at code 0 in tableWith do not claim byte 0x00.
    QCOMPARE(GlyphSource::userCharFor(0x00, table), std::nullopt);

    UserCharTable twice = table;
    // Record 8 (index 7) now shares code 0x41 with record 3.
    twice[7] = {0x41, {0x7F, 0, 0, 0, 0}};
    // When two records share a code, the higher-numbered record wins for both the number and the
    // glyph. Its column byte 0x7F lights all seven rows of column 1.
    QCOMPARE(GlyphSource::userCharFor(0x41, twice), std::optional<int>(8));
    QCOMPARE(drawn(GlyphSource::glyphOf(kUsa, 0x41, twice)),
             QStringLiteral("#....\n#....\n#....\n#....\n#....\n#....\n#...."));
}

QTEST_APPLESS_MAIN(TestGlyphSource)
#include "test_glyph_source.moc"
