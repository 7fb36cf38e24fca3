#include "app/StartOptions.h"

#include <QCoreApplication>

namespace {

const char* const kDescription = "Sets up a vacuum-fluorescent customer display over a serial port.";

// In the layout help2man turns into an ENVIRONMENT section of the manual page.
const char* const kEnvironmentHelp =
    "Environment:\n"
    "  LUMETRA_COM1 ... LUMETRA_COM8  the device ComN stands for: a /dev path, or a\n"
    "                                 stable /dev/serial/by-id/ link. Unset, ComN is\n"
    "                                 the Nth serial port of this computer: built-in\n"
    "                                 ttyS ports with hardware behind them, then\n"
    "                                 ttyUSB, then ttyACM, each in numeric order.\n"
    "                                 A device chosen from the port list's context\n"
    "                                 menu stands for ComN until the program ends,\n"
    "                                 whatever this variable says.\n";

} // namespace

StartOptions::StartOptions()
    : m_helpOption(m_parser.addHelpOption()), m_versionOption(m_parser.addVersionOption())
{
    m_parser.setApplicationDescription(QString::fromLatin1(kDescription));
    // Qt's own options are single-dash words; read as clusters of short options, -reverse would
    // hold a -v and -stylesheet an -h.
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
}

StartOptions::Request StartOptions::requestIn(const QStringList& arguments)
{
    // Fails on Qt's own options, yet still tells whether help or version was asked for.
    m_parser.parse(arguments);
    if (m_parser.isSet(m_helpOption))
        return Request::Help;
    if (m_parser.isSet(m_versionOption))
        return Request::Version;
    return Request::Start;
}

QString StartOptions::helpText() const
{
    return m_parser.helpText() + QLatin1Char('\n') + QLatin1String(kEnvironmentHelp);
}

QString StartOptions::versionText()
{
    return QStringLiteral("lumetra %1\n").arg(QCoreApplication::applicationVersion());
}

std::optional<QString> StartOptions::missingDisplay(const QStringList& arguments,
                                                    const std::function<QString(const char*)>& environment)
{
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (!environment(variable).isEmpty())
            return std::nullopt;
    // Qt takes its options with one dash or two.
    for (const QString& argument : arguments.mid(1))
        if (argument == QLatin1String("-platform") || argument == QLatin1String("--platform"))
            return std::nullopt;
    return QStringLiteral("lumetra: no display server (DISPLAY and WAYLAND_DISPLAY are unset); start it "
                          "from a desktop session, or under Xvfb with: xvfb-run lumetra");
}

void StartOptions::process(const QCoreApplication& app)
{
    m_parser.process(app);
}
