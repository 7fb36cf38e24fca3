/*
 * Checks the fixed-size settings image. Byte 0 is a 0xAA header, and bytes 2, 4, 6 and 68 hold the
 * baud, character type, command mode and pass-through indices. Bytes 7 to 26 and 27 to 66 hold the
 * two welcome texts, and bytes 69 to 122 hold nine 6-byte user character records. encodeImage and
 * decodeImage convert between WorkingValues and these bytes, and encodeImage leaves the tail from
 * byte 123 alone. findImageFault and locateImageFault check the bytes in a fixed order and report
 * only the first fault. faultMessage and describeImageFault turn that fault into text.
 */
#include "settings/SettingsImage.h"
#include "settings/UserCharTable.h"

#include <QtTest>

#include <algorithm>

namespace {

// One byte written over acceptedImage: its offset and the value to store.
struct Patch
{
    int offset = 0;
    int value = 0;
};
using Patches = QList<Patch>;
using IndexMember = std::int32_t WorkingValues::*;

// An all-zero image with only the header set passes every check, as the minimal image row shows.
// Each patch therefore tests a single byte against an otherwise valid base.
SettingsImage acceptedImage()
{
    SettingsImage image{};
    image[0] = 0xAA;
    return image;
}

// Sets each index to the top of its accepted range and fills both welcome texts with bytes that
// include 0x00 and 0xFF. It also adds records whose codes are 0x20, 0x7F and 0x00, so a round trip
// covers the boundaries.
WorkingValues richValues()
{
    WorkingValues values;
    values.baudRate = 1;
    values.charType = 35;
    values.commandMode = 9;
    values.passthru = 2;
    for (std::size_t i = 0; i < kWelcome1Length; ++i)
        values.welcome1[i] = static_cast<std::uint8_t>(0xF0 + i);
    values.welcome1[5] = 0x00;
    for (std::size_t i = 0; i < kWelcome2Length; ++i)
        values.welcome2[i] = static_cast<std::uint8_t>(0x30 + i);
    values.welcome2[39] = 0xFF;
    // The column bytes include values with bit 7 set, such as 0x80 and 0xFF.
    values.userChars[0] = {0x20, {0x80, 0x7F, 0x01, 0x40, 0xFF}};
    values.userChars[4] = {0x7F, {0x11, 0x22, 0x33, 0x44, 0x55}};
    values.userChars[8] = {0x00, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
    return values;
}

QByteArray bytesOf(const SettingsImage& image, std::size_t from, std::size_t count)
{
    // Copies count bytes starting at from, so a range compares against hex or text literals.
    return QByteArray(reinterpret_cast<const char*>(image.data() + from), static_cast<qsizetype>(count));
}

} // namespace

// The metatype declarations let Patch and the member pointer be QTest columns.
Q_DECLARE_METATYPE(Patch)
Q_DECLARE_METATYPE(IndexMember)

class TestSettingsImage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void faults_data();
    void faults();
    void faultSites_data();
    void faultSites();
    void indexMinusOneTravelsAsFF_data();
    void indexMinusOneTravelsAsFF();
    void decodeReversesEncode();
    void encodeWritesEveryByteButTheTail();
    void encodeOfDecodeReproducesAcceptedImage();
    void userCharRecordsLandAtTheirImageBytes();
    void factoryDefaultImageBytes();
    void factoryDefaultsMatchTheImage();
};

void TestSettingsImage::faults_data()
{
    QTest::addColumn<Patches>("patches");
    QTest::addColumn<QString>("message");

    auto row = [](const char* name, const Patches& patches, const char* message) {
        QTest::newRow(name) << patches << QString::fromLatin1(message);
    };
    row("minimal image", {}, "");
    row("header 0x55", {{0, 0x55}}, "Data2 Error");
    row("header 0x00", {{0, 0x00}}, "Data2 Error");
    row("byte 1 set", {{1, 0x01}}, "Data3 Error");
    row("baud 1", {{2, 1}}, "");
    row("baud 2", {{2, 2}}, "Data4 Error");
    row("baud 0xFF", {{2, 0xFF}}, "Data4 Error");
    row("byte 3 set", {{3, 0x80}}, "Data5 Error");
    row("char type 35", {{4, 35}}, "");
    row("char type 36", {{4, 36}}, "Data6 Error");
    // The row name treats byte 0x80 as negative, and the fault text allows only 0x00 to 0x23, so
    // it is rejected.
    row("char type 0x80 is negative", {{4, 0x80}}, "Data6 Error");
    row("char type 0xFF", {{4, 0xFF}}, "Data6 Error");
    row("byte 5 set", {{5, 0x01}}, "Data7 Error");
    row("command mode 9", {{6, 9}}, "");
    row("command mode 10", {{6, 10}}, "Data8 Error");
    row("command mode 0xFF", {{6, 0xFF}}, "Data8 Error");
    row("byte 67 set", {{67, 0x01}}, "Data9 Error");
    row("passthru 2", {{68, 2}}, "");
    row("passthru 3 has no list item", {{68, 3}}, "Data10 Error");
    row("passthru 9", {{68, 9}}, "Data10 Error");
    row("passthru 0xFF", {{68, 0xFF}}, "Data10 Error");
    // Welcome text bytes may hold any value.
    row("welcome bytes are not checked", {{7, 0x00}, {26, 0xFF}, {27, 0x80}, {66, 0x01}}, "");
    row("tail is not checked", {{123, 0xFF}, {126, 0x01}}, "");
    // A record with code 0 is accepted whatever its pattern bytes hold.
    row("code 0 with any pattern", {{69, 0x00}, {70, 0xFF}, {74, 0x80}}, "");
    row("code 0x20", {{69, 0x20}}, "");
    row("code 0x7F", {{117, 0x7F}}, "");
    // Record n's code sits at byte 69 + 6(n-1), so record 4 is at 87 and record 9 at 117. Codes
    // other than 0x00 and 0x20 to 0x7F are faults.
    row("code 0x1F", {{69, 0x1F}}, "Data13 Error");
    row("record 4 code 0x10", {{87, 0x10}}, "Data13 Error");
    row("record 9 code 0x80", {{117, 0x80}}, "Data13 Error");
    row("record 9 code 0xFF", {{117, 0xFF}}, "Data13 Error");
    // The checks run from the header through bytes 1, 2, 3, 4, 5, 6, 67 and 68 and then the
    // records. Only the first failing check is reported.
    row("header before all", {{0, 0x00}, {1, 1}, {68, 0xFF}, {69, 1}}, "Data2 Error");
    row("baud before char type", {{2, 5}, {4, 99}}, "Data4 Error");
    row("command mode before byte 67", {{6, 10}, {67, 1}}, "Data8 Error");
    row("byte 67 before passthru", {{67, 1}, {68, 3}}, "Data9 Error");
    row("passthru before records", {{68, 3}, {69, 1}}, "Data10 Error");
}

void TestSettingsImage::faults()
{
    QFETCH(Patches, patches);
    QFETCH(QString, message);

    SettingsImage image = acceptedImage();
    for (const Patch& patch : patches)
        image[static_cast<std::size_t>(patch.offset)] = static_cast<std::uint8_t>(patch.value);

    const std::optional<ImageFault> fault = findImageFault(image);
    // A fault-free image yields an empty string, which matches the rows whose expected message is
    // "".
    QCOMPARE(fault ? QString::fromLatin1(faultMessage(*fault)) : QString(), message);
}

// The byte, its value and what it may hold, after the message; the first fault only.
void TestSettingsImage::faultSites_data()
{
    QTest::addColumn<Patches>("patches");
    QTest::addColumn<QString>("description");

    auto row = [](const char* name, const Patches& patches, const char* description) {
        QTest::newRow(name) << patches << QString::fromLatin1(description);
    };
    row("header", {{0, 0x09}}, "Data2 Error: byte 0 (header) is 0x09, must be 0xAA");
    row("reserved byte 1", {{1, 0xFF}}, "Data3 Error: byte 1 (reserved) is 0xFF, must be 0x00");
    row("baud rate", {{2, 2}}, "Data4 Error: byte 2 (baud rate) is 0x02, must be 0x00 or 0x01");
    row("reserved byte 3", {{3, 0x80}}, "Data5 Error: byte 3 (reserved) is 0x80, must be 0x00");
    row("char type negative", {{4, 0x80}},
        "Data6 Error: byte 4 (character type) is 0x80, must be 0x00 to 0x23");
    row("reserved byte 5", {{5, 1}}, "Data7 Error: byte 5 (reserved) is 0x01, must be 0x00");
    row("command mode", {{6, 10}}, "Data8 Error: byte 6 (command mode) is 0x0A, must be 0x00 to 0x09");
    row("reserved byte 67", {{67, 1}}, "Data9 Error: byte 67 (reserved) is 0x01, must be 0x00");
    row("passthru", {{68, 3}}, "Data10 Error: byte 68 (pass-through mode) is 0x03, must be 0x00 to 0x02");
    row("record 1 code", {{69, 0x1F}},
        "Data13 Error: byte 69 (code of user-defined character 1) is 0x1F, must be 0x00 or 0x20 to 0x7F");
    // Record 1 has code 0x41 and record 2 has code 0x7F, both valid, and record 3 is 0. The first
    // bad code is record 4's.
    row("record 4 after good ones", {{69, 0x41}, {75, 0x7F}, {87, 0x10}},
        "Data13 Error: byte 87 (code of user-defined character 4) is 0x10, must be 0x00 or 0x20 to 0x7F");
    row("record 9 code", {{117, 0xFF}},
        "Data13 Error: byte 117 (code of user-defined character 9) is 0xFF, must be 0x00 or 0x20 to 0x7F");
    row("first of several", {{6, 0xFF}, {67, 1}, {117, 1}},
        "Data8 Error: byte 6 (command mode) is 0xFF, must be 0x00 to 0x09");
}

void TestSettingsImage::faultSites()
{
    QFETCH(Patches, patches);
    QFETCH(QString, description);

    SettingsImage image = acceptedImage();
    for (const Patch& patch : patches)
        image[static_cast<std::size_t>(patch.offset)] = static_cast<std::uint8_t>(patch.value);

    const std::optional<ImageFaultSite> site = locateImageFault(image);
    QVERIFY(site);
    QCOMPARE(QString::fromStdString(describeImageFault(*site)), description);
    // locateImageFault must report the same fault kind as findImageFault.
    QCOMPARE(site->fault, *findImageFault(image));
}

// An index of -1 is encoded as byte 0xFF. The checker rejects that byte, yet decodeImage reads it
// back as -1.
void TestSettingsImage::indexMinusOneTravelsAsFF_data()
{
    QTest::addColumn<IndexMember>("member");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("message");
    QTest::newRow("baud rate") << &WorkingValues::baudRate << 2 << "Data4 Error";
    QTest::newRow("char type") << &WorkingValues::charType << 4 << "Data6 Error";
    QTest::newRow("command mode") << &WorkingValues::commandMode << 6 << "Data8 Error";
    QTest::newRow("passthru") << &WorkingValues::passthru << 68 << "Data10 Error";
}

void TestSettingsImage::indexMinusOneTravelsAsFF()
{
    QFETCH(IndexMember, member);
    QFETCH(int, offset);
    QFETCH(QString, message);

    WorkingValues values = factoryDefaults();
    // A pointer to member sets the chosen index field of an otherwise default WorkingValues.
    values.*member = -1;
    SettingsImage image{};
    encodeImage(values, image);

    QCOMPARE(image[static_cast<std::size_t>(offset)], std::uint8_t{0xFF});
    QCOMPARE(QString::fromLatin1(faultMessage(*findImageFault(image))), message);
    QCOMPARE(decodeImage(image), values);
}

void TestSettingsImage::decodeReversesEncode()
{
    const WorkingValues values = richValues();
    SettingsImage image{};
    encodeImage(values, image);

    QVERIFY(!findImageFault(image));
    QCOMPARE(decodeImage(image), values);
}

// encodeImage overwrites bytes 0 to 122 regardless of what they held and leaves bytes 123 to 126
// unchanged. Encoding the same values twice gives the same bytes.
void TestSettingsImage::encodeWritesEveryByteButTheTail()
{
    SettingsImage fromZero{};
    encodeImage(richValues(), fromZero);

    SettingsImage overwritten;
    overwritten.fill(0xEE);
    encodeImage(richValues(), overwritten);

    QCOMPARE(bytesOf(overwritten, 0, 123), bytesOf(fromZero, 0, 123));
    QCOMPARE(bytesOf(overwritten, 123, 4), QByteArray(4, '\xEE'));
    QCOMPARE(bytesOf(fromZero, 123, 4), QByteArray(4, '\0'));

    SettingsImage again = overwritten;
    encodeImage(richValues(), again);
    QCOMPARE(again, overwritten);
}

// Fills every byte with i*37+11 and then sets valid header, reserved and index bytes. Each record
// code becomes 0x20 plus its offset mod 0x60; for example, byte 69 gets 0x65. Decoding and
// re-encoding must reproduce bytes 0 to 122, so decodeImage keeps every byte that encodeImage
// writes.
void TestSettingsImage::encodeOfDecodeReproducesAcceptedImage()
{
    SettingsImage image{};
    for (std::size_t i = 0; i < kImageSize; ++i)
        image[i] = static_cast<std::uint8_t>(i * 37 + 11);
    const std::uint8_t fields[][2] = {{0, 0xAA}, {1, 0}, {2, 1},  {3, 0}, {4, 17},
                                      {5, 0},    {6, 3}, {67, 0}, {68, 2}};
    for (const auto& field : fields)
        image[field[0]] = field[1];
    for (std::size_t code = 69; code <= 117; code += 6)
        image[code] = static_cast<std::uint8_t>(0x20 + code % 0x60);
    QVERIFY(!findImageFault(image));

    SettingsImage rebuilt;
    rebuilt.fill(0);
    encodeImage(decodeImage(image), rebuilt);
    // Only bytes 0 to 122 compare, because encodeImage does not write the tail.
    QCOMPARE(bytesOf(rebuilt, 0, 123), bytesOf(image, 0, 123));
}

void TestSettingsImage::userCharRecordsLandAtTheirImageBytes()
{
    WorkingValues values = factoryDefaults();
    UserCharRecord& first = values.userChars[0];
    first.code = 0x41;
    // setDot takes 1-based rows and columns.
    for (int row = 1; row <= kDotRows; ++row)
        for (int column = 1; column <= kDotColumns; ++column)
            UserChars::setDot(first, {row, column}, true);
    UserChars::setDot(values.userChars[8], {1, 1}, true);

    SettingsImage image{};
    encodeImage(values, image);

    // With every dot set, each column byte is 0x7F, using bits 0 to 6 only.
    QCOMPARE(bytesOf(image, 69, 6), QByteArray::fromHex("417F7F7F7F7F"));
    // Records 2 to 8 span 7 × 6 = 42 bytes and stay zero.
    QCOMPARE(bytesOf(image, 75, 42), QByteArray(42, '\0'));
    // Record 9 keeps code 0x00, yet its pattern is still written. Dot (1,1) is bit 6 of the first
    // column byte, 0x40.
    QCOMPARE(bytesOf(image, 117, 6), QByteArray::fromHex("004000000000"));
}

void TestSettingsImage::factoryDefaultImageBytes()
{
    const SettingsImage image = factoryDefaultImage();

    // The only nonzero bytes among 0 to 6 are the 0xAA header and a command mode of 1 at byte 6.
    QCOMPARE(bytesOf(image, 0, 7), QByteArray::fromHex("AA000000000001"));
    QCOMPARE(bytesOf(image, 7, 20), QByteArray::fromHex("2A2A2A2056464420444953504C415920202A2A2A"));
    QCOMPARE(bytesOf(image, 27, 40), QByteArray("**HAVE A NICE DAY AND THANK YOU**       "));
    QCOMPARE(bytesOf(image, 67, 2), QByteArray(2, '\0'));
    // All nine user character records and the tail are zero.
    QCOMPARE(bytesOf(image, 69, 54), QByteArray(54, '\0'));
    QCOMPARE(bytesOf(image, 123, 4), QByteArray(4, '\0'));
    QVERIFY(!findImageFault(image));
}

void TestSettingsImage::factoryDefaultsMatchTheImage()
{
    const WorkingValues defaults = factoryDefaults();
    QCOMPARE(defaults.charType, 0);
    QCOMPARE(defaults.commandMode, 1);
    QCOMPARE(defaults.baudRate, 0);
    QCOMPARE(defaults.passthru, 0);
    // The factory defaults must equal the decoded factory image, which keeps the two in step.
    QCOMPARE(decodeImage(factoryDefaultImage()), defaults);
}

QTEST_APPLESS_MAIN(TestSettingsImage)
#include "test_settings_image.moc"
