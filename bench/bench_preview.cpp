// The display preview's cost in the window, on the offscreen platform: a keystroke in a welcome
// cell until the preview under the messages has been repainted, and a click on a dot until the row
// of user-defined characters has been repainted. Each sample waits for the preview's own paint.
//
//   bench_preview [--runs N]   (samples per figure, default 300, after 20 that are not counted)
#include "BenchStats.h"

#include "app/CSetupDlg.h"
#include "app/QtFileDialogs.h"
#include "app/QtMessageBoxes.h"
#include "controls/CDisplayPreview.h"
#include "pages/CUserCharPage.h"
#include "pages/CWelcomePage.h"
#include "pages/CWelcomePreview.h"
#include "res/ControlIds.h"
#include "res/TemplateBuilder.h"
#include "settings/UserCharTable.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr int kWarmUp = 20;

// Notes each paint of one widget.
class PaintWatch final : public QObject
{
public:
    explicit PaintWatch(QWidget& widget) { widget.installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            m_painted = true;
        return QObject::eventFilter(watched, event);
    }

    void reset() { m_painted = false; }
    bool painted() const { return m_painted; }

private:
    bool m_painted = false;
};

// From act() until the event loop has carried out the paint it caused, in milliseconds.
std::vector<double> measure(int runs, PaintWatch& watch, const std::function<void(int)>& prepare,
                            const std::function<void(int)>& act)
{
    std::vector<double> samples;
    QElapsedTimer clock;
    for (int run = 0; run < kWarmUp + runs; ++run) {
        prepare(run);
        QApplication::processEvents();
        watch.reset();
        clock.start();
        act(run);
        while (!watch.painted())
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        QApplication::processEvents();
        const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        if (run >= kWarmUp)
            samples.push_back(ms);
    }
    return samples;
}

} // namespace

int main(int argc, char* argv[])
{
    int runs = 300;
    if (argc == 3 && std::strcmp(argv[1], "--runs") == 0)
        runs = std::atoi(argv[2]);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);

    QtMessageBoxes messages;
    QtFileDialogs fileDialogs;
    CSetupDlg window(messages, fileDialogs);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "bench_preview: the window was never shown\n");
        return 1;
    }
    auto* tabs = Control<QTabWidget>(&window, MainId::Tabs);

    tabs->setCurrentIndex(1);
    CWelcomePage& welcome = window.welcomePage();
    Control<QAbstractButton>(&welcome, WelcomeId::Ascii1)->click();
    QLineEdit* cell = Control<QLineEdit>(&welcome, WelcomeId::FirstCell + 5);
    cell->setFocus();
    PaintWatch messageWatch(welcome.preview().panel(0));
    const std::vector<double> keystrokes = measure(
        runs, messageWatch, [cell](int) { cell->selectAll(); },
        [cell](int run) { QTest::keyClick(cell, static_cast<char>('a' + run % 26)); });

    tabs->setCurrentIndex(2);
    CUserCharPage& chars = window.userCharPage();
    PaintWatch rowWatch(chars.preview());
    const std::vector<double> clicks = measure(
        runs, rowWatch, [](int) {},
        [&chars](int run) {
            const DotPlace place{run % kDotRows + 1, run / kDotRows % kDotColumns + 1};
            QTest::mouseClick(
                Control<QAbstractButton>(&chars, UserCharId::dotButtonId(place.row, place.column)),
                Qt::LeftButton);
        });

    printFigure("preview.keystroke_ms", BenchStats::of(keystrokes));
    printFigure("preview.dot_click_ms", BenchStats::of(clicks));
    return 0;
}
