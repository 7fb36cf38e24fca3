/*
 * Renders a dot-matrix display into one cached image. The glass is drawn once, and after that a
 * cell's tile is redrawn only while it is stale. setGlyph and setMarked mark tiles stale, and
 * paint redraws them before drawing the whole image. Each dot is stamped from one of two
 * precomputed kernels, lit with a glow margin or unlit, and the light is summed in 16-bit channels
 * before being clamped.
 */
#include "controls/DisplayPanelPainter.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// In pixels at scale 1.
constexpr int kDot = 3;
constexpr int kDotGap = 1;
constexpr int kCellGap = 5;
constexpr int kRowGap = 8;
constexpr int kMargin = 10;
constexpr int kBezel = 1;
constexpr int kGlowReach = 2;
constexpr int kMarkOffset = 2;

// A cell spans its dots and the gaps between them, with no gap after the last one.
constexpr int kCellWidth = DotGlyph::kColumns * kDot + (DotGlyph::kColumns - 1) * kDotGap;
constexpr int kCellHeight = DotGlyph::kRows * kDot + (DotGlyph::kRows - 1) * kDotGap;

// The blue-green of the phosphor with its hot centre, its glow on the glass, and the dark dots
// that are not lit.
constexpr std::array<double, 3> kLitColor{70, 235, 200};
constexpr std::array<double, 3> kHotColor{40, 20, 25};
constexpr std::array<double, 3> kGlowColor{20, 120, 100};
constexpr std::array<double, 3> kUnlitColor{22, 46, 42};
constexpr double kGlowStrength = 0.45;
// The glass from the top edge to the bottom, its bezel, and the frame of the marked cell.
constexpr std::array<int, 3> kGlassTop{13, 24, 22};
constexpr std::array<int, 3> kGlassBottom{5, 10, 9};
constexpr QRgb kBezelColor = qRgb(38, 46, 44);
constexpr QRgb kMarkColor = qRgb(90, 170, 150);

// The share of a pixel that a round dot of the given radius, centred at the origin, covers,
// sampled 4 x 4 times across the pixel whose top left corner is (x, y).
double coverage(double x, double y, double radius)
{
    int inside = 0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            const double sx = x + (i + 0.5) / 4;
            const double sy = y + (j + 0.5) / 4;
            if (sx * sx + sy * sy <= radius * radius)
                ++inside;
        }
    return inside / 16.0;
}

} // namespace

DisplayPanelPainter::DisplayPanelPainter(int rows, int columns, int scale)
    : m_rows(std::max(rows, 1)), m_columns(std::max(columns, 1)), m_scale(std::clamp(scale, 1, kMaxScale)),
      m_glyphs(static_cast<std::size_t>(m_rows * m_columns)), m_lit(makeKernel(true)),
      m_unlit(makeKernel(false)), m_stale(m_glyphs.size(), true)
{
}

QSize DisplayPanelPainter::size() const
{
    // For example, one row and one column at scale 1 give 20 + kCellWidth by 20 + kCellHeight: a
    // margin on each side and no gaps.
    return QSize(2 * kMargin + m_columns * kCellWidth + (m_columns - 1) * kCellGap,
                 2 * kMargin + m_rows * kCellHeight + (m_rows - 1) * kRowGap) *
           m_scale;
}

QRect DisplayPanelPainter::cellRect(int cell) const
{
    const int row = cell / m_columns;
    const int column = cell % m_columns;
    return QRect((kMargin + column * (kCellWidth + kCellGap)) * m_scale,
                 (kMargin + row * (kCellHeight + kRowGap)) * m_scale, kCellWidth * m_scale,
                 kCellHeight * m_scale);
}

QRect DisplayPanelPainter::dotRect(int cell, int row, int column) const
{
    const QRect box = cellRect(cell);
    const int pitch = (kDot + kDotGap) * m_scale;
    return QRect(box.x() + column * pitch, box.y() + row * pitch, kDot * m_scale, kDot * m_scale);
}

QRect DisplayPanelPainter::tileRect(int cell) const
{
    // The tile reaches half the gap past the cell, rounded down: at scale 1 that is 2 pixels
    // across and 4 down. That leaves room for the glow reach of 2 and the mark offset of 2, so
    // redrawing a tile covers everything drawn for its cell without overlapping a neighbour's
    // tile.
    const int across = kCellGap * m_scale / 2;
    const int down = kRowGap * m_scale / 2;
    return cellRect(cell).adjusted(-across, -down, across, down);
}

void DisplayPanelPainter::setGlyph(int cell, const DotGlyph& glyph)
{
    if (cell < 0 || cell >= static_cast<int>(m_glyphs.size()))
        return;
    m_glyphs[static_cast<std::size_t>(cell)] = glyph;
    m_stale[static_cast<std::size_t>(cell)] = true;
}

void DisplayPanelPainter::setMarked(int cell)
{
    // An out-of-range cell means no mark. Both the old and new marked tiles go stale, so the old
    // frame gets painted over.
    if (cell < 0 || cell >= static_cast<int>(m_glyphs.size()))
        cell = -1;
    if (cell == m_marked)
        return;
    if (m_marked >= 0)
        m_stale[static_cast<std::size_t>(m_marked)] = true;
    if (cell >= 0)
        m_stale[static_cast<std::size_t>(cell)] = true;
    m_marked = cell;
}

void DisplayPanelPainter::paint(QPainter& painter, const QPoint& at) const
{
    // The glass fills the image once; later paints redraw only stale tiles over it.
    if (!m_glassDrawn)
        drawGlass();
    for (std::size_t cell = 0; cell < m_stale.size(); ++cell)
        if (m_stale[cell])
            drawTile(static_cast<int>(cell));
    painter.drawImage(at, m_image);
}

DisplayPanelPainter::Kernel DisplayPanelPainter::makeKernel(bool lit) const
{
    Kernel kernel;
    const int dot = kDot * m_scale;
    kernel.reach = lit ? kGlowReach * m_scale : 0;
    kernel.size = dot + 2 * kernel.reach;
    kernel.light.resize(static_cast<std::size_t>(kernel.size * kernel.size));
    // A dot is a square with well rounded corners; its light falls off outside it.
    const double radius = dot / 2.0 * 1.12;
    const double centre = kernel.size / 2.0;
    for (int y = 0; y < kernel.size; ++y)
        for (int x = 0; x < kernel.size; ++x) {
            const double cover = coverage(x - centre, y - centre, radius);
            const double distance = std::hypot(x + 0.5 - centre, y + 0.5 - centre);
            // The glow is full inside the radius and drops by a factor of e every 0.9 pixels per
            // scale step beyond it; unlit dots get none.
            const double glow =
                lit ? kGlowStrength * std::exp(-std::max(0.0, distance - radius) / (0.9 * m_scale)) : 0.0;
            std::array<std::uint16_t, 3>& out = kernel.light[static_cast<std::size_t>(y * kernel.size + x)];
            for (std::size_t c = 0; c < 3; ++c) {
                // A fully covered lit pixel gets 70+40+9, 235+20+54 and 200+25+45, that is 119,
                // 309 and 270. This is why the channels are 16-bit and clamped only when written
                // out.
                const double value =
                    lit ? cover * kLitColor[c] + cover * cover * kHotColor[c] + glow * kGlowColor[c]
                        : cover * kUnlitColor[c];
                out[c] = static_cast<std::uint16_t>(std::lround(value));
            }
        }
    return kernel;
}

std::array<int, 3> DisplayPanelPainter::glassAt(int y) const
{
    // The divisor is kept at least 1. Row 0 gets the top colour and the last row exactly the
    // bottom one, with integer division in between.
    const int height = std::max(size().height() - 1, 1);
    std::array<int, 3> colour{};
    for (std::size_t c = 0; c < 3; ++c)
        colour[c] = kGlassTop[c] + (kGlassBottom[c] - kGlassTop[c]) * y / height;
    return colour;
}

void DisplayPanelPainter::drawGlass() const
{
    m_image = QImage(size(), QImage::Format_RGB32);
    const int bezel = kBezel * m_scale;
    for (int y = 0; y < m_image.height(); ++y) {
        const std::array<int, 3> glass = glassAt(y);
        auto* line = reinterpret_cast<QRgb*>(m_image.scanLine(y));
        const bool edgeRow = y < bezel || y >= m_image.height() - bezel;
        for (int x = 0; x < m_image.width(); ++x)
            line[x] = edgeRow || x < bezel || x >= m_image.width() - bezel
                          ? kBezelColor
                          : qRgb(glass[0], glass[1], glass[2]);
    }
    m_glassDrawn = true;
}

void DisplayPanelPainter::drawTile(int cell) const
{
    const QRect tile = tileRect(cell);
    const auto width = static_cast<std::size_t>(tile.width());
    std::vector<std::array<std::uint16_t, 3>> light(width * static_cast<std::size_t>(tile.height()));
    // The tile starts from the same gradient drawGlass used, so redrawing a cell erases its old
    // dots and frame completely.
    for (int y = 0; y < tile.height(); ++y) {
        const std::array<int, 3> glass = glassAt(tile.y() + y);
        for (std::size_t x = 0; x < width; ++x)
            for (std::size_t c = 0; c < 3; ++c)
                light[static_cast<std::size_t>(y) * width + x][c] = static_cast<std::uint16_t>(glass[c]);
    }

    const DotGlyph& glyph = m_glyphs[static_cast<std::size_t>(cell)];
    for (int row = 0; row < DotGlyph::kRows; ++row)
        for (int column = 0; column < DotGlyph::kColumns; ++column) {
            const Kernel& kernel = glyph.isLit(row, column) ? m_lit : m_unlit;
            // A kernel is stamped from the dot's top left minus its reach, which puts the kernel's
            // centre on the dot. Pixels falling outside the tile are skipped, and overlapping glow
            // from neighbouring dots adds up before the clamp below.
            const QPoint origin = dotRect(cell, row, column).topLeft() - QPoint(kernel.reach, kernel.reach);
            for (int ky = 0; ky < kernel.size; ++ky) {
                const int y = origin.y() + ky - tile.y();
                if (y < 0 || y >= tile.height())
                    continue;
                for (int kx = 0; kx < kernel.size; ++kx) {
                    const int x = origin.x() + kx - tile.x();
                    if (x < 0 || x >= tile.width())
                        continue;
                    const auto& add = kernel.light[static_cast<std::size_t>(ky * kernel.size + kx)];
                    auto& pixel = light[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)];
                    for (std::size_t c = 0; c < 3; ++c)
                        pixel[c] = static_cast<std::uint16_t>(pixel[c] + add[c]);
                }
            }
        }

    for (int y = 0; y < tile.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(m_image.scanLine(tile.y() + y)) + tile.x();
        for (std::size_t x = 0; x < width; ++x) {
            const auto& pixel = light[static_cast<std::size_t>(y) * width + x];
            line[x] = qRgb(std::min<int>(pixel[0], 255), std::min<int>(pixel[1], 255),
                           std::min<int>(pixel[2], 255));
        }
    }

    // The frame is drawn after the light, on top of it, 2 pixels per scale step outside the cell
    // and one step thick, which keeps it inside the tile.
    if (cell == m_marked) {
        const int offset = kMarkOffset * m_scale;
        const int thickness = m_scale;
        const QRect frame = cellRect(cell).adjusted(-offset, -offset, offset, offset);
        for (int y = frame.top(); y <= frame.bottom(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(m_image.scanLine(y));
            const bool edgeRow = y < frame.top() + thickness || y > frame.bottom() - thickness;
            for (int x = frame.left(); x <= frame.right(); ++x)
                if (edgeRow || x < frame.left() + thickness || x > frame.right() - thickness)
                    line[x] = kMarkColor;
        }
    }
    m_stale[static_cast<std::size_t>(cell)] = false;
}
