// lumetra-cli's commands that need no window and no display, from process start to exit, taking
// turns with a minimal Qt Core program that opens and reads the same file (bench/core_read.cpp).
//
//   bench_cli_start [--runs N]   (rounds, default 20, after one that is not counted)
//
// Prints "cli_start.NAME_ms median=... ratio=R" per command, R its median over the yardstick's.
#include "BenchStats.h"

#include "settings/SettingsFile.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

double monotonicMs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Runs arguments with its output to /dev/null; the milliseconds from spawn to exit, or -1.
double timedRun(const std::vector<std::string>& arguments)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const double started = monotonicMs();
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    const double elapsed = monotonicMs() - started;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? elapsed : -1;
}

struct Command
{
    std::string name;
    std::vector<std::string> arguments;
    std::vector<double> samples;
};

} // namespace

int main(int argc, char* argv[])
{
    int runs = 20;
    if (argc == 3 && std::strcmp(argv[1], "--runs") == 0)
        runs = std::atoi(argv[2]);

    QTemporaryDir folder;
    const std::string file = QDir(folder.path()).filePath(QStringLiteral("defaults.vfd")).toStdString();
    if (SettingsFile::write(QString::fromStdString(file), factoryDefaultImage())) {
        std::fprintf(stderr, "bench_cli_start: cannot write %s\n", file.c_str());
        return 1;
    }
    const std::string cli = LUMETRA_CLI_PATH;
    std::vector<Command> commands{
        {"core_read", {LUMETRA_CORE_READ_PATH, file}, {}},
        {"check", {cli, "check", file}, {}},
        {"show", {cli, "show", file}, {}},
        {"show_json", {cli, "show", "--json", file}, {}},
        {"diff", {cli, "diff", file, file}, {}},
        {"ports", {cli, "ports"}, {}},
    };
    for (int round = 0; round <= runs; ++round) {
        for (Command& command : commands) {
            const double ms = timedRun(command.arguments);
            if (ms < 0) {
                std::fprintf(stderr, "bench_cli_start: %s failed\n", command.name.c_str());
                return 1;
            }
            if (round > 0)
                command.samples.push_back(ms);
        }
    }
    const double floor = BenchStats::of(commands.front().samples).median;
    for (const Command& command : commands) {
        const BenchStats stats = BenchStats::of(command.samples);
        char ratio[32];
        std::snprintf(ratio, sizeof ratio, "ratio=%.4f", stats.median / floor);
        printFigure("cli_start." + command.name + "_ms", stats, ratio);
    }
    return 0;
}
