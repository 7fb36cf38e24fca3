#pragma once

#include "display/interpreter/CommandInterpreter.h"

#include <QCoreApplication>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <variant>

// simulate --window draws with Qt GUI, from the same module as show --png, so that lumetra-cli
// loads Qt GUI only when it is asked to draw.
namespace ScreenWindowModule {

using CreateApplication = QCoreApplication* (*)(int& argc, char** argv);
using OpenWindow = QObject* (*)(const CommandInterpreter& display, const QString& title);
inline constexpr char kCreateApplication[] = "lumetraCreateGuiApplication";
inline constexpr char kOpenWindow[] = "lumetraOpenScreenWindow";

// The program's application object, one that can show windows; or why the module could not give one.
std::variant<std::unique_ptr<QCoreApplication>, QString> createApplication(int& argc, char** argv);

// A window drawing what display shows, titled title; it repaints when refresh() is invoked on it,
// and the application ends when it is closed. Or why it could not be opened.
std::variant<std::unique_ptr<QObject>, QString> openWindow(const CommandInterpreter& display,
                                                           const QString& title);

} // namespace ScreenWindowModule
