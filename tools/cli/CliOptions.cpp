#include "tools/cli/CliOptions.h"

#include "controls/PanelScale.h"
#include "tools/cli/FieldValues.h"
#include "tools/cli/SettingFields.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

const QString kHelpCommand = QStringLiteral("help");

const char* const kGeneralHelp =
    "Usage: lumetra-cli COMMAND [OPTIONS]\n"
    "Sets up Lumetra VFD customer displays: settings files, and many displays at once.\n"
    "\n"
    "Commands:\n"
    "  get       read a display's settings into a file\n"
    "  put       write a settings file into one or more displays, all at once\n"
    "  show      describe a settings file\n"
    "  check     check a settings file\n"
    "  defaults  write the factory-default settings file\n"
    "  make      write a settings file from options, a settings file or a JSON document\n"
    "  diff      the fields in which two settings files or displays differ\n"
    "  simulate  run a simulated display on a pseudo-terminal\n"
    "  ports     list the serial ports, and with --probe the displays on them\n"
    "  apply     make every display hold a settings file, changing only those that differ\n"
    "  say       show two lines (or a test pattern) on displays, in their command mode\n"
    "  help      the options of a command: lumetra-cli help COMMAND\n"
    "\n"
    "Run 'lumetra-cli help COMMAND' (or 'lumetra-cli COMMAND --help') for the options of a command.\n"
    "\n"
    "DEVICE is a device path (/dev/ttyUSB0, /dev/serial/by-id/...) or Com1 to Com8, mapped as in\n"
    "the window (LUMETRA_COM1 to LUMETRA_COM8 name a device outright).\n"
    "A FILE given as - is standard input where a file is read, standard output where one is written.\n"
    "\n"
    "Errors and warnings go to standard error as 'lumetra-cli COMMAND: MESSAGE'.\n"
    "Exit status: 0 success; 1 the display or the file was refused; 2 usage error;\n"
    "3 a port or file could not be opened, read or written.\n";

const char* const kGeneralUsage = "lumetra-cli COMMAND [OPTIONS]   (lumetra-cli --help lists the commands)";
const char* const kHelpUsage = "lumetra-cli help [COMMAND]";

// One option a command takes: --name, and -x where it has a short form.
struct CommandOption
{
    const char* name;
    char shortName;    // '\0' when it has none
    const char* value; // what the value is called in the help; nullptr for an option without one
    bool repeatable;
    const char* help; // may run over several lines, each indented under the first
};

struct CommandSyntax
{
    const char* name;
    CliCommand command;
    const char* synopsis;
    const char* help;
    std::vector<CommandOption> options;
    const char* positional; // nullptr when the command takes none
};

const CommandOption kPortOption{"port", 'p', "DEVICE", false, "the port of the display"};
const CommandOption kBaudOption{"baud", 'b', "9600|19200", false,
                                "link speed, 8 data bits, no parity, 1 stop bit (default 9600)"};
const CommandOption kTimeoutOption{"timeout-ms", 't', "N", false,
                                   "how long each exchange may take from its request on (default 2000)"};
const CommandOption kOutputOption{"output", 'o', "FILE", false,
                                  "where the settings go; - for standard output"};

const std::vector<CommandSyntax>& commands()
{
    static const std::vector<CommandSyntax> table{
        {"get",
         CliCommand::Get,
         "lumetra-cli get --port DEVICE [--baud 9600|19200] [--timeout-ms N] --output FILE",
         "Reads the settings of the display on DEVICE and writes them to FILE. FILE is written only\n"
         "when the display's image passes every check, and then in one piece. With --output - the\n"
         "127 bytes go to standard output and the result line to standard error.\n",
         {kPortOption, kBaudOption, kTimeoutOption, kOutputOption},
         nullptr},
        {"put",
         CliCommand::Put,
         "lumetra-cli put --port DEVICE [--port DEVICE ...] [--baud 9600|19200] [--timeout-ms N] FILE",
         "Writes the settings file FILE into the display on every DEVICE, all at once, and prints one\n"
         "line per DEVICE in the order given. Nothing is sent when FILE fails the checks. A file shorter\n"
         "than 127 bytes stands for its own bytes followed by zeros. FILE - is standard input.\n",
         {{"port", 'p', "DEVICE", true, "the port of a display; once for each display"},
          kBaudOption,
          kTimeoutOption,
          {"verify", '\0', nullptr, false,
           "read the settings back after the download and compare bytes 0 to 122 with FILE"}},
         "FILE"},
        {"show",
         CliCommand::Show,
         "lumetra-cli show FILE [--json] [--png OUT.png [--scale N]]",
         "Describes the settings file FILE, even one that fails the checks (its first fault is then\n"
         "printed too, and the exit status is 1). FILE - is standard input.\n",
         {{"json", '\0', nullptr, false, "one JSON object instead of text"},
          {"png", '\0', "OUT.png", false,
           "also draw the display as it will look into OUT.png: both welcome messages, and the\n"
           "user-defined characters in a row when any has a code (only for a file that passes the checks)"},
          {"scale", '\0', "N", false, "dots N times as large in the picture, 1 to 8 (default 1)"}},
         "FILE"},
        {"check",
         CliCommand::Check,
         "lumetra-cli check FILE",
         "Prints \"OK\" when the settings file FILE passes every check, else its first fault with the\n"
         "byte, its value and what it may be. FILE - is standard input.\n",
         {},
         "FILE"},
        {"defaults",
         CliCommand::Defaults,
         "lumetra-cli defaults --output FILE",
         "Writes the factory-default settings to FILE.\n",
         {kOutputOption},
         nullptr},
        {"make",
         CliCommand::Make,
         "lumetra-cli make --output FILE [--from SOURCE] [FIELD OPTIONS]",
         "Writes the settings file FILE, in one piece, made from SOURCE with the field options applied\n"
         "on top. SOURCE is the factory defaults when absent, a settings file, or a JSON document such\n"
         "as show --json prints (it begins with '{'; keys left out keep the factory defaults); - is\n"
         "standard input. A list setting is given by index or by entry name, in any case, \"(Default)\"\n"
         "left out as you like. A TEXT is written in the character set the result selects and padded\n"
         "with blanks; \\xHH in it stands for the byte HH. Nothing is written when the result would fail\n"
         "the checks: the first fault is printed and the exit status is 1.\n",
         {kOutputOption,
          {"from", '\0', "SOURCE", false, "what to start from (default: the factory defaults)"},
          {"character-type", '\0', "TYPE", false, "Character Type: 0 to 35, or a name (\"U.K\")"},
          {"command-mode", '\0', "MODE", false, "Command Mode: 0 to 9, or a name (\"epson\")"},
          {"baud-rate", '\0', "RATE", false, "the display's own BaudRate Select: 0, 1, 9600 or 19200"},
          {"passthru", '\0', "MODE", false, "Passthru Mode: 0 to 2, or a name (\"None\")"},
          {"welcome1", '\0', "TEXT", false, "welcome message 1, at most 20 characters"},
          {"welcome2", '\0', "TEXT", false, "welcome message 2, at most 40 characters (both rows)"},
          {"welcome1-hex", '\0', "HEX", false, "welcome message 1 as at most 20 bytes in hex"},
          {"welcome2-hex", '\0', "HEX", false, "welcome message 2 as at most 40 bytes in hex"},
          {"char", '\0', "K:CODE[:ROWS]", true,
           "user-defined character K (1 to 9): CODE in hex, 20 to 7F, or 0 to clear\n"
           "it; ROWS: seven rows of five dots, '#' lit and '.' unlit, separated by\n"
           "'/', top row first (without ROWS the dots stay as they were)"}},
         nullptr},
        {"diff",
         CliCommand::Diff,
         "lumetra-cli diff A B [--baud 9600|19200] [--timeout-ms N] [--json]",
         "Prints one line per field in which B differs from A, 'FIELD: <A> -> <B>', with the values as\n"
         "show prints them. A and B are each a settings FILE (- for standard input) or --port DEVICE,\n"
         "whose display's current settings are read, both at once. A file that fails the checks is\n"
         "compared all the same, after its first fault. The reserved tail is compared only between\n"
         "two files. Exit status: 0 the same, 1 different, 2 usage error, 3 a side could not be read.\n",
         {{"port", 'p', "DEVICE", true, "a display to compare, as A or B in the place given"},
          kBaudOption,
          kTimeoutOption,
          {"json", '\0', nullptr, false,
           "one JSON array of {\"field\", \"a\", \"b\"}, the values as show --json prints them"}},
         nullptr},
        {"simulate",
         CliCommand::Simulate,
         "lumetra-cli simulate [--image FILE] [--save FILE] [--link PATH] [--fault MODE] [--pace BAUD] "
         "[--match-baud] [--screen FILE] [--printer PATH] [--show] [--window]",
         "Runs a virtual customer display on a pseudo-terminal and prints the device to open on the\n"
         "first line. It answers the settings exchanges and does with every other byte what a display\n"
         "in its command mode does. Serves until interrupted (SIGINT or SIGTERM) and logs each exchange\n"
         "on stderr.\n",
         {{"image", '\0', "FILE", false,
           "the settings the display starts with (default: the factory defaults);\n"
           "- for standard input"},
          {"save", '\0', "FILE", false,
           "write every image the display accepts to FILE; - for standard output,\n"
           "127 bytes each, after the device line"},
          {"link", '\0', "PATH", false, "make PATH a symbolic link to the device"},
          {"fault", '\0', "MODE", false,
           "none, silent, wrong-response, bad-header, short-reply, bad-image, wrong-image, slow=MS"},
          {"pace", '\0', "BAUD", false,
           "take and send each byte only once a BAUD line would have carried it\n"
           "(10 bits a byte)"},
          {"match-baud", '\0', nullptr, false,
           "take only bytes sent at the speed the display's settings select, as a\n"
           "real display does; a download that selects the other speed switches it"},
          {"screen", '\0', "FILE", false,
           "write what the display shows as one JSON object a line whenever it changes;\n"
           "- for standard output, after the device line"},
          {"printer", '\0', "PATH", false,
           "write the bytes the display forwards to its printer port to PATH (a file,\n"
           "a FIFO or a terminal)"},
          {"show", '\0', nullptr, false, "draw the two rows live in this terminal"},
          {"window", '\0', nullptr, false,
           "draw the display's dots live in a window of its own; closing it ends the\n"
           "simulator"}},
         nullptr},
        {"ports",
         CliCommand::Ports,
         "lumetra-cli ports [--probe] [--baud 9600|19200] [--timeout-ms N] [--json]",
         "Lists Com1 to Com8 with the device each stands for, then every other serial device, with\n"
         "the USB identity of adapters. --probe asks every port for a display's settings, all at once,\n"
         "writing neither to the kernel's console nor to a device that is not a serial port. Exits 0\n"
         "whenever it could list the ports, whatever it found.\n",
         {{"probe", '\0', nullptr, false,
           "send the upload request on every port at once and say what answered; without\n"
           "--baud each port is tried at 9600, then 19200, in half the time-out each"},
          {"baud", 'b', "9600|19200", false, "probe at this speed only"},
          {"timeout-ms", 't', "N", false, "how long the whole probe may take (default 2000)"},
          {"json", '\0', nullptr, false, "one JSON array, one object per port"}},
         nullptr},
        {"apply",
         CliCommand::Apply,
         "lumetra-cli apply --port DEVICE [--port DEVICE ...] [--baud 9600|19200] [--timeout-ms N] FILE "
         "[--json] [--watch]",
         "Makes every display hold the settings file FILE, all at once: reads each display's settings,\n"
         "and only where bytes 0 to 122 differ downloads FILE and verifies it. Prints DEVICE: unchanged,\n"
         "DEVICE: changed or the failure, one line per DEVICE in the order given. With --watch it serves\n"
         "the ports until SIGINT or SIGTERM: each display plugged in is set up once, with the time.\n"
         "Exit status: 0 every display unchanged or changed; 1 one refused, did not answer or did not\n"
         "keep FILE; 3 a port could not be opened. With --watch: 0 when none failed, else 1.\n",
         {{"port", 'p', "DEVICE", true, "the port of a display; once for each display"},
          kBaudOption,
          kTimeoutOption,
          {"json", '\0', nullptr, false, "one JSON object per display, one a line"},
          {"watch", '\0', nullptr, false,
           "wait for each port's device to appear, apply FILE, then wait until it is gone;\n"
           "SIGINT or SIGTERM ends it with a summary line"}},
         "FILE"},
        {"say",
         CliCommand::Say,
         "lumetra-cli say --port DEVICE [--port DEVICE ...] [--mode NAME|auto] [--character-type NAME|auto] "
         "[--baud 9600|19200] [--timeout-ms N] [LINE1 [LINE2]]",
         "Clears every display, all at once, and shows LINE1 on its first row and LINE2 on its second,\n"
         "sent in the display's command mode and written in its character set (\\xHH stands for the\n"
         "byte HH). With auto (the default) each display's settings are read first. Without lines it\n"
         "shows a test pattern: 12345678901234567890, then the command mode and the character type.\n"
         "Prints one line per DEVICE in the order given. Exit status: 0 shown on every display; 1 one\n"
         "refused or did not answer; 2 usage error (a line too long, a character the set lacks);\n"
         "3 a port could not be opened.\n",
         {{"port", 'p', "DEVICE", true, "the port of a display; once for each display"},
          {"mode", '\0', "NAME|auto", false,
           "Command Mode: 0 to 9, a name (\"CD5220\"), or auto to read it (default)"},
          {"character-type", '\0', "NAME|auto", false,
           "Character Type: 0 to 35, a name (\"U.K\"), or auto to read it (default)"},
          kBaudOption,
          kTimeoutOption},
         "LINE1 [LINE2]"},
    };
    return table;
}

const CommandSyntax* findCommand(const QString& name)
{
    for (const CommandSyntax& entry : commands())
        if (name == QLatin1String(entry.name))
            return &entry;
    return nullptr;
}

const CommandOption* findOption(const CommandSyntax& entry, const QString& name)
{
    for (const CommandOption& option : entry.options)
        if (name == QLatin1String(option.name))
            return &option;
    return nullptr;
}

const CommandOption* findShortOption(const CommandSyntax& entry, QChar name)
{
    for (const CommandOption& option : entry.options)
        if (option.shortName != '\0' && name == QLatin1Char(option.shortName))
            return &option;
    return nullptr;
}

QString optionLabel(const CommandOption& option)
{
    QString label = option.shortName != '\0' ? QStringLiteral("-%1, ").arg(QLatin1Char(option.shortName))
                                             : QStringLiteral("    ");
    label += QStringLiteral("--") + QLatin1String(option.name);
    if (option.value)
        label += QLatin1Char(' ') + QLatin1String(option.value);
    return label;
}

QString commandHelp(const CommandSyntax& entry)
{
    QString text = QStringLiteral("Usage: %1\n%2\nOptions:\n")
                       .arg(QLatin1String(entry.synopsis), QLatin1String(entry.help));
    const CommandOption help{"help", 'h', nullptr, false, "this help"};
    std::vector<CommandOption> options = entry.options;
    options.push_back(help);
    qsizetype width = 0;
    for (const CommandOption& option : options)
        width = std::max(width, optionLabel(option).size());
    const QString indent(width + 4, QLatin1Char(' '));
    for (const CommandOption& option : options) {
        QString description = QLatin1String(option.help);
        description.replace(QLatin1Char('\n'), QLatin1Char('\n') + indent);
        text += QStringLiteral("  %1  %2\n").arg(optionLabel(option).leftJustified(width), description);
    }
    return text;
}

CliRequest usageError(const QString& command, const QString& usage, const QString& message)
{
    CliRequest request;
    request.kind = CliRequest::Kind::UsageError;
    request.command = command;
    request.text = message;
    request.usage = usage;
    return request;
}

CliRequest usageError(const CommandSyntax& entry, const QString& message)
{
    return usageError(QLatin1String(entry.name), QLatin1String(entry.synopsis), message);
}

CliRequest helpRequest(const QString& command, const QString& text)
{
    CliRequest request;
    request.kind = CliRequest::Kind::Help;
    request.command = command;
    request.text = text;
    return request;
}

// Com1 to Com8 are the window's names; a Com with any other number would otherwise be taken for a
// path and reported as a device that does not exist.
bool isComNameOutOfRange(const QString& name)
{
    static const QRegularExpression anyCom(QStringLiteral("^com[0-9]+$"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression knownCom(QStringLiteral("^com[1-8]$"),
                                             QRegularExpression::CaseInsensitiveOption);
    return anyCom.match(name).hasMatch() && !knownCom.match(name).hasMatch();
}

std::optional<int> wholeNumber(const QString& text, int low, int high)
{
    // toInt() alone would take "+5" and " 5".
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

// The option's value checked and stored; the problem otherwise.
std::optional<QString> takeValue(CliOptions& options, const QString& name, const QString& value)
{
    if (options.command == CliCommand::Say &&
        (name == QLatin1String("mode") || name == QLatin1String("character-type"))) {
        std::optional<std::int32_t>& chosen =
            name == QLatin1String("mode") ? options.mode : options.characterType;
        if (value.compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0) {
            chosen.reset();
            return std::nullopt;
        }
        const SettingField& field = name == QLatin1String("mode") ? kSettingFields[1] : kSettingFields[0];
        const auto index = FieldValues::listIndex(field, value);
        if (const auto* problem = std::get_if<QString>(&index))
            return QStringLiteral("--%1: %2").arg(name, *problem);
        chosen = std::get<std::int32_t>(index);
    } else if (name == QLatin1String("port")) {
        if (isComNameOutOfRange(value))
            return QStringLiteral("--port %1: the ports are named Com1 to Com8; any other port is given by "
                                  "its device path")
                .arg(value);
        options.ports << value;
        if (options.command == CliCommand::Diff)
            options.sides.push_back({value, true});
    } else if (name == QLatin1String("baud")) {
        if (value != QLatin1String("9600") && value != QLatin1String("19200"))
            return QStringLiteral("--baud must be 9600 or 19200, not '%1'").arg(value);
        options.baud = value.toInt();
        options.baudGiven = true;
    } else if (name == QLatin1String("timeout-ms")) {
        const std::optional<int> ms = wholeNumber(value, 1, CliOptions::kMaxTimeoutMs);
        if (!ms)
            return QStringLiteral("--timeout-ms must be a whole number from 1 to %1, not '%2'")
                .arg(CliOptions::kMaxTimeoutMs)
                .arg(value);
        options.timeoutMs = *ms;
    } else if (name == QLatin1String("png")) {
        options.png = value;
    } else if (name == QLatin1String("scale")) {
        const std::optional<int> scale = wholeNumber(value, 1, PanelScale::kMax);
        if (!scale)
            return QStringLiteral("--scale must be a whole number from 1 to %1, not '%2'")
                .arg(PanelScale::kMax)
                .arg(value);
        options.scale = *scale;
    } else if (name == QLatin1String("output")) {
        options.output = value;
    } else if (name == QLatin1String("image")) {
        options.image = value;
    } else if (name == QLatin1String("save")) {
        options.save = value;
    } else if (name == QLatin1String("link")) {
        options.link = value;
    } else if (name == QLatin1String("fault")) {
        int delayMs = 0;
        const std::optional<DisplayFault> fault = SimulatedDisplay::parseFault(value.toStdString(), delayMs);
        if (!fault)
            return QStringLiteral("--fault must be none, silent, wrong-response, bad-header, short-reply, "
                                  "bad-image, wrong-image or slow=MS with MS from 0 to %1, not '%2'")
                .arg(SimulatedDisplay::kMaxDelayMs)
                .arg(value);
        options.fault = *fault;
        options.faultDelayMs = delayMs;
    } else if (name == QLatin1String("from")) {
        options.from = value;
    } else if (FieldOptions::isFieldOption(name)) {
        return FieldOptions::take(options.fields, name, value);
    } else if (name == QLatin1String("screen")) {
        options.screen = value;
    } else if (name == QLatin1String("printer")) {
        options.printer = value;
    } else if (name == QLatin1String("pace")) {
        const std::optional<int> baud = wholeNumber(value, 1, CliOptions::kMaxPace);
        if (!baud)
            return QStringLiteral("--pace must be a whole number from 1 to %1, not '%2'")
                .arg(CliOptions::kMaxPace)
                .arg(value);
        options.pace = *baud;
    }
    return std::nullopt;
}

void setFlag(CliOptions& options, const QString& name)
{
    if (name == QLatin1String("json"))
        options.json = true;
    else if (name == QLatin1String("verify"))
        options.verify = true;
    else if (name == QLatin1String("probe"))
        options.probe = true;
    else if (name == QLatin1String("watch"))
        options.watch = true;
    else if (name == QLatin1String("match-baud"))
        options.matchBaud = true;
    else if (name == QLatin1String("show"))
        options.show = true;
    else if (name == QLatin1String("window"))
        options.window = true;
}

std::optional<QString> missingRequired(const CommandSyntax& entry, const CliOptions& options,
                                       bool hasPositional)
{
    switch (entry.command) {
    case CliCommand::Get:
        if (options.ports.isEmpty())
            return QStringLiteral("--port is required");
        if (options.output.isEmpty())
            return QStringLiteral("--output is required");
        break;
    case CliCommand::Put:
    case CliCommand::Apply:
    case CliCommand::Say:
        if (options.ports.isEmpty())
            return QStringLiteral("at least one --port is required");
        break;
    case CliCommand::Defaults:
        if (options.output.isEmpty())
            return QStringLiteral("--output is required");
        break;
    case CliCommand::Show:
        if (options.scale != 0 && options.png.isEmpty())
            return QStringLiteral("--scale needs --png");
        break;
    case CliCommand::Make:
        if (options.output.isEmpty())
            return QStringLiteral("--output is required");
        break;
    case CliCommand::Diff:
        if (options.sides.size() != 2)
            return QStringLiteral(
                       "diff compares two settings, A and B, each a FILE or --port DEVICE; %1 given")
                .arg(options.sides.size());
        break;
    case CliCommand::Simulate:
        if (options.show && options.screen == QLatin1String("-"))
            return QStringLiteral("--show and --screen - would both draw on standard output");
        break;
    case CliCommand::Check:
    case CliCommand::Ports:
        break;
    }
    if (entry.positional && !hasPositional && entry.command != CliCommand::Say)
        return QStringLiteral("%1 is missing").arg(QLatin1String(entry.positional));
    return std::nullopt;
}

CliRequest parseCommand(const CommandSyntax& entry, const QStringList& arguments)
{
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("--"))
            break;
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
            return helpRequest(QLatin1String(entry.name), commandHelp(entry));
    }

    CliOptions options;
    options.command = entry.command;
    std::vector<QString> seen;
    QStringList positionals;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (optionsEnded || argument == QLatin1String("-") || !argument.startsWith(QLatin1Char('-'))) {
            positionals << argument;
            if (options.command == CliCommand::Diff)
                options.sides.push_back({argument, false});
            continue;
        }
        if (argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }

        // --name, --name=VALUE, --name VALUE; -x VALUE, -xVALUE.
        const bool isLong = argument.startsWith(QLatin1String("--"));
        const qsizetype equals = isLong ? argument.indexOf(QLatin1Char('=')) : -1;
        const CommandOption* option = nullptr;
        std::optional<QString> attached;
        if (isLong) {
            const QString name = argument.mid(2, equals < 0 ? -1 : equals - 2);
            option = findOption(entry, name);
            if (!option)
                return usageError(entry, QStringLiteral("unknown option '--%1'").arg(name));
            if (equals >= 0)
                attached = argument.mid(equals + 1);
        } else {
            option = findShortOption(entry, argument.at(1));
            if (!option || (!option->value && argument.size() > 2))
                return usageError(entry, QStringLiteral("unknown option '%1'").arg(argument));
            if (argument.size() > 2)
                attached = argument.mid(2);
        }
        const QString name = QLatin1String(option->name);
        if (!option->repeatable && std::find(seen.begin(), seen.end(), name) != seen.end())
            return usageError(entry, QStringLiteral("--%1 given more than once").arg(name));
        seen.push_back(name);

        if (!option->value) {
            if (attached)
                return usageError(entry, QStringLiteral("--%1 takes no value").arg(name));
            setFlag(options, name);
            continue;
        }
        QString value;
        if (attached)
            value = *attached;
        else if (i + 1 < arguments.size())
            value = arguments[++i];
        if (value.isEmpty())
            return usageError(entry, QStringLiteral("--%1 needs a value").arg(name));
        if (const std::optional<QString> problem = takeValue(options, name, value))
            return usageError(entry, *problem);
    }

    // diff's sides are counted on their own, --port among them; say takes up to two lines.
    const bool twoPositionals = entry.command == CliCommand::Diff || entry.command == CliCommand::Say;
    const qsizetype allowed = twoPositionals ? 2 : entry.positional ? 1 : 0;
    if (positionals.size() > allowed)
        return usageError(entry, QStringLiteral("unexpected argument '%1'").arg(positionals[allowed]));
    // An empty line is a blank row.
    if (entry.command == CliCommand::Say)
        options.lines = positionals;
    else if (std::any_of(positionals.begin(), positionals.end(),
                         [](const QString& p) { return p.isEmpty(); }))
        return usageError(
            entry,
            QStringLiteral("%1 is empty").arg(QLatin1String(entry.positional ? entry.positional : "FILE")));
    if (const std::optional<QString> problem = missingRequired(entry, options, !positionals.isEmpty()))
        return usageError(entry, *problem);
    if (!positionals.isEmpty())
        options.file = positionals.front();
    CliRequest request;
    request.kind = CliRequest::Kind::Run;
    request.options = options;
    request.command = QLatin1String(entry.name);
    return request;
}

// "help" alone is --help; "help COMMAND" is COMMAND --help.
CliRequest parseHelp(const QStringList& arguments)
{
    if (arguments.isEmpty() || arguments.front() == kHelpCommand ||
        arguments.front() == QLatin1String("--help") || arguments.front() == QLatin1String("-h"))
        return helpRequest(kHelpCommand, QLatin1String(kGeneralHelp));
    const QString usage = QLatin1String(kHelpUsage);
    const CommandSyntax* entry = findCommand(arguments.front());
    if (!entry) {
        const bool isOption = arguments.front().startsWith(QLatin1Char('-'));
        return usageError(
            kHelpCommand, usage,
            QStringLiteral("unknown %1 '%2'")
                .arg(isOption ? QStringLiteral("option") : QStringLiteral("command"), arguments.front()));
    }
    if (arguments.size() > 1)
        return usageError(kHelpCommand, usage, QStringLiteral("unexpected argument '%1'").arg(arguments[1]));
    return helpRequest(kHelpCommand, commandHelp(*entry));
}

} // namespace

CliRequest parseCommandLine(const QStringList& arguments)
{
    const QString usage = QLatin1String(kGeneralUsage);
    if (arguments.isEmpty())
        return usageError(QString(), usage, QStringLiteral("no command given"));
    const QString& first = arguments.front();
    if (first == QLatin1String("--help") || first == QLatin1String("-h") ||
        first == QLatin1String("--version")) {
        if (arguments.size() > 1)
            return usageError(QString(), usage, QStringLiteral("unexpected argument '%1'").arg(arguments[1]));
        if (first == QLatin1String("--version")) {
            CliRequest request;
            request.kind = CliRequest::Kind::Version;
            return request;
        }
        return helpRequest(QString(), QLatin1String(kGeneralHelp));
    }
    if (first.startsWith(QLatin1Char('-')))
        return usageError(QString(), usage, QStringLiteral("unknown option '%1'").arg(first));
    if (first == kHelpCommand)
        return parseHelp(arguments.mid(1));
    const CommandSyntax* entry = findCommand(first);
    if (!entry)
        return usageError(QString(), usage, QStringLiteral("unknown command '%1'").arg(first));
    return parseCommand(*entry, arguments.mid(1));
}
