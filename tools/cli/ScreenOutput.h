#pragma once

#include "display/interpreter/CommandInterpreter.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

// Hands on what the display shows whenever it changes, at most once every kSpacingMs: a burst of
// bytes becomes one line, and the last state is always handed on, at most kSpacingMs after it
// came. A state equal to the last one handed on is not repeated.
class ScreenOutput : public QObject
{
    Q_OBJECT

public:
    static constexpr int kSpacingMs = 10;

    using Render = std::function<QByteArray(const CommandInterpreter&)>;
    using Write = std::function<void(const QByteArray&)>;

    ScreenOutput(const CommandInterpreter& display, Render render, Write write, QObject* parent = nullptr);

    // The screen may have changed.
    void changed();
    // Hands on the state now, if it differs from the last one handed on.
    void flush();

private:
    const CommandInterpreter& m_display;
    Render m_render;
    Write m_write;
    QTimer m_timer;
    QElapsedTimer m_sinceLast;
    QByteArray m_last;
};
