// The virtual display's costs, each set against a baseline taken in the same run.
//
//   bench_display interpreter [--runs N]   CommandInterpreter::feed in 4 KiB pieces of a point-of-sale
//                                          stream, per command set, over a byte sum of the same pieces
//   bench_display screen [--runs N]        one byte into the device of simulate --screen - until its
//                                          line arrives, over the same byte through cat on a
//                                          pseudo-terminal
//   bench_display window [--runs N]        ScreenWindow's repaint after one byte, into an image the
//                                          size of the panel, over a repaint with no cell changed
//   bench_display say --pace BAUD [--runs N]
//                                          say to 8 paced displays over say to one
#include "BenchArguments.h"
#include "BenchStats.h"
#include "DisplayPriority.h"

#include "display/PtyDisplay.h"
#include "display/SimulatedDisplay.h"
#include "display/interpreter/CommandInterpreter.h"
#include "link/LineBytes.h"
#include "settings/CommandLists.h"
#include "tools/cli/ScreenWindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

// The process's own environment, which posix_spawnp passes to every child started by Child::start.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

// Both feedAll and sumAll walk the stream in pieces of this size, so the interpreter and its
// baseline see the same cut points.
constexpr std::size_t kPiece = 4096;
// 1 MiB, but saleStream tests the size only before each sale, so its stream ends a little past
// this size.
constexpr std::size_t kStreamBytes = 1 << 20;
// More than ScreenOutput's spacing, so that no line waits for it.
constexpr auto kByteSpacing = std::chrono::milliseconds(20);
// Time-outs in milliseconds: one line of the screen stream, or one whole say run.
constexpr int kLineWaitMs = 2000;
constexpr int kSayWaitMs = 20000;

using Options = BenchArguments;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Formats with four decimals; for example keyValue("ratio", 1.5) gives "ratio=1.5000". Text longer
// than the 64-byte buffer is truncated by snprintf.
std::string keyValue(const char* key, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%s=%.4f", key, value);
    return text;
}

// --- Interpreter throughput ---------------------------------------------------------------------

LineBytes::Row rowOf(const std::string& text)
{
    // Pads with spaces to the full row and cuts longer text, so "TEA" becomes "TEA" followed by
    // spaces.
    LineBytes::Row row;
    row.fill(' ');
    std::copy_n(text.begin(), std::min(text.size(), row.size()), row.begin());
    return row;
}

void add(Bytes& bytes, std::initializer_list<std::uint8_t> more)
{
    bytes.insert(bytes.end(), more);
}

void add(Bytes& bytes, const std::string& text)
{
    bytes.insert(bytes.end(), text.begin(), text.end());
}

// What a till sends between two totals besides the clear-and-two-rows: cursor moves, a few of
// the set's own commands and some text.
void addExtras(Bytes& bytes, std::int32_t mode, int n)
{
    // Cycles 0 to 39 with n. Like n % 4 and n & 1 below, it varies a few bytes from one sale to
    // the next, so consecutive sales do not send identical commands.
    const auto cell = static_cast<std::uint8_t>(n % 40);
    const std::string promo = "SPECIAL OFFER TODAY  2 FOR 1 ON ALL TEA ";
    // A mode with no case below adds no extras; its stream is then the clear-and-two-rows of each
    // sale alone.
    switch (mode) {
    case 0: // KX3310
        add(bytes, {0x0B, 0x09, 0x09, 0x0A, 0x08, 0x0D});
        add(bytes, "QTY 2");
        break;
    case 1: // EPSON
        add(bytes, {0x1F, 0x24, 0x03, 0x02});
        add(bytes, "QTY 2");
        add(bytes, {0x1F, 0x58, static_cast<std::uint8_t>(1 + n % 4), 0x1F, 0x2E, '5', 0x0B, 0x1F, 0x43,
                    static_cast<std::uint8_t>(n & 1), 0x08, 0x09, 0x1F, 0x45, 0x00});
        break;
    case 2: // UTC/S
        add(bytes, {0x10, cell, 0x1C});
        add(bytes, "SALE");
        add(bytes,
            {0x1D, 0x04, static_cast<std::uint8_t>(n & 1 ? 0x40 : 0xFF), 0x14, 0x13, 0x0D, 0x09, 0x18});
        break;
    case 3: // UTC/P: frames only; text outside them is ignored
        add(bytes, {0x1B, 0x75, 0x49});
        add(bytes, promo);
        add(bytes, {0x0D});
        add(bytes, "QTY 2");
        break;
    case 4: // AEDEX
        add(bytes, {0x21, 0x23, 0x39});
        add(bytes, promo);
        add(bytes, {0x0D, 0x21, 0x23, 0x37, 0x0D});
        add(bytes, "QTY 2");
        break;
    case 5: // ADM788
        add(bytes, {0x10, static_cast<std::uint8_t>('1' + n % 7), 0x11, '1', 0x12, '1', 0x0D});
        add(bytes, "QTY 2");
        add(bytes, {0x1E});
        break;
    case 6: // DSP800
        add(bytes, {0x04, 0x01, 0x50, static_cast<std::uint8_t>(0x31 + cell), 0x17});
        add(bytes, "QTY 2");
        add(bytes, {0x04, 0x01, 0x43, 0x31, 0x35, 0x17, 0x04, 0x01, 0x49, 0x30, 0x17});
        break;
    case 7: // CD5220
        add(bytes, {0x1B, 0x6C, 0x05, 0x02});
        add(bytes, "QTY 2");
        add(bytes, {0x1B, 0x5B, 0x44, 0x1B, 0x2A, static_cast<std::uint8_t>(1 + n % 4), 0x1B, 0x5F,
                    static_cast<std::uint8_t>(n & 1), 0x1B, 0x5B, 0x48, 0x1F, 0x0D});
        break;
    case 8: // EMAX
        add(bytes, {0x21, 0x23, 0x39});
        add(bytes, promo);
        add(bytes, {0x0D, 0x21, 0x23, 0x31});
        add(bytes, "QTY 2");
        add(bytes, {0x0D});
        break;
    case 9: // LogicControl
        add(bytes, {0x03, 'Z', 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x04, 0xFF, 0x10, cell});
        add(bytes, "SALE");
        add(bytes, {0x13, 0x14, 0x0D});
        break;
    default:
        break;
    }
}

// The stream, together with the two rows its last sale shows, so that runInterpreter can check the
// screen's final state after feeding.
struct Stream
{
    Bytes bytes;
    LineBytes::Row lastRow1{};
    LineBytes::Row lastRow2{};
};

// Whole sales until the stream holds kStreamBytes; it ends with a clear-and-two-rows.
Stream saleStream(std::int32_t mode)
{
    static const char* const kItems[] = {"COFFEE", "BAGEL", "TEA", "MUFFIN", "WATER", "SCONE"};
    Stream stream;
    int cents = 0;
    // The size test runs before each sale, so the sale that crosses kStreamBytes is still written
    // whole and the stream ends on its rows.
    for (int n = 0; stream.bytes.size() < kStreamBytes; ++n) {
        addExtras(stream.bytes, mode, n);
        // Prices run from 95 to 994 cents; n = 0 gives 95 ("0.95") and n = 1 gives 95 + 37 = 132
        // ("1.32").
        const int price = 95 + (n * 37) % 900;
        cents += price;
        char row1[32], row2[32];
        // Each row is 20 characters: the item name padded to 12 and the price right-aligned in 8,
        // or "TOTAL" followed by the total right-aligned in 15.
        std::snprintf(row1, sizeof row1, "%-12s%8.2f", kItems[n % 6], price / 100.0);
        // Taking the running total modulo 10,000,000 cents keeps the printed total below
        // 100000.00.
        std::snprintf(row2, sizeof row2, "TOTAL%15.2f", cents % 10000000 / 100.0);
        stream.lastRow1 = rowOf(row1);
        stream.lastRow2 = rowOf(row2);
        const Bytes show = LineBytes::showTwoRows(mode, stream.lastRow1, stream.lastRow2);
        stream.bytes.insert(stream.bytes.end(), show.begin(), show.end());
    }
    return stream;
}

// Compares character codes only, over kRowLength columns of the first two rows; any one differing
// cell gives false.
bool showsRows(const ScreenState& screen, const LineBytes::Row& row1, const LineBytes::Row& row2)
{
    for (std::size_t column = 0; column < LineBytes::kRowLength; ++column)
        if (screen.cells[0][column].code != row1[column] || screen.cells[1][column].code != row2[column])
            return false;
    return true;
}

// One Output is reused for the whole stream. Clearing it after each piece keeps it from growing,
// and that clearing falls inside the measured time.
double feedAll(CommandInterpreter& interpreter, const Bytes& bytes)
{
    CommandInterpreter::Output out;
    const auto start = Clock::now();
    for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
        // Only the last piece can be shorter. A 1,048,600-byte stream would end with a 24-byte
        // piece after 256 full ones.
        interpreter.feed(std::span(bytes).subspan(at, std::min(kPiece, bytes.size() - at)), out);
        // Taken by the runner after each read, as the replies and printer bytes are.
        out.reply.clear();
        out.printer.clear();
    }
    return msSince(start);
}

// Volatile, so the compiler has to keep every per-piece sum that sumAll adds into it.
volatile std::uint64_t g_sum;

// The baseline touches every byte once, in the same 4096-byte pieces as feedAll, and adds each
// piece's total into g_sum.
double sumAll(const Bytes& bytes)
{
    const auto start = Clock::now();
    for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
        std::uint64_t sum = 0;
        for (std::size_t i = at; i < std::min(at + kPiece, bytes.size()); ++i)
            sum += bytes[i];
        g_sum = g_sum + sum;
    }
    return msSince(start);
}

// As the Command Mode list names it, without "(Default)".
std::string setName(std::int32_t mode)
{
    // The mode has to index an entry of kCommandModes. The name is cut from "(Default)" to its
    // end, and a name without that text is kept whole.
    std::string name(CommandLists::kCommandModes[static_cast<std::size_t>(mode)]);
    if (const auto at = name.find("(Default)"); at != std::string::npos)
        name.erase(at);
    return name;
}

// The set's name as a part of a figure's name.
std::string figureName(std::int32_t mode)
{
    // Lower-cases the name and turns '/' into '_', so a name such as UTC/S becomes utc_s.
    std::string plain;
    for (const char c : setName(mode))
        plain += c == '/' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return plain;
}

// Each command set gets a fresh interpreter, which then keeps its screen across runs; the screen
// check after the last run sees the final rows of that run's feed.
int runInterpreter(const Options& options)
{
    const SettingsImage image = factoryDefaultImage();
    for (std::int32_t mode = 0; mode < static_cast<std::int32_t>(CommandLists::kCommandModes.size());
         ++mode) {
        const Stream stream = saleStream(mode);
        // Starts from the factory image's settings and overrides only the command set.
        CommandInterpreter::Config config = CommandInterpreter::configOf(image);
        config.commandMode = mode;
        CommandInterpreter interpreter(config);
        std::vector<double> fed, summed;
        // Taken in turn, so that a disturbance of the machine falls on both alike.
        for (int run = 0; run < 1 + options.runs; ++run) {
            const double fedMs = feedAll(interpreter, stream.bytes);
            const double summedMs = sumAll(stream.bytes);
            // Run 0 warms up both loops, and its times are thrown away.
            if (run == 0)
                continue;
            fed.push_back(fedMs);
            summed.push_back(summedMs);
        }
        if (!showsRows(interpreter.screen(), stream.lastRow1, stream.lastRow2)) {
            std::fprintf(stderr, "bench_display: %s does not show the last sale\n", setName(mode).c_str());
            return 1;
        }
        const BenchStats fedStats = BenchStats::of(fed);
        const BenchStats summedStats = BenchStats::of(summed);
        const double megabytes = static_cast<double>(stream.bytes.size()) / 1e6;
        // Rate is decimal megabytes per second of median time; 1.05 MB fed in 10 ms gives 105. A
        // ratio below 1 means the interpreter is slower than the byte sum.
        const double rate = megabytes / (fedStats.median / 1000);
        const double baseline = megabytes / (summedStats.median / 1000);
        printFigure("display.feed." + figureName(mode) + "_ms", fedStats,
                    "set=" + setName(mode) + " bytes=" + std::to_string(stream.bytes.size()) + " " +
                        keyValue("mb_per_s", rate) + " " + keyValue("baseline_mb_per_s", baseline) + " " +
                        keyValue("ratio", rate / baseline));
    }
    return 0;
}

// --- A byte to the --screen line, through the pseudo-terminal -----------------------------------

// Lines from a file descriptor, waited for with a time-out.
class LineReader
{
public:
    explicit LineReader(int fd) : m_fd(fd) {}

    // Returns the text before the next '\n', without it, and keeps the rest buffered, so lines
    // that arrived together are served without another wait. Gives nullopt once the deadline
    // passes or the descriptor reaches end of file or fails.
    std::optional<std::string> line(int timeoutMs)
    {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            if (const auto end = m_buffer.find('\n'); end != std::string::npos) {
                std::string line = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                return line;
            }
            if (!fill(deadline))
                return std::nullopt;
        }
    }

    // Waits for count bytes and drops them.
    bool bytes(std::size_t count, int timeoutMs)
    {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (m_buffer.size() < count)
            if (!fill(deadline))
                return false;
        m_buffer.erase(0, count);
        return true;
    }

private:
    // Returns false when the deadline has passed, poll times out, or read meets end of file or an
    // error. An interrupted call returns true, so the caller's loop tries again with the time left
    // recomputed.
    bool fill(Clock::time_point deadline)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() < 0)
            return false;
        pollfd wait{m_fd, POLLIN, 0};
        // One extra millisecond, so that less than a millisecond left still waits briefly instead
        // of polling with a zero timeout.
        const int ready = ::poll(&wait, 1, static_cast<int>(left.count()) + 1);
        if (ready < 0 && errno == EINTR)
            return true;
        if (ready <= 0)
            return false;
        char chunk[4096];
        const ssize_t count = ::read(m_fd, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR)
            return true;
        if (count <= 0)
            return false;
        m_buffer.append(chunk, static_cast<std::size_t>(count));
        return true;
    }

    int m_fd;
    std::string m_buffer;
};

// Raw mode passes each byte through unchanged and at once, with no echo, no line buffering and no
// character translation.
bool makeRaw(int fd)
{
    termios settings{};
    if (::tcgetattr(fd, &settings) != 0)
        return false;
    ::cfmakeraw(&settings);
    ::cfsetspeed(&settings, B9600);
    return ::tcsetattr(fd, TCSANOW, &settings) == 0;
}

// A child whose standard output is a pipe we read; standard input as given, standard error
// dropped.
class Child
{
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Terminates and reaps a started child, then closes the read end of its output pipe.
    ~Child()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0)
            ::close(m_out);
    }

    // Every descriptor made here is close-on-exec, so only the copies dup2'd onto 0, 1 and 2 reach
    // the child. A negative input gives the child /dev/null as standard input.
    bool start(const std::vector<std::string>& arguments, int input)
    {
        int pipeFds[2];
        if (::pipe2(pipeFds, O_CLOEXEC) != 0)
            return false;
        const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input >= 0 ? input : devNull, STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, devNull, STDERR_FILENO);
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        // posix_spawnp looks argv[0] up on PATH, so "cat" needs no full path.
        const int failed = ::posix_spawnp(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeFds[1]);
        ::close(devNull);
        // Kept even when the spawn failed, so the destructor still closes it.
        m_out = pipeFds[0];
        if (failed != 0) {
            m_pid = -1;
            return false;
        }
        return true;
    }

    int out() const { return m_out; }

private:
    pid_t m_pid = -1;
    int m_out = -1;
};

// Retries only when the write was interrupted. A short write or any other error returns false.
bool writeByte(int fd, std::uint8_t byte)
{
    for (;;) {
        const ssize_t written = ::write(fd, &byte, 1);
        if (written == 1)
            return true;
        if (written < 0 && errno == EINTR)
            continue;
        return false;
    }
}

// simulate prints its device path first, then the first screen; after that, this loop expects one
// more line for each byte written to the device.
int runScreen(const Options& options)
{
    Child simulator;
    if (!simulator.start({LUMETRA_CLI_PATH, "simulate", "--screen", "-"}, -1)) {
        std::perror("bench_display: cannot start lumetra-cli simulate");
        return 1;
    }
    LineReader screenLines(simulator.out());
    const std::optional<std::string> device = screenLines.line(kLineWaitMs);
    const std::optional<std::string> first = screenLines.line(kLineWaitMs);
    if (!device || !first) {
        std::fprintf(stderr, "bench_display: simulate gave no device and first screen\n");
        return 1;
    }
    const int port = ::open(device->c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (port < 0 || !makeRaw(port)) {
        std::perror(("bench_display: cannot open " + *device).c_str());
        return 1;
    }

    // The baseline: the same byte through cat, from the terminal side of a pseudo-terminal to a pipe.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        std::perror("bench_display: cannot open a pseudo-terminal");
        return 1;
    }
    const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0 || !makeRaw(terminal)) {
        std::perror("bench_display: cannot open the pseudo-terminal's device");
        return 1;
    }
    Child cat;
    if (!cat.start({"cat"}, master)) {
        std::perror("bench_display: cannot start cat");
        return 1;
    }
    ::close(master);
    LineReader catBytes(cat.out());

    std::vector<double> lines, echoes;
    std::uint8_t character = 'A';
    auto lastWrite = Clock::now();
    // The first 10 runs warm up and are dropped. Each run times the simulator and then cat, one
    // after the other.
    const int warmUp = 10;
    for (int run = 0; run < warmUp + options.runs; ++run) {
        // Keeps successive writes to the simulator at least kByteSpacing apart.
        std::this_thread::sleep_until(lastWrite + kByteSpacing);
        // Letters in turn: the cell a byte lands on always changes, whichever way the cursor wraps.
        character = character == 'Z' ? 'A' : static_cast<std::uint8_t>(character + 1);
        lastWrite = Clock::now();
        if (!writeByte(port, character) || !screenLines.line(kLineWaitMs)) {
            std::fprintf(stderr, "bench_display: no screen line after byte %d\n", run);
            return 1;
        }
        // Measured from the write to the arrival of the whole screen line.
        const double lineMs = msSince(lastWrite);
        const auto echoStart = Clock::now();
        if (!writeByte(terminal, character) || !catBytes.bytes(1, kLineWaitMs)) {
            std::fprintf(stderr, "bench_display: cat gave nothing back\n");
            return 1;
        }
        const double echoMs = msSince(echoStart);
        if (run < warmUp)
            continue;
        lines.push_back(lineMs);
        echoes.push_back(echoMs);
    }
    ::close(port);
    ::close(terminal);

    const BenchStats lineStats = BenchStats::of(lines);
    const BenchStats echoStats = BenchStats::of(echoes);
    // Counts the measured line times above limit milliseconds; these give over2ms and over10ms.
    const auto over = [&](double limit) {
        return std::count_if(lines.begin(), lines.end(), [limit](double ms) { return ms > limit; });
    };
    printFigure("display.screen.cat_ms", echoStats);
    printFigure("display.screen.line_ms", lineStats,
                keyValue("baseline", echoStats.median) + " " +
                    keyValue("ratio", lineStats.median / echoStats.median) +
                    " over2ms=" + std::to_string(over(2)) + " over10ms=" + std::to_string(over(10)));
    return 0;
}

// --- The window's repaint -----------------------------------------------------------------------

int runWindow(const Options& options)
{
    // The display is the factory-default interpreter shown through a ScreenWindow; each repaint
    // refreshes the window and paints its panel into an off-screen image of the panel's size.
    CommandInterpreter display(CommandInterpreter::configOf(factoryDefaultImage()));
    ScreenWindow window(display);
    QImage target(window.panel().size(), QImage::Format_RGB32);
    const auto repaint = [&] {
        window.refresh();
        QPainter painter(&target);
        window.panel().paint(painter);
    };
    // Painted once before the loop, so the first run does not start from an unpainted panel.
    repaint();

    CommandInterpreter::Output out;
    std::vector<double> changed, unchanged, blitted;
    std::uint8_t character = 'A';
    const int warmUp = 20;
    for (int run = 0; run < warmUp + options.runs; ++run) {
        character = character == 'Z' ? 'A' : static_cast<std::uint8_t>(character + 1);
        const auto start = Clock::now();
        display.feed(std::span(&character, 1), out);
        repaint();
        // Covers the one-byte feed together with the repaint it makes necessary.
        const double changedMs = msSince(start);
        const auto again = Clock::now();
        repaint();
        // A repaint straight after the first, with no new byte, gives the baseline for a panel
        // with nothing changed.
        const double unchangedMs = msSince(again);
        // The floor: the panel's picture handed to the painter, with no refresh before it.
        const auto blit = Clock::now();
        {
            QPainter painter(&target);
            window.panel().paint(painter);
        }
        const double blittedMs = msSince(blit);
        // What refresh() asks of the window system is taken outside the times, as it would be
        // after the paint.
        QCoreApplication::processEvents();
        // The first 20 runs warm up and are dropped.
        if (run < warmUp)
            continue;
        changed.push_back(changedMs);
        unchanged.push_back(unchangedMs);
        blitted.push_back(blittedMs);
    }
    const BenchStats changedStats = BenchStats::of(changed);
    const BenchStats unchangedStats = BenchStats::of(unchanged);
    const std::string size =
        "width=" + std::to_string(target.width()) + " height=" + std::to_string(target.height());
    printFigure("display.window.blit_ms", BenchStats::of(blitted), size);
    printFigure("display.window.unchanged_ms", unchangedStats, size);
    printFigure("display.window.change_ms", changedStats,
                size + " " + keyValue("baseline", unchangedStats.median) + " " +
                    keyValue("ratio", changedStats.median / unchangedStats.median));
    return 0;
}

// --- say to many displays -----------------------------------------------------------------------

const std::string kLine1 = "TOTAL 12.50";
const std::string kLine2 = "THANK YOU";

// A simulated display on a pseudo-terminal, served by this process's event loop.
class Display
{
public:
    // m_display is declared before m_pty, so it exists by the time m_pty is built from it. A
    // pseudo-terminal that cannot be opened ends the process through qFatal.
    explicit Display(int pace) : m_pty(m_display)
    {
        QString error;
        if (!m_pty.open(&error))
            qFatal("cannot open a pseudo-terminal: %s", qPrintable(error));
        m_pty.setPace(pace);
    }

    QString device() const { return m_pty.devicePath(); }
    const PtyDisplay& pty() const { return m_pty; }
    // Compares the first two rows with the two say lines, each padded by rowOf.
    bool showsLines() const
    {
        return showsRows(m_display.interpreter().screen(), rowOf(kLine1), rowOf(kLine2));
    }
    // Every cell something the lines do not show, so that they are seen to arrive whole.
    void clear()
    {
        const LineBytes::Row dashes = rowOf(std::string(LineBytes::kRowLength, '-'));
        // Uses the display's own command set and feeds the simulator directly, not through the
        // pseudo-terminal, so the dashes are in place before say starts.
        m_display.feed(LineBytes::showTwoRows(m_display.interpreter().config().commandMode, dashes, dashes));
    }

private:
    SimulatedDisplay m_display;
    PtyDisplay m_pty;
};

// -1 means not yet seen; timeSay returns both as -1 when it fails.
struct SayTimes
{
    double exitMs = -1;
    double shownMs = -1;
};

// Runs say to these displays with the event loop serving them: until it has ended and every one
// of them shows both lines. Negative times when it failed or a display did not show them.
SayTimes timeSay(const std::vector<Display*>& displays)
{
    for (Display* display : displays)
        display->clear();
    QStringList arguments{QStringLiteral("say")};
    for (const Display* display : displays)
        arguments << QStringLiteral("-p") << display->device();
    arguments << QString::fromStdString(kLine1) << QString::fromStdString(kLine2);

    QProcess process;
    QEventLoop loop;
    QElapsedTimer clock;
    SayTimes times;
    // Runs on every screen change and when say exits. The first moment all displays show both
    // lines is recorded once, and the loop ends as soon as both times are known.
    const auto check = [&] {
        if (times.shownMs < 0 && std::all_of(displays.begin(), displays.end(),
                                             [](const Display* display) { return display->showsLines(); }))
            times.shownMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        if (times.shownMs >= 0 && times.exitMs >= 0)
            loop.quit();
    };
    std::vector<QMetaObject::Connection> connections;
    for (const Display* display : displays)
        connections.push_back(QObject::connect(&display->pty(), &PtyDisplay::screenChanged, &loop, check));
    QObject::connect(&process, &QProcess::finished, &loop, [&] {
        times.exitMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        check();
    });
    // If say hangs or a display never shows the lines, this timer ends the loop; the checks below
    // then report the run as failed.
    QTimer::singleShot(kSayWaitMs, &loop, &QEventLoop::quit);
    // Started just before the process, so both times include the start of lumetra-cli.
    clock.start();
    process.start(QStringLiteral(LUMETRA_CLI_PATH), arguments);
    loop.exec();
    for (const auto& connection : connections)
        QObject::disconnect(connection);

    const QByteArray out = process.readAllStandardOutput();
    // A run succeeds only when say has exited normally with code 0, printed ": shown in " once for
    // each display, and every display showed both lines. Otherwise the process is killed and
    // waited for, and both times come back as -1.
    if (process.state() != QProcess::NotRunning || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0 || out.count(": shown in ") != static_cast<qsizetype>(displays.size()) ||
        times.shownMs < 0) {
        std::fprintf(stderr, "bench_display: lumetra-cli %s failed: %s%s\n",
                     qPrintable(arguments.join(QLatin1Char(' '))), out.constData(),
                     process.readAllStandardError().constData());
        process.kill();
        process.waitForFinished();
        return {};
    }
    return times;
}

int runSay(const Options& options)
{
    // The solo display and the eight are made once and reused; timeSay clears them before each
    // run.
    Display solo(options.pace);
    std::vector<std::unique_ptr<Display>> eight;
    std::vector<Display*> all;
    for (int index = 0; index < 8; ++index) {
        eight.push_back(std::make_unique<Display>(options.pace));
        all.push_back(eight.back().get());
    }
    std::vector<double> oneExit, eightExit, oneShown, eightShown;
    for (int run = 0; run < 1 + options.runs; ++run) {
        // Taken in turn, so that a disturbance of the machine falls on both alike.
        const SayTimes one = timeSay({&solo});
        const SayTimes many = timeSay(all);
        // Any failed say ends the benchmark with status 1. Run 0 is only a warm-up.
        if (one.exitMs < 0 || many.exitMs < 0)
            return 1;
        if (run == 0)
            continue;
        oneExit.push_back(one.exitMs);
        eightExit.push_back(many.exitMs);
        oneShown.push_back(one.shownMs);
        eightShown.push_back(many.shownMs);
    }
    // The settings read (2 bytes asked, 127 answered) and EPSON's clear-and-two-rows (49 bytes).
    const double wire = (2 + 127 + 49) * 10 * 1000.0 / options.pace;
    const std::string pace = "paced" + std::to_string(options.pace);
    const BenchStats oneStats = BenchStats::of(oneExit);
    const BenchStats eightStats = BenchStats::of(eightExit);
    const BenchStats oneShownStats = BenchStats::of(oneShown);
    const BenchStats eightShownStats = BenchStats::of(eightShown);
    printFigure("display.say." + pace + ".displays1_ms", oneStats);
    printFigure("display.say." + pace + ".displays8_ms", eightStats,
                keyValue("ratio", eightStats.median / oneStats.median));
    printFigure("display.say." + pace + ".shown1_ms", oneShownStats, keyValue("wire", wire));
    printFigure("display.say." + pace + ".shown8_ms", eightShownStats,
                keyValue("wire", wire) + " " +
                    keyValue("ratio", eightShownStats.median / oneShownStats.median));
    return 0;
}

int usage()
{
    std::fprintf(stderr, "usage: bench_display interpreter [--runs N]\n"
                         "       bench_display screen [--runs N]\n"
                         "       bench_display window [--runs N]\n"
                         "       bench_display say --pace BAUD [--runs N]\n");
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const Options options = BenchArguments::parse(arguments);
    // A runs value of 0 or less is replaced by the mode's own default: 7, 300, 500 or 9.
    const auto runs = [&](int fallback) {
        Options chosen = options;
        if (chosen.runs <= 0)
            chosen.runs = fallback;
        return chosen;
    };
    if (options.mode == QLatin1String("interpreter"))
        return runInterpreter(runs(7));
    if (options.mode == QLatin1String("screen"))
        return runScreen(runs(300));
    if (options.mode == QLatin1String("window")) {
        // The window mode paints through QPainter, so it needs a QGuiApplication; the offscreen
        // platform is used unless the caller has chosen another.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        return runWindow(runs(500));
    }
    // say needs a pace above zero; without one, the usage text is printed and the program returns
    // 2.
    if (options.mode == QLatin1String("say") && options.pace > 0) {
        QCoreApplication app(argc, argv);
        keepDisplaysOnTime("bench_display");
        return runSay(runs(9));
    }
    return usage();
}
