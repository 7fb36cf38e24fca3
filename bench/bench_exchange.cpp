// Upload and download exchanges against simulated displays on pseudo-terminals, timed through the
// real window (click to the result message) and through lumetra-cli (start to exit).
//
//   bench_exchange window [--pace BAUD] [--runs N]
//   bench_exchange cli    [--pace BAUD] [--runs N]
//   bench_exchange many    --pace BAUD  [--runs N]   (put to 1, 4 and 8 displays at once)
//
// Unpaced, a figure is the program's own cost. Paced, the simulator takes each byte and hands over
// each reply byte only once the line would have carried it, so an exchange cannot beat its wire
// time, and the figure over the wire time is what the program adds to it.
#include "BenchArguments.h"
#include "BenchStats.h"
#include "DisplayPriority.h"
#include "MomentClock.h"

#include "app/CSetupDlg.h"
#include "app/QtFileDialogs.h"
#include "app/QtMessageBoxes.h"
#include "display/PtyDisplay.h"
#include "display/SimulatedDisplay.h"
#include "res/ControlIds.h"
#include "res/TemplateBuilder.h"
#include "settings/SettingsFile.h"

#include <QApplication>
#include <QComboBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Bytes counted for one upload's wire time; with kDownloadLineBytes it is fed to wireMs and
// wireFigures and to nothing else.
constexpr int kUploadLineBytes = 2 + 127;
constexpr int kDownloadLineBytes = 10 + 1 + 127;
// Longest wait for any awaited moment in milliseconds; runWindow and runCli give up on the run and
// report failure once it passes.
constexpr int kWaitMs = 10000;

// Counts ten bits on the line per byte, so 129 upload bytes at 9600 baud take 129 * 10 * 1000 /
// 9600 = 134.375 ms, and half that at 19200.
double wireMs(int lineBytes, int baud)
{
    return lineBytes * 10 * 1000.0 / baud;
}

using Options = BenchArguments;

// Names the pace inside figure names: 0 gives "unpaced", 9600 gives "paced9600".
std::string paceName(int pace)
{
    return pace == 0 ? "unpaced" : "paced" + std::to_string(pace);
}

// A paced figure beside the time the line itself takes: "wire=... ratio=...".
std::string wireFigures(const Options& options, int lineBytes, const BenchStats& stats)
{
    // Unpaced runs have no wire time to compare with, so the figure gets no extra text.
    if (options.pace == 0)
        return {};
    const double wire = wireMs(lineBytes, options.pace);
    char text[96];
    // A ratio near 1 means the program adds little to the line: a median of 150 ms against 134.375
    // ms prints ratio=1.1163.
    std::snprintf(text, sizeof text, "wire=%.3f ratio=%.4f", wire, stats.median / wire);
    return text;
}

// Stands in for the window's message boxes: shows nothing, keeps each text and stamps the
// "message" moment. For the window mode that moment ends the exchange.
class StampingMessageBoxes final : public MessageBoxes
{
public:
    explicit StampingMessageBoxes(MomentClock& clock) : m_clock(clock) {}

    void show(QWidget*, const QString& text, MessageIcon) override
    {
        m_texts << text;
        m_clock.mark(QStringLiteral("message"));
    }

    // Hands back the texts collected since the last call and leaves the list empty, so each check
    // sees only its own exchange's messages.
    QStringList takeTexts() { return std::exchange(m_texts, {}); }

private:
    MomentClock& m_clock;
    QStringList m_texts;
};

// A simulated display on a pseudo-terminal that marks its moments on the clock.
class Display
{
public:
    // The lambdas hold the clock by reference, so the clock must outlive the Display. Each caller
    // declares its clock first, so it is destroyed last.
    Display(MomentClock& clock, int pace, const QString& name) : m_pty(m_display)
    {
        QString error;
        if (!m_pty.open(&error))
            qFatal("cannot open a pseudo-terminal: %s", qPrintable(error));
        m_pty.setPace(pace);
        QObject::connect(&m_pty, &PtyDisplay::bytesArrived, &m_pty,
                         [&clock, name] { clock.mark(name + QStringLiteral(".arrived")); });
        QObject::connect(&m_pty, &PtyDisplay::imageAccepted, &m_pty,
                         [&clock, name] { clock.mark(name + QStringLiteral(".accepted")); });
    }

    QString device() const { return m_pty.devicePath(); }

private:
    // Declared before m_pty, which is built from it; members are constructed in declaration order,
    // so swapping these two would hand m_pty an unbuilt display.
    SimulatedDisplay m_display;
    PtyDisplay m_pty;
};

// Passes only when exactly one message arrived and it is the wanted one; none or two extra count
// as failure and are printed joined.
bool expect(const QStringList& texts, const QString& wanted)
{
    if (texts == QStringList{wanted})
        return true;
    std::fprintf(stderr, "bench_exchange: expected \"%s\", got \"%s\"\n", qPrintable(wanted),
                 qPrintable(texts.join(QStringLiteral("\", \""))));
    return false;
}

int runWindow(const Options& options)
{
    MomentClock clock;
    Display display(clock, options.pace, QStringLiteral("display"));
    // Set before the window is built, so the COM1 name points at this run's pseudo-terminal.
    qputenv("LUMETRA_COM1", QFile::encodeName(display.device()));

    StampingMessageBoxes messages(clock);
    QtFileDialogs files;
    CSetupDlg window(messages, files);
    window.show();
    // Index 1 only when pacing at 19200; every other pace, unpaced included, takes index 0.
    Control<QComboBox>(&window, MainId::PortSettings)->setCurrentIndex(options.pace == 19200 ? 1 : 0);
    Control<QPushButton>(&window, MainId::OpenCom)->click();
    // Opening must be silent and must enable the upload button; any message or a still disabled
    // button ends the bench with status 1.
    if (!messages.takeTexts().isEmpty() || !Control<QPushButton>(&window, MainId::GetSetting)->isEnabled()) {
        std::fprintf(stderr, "bench_exchange: the window did not open %s\n", qPrintable(display.device()));
        return 1;
    }

    // A paced download is over once the display holds the image; unpaced, the message is the result.
    const QStringList uploadEnd{QStringLiteral("message")};
    const QStringList downloadEnd =
        options.pace == 0 ? QStringList{QStringLiteral("message")}
                          : QStringList{QStringLiteral("message"), QStringLiteral("display.accepted")};
    // The first three rounds are run and checked like the rest but not kept, so start-up costs
    // stay out of the figures.
    const int warmUp = 3;
    std::vector<double> uploads;
    std::vector<double> downloads;
    for (int run = 0; run < warmUp + options.runs; ++run) {
        // Restarted before each click, so every moment read afterwards is measured from that
        // click.
        clock.start();
        Control<QPushButton>(&window, MainId::GetSetting)->click();
        if (!clock.waitFor(uploadEnd, kWaitMs) || !expect(messages.takeTexts(), QStringLiteral("Upload OK!")))
            return 1;
        // Dereferenced without a check because waitFor returned true only after "message" was
        // marked.
        const double upload = *clock.at(QStringLiteral("message"));

        clock.start();
        Control<QPushButton>(&window, MainId::DownloadSetting)->click();
        if (!clock.waitFor(downloadEnd, kWaitMs) ||
            !expect(messages.takeTexts(), QStringLiteral("Download OK!")))
            return 1;
        double download = 0;
        // Paced, the download ends at whichever comes later, the message or the display's
        // acceptance, e.g. 140 and 152 ms give 152 ms.
        for (const QString& moment : downloadEnd)
            download = std::max(download, *clock.at(moment));

        if (run >= warmUp) {
            uploads.push_back(upload);
            downloads.push_back(download);
        }
    }

    const std::string pace = paceName(options.pace);
    const BenchStats up = BenchStats::of(uploads);
    const BenchStats down = BenchStats::of(downloads);
    printFigure("window.upload." + pace + "_ms", up, wireFigures(options, kUploadLineBytes, up));
    printFigure("window.download." + pace + "_ms", down, wireFigures(options, kDownloadLineBytes, down));
    return 0;
}

// Runs lumetra-cli with arguments, marking "result" at its first line of output and "exit" when
// it ends; false if it did not end well within the time.
bool runCli(MomentClock& clock, const QStringList& arguments, const QStringList& alsoAwaited)
{
    // Local to each call, so every exchange pays for a fresh process start and the figures include
    // it.
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // Marks "result" when standard output first has data to read, which stands for the result line
    // here.
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &process,
                     [&clock] { clock.mark(QStringLiteral("result")); });
    QObject::connect(&process, &QProcess::finished, &process,
                     [&clock] { clock.mark(QStringLiteral("exit")); });
    clock.start();
    process.start(QStringLiteral(LUMETRA_CLI_PATH), arguments);
    // Waits for the exit and for every moment the caller adds, such as the display accepting the
    // image.
    const bool done = clock.waitFor(QStringList{QStringLiteral("exit")} + alsoAwaited, kWaitMs);
    if (!done || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "bench_exchange: lumetra-cli %s failed: %s%s\n",
                     qPrintable(arguments.join(QLatin1Char(' '))),
                     process.readAllStandardOutput().constData(), process.readAllStandardError().constData());
        // After a time-out the process may still run; it is killed and reaped so the next run does
        // not compete with it.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
        return false;
    }
    return true;
}

// Returns the latest of the given moments, or 0 for an empty list; each must already be marked, as
// the dereference assumes.
double latest(const MomentClock& clock, const QStringList& moments)
{
    double last = 0;
    for (const QString& moment : moments)
        last = std::max(last, *clock.at(moment));
    return last;
}

QString writeImageFile(const QTemporaryDir& directory)
{
    const QString path = directory.filePath(QStringLiteral("image.vfd"));
    // A failed write ends the bench through qFatal, as no exchange could be timed without the
    // file.
    if (const std::optional<QString> failure = SettingsFile::write(path, factoryDefaultImage()))
        qFatal("%s", qPrintable(*failure));
    return path;
}

int runCommandLine(const Options& options)
{
    QTemporaryDir directory;
    const QString imageFile = writeImageFile(directory);
    MomentClock clock;
    Display display(clock, options.pace, QStringLiteral("display"));
    // Unpaced runs still pass 9600, so only a pace of exactly 19200 changes the baud given to
    // lumetra-cli.
    const QString baud = QString::number(options.pace == 19200 ? 19200 : 9600);

    const QStringList uploadArguments{QStringLiteral("get"),
                                      QStringLiteral("--port"),
                                      display.device(),
                                      QStringLiteral("--baud"),
                                      baud,
                                      QStringLiteral("--output"),
                                      directory.filePath(QStringLiteral("read.vfd"))};
    const QStringList downloadArguments{QStringLiteral("put"),
                                        QStringLiteral("--port"),
                                        display.device(),
                                        QStringLiteral("--baud"),
                                        baud,
                                        imageFile};
    const QStringList uploadEnd{QStringLiteral("result")};
    // A put is done only once lumetra-cli has printed and the display has accepted the image, in
    // either order.
    const QStringList downloadEnd{QStringLiteral("result"), QStringLiteral("display.accepted")};

    const int warmUp = 2;
    std::vector<double> uploadTotal, uploadExchange, downloadTotal, downloadExchange;
    for (int run = 0; run < warmUp + options.runs; ++run) {
        if (!runCli(clock, uploadArguments, uploadEnd))
            return 1;
        // The exchange is measured from the display's first arrived byte, leaving out process
        // start-up before it.
        const double upStart = *clock.at(QStringLiteral("display.arrived"));
        const double upEnd = latest(clock, uploadEnd);
        const double upExit = *clock.at(QStringLiteral("exit"));

        if (!runCli(clock, downloadArguments, downloadEnd))
            return 1;
        const double downStart = *clock.at(QStringLiteral("display.arrived"));
        const double downEnd = latest(clock, downloadEnd);
        // The display may accept after the process exits, so the total takes whichever came later.
        const double downExit = std::max(downEnd, *clock.at(QStringLiteral("exit")));

        if (run >= warmUp) {
            uploadTotal.push_back(upExit);
            // The exchange figures compare to wire time, while the totals add the process's own
            // start and end.
            uploadExchange.push_back(upEnd - upStart);
            downloadTotal.push_back(downExit);
            downloadExchange.push_back(downEnd - downStart);
        }
    }

    const std::string pace = paceName(options.pace);
    const BenchStats upExchange = BenchStats::of(uploadExchange);
    const BenchStats downExchange = BenchStats::of(downloadExchange);
    printFigure("cli.upload." + pace + ".exchange_ms", upExchange,
                wireFigures(options, kUploadLineBytes, upExchange));
    printFigure("cli.upload." + pace + ".total_ms", BenchStats::of(uploadTotal));
    printFigure("cli.download." + pace + ".exchange_ms", downExchange,
                wireFigures(options, kDownloadLineBytes, downExchange));
    printFigure("cli.download." + pace + ".total_ms", BenchStats::of(downloadTotal));
    return 0;
}

int runMany(const Options& options)
{
    QTemporaryDir directory;
    const QString imageFile = writeImageFile(directory);
    MomentClock clock;
    // The largest count decides how many displays exist; smaller counts use the first displays in
    // order.
    const std::vector<int> counts{1, 4, 8};
    std::vector<std::unique_ptr<Display>> displays;
    // Created once and reused by every run and count, so each pseudo-terminal is opened only once.
    for (int index = 0; index < counts.back(); ++index)
        displays.push_back(
            std::make_unique<Display>(clock, options.pace, QStringLiteral("display%1").arg(index)));

    const int warmUp = 1;
    std::vector<std::vector<double>> totals(counts.size());
    for (int run = 0; run < warmUp + options.runs; ++run) {
        // Alternated, so that a disturbance of the machine falls on every count alike.
        for (std::size_t which = 0; which < counts.size(); ++which) {
            QStringList arguments{QStringLiteral("put"), QStringLiteral("--baud"),
                                  QString::number(options.pace == 19200 ? 19200 : 9600)};
            QStringList awaited;
            for (int index = 0; index < counts[which]; ++index) {
                arguments << QStringLiteral("--port") << displays[static_cast<std::size_t>(index)]->device();
                awaited << QStringLiteral("display%1.accepted").arg(index);
            }
            arguments << imageFile;
            if (!runCli(clock, arguments, awaited))
                return 1;
            if (run >= warmUp)
                totals[which].push_back(latest(clock, awaited + QStringList{QStringLiteral("exit")}));
        }
    }

    const std::string pace = paceName(options.pace);
    const BenchStats one = BenchStats::of(totals.front());
    for (std::size_t which = 0; which < counts.size(); ++which) {
        const BenchStats stats = BenchStats::of(totals[which]);
        char extra[64];
        // Compared with one display: 8 displays at 300 ms against 150 ms for one print
        // ratio=2.0000, while 1.0000 would mean no added cost.
        std::snprintf(extra, sizeof extra, "ratio=%.4f", stats.median / one.median);
        printFigure("cli.put." + pace + ".displays" + std::to_string(counts[which]) + "_ms", stats, extra);
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    // An offscreen platform is chosen only when none is set, so a caller's own choice stands.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    Options options = BenchArguments::parse(QCoreApplication::arguments().mid(1));
    if (options.runs <= 0)
        options.runs = options.pace == 0 ? 200 : 15;

    if (options.mode == QLatin1String("window"))
        return runWindow(options);
    if (options.mode == QLatin1String("cli")) {
        keepDisplaysOnTime("bench_exchange");
        return runCommandLine(options);
    }
    // The many mode needs a pace; without one it falls through to the usage text and status 2.
    if (options.mode == QLatin1String("many") && options.pace > 0) {
        keepDisplaysOnTime("bench_exchange");
        return runMany(options);
    }
    std::fprintf(stderr, "usage: bench_exchange window|cli [--pace BAUD] [--runs N]\n"
                         "       bench_exchange many --pace BAUD [--runs N]\n");
    return 2;
}
