// lumetra-cli: the window's settings files, transfers and simulated display, scripted.
#include "link/StandardStreams.h"
#include "link/StopSignals.h"
#include "settings/FileName.h"
#include "tools/cli/CliOptions.h"
#include "tools/cli/Console.h"
#include "tools/cli/ScreenWindowModule.h"
#include "tools/cli/commands/Commands.h"

#include <QCoreApplication>

#include <algorithm>
#include <csignal>
#include <memory>

namespace {

ExitCode run(const CliOptions& options)
{
    switch (options.command) {
    case CliCommand::Get:
        return runGet(options);
    case CliCommand::Put:
        return runPut(options);
    case CliCommand::Show:
        return runShow(options);
    case CliCommand::Check:
        return runCheck(options);
    case CliCommand::Defaults:
        return runDefaults(options);
    case CliCommand::Simulate:
        return runSimulate(options);
    case CliCommand::Make:
        return runMake(options);
    case CliCommand::Diff:
        return runDiff(options);
    case CliCommand::Ports:
        return runPorts(options);
    case CliCommand::Apply:
        return runApply(options);
    case CliCommand::Say:
        return runSay(options);
    }
    return ExitCode::UsageError;
}

// Qt's own list reads each argument as UTF-8; a file name must stay the bytes it was given.
QStringList argumentsAsGiven(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << FileName::decode(QByteArray(argv[i]));
    return arguments;
}

// A failed write to standard output did not stop the work, but the status and a line say so.
int finish(ExitCode code)
{
    if (const std::optional<QString> failure = Console::outputFailure()) {
        Console::error(*failure);
        code = std::max(code, ExitCode::IoError);
    }
    return exitStatus(code);
}

} // namespace

int main(int argc, char* argv[])
{
    StandardStreams::openMissing();
    const CliRequest request = parseCommandLine(argumentsAsGiven(argc, argv));

    // Only a window needs Qt GUI, which then also runs the program's event loop.
    std::unique_ptr<QCoreApplication> app;
    std::optional<QString> noWindow;
    if (request.kind == CliRequest::Kind::Run && request.options.window) {
        auto created = ScreenWindowModule::createApplication(argc, argv);
        if (auto* made = std::get_if<std::unique_ptr<QCoreApplication>>(&created))
            app = std::move(*made);
        else
            noWindow = std::get<QString>(created);
    }
    if (!app)
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lumetra-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(LUMETRA_VERSION));

    // A reader that goes away (| head) makes a write fail with a message instead of killing us.
    std::signal(SIGPIPE, SIG_IGN);

    Console::setCommand(request.command);
    if (noWindow) {
        Console::error(*noWindow);
        return finish(ExitCode::IoError);
    }
    switch (request.kind) {
    case CliRequest::Kind::Help:
        Console::outText(request.text);
        return finish(ExitCode::Success);
    case CliRequest::Kind::Version:
        Console::out(QStringLiteral("lumetra-cli %1").arg(QStringLiteral(LUMETRA_VERSION)));
        return finish(ExitCode::Success);
    case CliRequest::Kind::UsageError:
        Console::error(request.text);
        Console::err(QStringLiteral("Usage: ") + request.usage);
        return finish(ExitCode::UsageError);
    case CliRequest::Kind::Run:
        break;
    }
    const int status = finish(run(request.options));
    // For simulate and apply --watch a stop signal is the way to end them; the others were cut
    // short by one.
    const bool endsBySignal = request.options.command == CliCommand::Simulate ||
                              (request.options.command == CliCommand::Apply && request.options.watch);
    if (!endsBySignal)
        StopSignals::endAsStopped();
    return status;
}
