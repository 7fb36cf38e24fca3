#pragma once

#include "settings/DotGlyph.h"

#include <QString>

// One character cell of a display preview: the dots it shows and what it says to a screen reader.
struct DisplayCell
{
    DotGlyph glyph;
    // The character itself, or the name of a user-defined character.
    QString text;
    bool named = false;

    friend bool operator==(const DisplayCell&, const DisplayCell&) = default;
};
