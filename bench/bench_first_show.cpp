// Start-up, phase by phase: from the start of a process to the first paint of its window, for
// lumetra's window started as app/main.cpp starts it and for an empty Qt dialog, taking turns.
//
//   bench_first_show [--runs N]
//
// Each run starts this program anew, warm after one run of each that is not counted. Under a
// display server (DISPLAY set) the windows go to it; otherwise to the offscreen platform.
// Per program and phase it prints "first_show.PROGRAM.PHASE_ms median=...", the phases being
//   link         process start to main(): loading and linking the libraries
//   application  main() to the application object, ready to build the window
//   window       building the window
//   show         show() to the window's Show event (creating the native window)
//   paint        the Show event to the first paint done and flushed to the screen
//   first_paint  process start to the first paint done, all of the above
#include "BenchStats.h"

#include "app/CSetupDlg.h"
#include "app/ProgramStart.h"
#include "app/QtFileDialogs.h"
#include "app/QtMessageBoxes.h"
#include "app/StartWarmUp.h"
#include "res/Strings.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

enum Mark
{
    Main,
    Application,
    Window,
    Shown,
    Painted,
    MarkCount
};
using Marks = std::array<double, MarkCount>;

const std::array<const char*, MarkCount> kPhaseNames{"link", "application", "window", "show", "paint"};

double monotonicMs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Notes the first Show of the window and the end of its first paint, then ends the process with
// every mark printed, timed from the parent's start mark.
class FirstPaint final : public QObject
{
public:
    FirstPaint(double startedMs, Marks& marks) : m_startedMs(startedMs), m_marks(marks) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && m_marks[Shown] < 0)
            m_marks[Shown] = monotonicMs() - m_startedMs;
        if (event->type() == QEvent::Paint && m_marks[Shown] >= 0 && !m_painting) {
            // Queued, the mark is taken once the whole window has painted and gone to the screen.
            m_painting = true;
            QMetaObject::invokeMethod(
                this, [this] { finish(); }, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void finish()
    {
        m_marks[Painted] = monotonicMs() - m_startedMs;
        for (double mark : m_marks)
            std::printf("%.3f ", mark);
        std::printf("\n");
        std::fflush(stdout);
        std::_Exit(0);
    }

    double m_startedMs;
    Marks& m_marks;
    bool m_painting = false;
};

int child(int argc, char* argv[], bool lumetra, double startedMs)
{
    Marks marks;
    marks.fill(-1);
    marks[Main] = monotonicMs() - startedMs;

    std::unique_ptr<StartWarmUp> warmUp;
    if (lumetra) {
        ProgramStart::prepare();
        QApplication::setApplicationName(QString::fromLatin1(Strings::kProgramName));
        QApplication::setApplicationVersion(QStringLiteral(LUMETRA_VERSION));
        warmUp = std::make_unique<StartWarmUp>();
    }
    QApplication app(argc, argv);
    if (warmUp) {
        warmUp->connectSessionBus();
        ProgramStart::limitIdleThreads();
        warmUp->waitForFonts();
    }
    marks[Application] = monotonicMs() - startedMs;

    QtMessageBoxes messages;
    QtFileDialogs fileDialogs;
    std::unique_ptr<QDialog> window;
    if (lumetra) {
        window = std::make_unique<CSetupDlg>(messages, fileDialogs, nullptr,
                                             CSetupDlg::HiddenPages::AfterFirstPaint);
        warmUp->waitForSessionBus();
    } else {
        window = std::make_unique<QDialog>();
    }
    marks[Window] = monotonicMs() - startedMs;

    FirstPaint watch(startedMs, marks);
    window->installEventFilter(&watch);
    window->show();
    return app.exec();
}

bool runOnce(const char* self, const char* program, Marks& marks)
{
    int output[2];
    if (::pipe(output) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);

    const double started = monotonicMs();
    const std::string mark = std::to_string(started);
    char childFlag[] = "--child";
    std::vector<char*> arguments{const_cast<char*>(self), childFlag, const_cast<char*>(program),
                                 const_cast<char*>(mark.c_str()), nullptr};
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, self, &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    if (failed != 0) {
        ::close(output[0]);
        return false;
    }
    char line[256] = {};
    std::size_t length = 0;
    ssize_t count = 0;
    while (length + 1 < sizeof line &&
           (count = ::read(output[0], line + length, sizeof line - 1 - length)) > 0)
        length += static_cast<std::size_t>(count);
    ::close(output[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return std::sscanf(line, "%lf %lf %lf %lf %lf", &marks[Main], &marks[Application], &marks[Window],
                       &marks[Shown], &marks[Painted]) == MarkCount;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0)
        return child(argc, argv, std::strcmp(argv[2], "lumetra") == 0, std::atof(argv[3]));

    int runs = 12;
    if (argc == 3 && std::strcmp(argv[1], "--runs") == 0)
        runs = std::atoi(argv[2]);
    if (!std::getenv("DISPLAY"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);

    const std::array<const char*, 2> programs{"lumetra", "empty-dialog"};
    std::array<std::array<std::vector<double>, MarkCount + 1>, 2> samples;
    for (int run = 0; run <= runs; ++run) {
        for (std::size_t program = 0; program < programs.size(); ++program) {
            Marks marks{};
            if (!runOnce("/proc/self/exe", programs[program], marks)) {
                std::fprintf(stderr, "bench_first_show: %s was never painted\n", programs[program]);
                return 1;
            }
            if (run == 0)
                continue;
            samples[program][0].push_back(marks[Main]);
            for (int phase = 1; phase < MarkCount; ++phase)
                samples[program][phase].push_back(marks[phase] - marks[phase - 1]);
            samples[program][MarkCount].push_back(marks[Painted]);
        }
    }
    const char* platform = std::getenv("DISPLAY") ? "xcb" : "offscreen";
    for (std::size_t program = 0; program < programs.size(); ++program) {
        const std::string prefix = std::string("first_show.") + programs[program] + ".";
        for (int phase = 0; phase < MarkCount; ++phase)
            printFigure(prefix + kPhaseNames[phase] + "_ms", BenchStats::of(samples[program][phase]));
        printFigure(prefix + "first_paint_ms", BenchStats::of(samples[program][MarkCount]),
                    std::string("platform=") + platform);
    }
    return 0;
}
