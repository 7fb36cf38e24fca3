/*
 * Implements get: uploads the current settings from the first given port into a file, waiting with
 * the stop signals installed until the exchange ends. A file output is written directly. For
 * standard output, the upload goes to a temporary folder and is then reread, checked and written
 * out. The display's result text goes to standard output for a file and to the error stream for
 * standard output, so that it never mixes with the settings bytes.
 */
#include "tools/cli/commands/Commands.h"

#include "tools/cli/Console.h"
#include "tools/cli/DisplayExchanges.h"
#include "tools/cli/SettingsOutput.h"

#include "settings/SettingsFile.h"

#include <QTemporaryDir>

#include <algorithm>

using namespace DisplayExchanges;

namespace {

// The upload reaches a file only; for standard output it goes through one in a folder of its own
// and is copied out once it has passed every check.
ExitCode copyToStandardOutput(const QString& uploaded)
{
    // Only an upload that SettingsFile::read accepts is copied; on failure nothing reaches
    // standard output.
    const auto contents = SettingsFile::read(uploaded);
    if (const QString* failure = std::get_if<QString>(&contents)) {
        Console::error(*failure);
        return ExitCode::IoError;
    }
    const auto& bytes = std::get<std::vector<std::uint8_t>>(contents);
    // The image starts all zero and takes the bytes read from its beginning.
    SettingsImage image{};
    std::copy(bytes.begin(), bytes.end(), image.begin());
    if (const std::optional<QString> failure = SettingsOutput::write(QStringLiteral("-"), image)) {
        Console::error(*failure);
        return ExitCode::IoError;
    }
    return ExitCode::Success;
}

} // namespace

ExitCode runGet(const CliOptions& options)
{
    if (SettingsOutput::refusedAtTerminal(options.output, options.force))
        return ExitCode::UsageError;
    const bool toStandardOutput = SettingsOutput::isStandardOutput(options.output);
    // The folder is created even when unused. It and the upload inside it are removed when it goes
    // out of scope at the end of runGet.
    QTemporaryDir staging;
    if (toStandardOutput && !staging.isValid()) {
        Console::error(QStringLiteral("Cannot make a temporary folder: %1").arg(staging.errorString()));
        return ExitCode::IoError;
    }
    const QString output = toStandardOutput ? staging.filePath(QStringLiteral("upload.vfd")) : options.output;

    StopSignals stopSignals;
    installStopSignals(stopSignals);
    // The single exchange sits in a vector because waitUntilFinished takes one.
    std::vector<std::unique_ptr<PortExchange>> exchanges;
    exchanges.push_back(std::make_unique<PortExchange>(options.ports.front(), options.baud,
                                                       std::chrono::milliseconds(options.timeoutMs)));
    PortExchange& exchange = *exchanges.front();
    if (exchange.open())
        exchange.startUpload(output);
    waitUntilFinished(exchanges);

    const PortExchange::Result& result = exchange.result();
    // A refusal keeps the Refused code, so a script can tell the display's refusal apart from a
    // transfer failure.
    if (result.code == ExitCode::Refused) {
        // The display's own message, exactly as the window shows it, is the result a script reads.
        Console::err(result.text);
        return result.code;
    }
    if (result.code != ExitCode::Success) {
        Console::error(result.text);
        return result.code;
    }
    if (!toStandardOutput) {
        Console::out(result.text);
        return result.code;
    }
    const ExitCode copied = copyToStandardOutput(output);
    // The success text goes to the error stream here, because standard output already holds the
    // settings bytes.
    if (copied == ExitCode::Success)
        Console::err(result.text);
    return copied;
}
