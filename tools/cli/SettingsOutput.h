#pragma once

#include "settings/SettingsImage.h"

#include <QString>
#include <optional>

// Where a command writes a settings image: a .vfd file, written in one piece, or standard output
// for the name -.
namespace SettingsOutput {

bool isStandardOutput(const QString& path);

// Returns the failure, or nothing.
std::optional<QString> write(const QString& path, const SettingsImage& image);

} // namespace SettingsOutput
