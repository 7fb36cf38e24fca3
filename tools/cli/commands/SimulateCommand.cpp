/*
 * Runs a simulated display behind a pseudo-terminal, so that other programs can talk to it as they
 * would to a serial device. runSimulate checks each output target first: the save path, printer
 * port, screen file, signal handling, the pty, the optional window and the link. If any of these
 * fails, it returns before the event loop starts. While the loop runs, signals from the pty fan
 * out: log lines go through a rate limiter, accepted images are saved, printer bytes go to
 * PrinterPort, and screen changes go to each ScreenOutput. A stop signal ends the loop, after
 * which screens are flushed, the link is removed and the last log summary is written.
 */
#include "tools/cli/commands/Commands.h"

#include "display/PtyDisplay.h"
#include "display/SimulatedDisplay.h"
#include "link/LogThrottle.h"
#include "link/StopSignals.h"
#include "settings/FileName.h"
#include "tools/cli/Console.h"
#include "tools/cli/ScreenJson.h"
#include "tools/cli/ScreenOutput.h"
#include "tools/cli/ScreenWindowModule.h"
#include "tools/cli/SettingsInput.h"
#include "tools/cli/SettingsOutput.h"
#include "tools/cli/TerminalScreen.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Enough for every exchange a technician or a test makes; a flood of requests is summed up.
constexpr std::size_t kLogLinesPerSecond = 50;

// Must be called right after the failing call, because errno is read here and any call in between
// could change it.
QString systemError(const QString& what, const QString& path)
{
    return QStringLiteral("Cannot %1 \"%2\": %3")
        .arg(what, path, QString::fromLocal8Bit(std::strerror(errno)));
}

// PATH becomes a symbolic link to the device. A link left behind by an earlier run is replaced
// in one step; anything else at PATH is left alone.
std::optional<QString> makeLink(const QString& path, const QString& target)
{
    const QByteArray native = FileName::encode(path);
    struct stat status
    {
    };
    // lstat, not stat, so a link whose target no longer exists is still seen as a link and
    // replaced; if lstat fails because nothing is at PATH, the link is simply created.
    if (::lstat(native.constData(), &status) == 0 && !S_ISLNK(status.st_mode))
        return QStringLiteral("Cannot link \"%1\": it exists and is not a symbolic link").arg(path);
    // The pid keeps two runs linking the same PATH apart: PATH /tmp/disp with pid 4242 gives
    // /tmp/disp.4242.tmp.
    const QString temporary = QStringLiteral("%1.%2.tmp").arg(path).arg(::getpid());
    const QByteArray nativeTemporary = FileName::encode(temporary);
    if (::symlink(FileName::encode(target).constData(), nativeTemporary.constData()) != 0)
        return systemError(QStringLiteral("create the link"), temporary);
    // rename replaces an existing link in one step, so PATH never goes missing while it is
    // swapped.
    if (::rename(nativeTemporary.constData(), native.constData()) != 0) {
        // The message is built before unlink, which could change errno.
        const QString failure = systemError(QStringLiteral("create the link"), path);
        ::unlink(nativeTemporary.constData());
        return failure;
    }
    return std::nullopt;
}

// Where the bytes for the printer go: opened before the display is offered, so that a path that
// cannot take them is said at once. A FIFO needs its reader first; writes then wait for it, so
// that nothing is lost.
class PrinterPort
{
public:
    // m_fd stays -1 unless open succeeded, so only a real descriptor is closed.
    ~PrinterPort()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    std::optional<QString> open(const QString& path)
    {
        const QByteArray native = FileName::encode(path);
        // O_NONBLOCK makes opening a FIFO that has no reader fail at once with ENXIO instead of
        // waiting for one; O_APPEND keeps what a regular file already holds.
        m_fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_CLOEXEC | O_NOCTTY,
                      0666);
        if (m_fd < 0) {
            if (errno == ENXIO)
                return QStringLiteral("Cannot open \"%1\": no program reads the FIFO; start its reader first")
                    .arg(path);
            return systemError(QStringLiteral("open"), path);
        }
        ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
        m_path = path;
        return std::nullopt;
    }

    // Loops because write may take only part of the bytes; an interrupted call is retried, and a
    // zero or negative count ends with the error message.
    std::optional<QString> write(const QByteArray& bytes)
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t written =
                ::write(m_fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return systemError(QStringLiteral("write to"), m_path);
            done += written;
        }
        return std::nullopt;
    }

private:
    int m_fd = -1;
    QString m_path;
};

// Lines of the screen to a file, or to standard output for -.
std::optional<QString> openScreenFile(QFile& file, const QString& path)
{
    // For - the standard output descriptor is wrapped with DontCloseHandle, so closing the QFile
    // leaves stdout open; a named file is truncated and is closed with the QFile.
    int fd = STDOUT_FILENO;
    if (path != QLatin1String("-")) {
        fd = ::open(FileName::encode(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY,
                    0666);
        if (fd < 0)
            return systemError(QStringLiteral("open"), path);
    }
    const auto handle =
        path == QLatin1String("-") ? QFileDevice::DontCloseHandle : QFileDevice::AutoCloseHandle;
    // Unbuffered, so each line reaches the file as soon as it is written.
    if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, handle))
        return QStringLiteral("Cannot open \"%1\": %2").arg(path, file.errorString());
    return std::nullopt;
}

// Only a link that still points at our device is ours to remove.
void removeLink(const QString& path, const QString& target)
{
    const QByteArray native = FileName::encode(path);
    char buffer[4096];
    // readlink adds no terminating zero, so the returned length bounds the comparison.
    const ssize_t length = ::readlink(native.constData(), buffer, sizeof buffer);
    // A link that now points elsewhere, or a path that is no longer a link (readlink fails), is
    // left in place.
    if (length > 0 && QByteArray(buffer, length) == FileName::encode(target))
        ::unlink(native.constData());
}

} // namespace

ExitCode runSimulate(const CliOptions& options)
{
    // The images it saves are binary: not into a terminal unless insisted on.
    if (!options.save.isEmpty() && SettingsOutput::refusedAtTerminal(options.save, options.force))
        return ExitCode::UsageError;
    // Without an image file the display starts from the factory defaults.
    SettingsImage start = factoryDefaultImage();
    if (!options.image.isEmpty()) {
        const auto input = SettingsInput::readOrReport(options.image);
        if (const auto* code = std::get_if<ExitCode>(&input))
            return *code;
        start = std::get<SettingsInput::Image>(input).image;
        // Kept as it is: a display can hold such an image, and sending it is what tests a reader.
        if (const std::optional<QString> fault = SettingsInput::fault(start))
            Console::error(QStringLiteral("note: %1 fails the checks (%2); the display holds it as it is")
                               .arg(SettingsInput::shownName(options.image), *fault));
    }

    // Opened before the pty exists, so a bad printer path ends the run before any device path is
    // printed.
    PrinterPort printer;
    if (!options.printer.isEmpty()) {
        if (const std::optional<QString> failure = printer.open(options.printer)) {
            Console::error(*failure);
            return ExitCode::IoError;
        }
    }
    QFile screenFile;
    if (!options.screen.isEmpty()) {
        if (const std::optional<QString> failure = openScreenFile(screenFile, options.screen)) {
            Console::error(*failure);
            return ExitCode::IoError;
        }
    }

    StopSignals stopSignals;
    QString error;
    if (!stopSignals.install(&error)) {
        Console::error(error);
        return ExitCode::IoError;
    }

    SimulatedDisplay display(start, options.fault, options.faultDelayMs);
    PtyDisplay pty(display);
    if (!pty.open(&error)) {
        Console::error(error);
        return ExitCode::IoError;
    }
    pty.setPace(options.pace);
    pty.setLineSpeedChecked(options.matchBaud);
    const QString device = pty.devicePath();

    std::unique_ptr<QObject> window;
    if (options.window) {
        auto opened = ScreenWindowModule::openWindow(display.interpreter(),
                                                     QStringLiteral("Lumetra display on %1").arg(device));
        if (const QString* failure = std::get_if<QString>(&opened)) {
            Console::error(*failure);
            return ExitCode::IoError;
        }
        // The connection's context is the window object, so the repaint connection goes away when
        // the window is destroyed.
        window = std::move(std::get<std::unique_ptr<QObject>>(opened));
        // Repaints are cheap (only changed cells are drawn) and the window system coalesces them.
        QObject::connect(&pty, &PtyDisplay::screenChanged, window.get(),
                         [&window] { QMetaObject::invokeMethod(window.get(), "refresh"); });
    }

    // Made last among the setup steps, so an earlier failure leaves no link behind, and after this
    // point the removal at the end is always reached.
    if (!options.link.isEmpty()) {
        if (const std::optional<QString> failure = makeLink(options.link, device)) {
            Console::error(*failure);
            return ExitCode::IoError;
        }
    }

    ExitCode result = ExitCode::Success;
    LogThrottle throttle(kLogLinesPerSecond);
    QElapsedTimer clock;
    clock.start();
    // take returns the lines to print now; lines beyond kLogLinesPerSecond are held back and
    // summed up by flush.
    QObject::connect(&pty, &PtyDisplay::logLine, [&](const QString& line) {
        for (const std::string& kept : throttle.take(line.toStdString(), clock.elapsed()))
            Console::err(QString::fromStdString(kept));
    });
    const auto flushLog = [&](bool final) {
        if (const std::optional<std::string> summary = throttle.flush(clock.elapsed(), final))
            Console::err(QString::fromStdString(*summary));
    };
    QTimer logTimer;
    QObject::connect(&logTimer, &QTimer::timeout, [&] { flushLog(false); });
    // Asking for a summary every 250 ms reports a flood that has stopped, without waiting for the
    // next log line.
    logTimer.start(250);
    // A failed save is reported and sets IoError, but the simulation keeps running.
    QObject::connect(&pty, &PtyDisplay::imageAccepted, [&](const SettingsImage& image) {
        if (options.save.isEmpty())
            return;
        if (const std::optional<QString> failure = SettingsOutput::write(options.save, image)) {
            Console::error(*failure);
            result = ExitCode::IoError;
        }
    });
    QObject::connect(&stopSignals, &StopSignals::stopRequested, QCoreApplication::instance(),
                     [] { QCoreApplication::exit(0); });
    if (!options.printer.isEmpty())
        QObject::connect(&pty, &PtyDisplay::printerBytes, [&](const QByteArray& bytes) {
            // Unlike a failed save, a failed printer write also ends the event loop.
            if (const std::optional<QString> failure = printer.write(bytes)) {
                Console::error(*failure);
                result = ExitCode::IoError;
                QCoreApplication::exit(0);
            }
        });

    std::vector<std::unique_ptr<ScreenOutput>> screens;
    if (screenFile.isOpen())
        screens.push_back(std::make_unique<ScreenOutput>(
            display.interpreter(), &ScreenJson::line,
            [&screenFile](const QByteArray& line) { screenFile.write(line); }));
    if (options.show) {
        // exchange hands true to the first drawing only and false to each later one; the
        // shared_ptr keeps that state across copies of the lambda.
        auto first = std::make_shared<bool>(true);
        screens.push_back(std::make_unique<ScreenOutput>(
            display.interpreter(),
            [first](const CommandInterpreter& shown) {
                return TerminalScreen::drawing(shown, std::exchange(*first, false));
            },
            [](const QByteArray& drawing) { Console::outText(QString::fromUtf8(drawing)); }));
    }
    for (const auto& screen : screens)
        QObject::connect(&pty, &PtyDisplay::screenChanged, screen.get(), &ScreenOutput::changed);

    // Printed before the screens' first flush, so the device path is the first line on standard
    // output.
    Console::out(device);
    for (const auto& screen : screens)
        screen->flush();
    // Runs until a stop signal or a failed printer write calls exit.
    QCoreApplication::exec();
    // Flushed again so changes still pending when the loop ended are written out.
    for (const auto& screen : screens)
        screen->flush();

    if (!options.link.isEmpty())
        removeLink(options.link, device);
    pty.close();
    // final asks the throttle for its last summary of held lines.
    flushLog(true);
    return result;
}
