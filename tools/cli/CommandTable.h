#pragma once

#include "tools/cli/CliOptions.h"

#include <QString>
#include <optional>
#include <vector>

// The commands of lumetra-cli as their table declares them: each option with its help and the
// function that checks and stores its value, so that every option is named in one place only.
namespace CliCommandTable {

// Checks the value of an option and stores it in options; the problem otherwise. name is the
// option's own, for messages; value is empty for an option that takes none.
using OptionHandler = std::optional<QString> (*)(CliOptions& options, const QString& name,
                                                 const QString& value);

// One option a command takes: --name, and -x where it has a short form.
struct CommandOption
{
    const char* name;
    char shortName;    // '\0' when it has none
    const char* value; // what the value is called in the help; nullptr for an option without one
    bool repeatable;
    const char* help; // may run over several lines, each indented under the first
    OptionHandler handler;
    bool required = false;   // the command cannot run without it
    bool mayBeEmpty = false; // "" is a value of its own (a blank message), not a missing one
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

const std::vector<CommandSyntax>& commands();
const CommandSyntax* find(const QString& name);
const CommandOption* findOption(const CommandSyntax& entry, const QString& name);

} // namespace CliCommandTable
