#pragma once

#include "settings/SettingsImage.h"

#include <QByteArray>
#include <QString>

#include <variant>

// A settings image written as a JSON document: the object show --json prints, or any part of it
// written by hand. Keys left out keep the factory defaults.
namespace SettingsJson {

// A source is taken for JSON when its first byte after blanks is '{'.
bool looksLikeJson(const QByteArray& bytes);

// The image the document describes, or what is wrong with it (the key, the value, the type).
// A key given twice counts with its last value, as in most JSON readers.
std::variant<SettingsImage, QString> read(const QByteArray& document);

} // namespace SettingsJson
