#include "tools/cli/ScreenWindow.h"

#include <QPainter>

ScreenWindow::ScreenWindow(const CommandInterpreter& display)
    : m_display(display), m_panel(ScreenState::kRows, ScreenState::kColumns, kScale)
{
    resize(m_panel.size());
    setMinimumSize(m_panel.size());
    setMaximumSize(m_panel.size());
    refresh();
}

void ScreenWindow::refresh()
{
    const ScreenState& screen = m_display.screen();
    for (int row = 0; row < ScreenState::kRows; ++row)
        for (int column = 0; column < ScreenState::kColumns; ++column)
            m_panel.setGlyph(row * ScreenState::kColumns + column, m_display.glyphAt(row, column));
    m_panel.setMarked(screen.cursorVisible ? screen.row * ScreenState::kColumns + screen.column : -1);
    update();
}

void ScreenWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_panel.paint(painter);
}
