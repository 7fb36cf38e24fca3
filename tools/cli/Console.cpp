#include "tools/cli/Console.h"

#include <cstdio>

namespace {

QString g_command;

void writeAll(std::FILE* stream, const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

void Console::out(const QString& line)
{
    writeAll(stdout, (line + QLatin1Char('\n')).toLocal8Bit());
}

void Console::err(const QString& line)
{
    writeAll(stderr, (line + QLatin1Char('\n')).toLocal8Bit());
}

void Console::outText(const QString& text)
{
    writeAll(stdout, text.toLocal8Bit());
}

void Console::errText(const QString& text)
{
    writeAll(stderr, text.toLocal8Bit());
}

void Console::setCommand(const QString& name)
{
    g_command = name;
}

QString Console::errorPrefix()
{
    const QString program = QStringLiteral("lumetra-cli");
    return g_command.isEmpty() ? program : program + QLatin1Char(' ') + g_command;
}

void Console::error(const QString& message)
{
    err(errorPrefix() + QStringLiteral(": ") + message);
}
