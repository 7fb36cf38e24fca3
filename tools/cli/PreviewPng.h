#pragma once

#include "settings/SettingsImage.h"

#include <QString>

#include <optional>

// `show --png` draws with Qt GUI, which no other command needs. The drawing lives in a module that
// is loaded only for it, so that every other command starts with Qt Core alone.
namespace PreviewPng {

// The module's one entry: writes the picture of image at scale to path, or puts the reason it
// could not into failure and returns false.
using WriteFunction = bool (*)(const SettingsImage& image, const QString& path, int scale, QString& failure);
inline constexpr char kEntryPoint[] = "lumetraWritePreviewPng";

// Loads the module (beside the program when it runs from its build folder, otherwise from the
// folder it was installed to) and writes the picture, - for standard output; the reason it could
// not otherwise. A PNG is not written to a terminal unless force.
std::optional<QString> write(const SettingsImage& image, const QString& path, int scale, bool force);

} // namespace PreviewPng
