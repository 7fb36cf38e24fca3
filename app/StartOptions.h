#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QCoreApplication;

// The window program's command line: no arguments, only --help and --version. Those two are
// recognised before QApplication exists, so that they print and end the program without a
// display server.
class StartOptions
{
public:
    enum class Request
    {
        Start,
        Help,
        Version,
    };

    StartOptions();

    // arguments as main() receives them, the program's name first. Qt's own options (-platform,
    // -style, ...) are still among them, so anything else is left for process() to judge.
    Request requestIn(const QStringList& arguments);
    // Both need a QCoreApplication, which names the program in the usage line.
    QString helpText() const;
    static QString versionText();
    // Why the window cannot open, in one line, when there is no display server to open it on
    // (DISPLAY and WAYLAND_DISPLAY unset) and no Qt platform was chosen (QT_QPA_PLATFORM, or
    // -platform among the arguments): Qt would otherwise abort with advice to reinstall.
    // environment: the value of a variable, empty when it is unset.
    static std::optional<QString> missingDisplay(const QStringList& arguments,
                                                 const std::function<QString(const char*)>& environment);
    // Once QApplication has taken out its own options: --help-all is answered, and an unknown
    // option ends the program with a message and status 1.
    void process(const QCoreApplication& app);

private:
    QCommandLineParser m_parser;
    QCommandLineOption m_helpOption;
    QCommandLineOption m_versionOption;
};
