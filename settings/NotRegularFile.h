#pragma once

#include <QString>

namespace SettingsFile {

// The refusal of a folder, FIFO, device or socket where a settings file should be.
QString notRegularFile(const QString& path, unsigned mode);

} // namespace SettingsFile
