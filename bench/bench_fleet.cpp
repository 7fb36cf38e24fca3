// lumetra-cli across many ports, against simulated displays on pseudo-terminals in this process,
// timed from process start to exit.
//
//   bench_fleet probe [--runs N]               ports --probe over Com1..Com8, seven of them silent
//   bench_fleet apply --pace BAUD [--runs N]   apply to 1 and to 16 displays that all differ, and
//                                              to 16 that already hold the file
//
// The probe's figure is set against its one time-out; apply's against one display, and, when
// nothing differs, against one upload's wire time plus the start of the process (lumetra-cli
// --version, timed the same way).
#include "BenchArguments.h"
#include "BenchStats.h"
#include "DisplayPriority.h"

#include "display/PtyDisplay.h"
#include "display/SimulatedDisplay.h"
#include "settings/SettingsFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kProbeTimeoutMs = 2000;
constexpr int kUploadLineBytes = 2 + 127;
constexpr int kWaitMs = 20000;

using Options = BenchArguments;

// A simulated display on a pseudo-terminal, served by this process's event loop.
class Display
{
public:
    Display(DisplayFault fault, int pace) : m_display(factoryDefaultImage(), fault), m_pty(m_display)
    {
        QString error;
        if (!m_pty.open(&error))
            qFatal("cannot open a pseudo-terminal: %s", qPrintable(error));
        m_pty.setPace(pace);
    }

    QString device() const { return m_pty.devicePath(); }

private:
    SimulatedDisplay m_display;
    PtyDisplay m_pty;
};

// Runs lumetra-cli to its end with the event loop serving the displays; its time in milliseconds,
// or a negative number when it failed, or when its output does not hold expected that many times.
double timeCli(const QStringList& arguments, const QProcessEnvironment& environment,
               const QString& expected = {}, int times = 0)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(kWaitMs, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    process.start(QStringLiteral(LUMETRA_CLI_PATH), arguments);
    loop.exec();
    const double elapsed = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    const QByteArray out = process.readAllStandardOutput();
    const bool asExpected = expected.isEmpty() || QString::fromLocal8Bit(out).count(expected) == times;
    if (process.state() != QProcess::NotRunning || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0 || !asExpected) {
        std::fprintf(stderr, "bench_fleet: lumetra-cli %s failed: %s%s\n",
                     qPrintable(arguments.join(QLatin1Char(' '))), out.constData(),
                     process.readAllStandardError().constData());
        process.kill();
        process.waitForFinished();
        return -1;
    }
    return elapsed;
}

std::string ratioText(double ratio)
{
    char text[32];
    std::snprintf(text, sizeof text, "ratio=%.4f", ratio);
    return text;
}

int runProbe(const Options& options)
{
    std::vector<std::unique_ptr<Display>> displays;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (int number = 1; number <= 8; ++number) {
        displays.push_back(
            std::make_unique<Display>(number == 1 ? DisplayFault::None : DisplayFault::Silent, 0));
        environment.insert(QStringLiteral("LUMETRA_COM%1").arg(number), displays.back()->device());
    }
    const QStringList arguments{QStringLiteral("ports"), QStringLiteral("--probe"),
                                QStringLiteral("--timeout-ms"), QString::number(kProbeTimeoutMs)};
    std::vector<double> totals;
    for (int run = 0; run < 1 + options.runs; ++run) {
        const double elapsed = timeCli(arguments, environment, QStringLiteral(": display at 9600: "), 1);
        if (elapsed < 0)
            return 1;
        if (run > 0)
            totals.push_back(elapsed);
    }
    const BenchStats stats = BenchStats::of(totals);
    printFigure("fleet.probe.ports8_silent7_ms", stats,
                "timeout=" + std::to_string(kProbeTimeoutMs) + " " +
                    ratioText(stats.median / kProbeTimeoutMs));
    return 0;
}

QString writeFile(const QTemporaryDir& directory, const QString& name, const SettingsImage& image)
{
    const QString path = directory.filePath(name);
    if (const std::optional<QString> failure = SettingsFile::write(path, image))
        qFatal("%s", qPrintable(*failure));
    return path;
}

int runApply(const Options& options)
{
    QTemporaryDir directory;
    // Two files that differ, taken in turn from run to run, so that each run finds every display
    // holding the other one. The first run, which finds the factory defaults, is not counted.
    SettingsImage second = factoryDefaultImage();
    second[ImageOffset::CommandMode] = 7;
    second[ImageOffset::Welcome1] = 'S';
    const QStringList files{writeFile(directory, QStringLiteral("first.vfd"), factoryDefaultImage()),
                            writeFile(directory, QStringLiteral("second.vfd"), second)};
    const Display solo(DisplayFault::None, options.pace);
    std::vector<std::unique_ptr<Display>> displays;
    for (int index = 0; index < 16; ++index)
        displays.push_back(std::make_unique<Display>(DisplayFault::None, options.pace));
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString baud = QString::number(options.pace == 19200 ? 19200 : 9600);

    const auto arguments = [&](const std::vector<const Display*>& targets, const QString& file) {
        QStringList list{QStringLiteral("apply"), QStringLiteral("--baud"), baud};
        for (const Display* display : targets)
            list << QStringLiteral("--port") << display->device();
        return list << file;
    };
    std::vector<const Display*> all;
    for (const auto& display : displays)
        all.push_back(display.get());

    std::vector<double> one, sixteen, unchanged, start;
    for (int run = 0; run < 1 + options.runs; ++run) {
        // Taken in turn, so that a disturbance of the machine falls on every figure alike.
        const QString& file = files[run % 2];
        // The first run finds the factory defaults, the same as one of the files.
        const QString changed = run == 0 ? QString() : QStringLiteral(": changed\n");
        const double startMs = timeCli({QStringLiteral("--version")}, environment);
        const double oneMs = timeCli(arguments({&solo}, file), environment, changed, 1);
        const double sixteenMs = timeCli(arguments(all, file), environment, changed, 16);
        const double unchangedMs =
            timeCli(arguments(all, file), environment, QStringLiteral(": unchanged\n"), 16);
        if (startMs < 0 || oneMs < 0 || sixteenMs < 0 || unchangedMs < 0)
            return 1;
        if (run == 0)
            continue;
        start.push_back(startMs);
        one.push_back(oneMs);
        sixteen.push_back(sixteenMs);
        unchanged.push_back(unchangedMs);
    }

    const std::string pace = "paced" + std::to_string(options.pace);
    const BenchStats oneStats = BenchStats::of(one);
    const BenchStats startStats = BenchStats::of(start);
    const BenchStats sixteenStats = BenchStats::of(sixteen);
    const BenchStats unchangedStats = BenchStats::of(unchanged);
    const double wire = kUploadLineBytes * 10 * 1000.0 / options.pace;
    printFigure("fleet.start_ms", startStats);
    printFigure("fleet.apply." + pace + ".changed1_ms", oneStats);
    printFigure("fleet.apply." + pace + ".changed16_ms", sixteenStats,
                ratioText(sixteenStats.median / oneStats.median));
    char extra[96];
    std::snprintf(extra, sizeof extra, "wire=%.3f %s", wire,
                  ratioText(unchangedStats.median / (wire + startStats.median)).c_str());
    printFigure("fleet.apply." + pace + ".unchanged16_ms", unchangedStats, extra);
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    Options options = BenchArguments::parse(QCoreApplication::arguments().mid(1));
    if (options.runs <= 0)
        options.runs = 7;

    keepDisplaysOnTime("bench_fleet");
    if (options.mode == QLatin1String("probe"))
        return runProbe(options);
    if (options.mode == QLatin1String("apply") && options.pace > 0)
        return runApply(options);
    std::fprintf(stderr, "usage: bench_fleet probe [--runs N]\n"
                         "       bench_fleet apply --pace BAUD [--runs N]\n");
    return 2;
}
