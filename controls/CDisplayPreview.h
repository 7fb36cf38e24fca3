#pragma once

#include "controls/DisplayCell.h"
#include "controls/DisplayPanelPainter.h"

#include <QWidget>

#include <span>
#include <vector>

// A picture of the display: rows of character cells as the glass shows them. It is told what each
// cell shows and draws that; its accessible description reads the rows out as text, one line each.
class CDisplayPreview : public QWidget
{
    Q_OBJECT

public:
    CDisplayPreview(int rows, int columns, QWidget* parent = nullptr);

    // Row by row from the first cell; cells past the panel are left out.
    void setCells(std::span<const DisplayCell> cells);
    void setCell(int index, const DisplayCell& cell);
    // The cell framed as the current one; -1 for none.
    void setMarked(int index);

    const DisplayPanelPainter& panel() const { return m_panel; }
    const DisplayCell& cell(int index) const { return m_cells[static_cast<std::size_t>(index)]; }
    int cellCount() const { return static_cast<int>(m_cells.size()); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool store(int index, const DisplayCell& cell);
    void describe();

    DisplayPanelPainter m_panel;
    std::vector<DisplayCell> m_cells;
};
