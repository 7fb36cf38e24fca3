// A character written into a welcome message: the byte its set shows it with, found in the same
// iconv tables the preview draws from.
#include "settings/CharacterSets.h"
#include "settings/CommandLists.h"
#include "tests/support/CharTypes.h"

#include <QtTest>

namespace {

using namespace CharTypes;

} // namespace

class TestCharacterSetEncoding : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void byteOfACharacter_data()
    {
        QTest::addColumn<int>("charType");
        QTest::addColumn<uint>("character");
        QTest::addColumn<int>("byte"); // -1: the set cannot show it

        // U.K puts the pound at 0x23, the number sign's place, so # itself has no byte in that
        // set.
        QTest::newRow("U.K pound: the national set's byte, not PC437's") << int(kUk) << uint(U'£') << 0x23;
        QTest::newRow("USA pound: PC437") << int(kUsa) << uint(U'£') << 0x9C;
        QTest::newRow("U.K has no number sign") << int(kUk) << uint(U'#') << -1;
        QTest::newRow("Germany(PC858) A umlaut: DIN 66003") << int(kGermanyPc858) << uint(U'Ä') << 0x5B;
        QTest::newRow("Germany(WPC1252) euro") << int(kGermanyWpc1252) << uint(U'€') << 0x80;
        QTest::newRow("USA has no euro") << int(kUsa) << uint(U'€') << -1;
        QTest::newRow("Russia(PC866) Zhe") << int(kRussiaPc866) << uint(U'Ж') << 0x86;
        QTest::newRow("Russia(WPC1251) Zhe") << int(kRussiaWpc1251) << uint(U'Ж') << 0xC6;
        QTest::newRow("Japan yen at the backslash") << int(kJapan) << uint(U'¥') << 0x5C;
        QTest::newRow("Japan katakana A") << int(kJapan) << uint(U'ｱ') << 0xB1;
        QTest::newRow("a tab is no character") << int(kUsa) << uint(U'\t') << -1;
        QTest::newRow("the replacement character is no byte")
            << int(kUsa) << uint(CharacterSets::kNoCharacter) << -1;
        // The fallback to the default set puts the pound at the USA byte, 0x9C.
        QTest::newRow("an index outside the list is the default set") << 99 << uint(U'£') << 0x9C;
    }

    void byteOfACharacter()
    {
        QFETCH(int, charType);
        QFETCH(uint, character);
        QFETCH(int, byte);
        const std::optional<std::uint8_t> found =
            CharacterSets::byteOf(charType, static_cast<char32_t>(character));
        // An empty optional compares as -1, the value the rows use for a character the set cannot
        // show.
        QCOMPARE(found ? int(*found) : -1, byte);
    }

    // Writing what a byte shows gives a byte that shows the same, in every set: the lowest such.
    void everyShownCharacterComesBack()
    {
        // Walks all 256 bytes of every set in the list and skips bytes that show no character.
        for (std::int32_t charType = 0; charType < std::int32_t(CommandLists::kCharacterTypes.size());
             ++charType)
            for (int byte = 0; byte < 256; ++byte) {
                const char32_t character = CharacterSets::characterOf(charType, std::uint8_t(byte));
                if (character == CharacterSets::kNoCharacter)
                    continue;
                const std::optional<std::uint8_t> written = CharacterSets::byteOf(charType, character);
                // Where two bytes show the same character, byteOf must give the lower one, so the
                // written byte is never above the byte it was read from.
                QVERIFY2(written && *written <= byte &&
                             CharacterSets::characterOf(charType, *written) == character,
                         qPrintable(QStringLiteral("set %1, byte 0x%2").arg(charType).arg(byte, 2, 16)));
            }
    }
};

QTEST_APPLESS_MAIN(TestCharacterSetEncoding)
#include "test_character_set_encoding.moc"
