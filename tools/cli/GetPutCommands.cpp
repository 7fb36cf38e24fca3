/*
 * Runs the get and put commands over PortExchange. get uploads one display's settings to a file.
 * When the output is standard output, the file is staged in a temporary folder and copied out only
 * after it has been read back. put checks the settings file, downloads it to every named port at
 * once, prints one line per port in the given order, and ends with the largest exit code of any
 * port. Both commands install stop signals before opening ports and wait in an event loop until
 * every exchange has finished.
 */
#include "tools/cli/GetPutCommands.h"

#include "link/PortMap.h"
#include "link/StopSignals.h"
#include "tools/cli/Console.h"
#include "tools/cli/PortExchange.h"
#include "tools/cli/PortNames.h"
#include "tools/cli/SettingsInput.h"
#include "tools/cli/SettingsOutput.h"

#include "settings/SettingsFile.h"

#include <QEventLoop>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {

// A stop signal ends every exchange still under way, so that each port is closed and its lock
// released before the program ends by that signal (StopSignals::endAsStopped in main).
void waitUntilFinished(const std::vector<std::unique_ptr<PortExchange>>& exchanges, StopSignals& stopSignals)
{
    // On a signal, each exchange is stopped with a text naming the signal; the loop below ends
    // once all of them report finished.
    QObject::connect(&stopSignals, &StopSignals::stopRequested, [&exchanges](int signalNumber) {
        const QString text =
            QStringLiteral("Stopped by %1 before the exchange ended").arg(StopSignals::name(signalNumber));
        for (const auto& exchange : exchanges)
            exchange->stop(text);
    });
    QEventLoop loop;
    const auto allFinished = [&exchanges] {
        return std::all_of(exchanges.begin(), exchanges.end(), [](const auto& e) { return e->finished(); });
    };
    for (const auto& exchange : exchanges)
        QObject::connect(exchange.get(), &PortExchange::done, &loop, [&] {
            if (allFinished())
                loop.quit();
        });
    // Without this check, exchanges that had all finished before the loop started would leave exec
    // waiting for a done signal that has already been sent.
    if (!allFinished())
        loop.exec();
}

// The upload reaches a file only; for standard output it goes through one in a folder of its own
// and is copied out once it has passed every check.
ExitCode copyToStandardOutput(const QString& uploaded)
{
    const auto contents = SettingsFile::read(uploaded);
    if (const QString* failure = std::get_if<QString>(&contents)) {
        Console::error(*failure);
        return ExitCode::IoError;
    }
    const auto& bytes = std::get<std::vector<std::uint8_t>>(contents);
    SettingsImage image{};
    // The image is zero-filled first, so any part the file does not cover stays 0.
    std::copy(bytes.begin(), bytes.end(), image.begin());
    // "-" is the name SettingsOutput::write takes for standard output.
    if (const std::optional<QString> failure = SettingsOutput::write(QStringLiteral("-"), image)) {
        Console::error(*failure);
        return ExitCode::IoError;
    }
    return ExitCode::Success;
}

// Installed before any port is opened, so that it has its descriptors whatever the ports take.
void installStopSignals(StopSignals& stopSignals)
{
    QString error;
    if (!stopSignals.install(&error))
        Console::error(error);
}

} // namespace

ExitCode runGet(const CliOptions& options)
{
    const bool toStandardOutput = SettingsOutput::isStandardOutput(options.output);
    // Made even for a file output, where it is not used. The folder and the staged file are
    // removed when runGet returns.
    QTemporaryDir staging;
    if (toStandardOutput && !staging.isValid()) {
        Console::error(QStringLiteral("Cannot make a temporary folder: %1").arg(staging.errorString()));
        return ExitCode::IoError;
    }
    const QString output = toStandardOutput ? staging.filePath(QStringLiteral("upload.vfd")) : options.output;

    StopSignals stopSignals;
    installStopSignals(stopSignals);
    std::vector<std::unique_ptr<PortExchange>> exchanges;
    // get reads from the first port named only; options.ports must hold at least one name, because
    // front() is taken without a check.
    exchanges.push_back(std::make_unique<PortExchange>(options.ports.front(), options.baud,
                                                       std::chrono::milliseconds(options.timeoutMs)));
    PortExchange& exchange = *exchanges.front();
    // The upload starts only when open succeeds; either way, the result is read after the wait.
    if (exchange.open())
        exchange.startUpload(output);
    waitUntilFinished(exchanges, stopSignals);

    const PortExchange::Result& result = exchange.result();
    if (result.code == ExitCode::Refused) {
        // The display's own message, exactly as the window shows it, is the result a script reads.
        Console::err(result.text);
        return result.code;
    }
    if (result.code != ExitCode::Success) {
        Console::error(result.text);
        return result.code;
    }
    // For a file, the success text goes to stdout. For standard output, stdout carries the
    // settings themselves, so the text goes to stderr, and only after the copy has succeeded.
    if (!toStandardOutput) {
        Console::out(result.text);
        return result.code;
    }
    const ExitCode copied = copyToStandardOutput(output);
    if (copied == ExitCode::Success)
        Console::err(result.text);
    return copied;
}

std::variant<SettingsImage, ExitCode> imageForDisplays(const CliOptions& options)
{
    if (const std::optional<QString> twice = PortNames::duplicate(options.ports)) {
        Console::error(QStringLiteral("the display on %1 is named more than once").arg(*twice));
        return ExitCode::UsageError;
    }
    // A read failure carries its own exit code, which is returned as it is.
    const auto input = SettingsInput::read(options.file);
    if (const auto* failure = std::get_if<SettingsInput::Failure>(&input)) {
        Console::error(failure->message);
        return failure->code;
    }
    const SettingsImage& image = std::get<SettingsInput::Image>(input).image;
    if (const std::optional<QString> fault = SettingsInput::fault(image)) {
        Console::err(*fault);
        return ExitCode::Refused;
    }
    return image;
}

ExitCode runPut(const CliOptions& options)
{
    const auto checked = imageForDisplays(options);
    if (const auto* code = std::get_if<ExitCode>(&checked))
        return *code;
    const auto& image = std::get<SettingsImage>(checked);

    StopSignals stopSignals;
    installStopSignals(stopSignals);
    std::vector<std::unique_ptr<PortExchange>> exchanges;
    for (const QString& name : options.ports)
        exchanges.push_back(
            std::make_unique<PortExchange>(name, options.baud, std::chrono::milliseconds(options.timeoutMs)));

    // Lines go out in the order the ports were given, each as soon as those before it are known.
    std::size_t printed = 0;
    // printed is the index of the first port not yet reported; worst keeps the largest ExitCode
    // value seen from any port.
    ExitCode worst = ExitCode::Success;
    const auto printReady = [&] {
        // Stops at the first unfinished port, so a port that finishes early waits its turn. With
        // ports A and B, if B finishes first nothing is printed; when A finishes, both lines print
        // in order.
        while (printed < exchanges.size() && exchanges[printed]->finished()) {
            const PortExchange::Result& result = exchanges[printed]->result();
            const QString& device = options.ports[static_cast<qsizetype>(printed)];
            Console::out(QStringLiteral("%1: %2").arg(device, PortNames::withoutDevice(result.text, device)));
            worst = std::max(worst, result.code);
            ++printed;
        }
    };
    for (const auto& exchange : exchanges)
        QObject::connect(exchange.get(), &PortExchange::done, exchange.get(), printReady);

    // Each download gets its own value drawn from entropy.
    std::random_device entropy;
    for (const auto& exchange : exchanges)
        if (exchange->open())
            exchange->startDownload(image, entropy(), options.verify);
    waitUntilFinished(exchanges, stopSignals);
    // Once every exchange has finished, this prints any lines that are still due.
    printReady();
    return worst;
}
