/*
 * Shows the interpreter's screen in a fixed-size window through one DisplayPanelPainter. refresh
 * copies changed glyphs and the cursor mark into the panel and asks for a repaint; paintEvent
 * draws the panel as it stands.
 */
#include "tools/cli/ScreenWindow.h"

#include <QPainter>

ScreenWindow::ScreenWindow(const CommandInterpreter& display)
    : m_display(display), m_panel(ScreenState::kRows, ScreenState::kColumns, kScale)
{
    // Equal minimum and maximum sizes keep the window from being resized.
    resize(m_panel.size());
    setMinimumSize(m_panel.size());
    setMaximumSize(m_panel.size());
    refresh();
}

void ScreenWindow::refresh()
{
    const ScreenState& screen = m_display.screen();
    // Only the cells that changed are drawn again.
    for (int row = 0; row < ScreenState::kRows; ++row)
        for (int column = 0; column < ScreenState::kColumns; ++column) {
            const int cell = row * ScreenState::kColumns + column;
            const DotGlyph glyph = m_display.glyphAt(row, column);
            if (!(m_panel.glyph(cell) == glyph))
                m_panel.setGlyph(cell, glyph);
        }
    // A hidden cursor marks -1, so no cell is marked; otherwise the mark is the cursor's cell,
    // counted row by row.
    m_panel.setMarked(screen.cursorVisible ? screen.row * ScreenState::kColumns + screen.column : -1);
    // update only schedules a paint, so several refreshes before it draw once.
    update();
}

void ScreenWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_panel.paint(painter);
}
