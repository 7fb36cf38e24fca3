#pragma once

#include "display/SimulatedDisplay.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

class QSocketNotifier;

// Puts a simulated display on a pseudo-terminal. The slave side is a serial device that any
// program, QSerialPort included, opens as it would a real port; the master side is ours.
class PtyDisplay : public QObject
{
    Q_OBJECT

public:
    // Reply bytes it holds for a program that does not read them, as a display's output buffer
    // would; a reply that does not fit is dropped. Bytes given to send() are not bounded.
    static constexpr qsizetype kReplyBufferBytes = 4096;

    explicit PtyDisplay(SimulatedDisplay& display, QObject* parent = nullptr);
    ~PtyDisplay() override;

    // Creates the pseudo-terminal in raw mode. Returns false with a reason on failure.
    bool open(QString* error = nullptr);
    // The device to open, e.g. /dev/pts/3.
    QString devicePath() const;
    // Runs the line at this many bits per second (10 bits a byte) both ways: a byte from the
    // program is taken, and a reply byte handed over, only once the line would have carried it
    // whole. 0 = at once.
    void setPace(int baud);
    // Stops or resumes taking what the program writes, as a display whose input is held up: the
    // bytes wait in the pseudo-terminal and, once that is full, in the program.
    void setReading(bool reading);
    // Takes what the program writes only while its line speed is the one the display's settings
    // select, as a real display's receiver does; bytes sent at the other speed are lost.
    void setLineSpeedChecked(bool checked);
    // Closes our end, as if the display had been unplugged.
    void close();

    bool isOpen() const { return m_master >= 0; }
    SimulatedDisplay& display() const { return m_display; }
    // Bytes read from the program since open().
    qint64 bytesReceived() const { return m_bytesReceived; }
    // Sends bytes nobody asked for, behind any reply still on its way.
    void send(const std::vector<std::uint8_t>& bytes);

Q_SIGNALS:
    // Bytes came from the program, before the pace lets the display take them.
    void bytesArrived(qint64 count);
    void logLine(const QString& line);
    void imageAccepted(const SettingsImage& image);
    // What the display shows changed, by a byte from the program or by time (a scrolling text).
    void screenChanged();
    // Bytes the display forwards to its printer port, in order.
    void printerBytes(const QByteArray& bytes);

private:
    struct DelayedReply
    {
        qint64 dueMs = 0;
        std::vector<std::uint8_t> bytes;
    };

    // One direction of the paced line: each byte with the moment its last bit is through.
    struct Line
    {
        std::deque<std::pair<qint64, std::uint8_t>> bytes;
        qint64 freeAtNs = 0;
    };

    void onReadable();
    // Whether bytes written now reach the display: true unless the speeds are checked and differ.
    bool lineSpeedMatches();
    void take(const std::uint8_t* bytes, std::size_t count);
    // Lets the display's time catch up with ours, then waits for its next change by itself.
    void advanceClock();
    void armScreenTimer();
    void queueReply(std::vector<std::uint8_t> bytes, int delayMs);
    void releaseDueReplies();
    void release(const std::vector<std::uint8_t>& bytes);
    void enqueue(Line& line, const std::uint8_t* bytes, std::size_t count, qint64 nowNs);
    // Restarts the bytes still on a line from now, one byte time apart.
    void retime(Line& line, qint64 nowNs);
    void serviceLines();
    void armLineTimer();
    void flush();
    // Reply bytes waiting for their delay, the line or the pseudo-terminal.
    qsizetype waitingReplyBytes() const;

    SimulatedDisplay& m_display;
    int m_master = -1;
    // Held open so that the master never sees a hang-up when the program closes the port.
    int m_slave = -1;
    QString m_devicePath;
    QSocketNotifier* m_readNotifier = nullptr;
    QSocketNotifier* m_writeNotifier = nullptr;
    QElapsedTimer m_clock;

    // Replies wait here for their delay, in the order they were given.
    std::deque<DelayedReply> m_delayed;
    QTimer m_delayTimer;
    QTimer m_screenTimer;
    qint64 m_advancedAtMs = 0;

    int m_baud = 0;
    bool m_reading = true;
    bool m_lineSpeedChecked = false;
    Line m_inbound;
    Line m_outbound;
    // A timer file, since the byte times of a fast line are finer than QTimer's milliseconds.
    int m_lineTimer = -1;
    QSocketNotifier* m_lineNotifier = nullptr;

    // Handed on but not yet taken by the pseudo-terminal, whose buffer was full.
    QByteArray m_unwritten;
    qint64 m_bytesReceived = 0;
    qsizetype m_delayedBytes = 0;
    // Set from the first dropped reply until everything waiting has gone out: one log line a spell.
    bool m_overflowing = false;
};
