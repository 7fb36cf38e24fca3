/*
 * GUI tests that run a whole settings window and check the message previews by grabbing what each
 * preview painted. The tests read the lit dots of a cell back from those pixels and compare them
 * with the glyph GlyphSource gives for the same byte and character type. They also check the
 * preview's accessible description, which spells the message out as text. The helpers in the
 * unnamed namespace switch tabs, type into welcome cells and click controls by id, so each test
 * can follow a user's path. That path runs from an edit, a list change, a dot click, Set All
 * Default or Load, through the pages, to the repainted preview.
 */
#include "controls/CDisplayPreview.h"
#include "controls/CDotButton.h"
#include "pages/CCommandPage.h"
#include "pages/CUserCharPage.h"
#include "pages/CWelcomePage.h"
#include "pages/CWelcomePreview.h"
#include "res/ControlIds.h"
#include "settings/GlyphSource.h"
#include "settings/WelcomeBuffers.h"
#include "support/CharTypes.h"
#include "support/PanelDots.h"
#include "support/WindowState.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace WindowState;

namespace {

using namespace CharTypes;

// In these tests, tab 1 holds the welcome messages and tab 2 the user-defined characters.
void showPage(Session& session, int index)
{
    Control<QTabWidget>(&session.window, MainId::Tabs)->setCurrentIndex(index);
}

bool showWindow(Session& session, int page)
{
    session.window.show();
    session.window.activateWindow();
    showPage(session, page);
    // Returns false if the window never becomes active. Callers wrap this in QVERIFY because key
    // clicks and focus checks only work on an active window.
    return QTest::qWaitForWindowActive(&session.window);
}

CDisplayPreview& message(Session& session, std::size_t index)
{
    // Index 0 is the first welcome message and index 1 the second.
    return session.window.welcomePage().preview().panel(index);
}

// What the cell shows on the screen now, read from the preview's own picture.
QString shown(CDisplayPreview& preview, int cell)
{
    // Reading from a grab checks what was actually painted rather than the stored buffer, so a
    // missed repaint fails the comparison.
    return PanelDots::drawn(PanelDots::litDots(preview.grab().toImage(), preview.panel(), cell));
}

QString glyph(std::int32_t charType, int byte)
{
    // Passing g_UserChars lets a byte that was given a user-defined shape come out as that shape,
    // which is what a cell shows.
    return PanelDots::drawn(GlyphSource::glyphOf(charType, static_cast<std::uint8_t>(byte), g_UserChars));
}

void clickOn(QWidget& page, int id)
{
    Control<QAbstractButton>(&page, id)->click();
}

QLineEdit* cell(Session& session, int id)
{
    return Control<QLineEdit>(&session.window.welcomePage(), id);
}

void typeInto(QLineEdit* edit, const QString& typed)
{
    // The selection is made first, so the typed text replaces the cell's content instead of being
    // added to it.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, typed);
}

} // namespace

class TestDisplayPreview : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void typingShowsBeforeTheCellIsStored_data();
    void typingShowsBeforeTheCellIsStored();
    void clearDefaultsAndLoadRedrawTheMessages();
    void characterTypeRedrawsTheMessages();
    void dotClickShowsAtOnce();
    void userCharacterReplacesItsCodeInTheMessages();
    void factoryDefaultsMatchTheGoldenPicture();
};

void TestDisplayPreview::typingShowsBeforeTheCellIsStored_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("byte");
    QTest::addColumn<QString>("spoken");
    QTest::addColumn<bool>("full"); // stored, and the caret on in the next cell
    // One ASCII character or two hex digits fill a cell. The byte is then stored and the caret
    // moves on, so the edit loses focus.
    QTest::newRow("ASCII") << int{WelcomeId::Ascii1} << "#" << 0x23 << "*** #FD DISPLAY  ***" << true;
    QTest::newRow("Hex") << int{WelcomeId::Hex1} << "23" << 0x23 << "*** #FD DISPLAY  ***" << true;
    // A single hex digit already previews byte 0x02 and is spoken as the Unicode replacement
    // character. The stored cell keeps its old byte, and focus stays in the edit.
    QTest::newRow("Hex, first digit")
        << int{WelcomeId::Hex1} << "2" << 0x02 << QStringLiteral("*** \uFFFDFD DISPLAY  ***") << false;
    // Text that names no byte would keep the stored "V".
    QTest::newRow("Hex, no number") << int{WelcomeId::Hex1} << "G" << 0x56 << "*** VFD DISPLAY  ***" << false;
}

void TestDisplayPreview::typingShowsBeforeTheCellIsStored()
{
    QFETCH(int, mode);
    QFETCH(QString, typed);
    QFETCH(int, byte);
    QFETCH(QString, spoken);
    QFETCH(bool, full);
    Session session;
    QVERIFY(showWindow(session, 1));
    CDisplayPreview& preview = message(session, 0);
    // Cell 4 of the first message holds the 'V' of "*** VFD DISPLAY  ***" (0-based: "***" then a
    // space, so 'V' is at index 4).
    QCOMPARE(shown(preview, 4), glyph(kUsa, 'V'));

    clickOn(session.window.welcomePage(), mode);
    QLineEdit* edit = cell(session, WelcomeId::FirstCell + 4);
    typeInto(edit, typed);
    QCOMPARE(edit->hasFocus(), !full);
    // The stored byte changes only for full rows. Even so, the next check expects the preview to
    // show the typed byte in every row, which is what "shows before stored" means.
    QCOMPARE(static_cast<unsigned char>(g_strWelcome1[4]), full ? byte : 'V');
    QCOMPARE(shown(preview, 4), glyph(kUsa, byte));
    QCOMPARE(preview.accessibleDescription(), spoken);
}

void TestDisplayPreview::clearDefaultsAndLoadRedrawTheMessages()
{
    QTemporaryDir dir;
    Session session;
    QVERIFY(showWindow(session, 1));
    CDisplayPreview& second = message(session, 1);
    // Cleared cells are drawn as GlyphSource's placeholder shape rather than as any character.
    const QString box = PanelDots::drawn(GlyphSource::kPlaceholder);

    clickOn(session.window.welcomePage(), WelcomeId::Clear2);
    // These are the first and last cells of each 20-cell line in the 40-cell second message.
    for (int i : {0, 19, 20, 39})
        QCOMPARE(shown(second, i), box);

    session.click(MainId::SetAllDefault);
    QCOMPARE(shown(second, 2), glyph(kUsa, 'H'));
    // The description breaks the 40 cells into two lines of 20 with a newline.
    QCOMPARE(second.accessibleDescription(), QStringLiteral("**HAVE A NICE DAY AN\nD THANK YOU**       "));

    SettingsImage image = factoryDefaultImage();
    const std::string text = "Fresh bread daily!  ";
    // Twenty characters are written at the first message's offset in a factory image, so after
    // Load, message 0 must show exactly this text.
    std::copy(text.begin(), text.end(), image.begin() + ImageOffset::Welcome1);
    const QString path = dir.filePath(QStringLiteral("bread.vfd"));
    QVERIFY(writeFile(path, bytesOf(image)));
    session.load(path);
    QCOMPARE(message(session, 0).accessibleDescription(), QString::fromStdString(text));
    QCOMPARE(shown(message(session, 0), 0), glyph(kUsa, 'F'));
    QCOMPARE(shown(message(session, 0), 17), glyph(kUsa, '!'));
}

void TestDisplayPreview::characterTypeRedrawsTheMessages()
{
    Session session;
    QVERIFY(showWindow(session, 1));
    clickOn(session.window.welcomePage(), WelcomeId::Ascii1);
    typeInto(cell(session, WelcomeId::FirstCell), QStringLiteral("#"));
    QTest::keyClick(cell(session, WelcomeId::FirstCell), Qt::Key_Tab);
    CDisplayPreview& preview = message(session, 0);
    QCOMPARE(shown(preview, 0), glyph(kUsa, '#'));
    // This proves '#' looks different in the two character types, so the later comparison can only
    // pass if the preview was redrawn.
    QVERIFY(glyph(kUsa, '#') != glyph(kUk, '#'));

    // Chosen on its own page, while the messages cannot be seen.
    showPage(session, 0);
    Control<QComboBox>(&session.window.commandPage(), CommandId::CharType)->setCurrentIndex(kUk);
    showPage(session, 1);
    QCOMPARE(shown(preview, 0), glyph(kUk, '#'));
    // Under the U.K type, byte '#' is spoken as the pound sign, so the description follows the
    // character type as well.
    QCOMPARE(preview.accessibleDescription(), QStringLiteral("£** VFD DISPLAY  ***"));

    // And while they can.
    Control<QComboBox>(&session.window.commandPage(), CommandId::CharType)->setCurrentIndex(kUsa);
    // Changing the type while the messages are visible redraws them at once, with no tab switch
    // needed.
    QCOMPARE(shown(preview, 0), glyph(kUsa, '#'));
}

void TestDisplayPreview::dotClickShowsAtOnce()
{
    Session session;
    QVERIFY(showWindow(session, 2));
    CUserCharPage& page = session.window.userCharPage();
    CDisplayPreview& preview = page.preview();
    // marked() is the index of the preview cell being edited, and it starts at the first
    // character.
    QCOMPARE(preview.panel().marked(), 0);

    // dot(page, row, column) counts from 1, so (1,1) is the top-left of the 5-wide, 7-high grid
    // and (7,5), below, is the bottom-right.
    QTest::mouseClick(dot(page, 1, 1), Qt::LeftButton);
    QCOMPARE(shown(preview, 0), QStringLiteral("#....\n.....\n.....\n.....\n.....\n.....\n....."));

    clickOn(page, UserCharId::Next);
    QCOMPARE(preview.panel().marked(), 1);
    QTest::mouseClick(dot(page, 7, 5), Qt::LeftButton);
    QCOMPARE(shown(preview, 1), QStringLiteral(".....\n.....\n.....\n.....\n.....\n.....\n....#"));
    // Editing the second character leaves the first one as it was drawn.
    QCOMPARE(shown(preview, 0), QStringLiteral("#....\n.....\n.....\n.....\n.....\n.....\n....."));

    clickOn(page, UserCharId::Clear);
    QCOMPARE(shown(preview, 1), QStringLiteral(".....\n.....\n.....\n.....\n.....\n.....\n....."));
    // The user-character preview speaks its nine characters by number, not by their shapes.
    QCOMPARE(preview.accessibleDescription(),
             QStringLiteral("character 1, character 2, character 3, character 4, character 5, character 6, "
                            "character 7, character 8, character 9"));
}

void TestDisplayPreview::userCharacterReplacesItsCodeInTheMessages()
{
    Session session;
    QVERIFY(showWindow(session, 2));
    CUserCharPage& page = session.window.userCharPage();
    // Lighting column 3 in all seven rows draws a vertical bar. Code "41" then gives that bar to
    // byte 0x41, 'A', so it replaces every 'A' in the messages.
    for (int row = 1; row <= kDotRows; ++row)
        QTest::mouseClick(dot(page, row, 3), Qt::LeftButton);
    auto* code = Control<QLineEdit>(&page, UserCharId::Code);
    typeInto(code, QStringLiteral("41"));
    QTest::keyClick(code, Qt::Key_Tab);

    showPage(session, 1);
    const QString bar = QStringLiteral("..#..\n..#..\n..#..\n..#..\n..#..\n..#..\n..#..");
    CDisplayPreview& first = message(session, 0);
    // In "*** VFD DISPLAY  ***", index 13 is the 'A' and index 12 the 'L' beside it, which keeps
    // its ordinary glyph.
    QCOMPARE(shown(first, 13), bar);
    QCOMPARE(shown(first, 12), glyph(kUsa, 'L'));
    // The description names the user character in place of the 'A', between "DISPL" and "Y".
    QCOMPARE(first.accessibleDescription(), QStringLiteral("*** VFD DISPL, character 1, Y  ***"));

    session.click(MainId::SetAllDefault);
    // Set All Default drops the user character, so cell 13 goes back to the ordinary 'A'.
    QCOMPARE(shown(first, 13), glyph(kUsa, 'A'));
}

void TestDisplayPreview::factoryDefaultsMatchTheGoldenPicture()
{
    Session session;
    QVERIFY(showWindow(session, 1));
    const QImage first = message(session, 0).grab().toImage();
    const QImage second = message(session, 1).grab().toImage();
    // The two message grabs are stacked one above the other, in a picture as wide as the wider of
    // them.
    QImage picture(std::max(first.width(), second.width()), first.height() + second.height(),
                   QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.drawImage(0, 0, first);
    painter.drawImage(0, first.height(), second);
    painter.end();

    const QImage golden = QImage(QStringLiteral(LUMETRA_GOLDEN_DIR "/preview-defaults.png"))
                              .convertToFormat(QImage::Format_RGB32);
    // On a mismatch, the actual picture is saved in the working folder so it can be compared by
    // eye with the golden one.
    if (picture != golden) {
        const QString actual = QDir::current().filePath(QStringLiteral("preview-defaults.actual.png"));
        picture.save(actual);
        QFAIL(qPrintable(
            QStringLiteral("the preview differs from the golden picture; it is in %1").arg(actual)));
    }
}

QTEST_MAIN(TestDisplayPreview)
#include "test_display_preview.moc"
