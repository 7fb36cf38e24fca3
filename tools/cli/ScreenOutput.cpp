/*
 * changed either flushes at once or arms the single-shot timer for what is left of kSpacingMs
 * since the last hand-on. flush renders, drops a state equal to the last, and otherwise writes it
 * and restarts the spacing clock.
 */
#include "tools/cli/ScreenOutput.h"

#include <utility>

ScreenOutput::ScreenOutput(const CommandInterpreter& display, Render render, Write write, QObject* parent)
    : QObject(parent), m_display(display), m_render(std::move(render)), m_write(std::move(write))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &ScreenOutput::flush);
}

void ScreenOutput::changed()
{
    // An armed timer will flush anyway and picks up this change with it.
    if (m_timer.isActive())
        return;
    // Before the first hand-on the clock is invalid and counts as a full spacing, so the first
    // change goes out at once; 4 ms after the last one, the timer waits 6 ms.
    const qint64 since = m_sinceLast.isValid() ? m_sinceLast.elapsed() : kSpacingMs;
    if (since >= kSpacingMs)
        flush();
    else
        m_timer.start(static_cast<int>(kSpacingMs - since));
}

void ScreenOutput::flush()
{
    m_timer.stop();
    QByteArray now = m_render(m_display);
    // A repeat does not restart the clock, so the next real change is not held back by it.
    if (now == m_last)
        return;
    m_last = std::move(now);
    m_sinceLast.start();
    m_write(m_last);
}
