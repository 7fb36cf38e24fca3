#pragma once

#include "controls/DisplayPanelPainter.h"
#include "display/interpreter/CommandInterpreter.h"

#include <QRasterWindow>

// The virtual display's 2 x 20 dot panel in a window of its own, drawn as the window's preview
// draws a panel, with the cursor's cell framed while the cursor is shown. It draws what the
// display shows whenever it is told the screen changed.
class ScreenWindow : public QRasterWindow
{
    Q_OBJECT

public:
    static constexpr int kScale = 3;

    explicit ScreenWindow(const CommandInterpreter& display);

    // Takes the display's cells and cursor into the panel and repaints what changed.
    Q_INVOKABLE void refresh();

    const DisplayPanelPainter& panel() const { return m_panel; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const CommandInterpreter& m_display;
    DisplayPanelPainter m_panel;
};
