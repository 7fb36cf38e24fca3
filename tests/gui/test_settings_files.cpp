/*
 * Drives the setup window's Save, Load and Set All Default buttons through a Session, which
 * records its file-dialog requests and message boxes, against real files in a fresh temporary
 * folder. A save builds the image from what the pages show and writes it. A load reads a file,
 * refuses a bad one with the same Data messages as ApplyImage, and otherwise refreshes the pages.
 * The tests check the byte layout of saved files, that a short file replaces only its own bytes,
 * and that bytes 123 to 126 pass through unchanged. They also check that a refused load or save
 * leaves one message box, with the window, its image buffer and the files on disk as they were;
 * FileSizeLimit and FilePermissions bring about disk and permission faults on demand.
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
#include "support/FilePermissions.h"
#include "support/TestImages.h"
#include "support/WindowState.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace WindowState;

namespace {

// The filter that both the Open and the Save dialog must be given.
const QString kFilter = QStringLiteral("VFD Files(*.vfd);;All Files(*.*)");

// The file the window loads before most tests: far from the defaults, with a tail of its own.
QByteArray richFile(const TestImages::Patches& patches = {})
{
    return bytesOf(TestImages::patched(TestImages::distinct(1), patches));
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A failed read gives a marker rather than an empty array, so it never equals real or empty
    // contents.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

QString osWords(int error)
{
    // The system's own wording for an errno, which the tests look for inside message-box texts.
    return QString::fromLocal8Bit(std::strerror(error));
}

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// While it exists, no file of the process may grow beyond the given size, and passing that size
// fails the write with EFBIG instead of killing the process: a full disk for one save.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // The current limits are saved before anything changes, so the destructor can put them
        // back.
        m_okay = ::getrlimit(RLIMIT_FSIZE, &m_saved) == 0;
        // SIGXFSZ is ignored before the limit is lowered; with the default action, a write past
        // the limit would end the process.
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = m_saved;
        // Only the soft limit is lowered; the hard limit stays, so the destructor may raise the
        // soft limit again.
        limited.rlim_cur = bytes;
        // okay() is false if reading or setting the limit failed; the signal stays ignored until
        // destruction either way.
        m_okay = m_okay && ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        // Puts back the handler that was in place before.
        std::signal(SIGXFSZ, m_previousHandler);
    }
    // Not copyable, so the saved limit is restored exactly once.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool okay() const { return m_okay; }

private:
    rlimit m_saved{};
    void (*m_previousHandler)(int) = SIG_DFL;
    bool m_okay = false;
};

// Each value names one way loadFaultsChangeNothing sets up the path it loads.
enum class Fault
{
    Missing,
    Unreadable,
    Folder,
    Fifo,
    Device,
    TooLong,
    FarTooLong,
};

} // namespace

// Lets Fault serve as a column type for data rows and QFETCH.
Q_DECLARE_METATYPE(Fault)

class TestSettingsFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void saveWritesWhatThePagesShow();
    void freshWindowSavesTheFactoryDefaults();
    void cancelledDialogsChangeNothing();
    void saveThenLoadChangesNothing();
    void loadRestoresEveryPageAfterSetAllDefault();
    void tailSurvivesLoadAndSave();
    void tenByteFileRightAfterStart();
    void shortFileReplacesOnlyItsOwnBytes();
    void rejectedFileChangesNothing_data();
    void rejectedFileChangesNothing();
    void rejectedTailNeverReachesTheNextSave();
    void setAllDefaultResetsEveryPage();
    void saveOfReadOnlyFileInReadOnlyFolderChangesNothing();
    void saveOntoFullDiskKeepsOldFile();
    void saveOntoNonRegularFileIsRefused_data();
    void saveOntoNonRegularFileIsRefused();
    void loadFaultsChangeNothing_data();
    void loadFaultsChangeNothing();

private:
    void loadRich();
    // A window far from its defaults: message 1 in ASCII, character 3 current, richFile() loaded.
    void prepare();

    // A fresh folder and a fresh window for each test function and data row.
    std::optional<QTemporaryDir> m_dir;
    std::optional<Session> m_session;
};

void TestSettingsFiles::init()
{
    // A new folder and session for every function and row, so no file or window state carries
    // over.
    QVERIFY(m_dir.emplace().isValid());
    m_session.emplace();
}

void TestSettingsFiles::cleanup()
{
    m_session.reset();
    m_dir.reset();
}

void TestSettingsFiles::loadRich()
{
    const QString path = m_dir->filePath(QStringLiteral("rich.vfd"));
    // The file is written fresh each time; the load must raise no box, and the buffer must equal
    // the file byte for byte, tail included.
    QVERIFY(writeFile(path, richFile()));
    m_session->load(path);
    // On failure the texts of any boxes are printed.
    QVERIFY2(m_session->messages.boxes().empty(), qPrintable(m_session->messages.texts().join('\n')));
    QCOMPARE(bytesOf(m_session->window.settingsImage()), richFile());
}

void TestSettingsFiles::prepare()
{
    Control<QRadioButton>(&m_session->window.welcomePage(), WelcomeId::Ascii1)->click();
    auto* next = Control<QPushButton>(&m_session->window.userCharPage(), UserCharId::Next);
    next->click();
    next->click();
    loadRich();
}

void TestSettingsFiles::saveWritesWhatThePagesShow()
{
    prepare();
    // A failed check inside prepare() returns only from prepare(), so each caller stops here
    // itself.
    if (QTest::currentTestFailed())
        return;
    // Chosen in the list but not yet read into the page's members.
    Control<QComboBox>(&m_session->window.commandPage(), CommandId::CharType)->setCurrentIndex(12);

    const QString path = m_dir->filePath(QStringLiteral("out.vfd"));
    m_session->save(path);

    QVERIFY(m_session->messages.boxes().empty());
    // The last request is the save's; its default suffix is txt although the filter offers .vfd.
    QCOMPARE(m_session->files.requests().back().title, QStringLiteral("Save"));
    QCOMPARE(m_session->files.requests().back().filter, kFilter);
    QCOMPARE(m_session->files.requests().back().defaultSuffix, QStringLiteral("txt"));
    const QByteArray saved = readFile(path);
    // Header and fields 0 to 6, message 1 at 7 to 26, message 2 at 27 to 66, bytes 67 and 68,
    // records at 69 to 122 and the tail at 123 to 126: 127 bytes.
    QCOMPARE(saved.size(), 127);
    QCOMPARE(static_cast<std::uint8_t>(saved[0]), 0xAA);
    // Apart from byte 4, which now holds the list's index 12, the file equals the one loaded, tail
    // included.
    QCOMPARE(saved, richFile({{4, 12}}));
}

void TestSettingsFiles::freshWindowSavesTheFactoryDefaults()
{
    const QString path = m_dir->filePath(QStringLiteral("fresh.vfd"));
    m_session->save(path);
    QVERIFY(m_session->messages.boxes().empty());
    // A window that never loaded a file saves exactly the factory default image.
    QCOMPARE(readFile(path), bytesOf(factoryDefaultImage()));
}

void TestSettingsFiles::cancelledDialogsChangeNothing()
{
    prepare();
    if (QTest::currentTestFailed())
        return;
    const QStringList before = stateOf(m_session->window);
    const QStringList files = entriesOf(m_dir->path());

    m_session->click(MainId::Save);
    m_session->click(MainId::Load);

    // prepare()'s load made the first request, and the Save and Load clicks the second and third;
    // both dialogs were cancelled.
    QCOMPARE(m_session->files.requests().size(), std::size_t{3});
    QCOMPARE(m_session->files.requests()[2].title, QStringLiteral("Open"));
    QCOMPARE(m_session->files.requests()[2].filter, kFilter);
    QVERIFY(m_session->messages.boxes().empty());
    QCOMPARE(stateOf(m_session->window), before);
    QCOMPARE(bytesOf(m_session->window.settingsImage()), richFile());
    // The folder listing is unchanged, so a cancelled save creates no file.
    QCOMPARE(entriesOf(m_dir->path()), files);
}

void TestSettingsFiles::saveThenLoadChangesNothing()
{
    prepare();
    if (QTest::currentTestFailed())
        return;
    const QStringList before = stateOf(m_session->window);

    const QString path = m_dir->filePath(QStringLiteral("same.vfd"));
    m_session->save(path);
    // Saving and loading the same file must bring back every line of the window state.
    m_session->load(path);

    QVERIFY(m_session->messages.boxes().empty());
    QCOMPARE(stateOf(m_session->window), before);
}

void TestSettingsFiles::loadRestoresEveryPageAfterSetAllDefault()
{
    // Both messages in Hex and character 1 current, as Set All Default leaves them: a load changes
    // neither, so everything else must come back exactly.
    loadRich();
    if (QTest::currentTestFailed())
        return;
    const QStringList before = stateOf(m_session->window);

    const QString path = m_dir->filePath(QStringLiteral("kept.vfd"));
    m_session->save(path);
    m_session->click(MainId::SetAllDefault);
    const QStringList defaults = stateOf(m_session->window);
    m_session->load(path);

    QVERIFY(m_session->messages.boxes().empty());
    QCOMPARE(stateOf(m_session->window), before);
    // The radio, g_nCurChar, number and "<<" lines are skipped. Every other line must differ from
    // its value after Set All Default, so the equality above shows the load really restored it
    // rather than the reset leaving it alone.
    for (const QString& line : before) {
        if (!line.startsWith(QStringLiteral("radio")) && !line.startsWith(QStringLiteral("g_nCurChar")) &&
            !line.startsWith(QStringLiteral("number")) && !line.startsWith(QStringLiteral("<<")))
            QVERIFY2(!defaults.contains(line), qPrintable(line + QStringLiteral(" was never reset")));
    }
}

void TestSettingsFiles::tailSurvivesLoadAndSave()
{
    const QString original = m_dir->filePath(QStringLiteral("original.vfd"));
    QVERIFY(writeFile(original, richFile()));
    m_session->load(original);
    const QString copy = m_dir->filePath(QStringLiteral("copy.vfd"));
    m_session->save(copy);

    QVERIFY(m_session->messages.boxes().empty());
    // The tail is compared first, so a failure points at bytes 123 to 126; the whole file is
    // compared next.
    QCOMPARE(readFile(copy).right(4), richFile().right(4));
    QCOMPARE(readFile(copy), readFile(original));
}

void TestSettingsFiles::tenByteFileRightAfterStart()
{
    const QString path = m_dir->filePath(QStringLiteral("ten.vfd"));
    // Header 0xAA, baud index 1, character type 5, command mode 2 and the first three bytes of
    // message 1; passthru and everything after lie past the end of the file.
    const QByteArray ten = QByteArray::fromHex("AA 00 01 00 05 00 02 41 42 43");
    QVERIFY(writeFile(path, ten));
    m_session->load(path);

    QVERIFY(m_session->messages.boxes().empty());
    CCommandPage& command = m_session->window.commandPage();
    // The lists show the indices the file gives; passthru, absent from the file, shows 0.
    QCOMPARE(Control<QComboBox>(&command, CommandId::BaudRate)->currentIndex(), 1);
    QCOMPARE(Control<QComboBox>(&command, CommandId::CharType)->currentIndex(), 5);
    QCOMPARE(Control<QComboBox>(&command, CommandId::CommandMode)->currentIndex(), 2);
    QCOMPARE(Control<QComboBox>(&command, CommandId::Passthru)->currentIndex(), 0);
    // Message 1 is "ABC" padded with NUL bytes to 20; message 2 is all NUL.
    QCOMPARE(g_strWelcome1, std::string("ABC") + std::string(17, '\0'));
    QCOMPARE(g_strWelcome2, std::string(40, '\0'));
    QStringList cells;
    for (int id = WelcomeId::FirstCell; id < WelcomeId::FirstCell + WelcomeId::kCellCount; ++id)
        cells << Control<QLineEdit>(&m_session->window.welcomePage(), id)->text();
    // A fresh window shows both messages in hex, so the cells read 41, 42 and 43, and the NUL
    // bytes show empty.
    QStringList expected{"41", "42", "43"};
    while (expected.size() < WelcomeId::kCellCount)
        expected << QString();
    QCOMPARE(cells, expected);
    QCOMPARE(UserChars::toBytes(g_UserChars), (std::array<std::uint8_t, 54>{}));
    // In a fresh window the 117 bytes past the file come out zero;
    // shortFileReplacesOnlyItsOwnBytes shows that a loaded window keeps its earlier bytes there
    // instead.
    QCOMPARE(bytesOf(m_session->window.settingsImage()), ten + QByteArray(117, '\0'));
}

void TestSettingsFiles::shortFileReplacesOnlyItsOwnBytes()
{
    prepare();
    if (QTest::currentTestFailed())
        return;
    const QStringList before = stateOf(m_session->window);

    const QString path = m_dir->filePath(QStringLiteral("seven.vfd"));
    // Seven bytes: header, baud 0, character type 3 and command mode 4; passthru at 68 and
    // everything after keep the rich file's values.
    QVERIFY(writeFile(path, QByteArray::fromHex("AA 00 00 00 03 00 04")));
    m_session->load(path);

    QVERIFY(m_session->messages.boxes().empty());
    // The buffer is the rich file with bytes 2, 4 and 6 replaced, tail included.
    QCOMPARE(bytesOf(m_session->window.settingsImage()), richFile({{2, 0}, {4, 3}, {6, 4}}));
    const QStringList after = stateOf(m_session->window);
    // State lines from index 5 on are unchanged, and the first four are the lists; passthru still
    // shows the rich file's byte 68.
    QCOMPARE(after.mid(5), before.mid(5));
    QCOMPARE(after.mid(0, 4),
             (QStringList{"char type list shows 3", "command mode list shows 4", "baud rate list shows 0",
                          QStringLiteral("passthru list shows %1").arg(int{TestImages::distinct(1)[68]})}));
}

void TestSettingsFiles::rejectedFileChangesNothing_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("message");

    QTest::newRow("bad header") << richFile({{0, 0x55}}) << "Data2 Error";
    QTest::newRow("passthru 3") << richFile({{68, 3}}) << "Data10 Error";
    QTest::newRow("passthru 0xFF") << richFile({{68, 0xFF}}) << "Data10 Error";
    QTest::newRow("last record bad") << richFile({{69 + 48, 0x80}}) << "Data13 Error";
    // Short files are checked as far as they go: a single 0x55 fails the header, and five bytes
    // ending in 0x24, which is 36, fail the character type.
    QTest::newRow("short file, bad header") << QByteArray("\x55", 1) << "Data2 Error";
    QTest::newRow("short file, bad char type") << QByteArray::fromHex("AA 00 00 00 24") << "Data6 Error";
}

void TestSettingsFiles::rejectedFileChangesNothing()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, message);

    prepare();
    if (QTest::currentTestFailed())
        return;
    const QStringList before = stateOf(m_session->window);

    const QString path = m_dir->filePath(QStringLiteral("bad.vfd"));
    QVERIFY(writeFile(path, contents));
    m_session->load(path);

    QCOMPARE(m_session->messages.texts(), QStringList{message});
    QCOMPARE(m_session->messages.boxes().front().icon, MessageIcon::Warning);
    QCOMPARE(stateOf(m_session->window), before);
    QCOMPARE(bytesOf(m_session->window.settingsImage()), richFile());
    // The refused load leaves the file on disk untouched.
    QCOMPARE(readFile(path), contents);
}

void TestSettingsFiles::rejectedTailNeverReachesTheNextSave()
{
    prepare();
    if (QTest::currentTestFailed())
        return;

    const QString bad = m_dir->filePath(QStringLiteral("bad.vfd"));
    // Byte 67 set to 1 makes the file fail with Data9 Error; its tail of 9s must not stay in the
    // buffer.
    QVERIFY(writeFile(bad, richFile({{67, 1}, {123, 9}, {124, 9}, {125, 9}, {126, 9}})));
    m_session->load(bad);
    QCOMPARE(m_session->messages.texts(), QStringList{QStringLiteral("Data9 Error")});

    const QString saved = m_dir->filePath(QStringLiteral("after.vfd"));
    m_session->save(saved);
    // The saved tail is still the rich file's, so nothing from the refused file reached the
    // buffer.
    QCOMPARE(readFile(saved).right(4), richFile().right(4));
}

void TestSettingsFiles::setAllDefaultResetsEveryPage()
{
    prepare();
    if (QTest::currentTestFailed())
        return;

    m_session->click(MainId::SetAllDefault);

    QVERIFY(m_session->messages.boxes().empty());
    CCommandPage& command = m_session->window.commandPage();
    // The default list items; the page's index members agree below.
    QCOMPARE(listTexts(command),
             (QStringList{"USA/EUROPE(Default)", "EPSON(Default)", "9600,n,8,1(Default)", "None(Default)"}));
    QCOMPARE(command.m_nCharType, 0);
    QCOMPARE(command.m_nCommandMode, 1);
    QCOMPARE(command.m_nBaudRate, 0);
    QCOMPARE(command.m_nPassthru, 0);

    QCOMPARE(g_strWelcome1, std::string("*** VFD DISPLAY  ***"));
    QCOMPARE(g_strWelcome2, std::string("**HAVE A NICE DAY AND THANK YOU**       "));
    const CWelcomePage& welcome = m_session->window.welcomePage();
    QVERIFY(!Control<QRadioButton>(&welcome, WelcomeId::Ascii1)->isChecked());
    QVERIFY(Control<QRadioButton>(&welcome, WelcomeId::Hex1)->isChecked());
    QVERIFY(!Control<QRadioButton>(&welcome, WelcomeId::Ascii2)->isChecked());
    QVERIFY(Control<QRadioButton>(&welcome, WelcomeId::Hex2)->isChecked());
    QStringList cells;
    for (int id = WelcomeId::FirstCell; id < WelcomeId::FirstCell + WelcomeId::kCellCount; ++id)
        cells << Control<QLineEdit>(&welcome, id)->text();
    // The default messages show in hex: "*" as 2A, space as 20, "V" as 56.
    QCOMPARE(cells.mid(0, 5), (QStringList{"2A", "2A", "2A", "20", "56"}));
    QStringList expected;
    // The expected cells are built from the buffers with "%X", which gives two digits here because
    // every default byte is at least 0x20.
    for (char c : g_strWelcome1 + g_strWelcome2)
        expected << QString::asprintf("%X", static_cast<unsigned char>(c));
    QCOMPARE(cells, expected);

    QCOMPARE(UserChars::toBytes(g_UserChars), (std::array<std::uint8_t, 54>{}));
    QCOMPARE(g_nCurChar, 1);
    const CUserCharPage& chars = m_session->window.userCharPage();
    QCOMPARE(Control<QLineEdit>(&chars, UserCharId::Number)->text(), QStringLiteral("1"));
    QCOMPARE(Control<QLineEdit>(&chars, UserCharId::Code)->text(), QString());
    // Character 1 is current, so Prev is disabled and Next enabled.
    QVERIFY(!Control<QPushButton>(&chars, UserCharId::Prev)->isEnabled());
    QVERIFY(Control<QPushButton>(&chars, UserCharId::Next)->isEnabled());
    // The dot grid of character 1 is all clear: 35 dots, each shown as ".".
    QVERIFY(stateOf(m_session->window).contains(QStringLiteral("dots ") + QString(35, '.')));

    // Set All Default resets the pages but not the buffer, which still holds the loaded file.
    QCOMPARE(bytesOf(m_session->window.settingsImage()), richFile());
    const QString path = m_dir->filePath(QStringLiteral("defaults.vfd"));
    m_session->save(path);
    // The save builds from the reset pages, so its first 123 bytes are the factory defaults.
    QCOMPARE(readFile(path).left(123), bytesOf(factoryDefaultImage()).left(123));
}

// Neither a new file beside it nor a write into it is possible: one stop box, the file, the folder
// and the image buffer as they were (the image is not built for a file that cannot be written).
void TestSettingsFiles::saveOfReadOnlyFileInReadOnlyFolderChangesNothing()
{
    const QString path = m_dir->filePath(QStringLiteral("old.vfd"));
    // 127 bytes of 0x11, the size of a saved image, so only the content could differ.
    const QByteArray old = QByteArray(127, '\x11');
    QVERIFY(writeFile(path, old));
    const SettingsImage before = m_session->window.settingsImage();

    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
    // Both the file and the folder are made read-only for the owner.
    QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::ExeOwner));
    {
        const FilePermissions permissions;
        if (!permissions.enforced()) {
            // The folder is made writable again before QSKIP returns, or the temporary folder
            // could not be removed.
            QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QSKIP("file mode bits cannot be made to bind for this process");
        }
        // The FilePermissions object lives only for the save.
        m_session->save(path);
    }
    // Permissions come back before any check, so a failing check that returns early still leaves a
    // folder that can be removed.
    QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    QCOMPARE(m_session->messages.boxes().size(), std::size_t{1});
    const RecordingMessageBoxes::Box& box = m_session->messages.boxes().front();
    QCOMPARE(box.icon, MessageIcon::Stop);
    QVERIFY2(box.text.contains(path), qPrintable(box.text));
    // The box names the path and the system's words for EACCES, matched without regard to case.
    QVERIFY2(box.text.contains(osWords(EACCES), Qt::CaseInsensitive), qPrintable(box.text));
    QCOMPARE(readFile(path), old);
    QCOMPARE(entriesOf(m_dir->path()), QStringList{QStringLiteral("old.vfd")});
    QCOMPARE(bytesOf(m_session->window.settingsImage()), bytesOf(before));
}

void TestSettingsFiles::saveOntoFullDiskKeepsOldFile()
{
    const QString path = m_dir->filePath(QStringLiteral("old.vfd"));
    const QByteArray old = QByteArray(127, '\x22');
    QVERIFY(writeFile(path, old));

    {
        // 64 bytes is below the 127 a save writes, so the save's write fails with EFBIG.
        const FileSizeLimit limit(64);
        QVERIFY(limit.okay());
        // The limit ends with this block, before the checks read or list anything.
        m_session->save(path);
    }

    // Compared as hex so that a failure prints readable bytes; the old contents must be intact.
    QCOMPARE(readFile(path).toHex(), old.toHex());
    QCOMPARE(m_session->messages.boxes().size(), std::size_t{1});
    const RecordingMessageBoxes::Box& box = m_session->messages.boxes().front();
    QCOMPARE(box.icon, MessageIcon::Stop);
    QVERIFY2(box.text.contains(path), qPrintable(box.text));
    QVERIFY2(box.text.contains(osWords(EFBIG), Qt::CaseInsensitive), qPrintable(box.text));
    // No temporary file is left behind after the failed save.
    QCOMPARE(entriesOf(m_dir->path()), QStringList{QStringLiteral("old.vfd")});
}

void TestSettingsFiles::saveOntoNonRegularFileIsRefused_data()
{
    QTest::addColumn<QString>("name");
    // An absolute name: QDir::filePath returns it unchanged, so this row saves onto /dev/full
    // itself.
    QTest::newRow("/dev/full") << QStringLiteral("/dev/full");
    QTest::newRow("folder") << QStringLiteral("folder.vfd");
    QTest::newRow("FIFO") << QStringLiteral("pipe.vfd");
}

void TestSettingsFiles::saveOntoNonRegularFileIsRefused()
{
    QFETCH(QString, name);

    // Both the folder and the FIFO exist for every row; each row saves onto one of them.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("folder.vfd")));
    QCOMPARE(::mkfifo(QFile::encodeName(m_dir->filePath(QStringLiteral("pipe.vfd"))).constData(), 0644), 0);
    const QString path = QDir(m_dir->path()).filePath(name);
    struct stat before = {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);
    // The listing is of the path's parent folder, which is /dev for the first row.
    const QStringList files = entriesOf(QFileInfo(path).path());

    m_session->save(path);

    QCOMPARE(m_session->messages.boxes().size(), std::size_t{1});
    const RecordingMessageBoxes::Box& box = m_session->messages.boxes().front();
    QCOMPARE(box.icon, MessageIcon::Stop);
    QVERIFY2(box.text.contains(path), qPrintable(box.text));
    struct stat after = {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &after), 0);
    // Mode, inode and device number are unchanged, so the target was neither replaced by a regular
    // file nor made anew.
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_rdev, before.st_rdev);
    QCOMPARE(entriesOf(QFileInfo(path).path()), files);
}

void TestSettingsFiles::loadFaultsChangeNothing_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("cause");

    // Each cause is text the Stop box must contain: the system's words for the errno rows, a word
    // for the kind of file, or the size read.
    QTest::newRow("missing file") << Fault::Missing << osWords(ENOENT);
    QTest::newRow("unreadable file") << Fault::Unreadable << osWords(EACCES);
    QTest::newRow("folder") << Fault::Folder << QStringLiteral("folder");
    QTest::newRow("FIFO without writer") << Fault::Fifo << QStringLiteral("pipe");
    QTest::newRow("/dev/zero") << Fault::Device << QStringLiteral("device");
    // richFile() is 127 bytes, so a single extra byte (128) is already too long; the far row pads
    // to 1 MiB.
    QTest::newRow("too long") << Fault::TooLong << QStringLiteral("128 bytes");
    QTest::newRow("far too long") << Fault::FarTooLong << QStringLiteral("1048576 bytes");
}

void TestSettingsFiles::loadFaultsChangeNothing()
{
    QFETCH(Fault, fault);
    QFETCH(QString, cause);

    prepare();
    if (QTest::currentTestFailed())
        return;
    const QStringList before = stateOf(m_session->window);

    QString path = m_dir->filePath(QStringLiteral("chosen.vfd"));
    switch (fault) {
    case Fault::Missing:
        // The missing row leaves chosen.vfd absent.
        break;
    case Fault::Unreadable:
        QVERIFY(writeFile(path, richFile()));
        // No permission bits at all, so the owner cannot read the file either.
        QVERIFY(QFile::setPermissions(path, {}));
        break;
    case Fault::Folder:
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("chosen.vfd")));
        break;
    case Fault::Fifo:
        // With no writer, opening the FIFO for reading can block.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
        break;
    case Fault::Device:
        // /dev/zero never reaches end of file, so a load that reads until the end would not stop.
        path = QStringLiteral("/dev/zero");
        break;
    case Fault::TooLong:
        QVERIFY(writeFile(path, richFile() + '\0'));
        break;
    case Fault::FarTooLong:
        // Pads the rich file with zero bytes to 1 << 20, that is 1048576 bytes.
        QVERIFY(writeFile(path, richFile().leftJustified(1 << 20, '\0')));
        break;
    }

    QElapsedTimer clock;
    clock.start();
    {
        // Only the unreadable row needs FilePermissions, and it stays alive until the load ends.
        std::optional<FilePermissions> permissions;
        if (fault == Fault::Unreadable) {
            permissions.emplace();
            if (!permissions->enforced())
                QSKIP("file mode bits cannot be made to bind for this process");
        }
        // A load that blocks ends the test here instead of at the runner's time-out.
        ::alarm(10);
        m_session->load(path);
        ::alarm(0);
    }
    // Every fault must be reported within two seconds, not after a blocking open or a long read.
    QVERIFY(clock.elapsed() < 2000);

    QCOMPARE(m_session->messages.boxes().size(), std::size_t{1});
    const RecordingMessageBoxes::Box& box = m_session->messages.boxes().front();
    QCOMPARE(box.icon, MessageIcon::Stop);
    QVERIFY2(box.text.contains(path), qPrintable(box.text));
    // The cause is matched without regard to case.
    QVERIFY2(box.text.contains(cause, Qt::CaseInsensitive), qPrintable(box.text));
    QCOMPARE(stateOf(m_session->window), before);
    // The buffer keeps the rich file whatever the fault.
    QCOMPARE(bytesOf(m_session->window.settingsImage()), richFile());
}

QTEST_MAIN(TestSettingsFiles)
#include "test_settings_files.moc"
