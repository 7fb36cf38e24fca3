#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGINT, SIGTERM and SIGHUP into a Qt signal on the event loop's thread: the handler only
// writes the signal's number into a pipe, whose other end the event loop watches. The program can
// then close its ports (and so release their locks) before it ends.
class StopSignals : public QObject
{
    Q_OBJECT

public:
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;

    // Installs the handlers. Returns false with the reason on failure.
    bool install(QString* error);

    // The handlers installed in this process, or nullptr while none are.
    static StopSignals* installed();

    // Whether a stop signal ends every exchange with a port at once (the default), or whether the
    // program first finishes what it is doing, as apply --watch does.
    bool endsExchanges() const { return m_endsExchanges; }
    void setEndsExchanges(bool ends) { m_endsExchanges = ends; }

    // The last stop signal that came, or 0.
    static int received();
    // "SIGTERM" and the like.
    static QString name(int signalNumber);
    // Once everything is closed: ends the process by the stop signal that came, as its default
    // action would have, so that a shell sees how it ended. Returns when none came.
    static void endAsStopped();

Q_SIGNALS:
    void stopRequested(int signalNumber);

private:
    void onReadable();

    QSocketNotifier* m_notifier = nullptr;
    bool m_endsExchanges = true;
};
