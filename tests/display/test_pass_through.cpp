/*
 * Checks how the display interpreter splits incoming bytes between its screen and the printer
 * under each pass-through setting. routes feeds one byte string to a fresh CommandInterpreter and
 * checks three results: the forwarded bytes, the first screen row and the peripheral selection.
 * selectionSplitAcrossFeeds feeds a selection command one byte at a time. unclaimedRoles asks
 * PassThrough directly which ByteRole values it forwards.
 */
#include "display/interpreter/CommandInterpreter.h"
#include "display/interpreter/PassThrough.h"
#include "display/interpreter/commandsets/CommandSets.h"

#include <QtTest>

namespace {

// Values for Config::passthru; the row names call them none, with and without.
constexpr int kNone = 0;
constexpr int kWith = 1;
constexpr int kWithout = 2;

// QByteArray::fromHex skips the spaces, so "1B 3D 01" gives three bytes.
QByteArray h(const char* hex)
{
    return QByteArray::fromHex(hex);
}

// A view onto the array's own bytes, valid only while that array lives; each feed call here ends
// before it goes.
std::span<const std::uint8_t> spanOf(const QByteArray& bytes)
{
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())};
}

// Each cell's code becomes one char, and trimming drops blank padding at both ends, so a row
// holding only A compares as "A".
QByteArray rowText(const ScreenState& screen, int row)
{
    QByteArray text;
    for (const ScreenCell& cell : screen.cells[static_cast<std::size_t>(row)])
        text += static_cast<char>(cell.code);
    return text.trimmed();
}

} // namespace

class TestPassThrough : public QObject
{
    Q_OBJECT

private slots:
    void routes_data();
    void routes();
    void selectionSplitAcrossFeeds();
    void unclaimedRoles_data();
    void unclaimedRoles();
};

// Columns: setting, command mode, bytes fed, the exact bytes expected at the printer, the expected
// first screen row and the expected selection. As the rows show, 1B 3D n selects 1 for the
// printer, 2 for the display and 3 for both, and 2 holds from power-on.
void TestPassThrough::routes_data()
{
    QTest::addColumn<int>("passthru");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("printer");
    QTest::addColumn<QByteArray>("row1");
    QTest::addColumn<int>("selection");

    const int epson = CommandSets::kEpson;
    QTest::newRow("none: selection taken, nothing forwarded")
        << kNone << epson << h("1B 3D 01") + "AB" + h("10 04") << QByteArray() << QByteArray("AB") << 2;
    QTest::newRow("none: in UTC/S too") << kNone << CommandSets::kUtcStandard << h("1B 3D 01") + "AB"
                                        << QByteArray() << QByteArray("AB") << 2;

    QTest::newRow("with: power-on is the display alone")
        << kWith << epson << QByteArray("AB") << QByteArray() << QByteArray("AB") << 2;
    QTest::newRow("with: printer selected")
        << kWith << epson << h("1B 3D 01") + "AB" << h("1B 3D 01") + "AB" << QByteArray() << 1;
    QTest::newRow("with: both selected")
        << kWith << epson << h("1B 3D 03") + "AB" << h("1B 3D 03") + "AB" << QByteArray("AB") << 3;
    // Trace: 1B 3D 01 goes to the printer and selects it, and P follows it there. 1B 3D 02 arrives
    // while the printer is still selected, so it is forwarded too. D then reaches only the screen.
    QTest::newRow("with: display again, selection forwarded")
        << kWith << epson << h("1B 3D 01") + "P" + h("1B 3D 02") + "D" << h("1B 3D 01") + "P" + h("1B 3D 02")
        << QByteArray("D") << 2;
    QTest::newRow("with: display while the display alone is selected")
        << kWith << epson << h("1B 3D 02") + "D" << QByteArray() << QByteArray("D") << 2;
    QTest::newRow("with: other value forwarded while the printer is selected")
        << kWith << epson << h("1B 3D 01 1B 3D 00") + "P" << h("1B 3D 01 1B 3D 00") + "P" << QByteArray()
        << 1;
    QTest::newRow("with: other value dropped while the display alone is selected")
        << kWith << epson << h("1B 3D 00") + "D" << QByteArray() << QByteArray("D") << 2;
    QTest::newRow("with: printer's commands are not the display's")
        << kWith << epson << h("1B 3D 01 1B 40 0C") + "P" << h("1B 3D 01 1B 40 0C") + "P" << QByteArray()
        << 1;
    QTest::newRow("with: both get every other escape")
        << kWith << epson << h("1B 3D 03 1B 7A") + "X" << h("1B 3D 03 1B 7A") + "X" << QByteArray("X") << 3;
    QTest::newRow("with: real-time request dropped for the display alone")
        << kWith << epson << "A" + h("10 04") + "B" << QByteArray() << QByteArray("AB") << 2;
    QTest::newRow("with: real-time request forwarded to the printer")
        << kWith << epson << h("1B 3D 03") + "A" + h("10 04") + "B" << h("1B 3D 03") + "A" + h("10 04") + "B"
        << QByteArray("AB") << 3;
    // Inside the 1B 26 download, the bytes 1B 3D 01 are data, so the selection stays 2 and nothing
    // is forwarded.
    QTest::newRow("with: ESC = inside a download is data")
        << kWith << epson << h("1B 26 01 41 41 05 1B 3D 01 00 00") + "A" << QByteArray() << QByteArray("A")
        << 2;
    // CD5220 reads the ASCII digit 0x31 as selection 1. EPSON treats it as another value, which is
    // dropped while the display alone is selected.
    QTest::newRow("with: CD5220 takes ASCII values")
        << kWith << CommandSets::kCd5220 << h("1B 3D 31") + "P" << h("1B 3D 31") + "P" << QByteArray() << 1;
    QTest::newRow("with: EPSON does not")
        << kWith << epson << h("1B 3D 31") + "D" << QByteArray() << QByteArray("D") << 2;
    QTest::newRow("with: ESC not followed by = reaches the display")
        << kWith << CommandSets::kCd5220 << h("1B 6C 03 01") + "D" << QByteArray() << QByteArray("D") << 2;
    // The DSP800 frame sets selection 3 but is not itself forwarded; the X after it goes to both.
    QTest::newRow("with: DSP800 frame selects without being forwarded")
        << kWith << CommandSets::kDsp800 << h("04 01 3D 33 17") + "X" << QByteArray("X") << QByteArray("X")
        << 3;

    // Without: ESC = and unknown escapes go to the printer but change no selection, so the
    // surrounding text still reaches the screen.
    QTest::newRow("without: ESC = is the printer's")
        << kWithout << epson << "AB" + h("1B 3D 01") + "C" << h("1B 3D 01") << QByteArray("ABC") << 2;
    QTest::newRow("without: unknown escape and stray control forwarded")
        << kWithout << epson << "A" + h("1B 7A 07") + "B" << h("1B 7A 07") << QByteArray("AB") << 2;
    QTest::newRow("without: display commands kept")
        << kWithout << epson << h("1F 24 02 01") + "A" + h("0D") << QByteArray() << QByteArray("A") << 2;
    QTest::newRow("without: real-time request forwarded")
        << kWithout << epson << h("10 04") << h("10 04") << QByteArray() << 2;
    // AEDEX text outside a 21 23 … 0D frame is forwarded, not shown; only the X inside the frame
    // reaches the screen.
    QTest::newRow("without: AEDEX forwards all outside frames")
        << kWithout << CommandSets::kAedex << "HELLO" + h("21 23 31") + "X" + h("0D") + "BYE" + h("21 41")
        << "HELLOBYE" + h("21 41") << QByteArray("X") << 2;
    QTest::newRow("without: UTC/P likewise")
        << kWithout << CommandSets::kUtcEnhanced << "P" + h("1B 75 41") + "X" + h("0D") << QByteArray("P")
        << QByteArray("X") << 2;
    QTest::newRow("without: DSP800 text stays")
        << kWithout << CommandSets::kDsp800 << "AB" + h("07") << h("07") << QByteArray("AB") << 2;
}

void TestPassThrough::routes()
{
    QFETCH(int, passthru);
    QFETCH(int, mode);
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, printer);
    QFETCH(QByteArray, row1);
    QFETCH(int, selection);

    CommandInterpreter::Config config;
    config.commandMode = mode;
    config.passthru = passthru;
    CommandInterpreter display(config);
    CommandInterpreter::Output out;
    display.feed(spanOf(bytes), out);
    const QByteArray forwarded(reinterpret_cast<const char*>(out.printer.data()),
                               static_cast<int>(out.printer.size()));
    // Compared as spaced hex, so a mismatch prints readable bytes.
    QCOMPARE(forwarded.toHex(' '), printer.toHex(' '));
    QCOMPARE(rowText(display.screen(), 0), row1);
    QCOMPARE(static_cast<int>(display.peripheralSelection()), selection);
    // Each row must end with no command half-read.
    QVERIFY(display.betweenCommands());
}

// Config keeps its default command mode here. After each of the first two bytes of 1B 3D 01,
// nothing is forwarded yet and a command is still open. Only the third byte releases all three
// bytes to the printer.
void TestPassThrough::selectionSplitAcrossFeeds()
{
    CommandInterpreter::Config config;
    config.passthru = kWith;
    CommandInterpreter display(config);
    CommandInterpreter::Output out;
    const QByteArray bytes = h("1B 3D 01");
    for (int i = 0; i < bytes.size(); ++i) {
        QVERIFY(out.printer.empty());
        display.feed(spanOf(bytes.mid(i, 1)), out);
        QCOMPARE(display.betweenCommands(), i == bytes.size() - 1);
    }
    QCOMPARE(out.printer, (std::vector<std::uint8_t>{0x1B, 0x3D, 0x01}));
}

void TestPassThrough::unclaimedRoles_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("forwarded");
    QTest::newRow("command") << static_cast<int>(ByteRole::Command) << false;
    QTest::newRow("text") << static_cast<int>(ByteRole::Text) << false;
    QTest::newRow("ignored") << static_cast<int>(ByteRole::Ignored) << true;
    QTest::newRow("printer") << static_cast<int>(ByteRole::Printer) << true;
}

void TestPassThrough::unclaimedRoles()
{
    QFETCH(int, role);
    QFETCH(bool, forwarded);
    // Ignored and Printer bytes are forwarded when unclaimed; Command and Text are not.
    QCOMPARE(PassThrough::forwardsUnclaimed(static_cast<ByteRole>(role)), forwarded);
    // WithoutEscPos forwards settled bytes just as it does unclaimed ones. WithEscPos and None
    // forward no settled byte of any of the four roles.
    QCOMPARE(
        PassThrough(PassThrough::Setting::WithoutEscPos, false).forwardsSettled(static_cast<ByteRole>(role)),
        forwarded);
    QVERIFY(
        !PassThrough(PassThrough::Setting::WithEscPos, false).forwardsSettled(static_cast<ByteRole>(role)));
    QVERIFY(!PassThrough(PassThrough::Setting::None, false).forwardsSettled(static_cast<ByteRole>(role)));
}

QTEST_APPLESS_MAIN(TestPassThrough)
#include "test_pass_through.moc"
