/*
 * Reads back which dots of one panel cell are lit in a rendered picture and prints a glyph as rows
 * of text, so tests can compare painted cells with expected patterns.
 */
#include "support/PanelDots.h"

#include <QColor>
#include <QStringList>

namespace PanelDots {

DotGlyph litDots(const QImage& picture, const DisplayPanelPainter& panel, int cell, QPoint origin)
{
    DotGlyph glyph;
    for (int row = 0; row < DotGlyph::kRows; ++row)
        for (int column = 0; column < DotGlyph::kColumns; ++column) {
            // Samples only each dot's centre pixel, shifted by origin. A centre outside the
            // picture counts as unlit.
            const QPoint middle = panel.dotRect(cell, row, column).center() + origin;
            if (picture.valid(middle) && QColor(picture.pixel(middle)).green() > 128)
                glyph.setLit(row, column);
        }
    return glyph;
}

QString drawn(const DotGlyph& glyph)
{
    QStringList lines;
    for (int row = 0; row < DotGlyph::kRows; ++row) {
        QString line;
        for (int column = 0; column < DotGlyph::kColumns; ++column)
            line += glyph.isLit(row, column) ? QLatin1Char('#') : QLatin1Char('.');
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace PanelDots
