/*
 * Starts the window program. --help and --version are answered under a bare QCoreApplication, and
 * a missing display server ends the program with status 1. Otherwise the font and session-bus
 * warm-ups run alongside the building of the window, and then the event loop starts.
 */
#include "app/CSetupDlg.h"
#include "app/ProgramStart.h"
#include "app/QtFileDialogs.h"
#include "app/QtMessageBoxes.h"
#include "app/StartOptions.h"
#include "app/StartWarmUp.h"
#include "res/Strings.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    ProgramStart::prepare();
    QApplication::setApplicationName(QString::fromLatin1(Strings::kProgramName));
    QApplication::setApplicationVersion(QStringLiteral(LUMETRA_VERSION));

    StartOptions options;
    QStringList arguments;
    // Arguments are decoded in the local 8-bit encoding, as main() receives them.
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const StartOptions::Request request = options.requestIn(arguments);
    if (request != StartOptions::Request::Start) {
        // Enough to print; a QApplication would need a display server.
        QCoreApplication core(argc, argv);
        const QString text =
            request == StartOptions::Request::Help ? options.helpText() : StartOptions::versionText();
        std::fputs(text.toLocal8Bit().constData(), stdout);
        return 0;
    }

    const auto environment = [](const char* name) { return qEnvironmentVariable(name); };
    if (const std::optional<QString> missing = StartOptions::missingDisplay(arguments, environment)) {
        std::fprintf(stderr, "%s\n", missing->toLocal8Bit().constData());
        return 1;
    }

    StartWarmUp warmUp;
    QApplication app(argc, argv);
    // process() runs after QApplication has taken its own options out of argv, so only unknown
    // options remain for it to reject.
    options.process(app);
    warmUp.connectSessionBus();
    ProgramStart::limitIdleThreads();
    warmUp.waitForFonts();

    QtMessageBoxes messages;
    QtFileDialogs fileDialogs;
    CSetupDlg window(messages, fileDialogs, nullptr, CSetupDlg::HiddenPages::AfterFirstPaint);
    // The wait comes only after the window is built, so building overlaps the bus connection.
    warmUp.waitForSessionBus();
    window.show();
    return app.exec();
}
