#pragma once

#include "controls/PanelScale.h"
#include "settings/DotGlyph.h"

#include <QImage>
#include <QRect>
#include <QSize>

#include <array>
#include <cstdint>
#include <vector>

class QPainter;

// Draws a vacuum-fluorescent panel of rows x columns character cells of 5 x 7 dots: dark glass,
// lit dots glowing, unlit dots faintly visible, gaps between dots and wider ones between cells.
// The picture is put together pixel by pixel in integer steps, so that it comes out the same on
// every machine; each cell is redrawn only when it changes, and only when next painted.
class DisplayPanelPainter
{
public:
    static constexpr int kMaxScale = PanelScale::kMax;

    // scale 1 draws each dot 3 x 3 pixels; scale is kept within 1..kMaxScale.
    DisplayPanelPainter(int rows, int columns, int scale = 1);

    int rows() const { return m_rows; }
    int columns() const { return m_columns; }
    int scale() const { return m_scale; }
    QSize size() const;

    // Cells count row by row; dot rows and columns from the top left, from 0.
    QRect cellRect(int cell) const;
    QRect dotRect(int cell, int row, int column) const;
    // Every pixel that drawing the cell, its glow or its mark touches.
    QRect tileRect(int cell) const;

    const DotGlyph& glyph(int cell) const { return m_glyphs[static_cast<std::size_t>(cell)]; }
    void setGlyph(int cell, const DotGlyph& glyph);
    // The cell framed as the current one; -1 for none.
    int marked() const { return m_marked; }
    void setMarked(int cell);

    void paint(QPainter& painter, const QPoint& at = QPoint()) const;

private:
    // What one dot adds to the light of the pixels around it, in 1/1 units of each colour channel.
    struct Kernel
    {
        int size = 0;  // square, centred on the dot
        int reach = 0; // pixels beyond the dot on each side
        std::vector<std::array<std::uint16_t, 3>> light;
    };

    Kernel makeKernel(bool lit) const;
    std::array<int, 3> glassAt(int y) const;
    void drawGlass() const;
    void drawTile(int cell) const;

    int m_rows;
    int m_columns;
    int m_scale;
    std::vector<DotGlyph> m_glyphs;
    int m_marked = -1;
    Kernel m_lit;
    Kernel m_unlit;

    mutable QImage m_image;
    mutable std::vector<bool> m_stale;
    mutable bool m_glassDrawn = false;
};
