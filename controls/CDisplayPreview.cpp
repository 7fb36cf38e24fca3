/*
 * Keeps the cells a preview shows and hands their glyphs to a DisplayPanelPainter, which caches
 * the drawn panel. A change repaints only the tiles it touches, and any change to what a cell
 * shows rebuilds the accessible description from every row.
 */
#include "controls/CDisplayPreview.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStringList>

namespace {

// Plain characters run together; a user-defined character stands apart, between commas.
QString spokenRow(std::span<const DisplayCell> row)
{
    // For example A, B, a named cell reading "character 3", then C gives "AB, character 3, C".
    QStringList pieces;
    QString run;
    for (const DisplayCell& cell : row) {
        if (!cell.named) {
            run += cell.text;
            continue;
        }
        if (!run.isEmpty())
            pieces << run;
        run.clear();
        pieces << cell.text;
    }
    if (!run.isEmpty())
        pieces << run;
    return pieces.join(QStringLiteral(", "));
}

} // namespace

CDisplayPreview::CDisplayPreview(int rows, int columns, QWidget* parent)
    : QWidget(parent), m_panel(rows, columns),
      m_cells(static_cast<std::size_t>(m_panel.rows() * m_panel.columns()))
{
    // The painter covers the whole widget with its image, so Qt need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(m_panel.size());
    describe();
}

void CDisplayPreview::setCells(std::span<const DisplayCell> cells)
{
    bool changed = false;
    for (std::size_t i = 0; i < cells.size() && i < m_cells.size(); ++i)
        changed = store(static_cast<int>(i), cells[i]) || changed;
    if (changed)
        describe();
}

void CDisplayPreview::setCell(int index, const DisplayCell& cell)
{
    if (store(index, cell))
        describe();
}

void CDisplayPreview::setMarked(int index)
{
    const int before = m_panel.marked();
    m_panel.setMarked(index);
    // The painter turns an out-of-range index into -1, so the result, not the argument, decides
    // whether anything moved. Both the old and new tiles are repainted, which also erases the old
    // frame.
    if (before == m_panel.marked())
        return;
    if (before >= 0)
        update(m_panel.tileRect(before));
    if (m_panel.marked() >= 0)
        update(m_panel.tileRect(m_panel.marked()));
}

QSize CDisplayPreview::sizeHint() const
{
    return m_panel.size();
}

QSize CDisplayPreview::minimumSizeHint() const
{
    return m_panel.size();
}

void CDisplayPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_panel.paint(painter);
}

bool CDisplayPreview::store(int index, const DisplayCell& cell)
{
    if (index < 0 || index >= cellCount() || m_cells[static_cast<std::size_t>(index)] == cell)
        return false;
    m_cells[static_cast<std::size_t>(index)] = cell;
    // A change of text alone still counts as a change, so the description is rebuilt, but it needs
    // no repaint.
    if (!(m_panel.glyph(index) == cell.glyph)) {
        m_panel.setGlyph(index, cell.glyph);
        update(m_panel.tileRect(index));
    }
    return true;
}

void CDisplayPreview::describe()
{
    QStringList rows;
    const std::span<const DisplayCell> cells(m_cells);
    for (int row = 0; row < m_panel.rows(); ++row)
        rows << spokenRow(cells.subspan(static_cast<std::size_t>(row * m_panel.columns()),
                                        static_cast<std::size_t>(m_panel.columns())));
    setAccessibleDescription(rows.join(QLatin1Char('\n')));
}
