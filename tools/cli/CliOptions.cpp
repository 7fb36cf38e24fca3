/*
 * Turns lumetra-cli's argument list into a CliRequest. parseCommandLine handles the top-level
 * flags and the help command, then looks up the command in the table that
 * CliCommandTable::commands builds. parseCommand walks the rest of the arguments against that
 * entry's options and calls each option's handler, which stores the value in CliOptions or returns
 * a Problem message. It then checks the positional count and the required options. Every Problem
 * becomes a UsageError request that carries the command's synopsis, and the help texts are built
 * from the same table.
 */
#include "tools/cli/CliOptions.h"
#include "tools/cli/CommandTable.h"

#include "controls/PanelScale.h"
#include "tools/cli/FieldValues.h"
#include "tools/cli/SettingFields.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// The help command's name, compared with the first argument both here and in parseHelp.
const QString kHelpCommand = QStringLiteral("help");

// Shown for a lone --help or -h, for help with no command, and for "help help", "help --help" and
// "help -h".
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

// The usage line attached to errors raised before any command is known.
const char* const kGeneralUsage = "lumetra-cli COMMAND [OPTIONS]   (lumetra-cli --help lists the commands)";
// The usage line attached to errors in the arguments of help.
const char* const kHelpUsage = "lumetra-cli help [COMMAND]";

using CliCommandTable::CommandOption;
using CliCommandTable::CommandSyntax;

// Com1 to Com8 are the window's names; a Com with any other number would otherwise be taken for a
// path and reported as a device that does not exist.
bool isComNameOutOfRange(const QString& name)
{
    // Case-insensitive, so "COM9" and "com12" count as out of range, while "Com3" and a bare "com"
    // with no digits do not.
    static const QRegularExpression anyCom(QStringLiteral("^com[0-9]+$"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression knownCom(QStringLiteral("^com[1-8]$"),
                                             QRegularExpression::CaseInsensitiveOption);
    return anyCom.match(name).hasMatch() && !knownCom.match(name).hasMatch();
}

// Accepts only plain digits within low to high: "007" with a range of 1 to 100 gives 7, and "0"
// gives nothing.
std::optional<int> wholeNumber(const QString& text, int low, int high)
{
    // toInt() alone would take "+5" and " 5".
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    // Empty text passes the digit loop, but toInt then fails, and so does a number too large for
    // an int; ok is false in both cases.
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

using Problem = std::optional<QString>;

// Stores the text in the member named by the template argument. A second call would overwrite it,
// but parseCommand refuses a repeated non-repeatable option before that.
template <QString CliOptions::*member>
Problem takeText(CliOptions& options, const QString&, const QString& value)
{
    options.*member = value;
    return std::nullopt;
}

// The value is ignored, because parseCommand refuses any value attached to a flag.
template <bool CliOptions::*member> Problem setFlag(CliOptions& options, const QString&, const QString&)
{
    options.*member = true;
    return std::nullopt;
}

// Each alias fixes one instantiation so the option table can hold it as a handler.
constexpr auto takeOutput = takeText<&CliOptions::output>;
constexpr auto takePng = takeText<&CliOptions::png>;
constexpr auto takeImage = takeText<&CliOptions::image>;
constexpr auto takeSave = takeText<&CliOptions::save>;
constexpr auto takeLink = takeText<&CliOptions::link>;
constexpr auto takeFrom = takeText<&CliOptions::from>;
constexpr auto takeScreen = takeText<&CliOptions::screen>;
constexpr auto takePrinter = takeText<&CliOptions::printer>;
constexpr auto setJson = setFlag<&CliOptions::json>;
constexpr auto setVerify = setFlag<&CliOptions::verify>;
constexpr auto setProbe = setFlag<&CliOptions::probe>;
constexpr auto setWatch = setFlag<&CliOptions::watch>;
constexpr auto setMatchBaud = setFlag<&CliOptions::matchBaud>;
constexpr auto setShow = setFlag<&CliOptions::show>;
constexpr auto setWindow = setFlag<&CliOptions::window>;
constexpr auto setForce = setFlag<&CliOptions::force>;

// The out-of-range check comes first, so such a name is stored neither in ports nor in sides.
Problem takePort(CliOptions& options, const QString& name, const QString& value)
{
    if (isComNameOutOfRange(value))
        return QStringLiteral("--%1 %2: the ports are named Com1 to Com8; any other port is given by its "
                              "device path")
            .arg(name, value);
    options.ports << value;
    // For diff, a port becomes a side marked true at its place among the arguments, so "diff FILE
    // --port X" makes the file A and the display B.
    if (options.command == CliCommand::Diff)
        options.sides.push_back({value, true});
    return std::nullopt;
}

Problem takeBaud(CliOptions& options, const QString& name, const QString& value)
{
    // Only these exact texts are accepted, so "09600" is refused.
    if (value != QLatin1String("9600") && value != QLatin1String("19200"))
        return QStringLiteral("--%1 must be 9600 or 19200, not '%2'").arg(name, value);
    options.baud = value.toInt();
    // baudGiven records that the speed was given, which tells a given 9600 apart from the default.
    options.baudGiven = true;
    return std::nullopt;
}

Problem takeTimeout(CliOptions& options, const QString& name, const QString& value)
{
    // Range 1 to kMaxTimeoutMs, in milliseconds.
    const std::optional<int> ms = wholeNumber(value, 1, CliOptions::kMaxTimeoutMs);
    if (!ms)
        return QStringLiteral("--%1 must be a whole number from 1 to %2, not '%3'")
            .arg(name)
            .arg(CliOptions::kMaxTimeoutMs)
            .arg(value);
    options.timeoutMs = *ms;
    return std::nullopt;
}

Problem takeScale(CliOptions& options, const QString& name, const QString& value)
{
    // A given scale is at least 1, so a zero scale in missingRequired means that --scale was not
    // given.
    const std::optional<int> scale = wholeNumber(value, 1, PanelScale::kMax);
    if (!scale)
        return QStringLiteral("--%1 must be a whole number from 1 to %2, not '%3'")
            .arg(name)
            .arg(PanelScale::kMax)
            .arg(value);
    options.scale = *scale;
    return std::nullopt;
}

Problem takePace(CliOptions& options, const QString& name, const QString& value)
{
    // The pace is a line speed in baud, from 1 to kMaxPace.
    const std::optional<int> baud = wholeNumber(value, 1, CliOptions::kMaxPace);
    if (!baud)
        return QStringLiteral("--%1 must be a whole number from 1 to %2, not '%3'")
            .arg(name)
            .arg(CliOptions::kMaxPace)
            .arg(value);
    options.pace = *baud;
    return std::nullopt;
}

Problem takeFault(CliOptions& options, const QString& name, const QString& value)
{
    // delayMs starts at 0 and is stored along with the fault, whatever parseFault leaves in it.
    int delayMs = 0;
    const std::optional<DisplayFault> fault = SimulatedDisplay::parseFault(value.toStdString(), delayMs);
    if (!fault)
        return QStringLiteral("--%1 must be none, silent, wrong-response, bad-header, short-reply, "
                              "bad-image, wrong-image or slow=MS with MS from 0 to %2, not '%3'")
            .arg(name)
            .arg(SimulatedDisplay::kMaxDelayMs)
            .arg(value);
    options.fault = *fault;
    options.faultDelayMs = delayMs;
    return std::nullopt;
}

// say's --mode and --character-type: a list entry, or auto to read it from each display.
template <std::size_t field, std::optional<std::int32_t> CliOptions::*member>
Problem takeSayChoice(CliOptions& options, const QString& name, const QString& value)
{
    std::optional<std::int32_t>& chosen = options.*member;
    // "auto" in any letter case empties the choice, which leaves it to be read from each display.
    if (value.compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0) {
        chosen.reset();
        return std::nullopt;
    }
    // listIndex gives either the index or a message that explains the refusal.
    const auto index = FieldValues::listIndex(kSettingFields[field], value);
    if (const auto* problem = std::get_if<QString>(&index))
        return QStringLiteral("--%1: %2").arg(name, *problem);
    chosen = std::get<std::int32_t>(index);
    return std::nullopt;
}

// Field 1 of kSettingFields is used for the command mode and field 0 for the character type, as in
// make's options.
constexpr auto takeSayMode = takeSayChoice<1, &CliOptions::mode>;
constexpr auto takeSayCharacterType = takeSayChoice<0, &CliOptions::characterType>;

// make's field options, in the order of kSettingFields and of the two messages.
template <std::size_t field>
Problem takeSetting(CliOptions& options, const QString& name, const QString& value)
{
    // The field index picks the entry of kSettingFields the value is checked against.
    return FieldOptions::takeSetting(options.fields, field, name, value);
}

template <std::size_t message, bool hex>
Problem takeMessage(CliOptions& options, const QString& name, const QString& value)
{
    // message 0 is welcome message 1 and message 1 is welcome message 2; hex selects the byte form
    // of the value.
    return FieldOptions::takeMessage(options.fields, message, hex, name, value);
}

Problem takeCharacter(CliOptions& options, const QString&, const QString& value)
{
    return FieldOptions::takeCharacter(options.fields, value);
}

// The indices follow kSettingFields: 0 character type, 1 command mode, 2 baud rate, 3 passthru.
// The table below names these options by the same entries.
constexpr auto takeCharacterType = takeSetting<0>;
constexpr auto takeCommandMode = takeSetting<1>;
constexpr auto takeBaudRate = takeSetting<2>;
constexpr auto takePassthru = takeSetting<3>;
constexpr auto takeWelcome1 = takeMessage<0, false>;
constexpr auto takeWelcome2 = takeMessage<1, false>;
constexpr auto takeWelcome1Hex = takeMessage<0, true>;
constexpr auto takeWelcome2Hex = takeMessage<1, true>;

// Not repeatable and required, so a command that uses it takes exactly one --port.
const CommandOption kPortOption{"port", 'p', "DEVICE", false, "the port of the display", takePort, true};
const CommandOption kBaudOption{
    "baud",  'b', "9600|19200", false, "link speed, 8 data bits, no parity, 1 stop bit (default 9600)",
    takeBaud};
const CommandOption kTimeoutOption{
    "timeout-ms", 't', "N", false, "how long each exchange may take from its request on (default 2000)",
    takeTimeout};
// Required wherever it is listed, so get and defaults both refuse to run without --output.
const CommandOption kOutputOption{
    "output", 'o', "FILE", false, "where the settings go; - for standard output", takeOutput, true};
// A flag with no short form.
const CommandOption kForceOption{
    "force", '\0', nullptr, false, "write binary data even where it goes to a terminal", setForce};

} // namespace

// The table is a function-local static built on the first call, so the pointers that find and
// findOption return stay valid for the whole run.
const std::vector<CommandSyntax>& CliCommandTable::commands()
{
    static const std::vector<CommandSyntax> table{
        {"get",
         CliCommand::Get,
         "lumetra-cli get --port DEVICE [--baud 9600|19200] [--timeout-ms N] --output FILE [--force]",
         "Reads the settings of the display on DEVICE and writes them to FILE. FILE is written only\n"
         "when the display's image passes every check, and then in one piece. With --output - the\n"
         "127 bytes go to standard output and the result line to standard error.\n",
         {kPortOption, kBaudOption, kTimeoutOption, kOutputOption, kForceOption},
         nullptr},
        {"put",
         CliCommand::Put,
         "lumetra-cli put --port DEVICE [--port DEVICE ...] [--baud 9600|19200] [--timeout-ms N] FILE "
         "[--verify]",
         "Writes the settings file FILE into the display on every DEVICE, all at once, and prints one\n"
         "line per DEVICE in the order given. Nothing is sent when FILE fails the checks. A file shorter\n"
         "than 127 bytes stands for its own bytes followed by zeros. FILE - is standard input.\n",
         {{"port", 'p', "DEVICE", true, "the port of a display; once for each display", takePort, true},
          kBaudOption,
          kTimeoutOption,
          {"verify", '\0', nullptr, false,
           "read the settings back after the download and compare bytes 0 to 122 with FILE", setVerify}},
         "FILE"},
        {"show",
         CliCommand::Show,
         "lumetra-cli show FILE [--json] [--png OUT.png [--scale N] [--force]]",
         "Describes the settings file FILE, even one that fails the checks (its first fault is then\n"
         "printed too, and the exit status is 1). FILE - is standard input.\n",
         {{"json", '\0', nullptr, false, "one JSON object instead of text", setJson},
          {"png", '\0', "OUT.png", false,
           "also draw the display as it will look into OUT.png: both welcome messages, and the\n"
           "user-defined characters in a row when any has a code (only for a file that passes the checks);\n"
           "- for standard output, the description then going to standard error",
           takePng},
          {"scale", '\0', "N", false, "dots N times as large in the picture, 1 to 8 (default 1)", takeScale},
          kForceOption},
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
         "lumetra-cli defaults --output FILE [--force]",
         "Writes the factory-default settings to FILE.\n",
         {kOutputOption, kForceOption},
         nullptr},
        {"make",
         CliCommand::Make,
         "lumetra-cli make --output FILE [--from SOURCE] [--character-type TYPE] [--command-mode MODE] "
         "[--baud-rate RATE] [--passthru MODE] [--welcome1 TEXT|--welcome1-hex HEX] "
         "[--welcome2 TEXT|--welcome2-hex HEX] [--char K:CODE[:ROWS] ...] [--force]",
         "Writes the settings file FILE, in one piece, made from SOURCE with the field options applied\n"
         "on top. SOURCE is the factory defaults when absent, a settings file, or a JSON document such\n"
         "as show --json prints (it begins with '{'; keys left out keep the factory defaults); - is\n"
         "standard input. A list setting is given by index or by entry name, in any case, \"(Default)\"\n"
         "left out as you like. A TEXT is written in the character set the result selects and padded\n"
         "with blanks; \\xHH in it stands for the byte HH. Nothing is written when the result would fail\n"
         "the checks: the first fault is printed and the exit status is 1.\n",
         {kOutputOption,
          {"from", '\0', "SOURCE", false, "what to start from (default: the factory defaults)", takeFrom},
          {kSettingFields[0].option, '\0', "TYPE", false, "Character Type: 0 to 35, or a name (\"U.K\")",
           takeCharacterType},
          {kSettingFields[1].option, '\0', "MODE", false, "Command Mode: 0 to 9, or a name (\"epson\")",
           takeCommandMode},
          {kSettingFields[2].option, '\0', "RATE", false,
           "the display's own BaudRate Select: 0, 1, 9600 or 19200", takeBaudRate},
          {kSettingFields[3].option, '\0', "MODE", false, "Passthru Mode: 0 to 2, or a name (\"None\")",
           takePassthru},
          {"welcome1", '\0', "TEXT", false, "welcome message 1, at most 20 characters", takeWelcome1, false,
           true},
          {"welcome2", '\0', "TEXT", false, "welcome message 2, at most 40 characters (both rows)",
           takeWelcome2, false, true},
          {"welcome1-hex", '\0', "HEX", false, "welcome message 1 as at most 20 bytes in hex",
           takeWelcome1Hex},
          {"welcome2-hex", '\0', "HEX", false, "welcome message 2 as at most 40 bytes in hex",
           takeWelcome2Hex},
          {"char", '\0', "K:CODE[:ROWS]", true,
           "user-defined character K (1 to 9): CODE in hex, 20 to 7F, or 0 to clear\n"
           "it; ROWS: seven rows of five dots, '#' lit and '.' unlit, separated by\n"
           "'/', top row first (without ROWS the dots stay as they were)",
           takeCharacter},
          kForceOption},
         nullptr},
        {"diff",
         CliCommand::Diff,
         "lumetra-cli diff A|--port DEVICE B|--port DEVICE [--baud 9600|19200] [--timeout-ms N] [--json]",
         "Prints one line per field in which B differs from A, 'FIELD: <A> -> <B>', with the values as\n"
         "show prints them. A and B are each a settings FILE (- for standard input) or --port DEVICE,\n"
         "whose display's current settings are read, both at once. A file that fails the checks is\n"
         "compared all the same, after its first fault. The reserved tail is compared only between\n"
         "two files. Exit status: 0 the same, 1 different, 2 usage error, 3 a side could not be read.\n",
         {{"port", 'p', "DEVICE", true, "a display to compare, as A or B in the place given", takePort},
          kBaudOption,
          kTimeoutOption,
          {"json", '\0', nullptr, false,
           "one JSON array of {\"field\", \"a\", \"b\"}, the values as show --json prints them", setJson}},
         nullptr},
        {"simulate",
         CliCommand::Simulate,
         "lumetra-cli simulate [--image FILE] [--save FILE [--force]] [--link PATH] [--fault MODE] [--pace "
         "BAUD] "
         "[--match-baud] [--screen FILE] [--printer PATH] [--show] [--window]",
         "Runs a virtual customer display on a pseudo-terminal and prints the device to open on the\n"
         "first line. It answers the settings exchanges and does with every other byte what a display\n"
         "in its command mode does. Serves until interrupted (SIGINT or SIGTERM) and logs each exchange\n"
         "on stderr.\n",
         {{"image", '\0', "FILE", false,
           "the settings the display starts with (default: the factory defaults);\n"
           "- for standard input",
           takeImage},
          {"save", '\0', "FILE", false,
           "write every image the display accepts to FILE; - for standard output,\n"
           "127 bytes each, after the device line",
           takeSave},
          kForceOption,
          {"link", '\0', "PATH", false, "make PATH a symbolic link to the device", takeLink},
          {"fault", '\0', "MODE", false,
           "none, silent, wrong-response, bad-header, short-reply, bad-image, wrong-image, slow=MS",
           takeFault},
          {"pace", '\0', "BAUD", false,
           "take and send each byte only once a BAUD line would have carried it\n"
           "(10 bits a byte)",
           takePace},
          {"match-baud", '\0', nullptr, false,
           "take only bytes sent at the speed the display's settings select, as a\n"
           "real display does; a download that selects the other speed switches it",
           setMatchBaud},
          {"screen", '\0', "FILE", false,
           "write what the display shows as one JSON object a line whenever it changes;\n"
           "- for standard output, after the device line",
           takeScreen},
          {"printer", '\0', "PATH", false,
           "write the bytes the display forwards to its printer port to PATH (a file,\n"
           "a FIFO or a terminal)",
           takePrinter},
          {"show", '\0', nullptr, false, "draw the two rows live in this terminal", setShow},
          {"window", '\0', nullptr, false,
           "draw the display's dots live in a window of its own; closing it ends the\n"
           "simulator",
           setWindow}},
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
           "--baud each port is tried at 9600, then 19200, in half the time-out each",
           setProbe},
          {"baud", 'b', "9600|19200", false, "probe at this speed only", takeBaud},
          {"timeout-ms", 't', "N", false, "how long the whole probe may take (default 2000)", takeTimeout},
          {"json", '\0', nullptr, false, "one JSON array, one object per port", setJson}},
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
         {{"port", 'p', "DEVICE", true, "the port of a display; once for each display", takePort, true},
          kBaudOption,
          kTimeoutOption,
          {"json", '\0', nullptr, false, "one JSON object per display, one a line", setJson},
          {"watch", '\0', nullptr, false,
           "wait for each port's device to appear, apply FILE, then wait until it is gone;\n"
           "SIGINT or SIGTERM ends it with a summary line",
           setWatch}},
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
         {{"port", 'p', "DEVICE", true, "the port of a display; once for each display", takePort, true},
          {"mode", '\0', "NAME|auto", false,
           "Command Mode: 0 to 9, a name (\"CD5220\"), or auto to read it (default)", takeSayMode},
          {"character-type", '\0', "NAME|auto", false,
           "Character Type: 0 to 35, a name (\"U.K\"), or auto to read it (default)", takeSayCharacterType},
          kBaudOption,
          kTimeoutOption},
         "LINE1 [LINE2]"},
    };
    return table;
}

const CommandSyntax* CliCommandTable::find(const QString& name)
{
    // The match is exact and case-sensitive, so "GET" is an unknown command; the result is nullptr
    // when nothing matches.
    for (const CommandSyntax& entry : commands())
        if (name == QLatin1String(entry.name))
            return &entry;
    return nullptr;
}

const CommandOption* CliCommandTable::findOption(const CommandSyntax& entry, const QString& name)
{
    // Matches the long name without its dashes.
    for (const CommandOption& option : entry.options)
        if (name == QLatin1String(option.name))
            return &option;
    return nullptr;
}

namespace {

using CliCommandTable::findOption;

const CommandOption* findShortOption(const CommandSyntax& entry, QChar name)
{
    // Options without a short name are skipped.
    for (const CommandOption& option : entry.options)
        if (option.shortName != '\0' && name == QLatin1Char(option.shortName))
            return &option;
    return nullptr;
}

// Builds a label such as "-p, --port DEVICE", or "    --json" for an option without a short form.
// The four spaces keep long names aligned under "-x, ".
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
    // Listed in the help only: it goes into a copy of the options, not into the table, and
    // parseCommand handles --help before any handler runs.
    const CommandOption help{"help", 'h', nullptr, false, "this help", nullptr};
    std::vector<CommandOption> options = entry.options;
    options.push_back(help);
    qsizetype width = 0;
    for (const CommandOption& option : options)
        width = std::max(width, optionLabel(option).size());
    // Each help line is two spaces, the label padded to width, then two more spaces, so
    // continuation lines are indented by width + 4 to sit under the first line of the description.
    const QString indent(width + 4, QLatin1Char(' '));
    for (const CommandOption& option : options) {
        QString description = QLatin1String(option.help);
        description.replace(QLatin1Char('\n'), QLatin1Char('\n') + indent);
        text += QStringLiteral("  %1  %2\n").arg(optionLabel(option).leftJustified(width), description);
    }
    return text;
}

// Carries the command name and its usage line so the error can be printed with both.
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

std::optional<QString> missingRequired(const CommandSyntax& entry, const CliOptions& options,
                                       const std::vector<QString>& seen, bool hasPositional)
{
    // Options are looked up by name in seen, which records every option given, repeatable ones
    // included. Only the first missing option is reported.
    for (const CommandOption& option : entry.options)
        if (option.required && std::find(seen.begin(), seen.end(), QLatin1String(option.name)) == seen.end())
            return QString::fromLatin1(option.repeatable ? "at least one --%1 is required"
                                                         : "--%1 is required")
                .arg(QLatin1String(option.name));
    // Rules that involve more than one option, checked per command after the required options.
    switch (entry.command) {
    case CliCommand::Show:
        if (options.scale != 0 && options.png.isEmpty())
            return QStringLiteral("--scale needs --png");
        break;
    case CliCommand::Make:
        if (options.output.isEmpty())
            return QStringLiteral("--output is required");
        break;
    case CliCommand::Diff:
        // Counts files and ports together: "diff a --port X" has two sides, "diff a" has one.
        if (options.sides.size() != 2)
            return QStringLiteral(
                       "diff compares two settings, A and B, each a FILE or --port DEVICE; %1 given")
                .arg(options.sides.size());
        break;
    case CliCommand::Simulate:
        if (options.show && options.screen == QLatin1String("-"))
            return QStringLiteral("--show and --screen - would both draw on standard output");
        break;
    default:
        break;
    }
    // say's lines are optional, because without them it shows a test pattern.
    if (entry.positional && !hasPositional && entry.command != CliCommand::Say)
        return QStringLiteral("%1 is missing").arg(QLatin1String(entry.positional));
    return std::nullopt;
}

CliRequest parseCommand(const CommandSyntax& entry, const QStringList& arguments)
{
    // Looked for ahead of all other checks, so "get --bogus --help" still shows help. The scan
    // stops at "--", so after it a --help is taken as an argument.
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
        // A lone "-" is a positional meaning standard input or output, and every argument after
        // "--" is a positional too.
        if (optionsEnded || argument == QLatin1String("-") || !argument.startsWith(QLatin1Char('-'))) {
            positionals << argument;
            // A diff file is recorded as a side marked false, in argument order, next to the ports
            // takePort records.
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
        // Only a long option can carry "=VALUE". In "--timeout-ms=500" the '=' is at index 12, so
        // the name is the 10 characters from index 2, "timeout-ms", and the value is "500".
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
            // The argument starts with '-' and is not "-", so index 1 exists. "-t500" gives option
            // t with "500" attached.
            option = findShortOption(entry, argument.at(1));
            // A short flag with characters after it is refused as unknown instead of being split
            // into several flags.
            if (!option || (!option->value && argument.size() > 2))
                return usageError(entry, QStringLiteral("unknown option '%1'").arg(argument));
            if (argument.size() > 2)
                attached = argument.mid(2);
        }
        const QString name = QLatin1String(option->name);
        // seen also grows for repeatable options, because missingRequired relies on it.
        if (!option->repeatable && std::find(seen.begin(), seen.end(), name) != seen.end())
            return usageError(entry, QStringLiteral("--%1 given more than once").arg(name));
        seen.push_back(name);

        if (!option->value) {
            // A flag refuses any attached value, so "--json=1" is an error.
            if (attached)
                return usageError(entry, QStringLiteral("--%1 takes no value").arg(name));
            if (const std::optional<QString> problem = option->handler(options, name, QString()))
                return usageError(entry, *problem);
            continue;
        }
        std::optional<QString> value = attached;
        // The next argument is taken as the value even when it starts with '-', so "--output
        // --force" sets the output to "--force".
        if (!value && i + 1 < arguments.size())
            value = arguments[++i];
        // "--output=" is refused, while an option marked mayBeEmpty accepts an empty text.
        if (!value || (value->isEmpty() && !option->mayBeEmpty))
            return usageError(entry, QStringLiteral("--%1 needs a value").arg(name));
        if (const std::optional<QString> problem = option->handler(options, name, *value))
            return usageError(entry, *problem);
    }

    // diff's sides are counted on their own, --port among them; say takes up to two lines.
    const bool twoPositionals = entry.command == CliCommand::Diff || entry.command == CliCommand::Say;
    // For diff, ports count among its two sides, and missingRequired checks the total; "diff a b
    // c" is refused here at 'c'.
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
    // Runs after the positional checks, so an extra argument is reported before a missing option.
    if (const std::optional<QString> problem = missingRequired(entry, options, seen, !positionals.isEmpty()))
        return usageError(entry, *problem);
    // Only the first positional is kept as the file; diff's order of sides lives in sides.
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
    // An empty argument list, "help", "--help" or "-h" after the help command gives the general
    // help.
    if (arguments.isEmpty() || arguments.front() == kHelpCommand ||
        arguments.front() == QLatin1String("--help") || arguments.front() == QLatin1String("-h"))
        return helpRequest(kHelpCommand, QLatin1String(kGeneralHelp));
    const QString usage = QLatin1String(kHelpUsage);
    const CommandSyntax* entry = CliCommandTable::find(arguments.front());
    if (!entry) {
        // A name starting with '-' is reported as an option so the message reads right, for
        // example "unknown option '--bogus'".
        const bool isOption = arguments.front().startsWith(QLatin1Char('-'));
        return usageError(
            kHelpCommand, usage,
            QStringLiteral("unknown %1 '%2'")
                .arg(isOption ? QStringLiteral("option") : QStringLiteral("command"), arguments.front()));
    }
    // Help takes one command only, so "help get put" is refused at 'put'.
    if (arguments.size() > 1)
        return usageError(kHelpCommand, usage, QStringLiteral("unexpected argument '%1'").arg(arguments[1]));
    return helpRequest(kHelpCommand, commandHelp(*entry));
}

} // namespace

CliRequest parseCommandLine(const QStringList& arguments)
{
    const QString usage = QLatin1String(kGeneralUsage);
    // The first argument is taken as the command, so the list comes without the program's name.
    if (arguments.isEmpty())
        return usageError(QString(), usage, QStringLiteral("no command given"));
    const QString& first = arguments.front();
    if (first == QLatin1String("--help") || first == QLatin1String("-h") ||
        first == QLatin1String("--version")) {
        // --help, -h and --version must stand alone: "--version get" is refused.
        if (arguments.size() > 1)
            return usageError(QString(), usage, QStringLiteral("unexpected argument '%1'").arg(arguments[1]));
        if (first == QLatin1String("--version")) {
            CliRequest request;
            request.kind = CliRequest::Kind::Version;
            return request;
        }
        return helpRequest(QString(), QLatin1String(kGeneralHelp));
    }
    // Any other leading dash before a command, such as "-v", is an unknown option.
    if (first.startsWith(QLatin1Char('-')))
        return usageError(QString(), usage, QStringLiteral("unknown option '%1'").arg(first));
    if (first == kHelpCommand)
        return parseHelp(arguments.mid(1));
    const CommandSyntax* entry = CliCommandTable::find(first);
    if (!entry)
        return usageError(QString(), usage, QStringLiteral("unknown command '%1'").arg(first));
    // Everything after the command name goes to the command's own parser.
    return parseCommand(*entry, arguments.mid(1));
}
