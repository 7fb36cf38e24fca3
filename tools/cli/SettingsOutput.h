#pragma once

#include "settings/SettingsImage.h"

#include <QByteArrayView>
#include <QString>
#include <optional>

// Where a command writes a file: through the one writer of settings/SettingsFileWriter.h, or to
// standard output for the name -. Binary contents are not written to a terminal, as gzip does,
// unless the user insists with --force.
namespace SettingsOutput {

bool isStandardOutput(const QString& path);

// Why binary contents are not to go to path (a terminal, whether by name or as standard output),
// before anything else is done; nothing when they may, or when force.
std::optional<QString> terminalRefusal(const QString& path, bool force);
// The same refusal printed, for a command that is to stop with a usage error: true when refused.
bool refusedAtTerminal(const QString& path, bool force);

// Returns the failure, or nothing.
std::optional<QString> write(const QString& path, const SettingsImage& image, bool force = false);
std::optional<QString> write(const QString& path, QByteArrayView bytes, bool force = false);

} // namespace SettingsOutput
