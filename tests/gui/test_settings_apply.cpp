/*
 * Checks how the setup window takes a settings image held in memory. ApplyImage checks the image
 * and then takes one of two paths. It may reject the image with one warning box, leaving every
 * page and the window's image buffer as they were. Otherwise it fills the command, welcome and
 * user-character pages and the globals they share (g_strWelcome1, g_strWelcome2, g_UserChars,
 * g_nCurChar). BuildImage reads the pages back into the buffer, which the tests compare byte for
 * byte. Each test starts from the window init() prepares, with images from firstImage(),
 * secondImage() and patches that TestImages::patched applies to them.
 */
#include "app/CSetupDlg.h"
#include "controls/CDotButton.h"
#include "pages/CCommandPage.h"
#include "pages/CUserCharPage.h"
#include "pages/CWelcomePage.h"
#include "res/ControlIds.h"
#include "res/TemplateBuilder.h"
#include "settings/SettingsImage.h"
#include "settings/UserCharTable.h"
#include "settings/WelcomeBuffers.h"
#include "support/TestImages.h"
#include "support/WindowState.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <optional>
#include <string>

using namespace WindowState;

namespace {

using TestImages::patched;
using TestImages::Patches;

// One user character as the image lays it out: a code byte, then five pattern bytes.
struct Record
{
    std::uint8_t code;
    std::array<std::uint8_t, 5> columns;
};

void putRecords(SettingsImage& image, const std::array<Record, 9>& records)
{
    for (std::size_t r = 0; r < records.size(); ++r) {
        // Record r starts at 69 + 6r, so the nine records fill bytes 69 to 122; record 2, for
        // example, has its code at 81 and its columns at 82 to 86.
        const std::size_t at = 69 + 6 * r;
        image[at] = records[r].code;
        std::copy(records[r].columns.begin(), records[r].columns.end(), image.begin() + at + 1);
    }
}

// The image the window holds before each test.
SettingsImage firstImage()
{
    return TestImages::distinct(1);
}

// A valid image that differs from firstImage() in every field, so that any field applied before a
// fault shows up.
SettingsImage secondImage()
{
    // Starting from zero keeps bytes 1, 3, 5 and 67 at 0, which the rejection rows show is
    // required.
    SettingsImage image{};
    image[0] = 0xAA;
    image[2] = 0;
    image[4] = 3;
    image[6] = 0;
    image[68] = 1;
    // The explicit length keeps the NUL after "Hi there" in the string; it lands at image byte 15
    // and shows as an empty cell.
    const std::string text1("Hi there\0VFD world!!", 20);
    std::copy(text1.begin(), text1.end(), image.begin() + 7);
    for (std::size_t i = 0; i < 40; ++i)
        image[27 + i] = static_cast<std::uint8_t>(0x05 + 6 * i);
    // Cells 1 and 2 become 0x00 and 0xFF, so the hex view meets an empty cell and the top value.
    image[27 + 1] = 0x00;
    image[27 + 2] = 0xFF;
    // Record 3, code 0x7E, is the current character after init(); record 7 has code 0 yet still a
    // pattern in its columns.
    putRecords(image, {{{0x61, {0x1F, 0x1F, 0x1F, 0x1F, 0x1F}},
                        {0x62, {0x22, 0x22, 0x22, 0x22, 0x22}},
                        {0x7E, {0x2A, 0x15, 0x2A, 0x15, 0x2A}},
                        {0x64, {0x11, 0x22, 0x33, 0x44, 0x55}},
                        {0x65, {0x01, 0x01, 0x01, 0x01, 0x01}},
                        {0x66, {0x02, 0x02, 0x02, 0x02, 0x02}},
                        {0x00, {0x03, 0x03, 0x03, 0x03, 0x03}},
                        {0x68, {0x04, 0x04, 0x04, 0x04, 0x04}},
                        {0x69, {0x05, 0x05, 0x05, 0x05, 0x05}}}});
    image[123] = 0x0A;
    image[124] = 0x0B;
    image[125] = 0x0C;
    image[126] = 0x0D;
    return image;
}

QString hexCell(std::uint8_t byte)
{
    // Zero shows as an empty cell, anything else as two upper-case hex digits: 0x05 as "05".
    return byte == 0 ? QString() : QString::asprintf("%02X", byte);
}

} // namespace

class TestSettingsApply : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void rejectedImageChangesNothing_data();
    void rejectedImageChangesNothing();
    void acceptedImageRefreshesEveryPage();
    void acceptedImageComesBackThroughBuild_data();
    void acceptedImageComesBackThroughBuild();
    void currentCharWithoutCodeEmptiesCodeField();
    void welcomeCellsFollowTheirMode();
    void buildIsRepeatableAndKeepsTheTail();

private:
    // A fresh window for each test function and data row, far from its defaults: message 1 in
    // ASCII, character 3 current, firstImage() applied.
    std::optional<Session> m_session;
};

void TestSettingsApply::init()
{
    Session& session = m_session.emplace();
    // Two clicks on Next move the current character from 1 to 3.
    Control<QRadioButton>(&session.window.welcomePage(), WelcomeId::Ascii1)->click();
    auto* next = Control<QPushButton>(&session.window.userCharPage(), UserCharId::Next);
    next->click();
    next->click();
    QVERIFY(session.window.ApplyImage(firstImage()));
    QCOMPARE(g_nCurChar, 3);
    QVERIFY(session.messages.boxes().empty());
}

void TestSettingsApply::cleanup()
{
    m_session.reset();
}

void TestSettingsApply::rejectedImageChangesNothing_data()
{
    QTest::addColumn<Patches>("patches");
    QTest::addColumn<QString>("message");

    const auto row = [](const char* name, const Patches& patches, const char* message) {
        QTest::newRow(name) << patches << QString::fromLatin1(message);
    };
    // Each row patches secondImage() and names the one warning expected. Together with the
    // accepted rows of acceptedImageComesBackThroughBuild_data they fix the valid ranges: baud 0
    // to 1, character type 0 to 35, command mode 0 to 9, passthru 0 to 2.
    row("header 0x55", {{0, 0x55}}, "Data2 Error");
    row("header 0x00", {{0, 0x00}}, "Data2 Error");
    row("byte 1 not 0", {{1, 0x01}}, "Data3 Error");
    row("baud rate 2", {{2, 2}}, "Data4 Error");
    row("baud rate 0xFF", {{2, 0xFF}}, "Data4 Error");
    row("byte 3 not 0", {{3, 0x80}}, "Data5 Error");
    row("char type 36", {{4, 36}}, "Data6 Error");
    row("char type 0x80 is negative", {{4, 0x80}}, "Data6 Error");
    row("char type 0xFF", {{4, 0xFF}}, "Data6 Error");
    row("byte 5 not 0", {{5, 0x01}}, "Data7 Error");
    row("command mode 10", {{6, 10}}, "Data8 Error");
    row("command mode 0xFF", {{6, 0xFF}}, "Data8 Error");
    row("byte 67 not 0", {{67, 0x01}}, "Data9 Error");
    row("passthru 3", {{68, 3}}, "Data10 Error");
    row("passthru 9", {{68, 9}}, "Data10 Error");
    row("passthru 0xFF", {{68, 0xFF}}, "Data10 Error");
    // Codes 0x10 and 0x1F, below 0x20, and 0x80 and 0xFF are refused in the first and the last
    // record; 0x20, 0x7F and 0 are accepted elsewhere.
    row("record 1 code 0x1F", {{69, 0x1F}}, "Data13 Error");
    row("record 4 code 0x10", {{69 + 18, 0x10}}, "Data13 Error");
    row("record 9 code 0x80", {{69 + 48, 0x80}}, "Data13 Error");
    row("record 9 code 0xFF", {{69 + 48, 0xFF}}, "Data13 Error");
    // The later fault is patched first and still loses to the header. In the next row baud 1
    // passes its check, yet the test shows it is not applied once the character type fails.
    row("first fault wins: header before passthru", {{68, 3}, {0, 0x55}}, "Data2 Error");
    row("first fault wins: char type before baud applies", {{2, 1}, {4, 36}}, "Data6 Error");
    row("first fault wins: byte 67 before a record", {{67, 1}, {69, 0x01}}, "Data9 Error");
}

void TestSettingsApply::rejectedImageChangesNothing()
{
    QFETCH(Patches, patches);
    QFETCH(QString, message);

    // Taken as text lines first, so any field applied before the fault shows up as a changed line.
    const QStringList before = stateOf(m_session->window);

    const SettingsImage imageBefore = m_session->window.settingsImage();
    QVERIFY(!m_session->window.ApplyImage(patched(secondImage(), patches)));

    QCOMPARE(m_session->messages.texts(), QStringList{message});
    QCOMPARE(m_session->messages.boxes().front().icon, MessageIcon::Warning);
    QCOMPARE(stateOf(m_session->window), before);
    // The image buffer stays as it was, as well as the pages.
    QCOMPARE(hexOf(m_session->window.settingsImage()), hexOf(imageBefore));
}

void TestSettingsApply::acceptedImageRefreshesEveryPage()
{
    const SettingsImage image = secondImage();
    QVERIFY(m_session->window.ApplyImage(image));
    QVERIFY(m_session->messages.boxes().empty());
    QCOMPARE(hexOf(m_session->window.settingsImage()), hexOf(image));

    CCommandPage& command = m_session->window.commandPage();
    // The list texts are the items at the applied indices, which the page members below hold too.
    QCOMPARE(listTexts(command),
             (QStringList{"U.K", "KX3310", "9600,n,8,1(Default)", "with ESC/POS Command"}));
    QCOMPARE(command.m_nBaudRate, 0);
    QCOMPARE(command.m_nCharType, 3);
    QCOMPARE(command.m_nCommandMode, 0);
    QCOMPARE(command.m_nPassthru, 1);

    // The welcome buffers hold the raw bytes, the NUL and 0xFF included.
    QCOMPARE(hexOf(g_strWelcome1), hexOf(image.data() + 7, 20));
    QCOMPARE(hexOf(g_strWelcome2), hexOf(image.data() + 27, 40));
    const CWelcomePage& welcome = m_session->window.welcomePage();
    // Applying does not switch display modes: message 1 stays in ASCII from init(), message 2 in
    // hex.
    QVERIFY(Control<QRadioButton>(&welcome, WelcomeId::Ascii1)->isChecked());
    QVERIFY(Control<QRadioButton>(&welcome, WelcomeId::Hex2)->isChecked());
    // In ASCII each byte shows as its character, and the NUL at index 8 shows as an empty cell.
    const QStringList ascii1 = {"H", "i", " ", "t", "h", "e", "r", "e", "",  "V",
                                "F", "D", " ", "w", "o", "r", "l", "d", "!", "!"};
    QStringList hex2;
    for (std::size_t i = 0; i < 40; ++i)
        hex2 << hexCell(image[27 + i]);
    QCOMPARE(hex2.mid(0, 4), (QStringList{"05", "", "FF", "17"}));
    QStringList cells;
    for (int id = WelcomeId::FirstCell; id < WelcomeId::FirstCell + WelcomeId::kCellCount; ++id)
        cells << Control<QLineEdit>(&welcome, id)->text();
    QCOMPARE(cells.mid(0, 20), ascii1);
    QCOMPARE(cells.mid(20), hex2);

    // The 54 bytes from 69 are the nine six-byte records.
    QCOMPARE(hexOf(UserChars::toBytes(g_UserChars).data(), 54), hexOf(image.data() + 69, 54));
    QCOMPARE(g_nCurChar, 3);
    const CUserCharPage& chars = m_session->window.userCharPage();
    QCOMPARE(Control<QLineEdit>(&chars, UserCharId::Number)->text(), QStringLiteral("3"));
    // Character 3 is record index 2 at byte 81, with code 0x7E and the alternating pattern.
    QCOMPARE(Control<QLineEdit>(&chars, UserCharId::Code)->text(), QStringLiteral("7E"));
    QCOMPARE(dotsOf(chars), dotsOf({0x2A, 0x15, 0x2A, 0x15, 0x2A}));
    QVERIFY(Control<QPushButton>(&chars, UserCharId::Prev)->isEnabled());
    QVERIFY(Control<QPushButton>(&chars, UserCharId::Next)->isEnabled());
}

void TestSettingsApply::acceptedImageComesBackThroughBuild_data()
{
    QTest::addColumn<Patches>("patches");

    // Rows at the edges of the accepted ranges, so a value that is accepted but shown wrongly
    // comes back different.
    QTest::newRow("as it stands") << Patches{};
    QTest::newRow("passthru 0") << Patches{{68, 0}};
    QTest::newRow("passthru 2") << Patches{{68, 2}};
    QTest::newRow("highest indices") << Patches{{2, 1}, {4, 35}, {6, 9}};
    QTest::newRow("lowest indices") << Patches{{2, 0}, {4, 0}, {6, 0}};
    QTest::newRow("codes 0x20 and 0x7F") << Patches{{69, 0x20}, {69 + 48, 0x7F}};
    // Record 2 gets code 0 with 0xFF in its first column and 0x80 in its fifth; a record without a
    // code must keep its pattern.
    QTest::newRow("code 0 with any pattern") << Patches{{69 + 6, 0x00}, {70 + 6, 0xFF}, {74 + 6, 0x80}};
    // The first and last byte of each message, at 7, 26, 27 and 66.
    QTest::newRow("welcome bytes of every kind") << Patches{{7, 0xFF}, {26, 0x01}, {27, 0x7F}, {66, 0x80}};
}

void TestSettingsApply::acceptedImageComesBackThroughBuild()
{
    QFETCH(Patches, patches);

    const SettingsImage image = patched(secondImage(), patches);
    QVERIFY(m_session->window.ApplyImage(image));
    QVERIFY(m_session->messages.boxes().empty());

    // The lists are read back by BuildImage, so this also proves that each list shows its item.
    m_session->window.BuildImage();
    // Bytes 123 to 126 lie past the records; buildIsRepeatableAndKeepsTheTail checks them.
    QCOMPARE(hexOf(m_session->window.settingsImage().data(), 123), hexOf(image.data(), 123));
}

void TestSettingsApply::currentCharWithoutCodeEmptiesCodeField()
{
    const CUserCharPage& chars = m_session->window.userCharPage();
    // Character 3's code in firstImage() sits at 69 + 12.
    QCOMPARE(Control<QLineEdit>(&chars, UserCharId::Code)->text(), hexCell(firstImage()[69 + 12]));

    QVERIFY(m_session->window.ApplyImage(patched(secondImage(), {{69 + 12, 0x00}})));
    // A zero code clears both the field and m_strCharCode, while the dots keep the record's
    // pattern.
    QCOMPARE(Control<QLineEdit>(&chars, UserCharId::Code)->text(), QString());
    QCOMPARE(chars.m_strCharCode, QString());
    QCOMPARE(dotsOf(chars), dotsOf({0x2A, 0x15, 0x2A, 0x15, 0x2A}));
}

void TestSettingsApply::welcomeCellsFollowTheirMode()
{
    const CWelcomePage& welcome = m_session->window.welcomePage();
    const auto firstCells = [&welcome] {
        QStringList texts;
        for (int id = WelcomeId::FirstCell; id < WelcomeId::FirstCell + 3; ++id)
            texts << Control<QLineEdit>(&welcome, id)->text();
        return texts;
    };

    // Message 1 goes to hex before the apply, so 0x41, 0x00 and 0x05 show as "41", empty and "05".
    Control<QRadioButton>(&welcome, WelcomeId::Hex1)->click();
    const SettingsImage image = patched(secondImage(), {{7, 0x41}, {8, 0x00}, {9, 0x05}});
    QVERIFY(m_session->window.ApplyImage(image));
    QCOMPARE(firstCells(), (QStringList{"41", "", "05"}));

    Control<QRadioButton>(&welcome, WelcomeId::Ascii1)->click();
    // Back in ASCII, the same image is applied again to refill the cells as characters.
    QVERIFY(m_session->window.ApplyImage(image));
    const QStringList ascii = firstCells();
    QCOMPARE(ascii.mid(0, 2), (QStringList{"A", ""}));
    // 0x05 shows as one character; which glyph is not checked.
    QCOMPARE(ascii[2].size(), 1);
    // The buffer keeps the raw bytes however they are shown.
    QCOMPARE(g_strWelcome1.substr(0, 3), std::string("A\0\x05", 3));
}

void TestSettingsApply::buildIsRepeatableAndKeepsTheTail()
{
    SettingsImage withTail = firstImage();
    // Bytes 123 to the end become 0x5A, a tail that no earlier image had.
    std::fill(withTail.begin() + 123, withTail.end(), 0x5A);
    QVERIFY(m_session->window.ApplyImage(withTail));
    m_session->window.BuildImage();
    const SettingsImage first = m_session->window.settingsImage();
    // A second build from unchanged pages gives the same bytes.
    m_session->window.BuildImage();
    QCOMPARE(hexOf(m_session->window.settingsImage()), hexOf(first));
    QCOMPARE(hexOf(first.data() + 123, 4), QStringLiteral("5a 5a 5a 5a"));
    // The first 123 bytes still equal firstImage(), so the tail changed nothing before it.
    QCOMPARE(hexOf(first.data(), 123), hexOf(firstImage().data(), 123));
}

QTEST_MAIN(TestSettingsApply)
#include "test_settings_apply.moc"
