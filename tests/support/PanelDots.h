#pragma once

#include "controls/DisplayPanelPainter.h"
#include "settings/DotGlyph.h"

#include <QImage>
#include <QPoint>
#include <QString>

// What a picture of a display panel shows, read back from its pixels: a dot is lit where the
// middle of its square is bright.
namespace PanelDots {

// panel gives the geometry; origin is where the panel's top left corner stands in picture.
DotGlyph litDots(const QImage& picture, const DisplayPanelPainter& panel, int cell, QPoint origin = {});

// Seven lines of five, '#' for a lit dot, for readable failures.
QString drawn(const DotGlyph& glyph);

} // namespace PanelDots
