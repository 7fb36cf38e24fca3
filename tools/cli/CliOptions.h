#pragma once

#include "display/SimulatedDisplay.h"
#include "link/TransferProtocol.h"
#include "tools/cli/FieldOptions.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

enum class CliCommand
{
    Get,
    Put,
    Show,
    Check,
    Defaults,
    Simulate,
    Make,
    Diff,
    Ports,
    Apply,
    Say,
};

// One side of a diff: a settings file, or the display on a port.
struct SettingsSide
{
    QString name;
    bool isPort = false;
};

// Everything a command line can say, already checked for form: each value is one the command
// accepts, whether or not the port or file it names turns out to exist.
struct CliOptions
{
    static constexpr int kDefaultBaud = 9600;
    static constexpr int kMaxTimeoutMs = 600000;
    static constexpr int kMaxPace = 4000000;

    CliCommand command = CliCommand::Show;
    QStringList ports;       // get: exactly one; put, apply: one or more, in the order given
    int baud = kDefaultBaud; // get, put, diff, ports, apply
    bool baudGiven = false;  // ports: probe at --baud only
    int timeoutMs = TransferProtocol::kTimeoutMs; // get, put, diff, ports, apply
    QString output;                               // get, defaults, make; - is standard output
    QString file;                                 // put, show, check; - is standard input
    bool json = false;                            // show, diff, ports, apply
    bool verify = false;                          // put
    bool force = false; // get, defaults, make, show, simulate: binary data even to a terminal
    bool probe = false; // ports
    bool watch = false; // apply
    QString png;        // show: the picture of the display, empty for none
    int scale = 0;      // show: 0 when not given, which draws at scale 1
    QString image;      // simulate: start image, empty for the factory defaults
    QString save;       // simulate
    QString link;       // simulate
    DisplayFault fault = DisplayFault::None;
    int faultDelayMs = 0;
    int pace = 0;                     // simulate: 0 = unpaced
    bool matchBaud = false;           // simulate
    QString screen;                   // simulate: where the screen goes as JSON lines; - is standard output
    QString printer;                  // simulate: where the bytes for the printer go
    bool show = false;                // simulate: the screen drawn in the terminal
    bool window = false;              // simulate: the screen drawn in a window
    std::optional<std::int32_t> mode; // say: nothing for auto
    std::optional<std::int32_t> characterType; // say: nothing for auto
    QStringList lines;                         // say: LINE1, LINE2
    QString from;                              // make: empty for the factory defaults; - is standard input
    FieldEdits fields;                         // make
    std::vector<SettingsSide> sides;           // diff: A, then B
};

struct CliRequest
{
    enum class Kind
    {
        Run,
        Help,
        Version,
        UsageError,
    };

    Kind kind = Kind::UsageError;
    CliOptions options;
    // The command named on the line ("help" included); empty while none is known.
    QString command;
    // Help: the help text. UsageError: what is wrong, in one line.
    QString text;
    // UsageError: the usage line of the command, or of the program.
    QString usage;
};

// arguments without the program's name.
CliRequest parseCommandLine(const QStringList& arguments);
