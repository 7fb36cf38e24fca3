#pragma once

#include "settings/SettingsImage.h"

#include <QImage>
#include <QString>

#include <optional>

// The display as a settings image will make it look, drawn as the window's previews draw it: the
// panel of welcome message 1, under it the two rows of message 2, and under those the nine
// user-defined characters in a row when any of them has a code. Between the panels the picture
// is transparent.
namespace PreviewPicture {

// For an image that passes every check.
QImage render(const SettingsImage& image, int scale);

// Writes the picture as a PNG through the program's one writer of files (to standard output for
// the name -); the reason it could not otherwise.
std::optional<QString> write(const SettingsImage& image, const QString& path, int scale);

} // namespace PreviewPicture
