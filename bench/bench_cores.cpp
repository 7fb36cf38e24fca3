// The costs that do not wait on a port: the image's check, build and decode in the core, the
// window's BuildImage and ApplyImage through the pages, and the protocol core over a whole upload.
#include "app/CSetupDlg.h"
#include "app/QtFileDialogs.h"
#include "app/QtMessageBoxes.h"
#include "link/TransferProtocol.h"
#include "settings/SettingsImage.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Every message the dialog raises is discarded by this empty show, so no message box appears while
// the dialog is being timed.
class SilentMessageBoxes final : public MessageBoxes
{
public:
    void show(QWidget*, const QString&, MessageIcon) override {}
};

// The two services are declared before dialog, so C++ constructs them first and destroys them
// last; the dialog holds them by reference for its whole life.
struct Window
{
    SilentMessageBoxes messages;
    QtFileDialogs files;
    CSetupDlg dialog{messages, files};
};

// Created in main only after the QApplication exists, and reset before it goes away, so the dialog
// lives wholly inside the application's lifetime.
std::unique_ptr<Window> g_window;

// Adds min and max over the repetitions to the library's own aggregates; like those, they appear
// only when the run asks for more than one repetition.
void statistics(benchmark::internal::Benchmark* bench)
{
    bench->ComputeStatistics(
        "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
    bench->ComputeStatistics(
        "max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
}

void ImageCheck(benchmark::State& state)
{
    const SettingsImage image = factoryDefaultImage();
    for (auto _ : state)
        benchmark::DoNotOptimize(findImageFault(image));
}

// One image is reused, and encodeImage overwrites it on every iteration; DoNotOptimize keeps those
// writes from being dropped as unused.
void ImageBuild(benchmark::State& state)
{
    const WorkingValues values = factoryDefaults();
    SettingsImage image{};
    for (auto _ : state) {
        encodeImage(values, image);
        benchmark::DoNotOptimize(image);
    }
}

void ImageDecode(benchmark::State& state)
{
    const SettingsImage image = factoryDefaultImage();
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeImage(image));
}

// The built image is read back through settingsImage so that BuildImage's work counts as used.
void WindowBuildImage(benchmark::State& state)
{
    for (auto _ : state) {
        g_window->dialog.BuildImage();
        benchmark::DoNotOptimize(g_window->dialog.settingsImage());
    }
}

void WindowApplyImage(benchmark::State& state)
{
    const SettingsImage image = factoryDefaultImage();
    for (auto _ : state) {
        benchmark::DoNotOptimize(g_window->dialog.ApplyImage(image));
    }
}

// Request, then the 127 reply bytes in batches of the given size, up to "Upload OK!".
void ProtocolUpload(benchmark::State& state)
{
    // The batch comes from Arg. With 1, each iteration makes one received call per reply byte;
    // with 127, a single call carries the whole reply.
    const auto batch = static_cast<std::size_t>(state.range(0));
    const SettingsImage reply = factoryDefaultImage();
    // One protocol object serves every iteration, and each iteration begins again with
    // uploadRequestWritten.
    TransferProtocol protocol;
    for (auto _ : state) {
        benchmark::DoNotOptimize(protocol.uploadRequestWritten());
        for (std::size_t at = 0; at < reply.size(); at += batch) {
            // The last batch is cut to what is left. With batch 127 and a 127-byte reply, the only
            // call has count = min(127, 127 - 0) = 127.
            const std::size_t count = std::min(batch, reply.size() - at);
            benchmark::DoNotOptimize(protocol.received({reply.data() + at, count}, false));
        }
    }
    // Iterations times reply size, so the report shows the rate of reply bytes passed through
    // received.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(reply.size()));
}

BENCHMARK(ImageCheck)->Apply(statistics);
BENCHMARK(ImageBuild)->Apply(statistics);
BENCHMARK(ImageDecode)->Apply(statistics);
BENCHMARK(WindowBuildImage)->Apply(statistics);
BENCHMARK(WindowApplyImage)->Apply(statistics);
BENCHMARK(ProtocolUpload)->Arg(1)->Arg(127)->Apply(statistics);

} // namespace

int main(int argc, char* argv[])
{
    // Uses Qt's offscreen platform unless the caller has chosen one, so the benchmark needs no
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    g_window = std::make_unique<Window>();
    benchmark::Initialize(&argc, argv);
    // Initialize has already taken out the flags it understands, so anything left over is unknown
    // and ends the run with status 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Destroys the dialog while the QApplication made above still exists.
    g_window.reset();
    return 0;
}
