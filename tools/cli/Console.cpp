/*
 * Writes lines and texts to stdout and stderr, writing and flushing each one at once through a
 * single helper. The first failed write to standard output is remembered so that outputFailure can
 * report it at the end; failures on stderr are not recorded. setCommand stores the command name,
 * which errorPrefix then places after the program name in every error line.
 */
#include "tools/cli/Console.h"

#include "settings/FileName.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

QString g_command;
// The errno of the first failed write to stdout. Later failures do not replace it, so the report
// names the first one.
int g_outputError = 0;

// Returns the system's error number of a failed write, or 0.
int writeAll(std::FILE* stream, const QByteArray& bytes)
{
    // Cleared first so that a failure which sets no errno is not blamed on an older error; EIO is
    // used in that case.
    errno = 0;
    const bool written = std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream) ==
                         static_cast<std::size_t>(bytes.size());
    // fflush is called even when fwrite came up short, so whatever fwrite did accept is pushed out
    // before the failure is reported.
    if (std::fflush(stream) == 0 && written)
        return 0;
    const int error = errno != 0 ? errno : EIO;
    // Whatever could not be written is dropped, so that a later line is not stuck behind it.
    std::clearerr(stream);
    return error;
}

void writeOut(const QString& text)
{
    const int error = writeAll(stdout, FileName::encode(text));
    if (error != 0 && g_outputError == 0)
        g_outputError = error;
}

} // namespace

void Console::out(const QString& line)
{
    writeOut(line + QLatin1Char('\n'));
}

void Console::err(const QString& line)
{
    writeAll(stderr, FileName::encode(line + QLatin1Char('\n')));
}

void Console::outText(const QString& text)
{
    writeOut(text);
}

void Console::errText(const QString& text)
{
    writeAll(stderr, FileName::encode(text));
}

std::optional<QString> Console::outputFailure()
{
    if (g_outputError == 0)
        return std::nullopt;
    return QStringLiteral("Cannot write standard output: %1")
        .arg(QString::fromLocal8Bit(std::strerror(g_outputError)));
}

void Console::setCommand(const QString& name)
{
    g_command = name;
}

QString Console::errorPrefix()
{
    const QString program = QStringLiteral("lumetra-cli");
    // With no command set, this gives "lumetra-cli"; after setCommand("get") it gives "lumetra-cli
    // get".
    return g_command.isEmpty() ? program : program + QLatin1Char(' ') + g_command;
}

void Console::error(const QString& message)
{
    err(errorPrefix() + QStringLiteral(": ") + message);
}
