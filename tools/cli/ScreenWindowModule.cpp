/*
 * Resolves the picture module's two entry points by name when a window is wanted, so Qt GUI is
 * loaded only then. Each call either hands back an owning pointer to what the entry point made, or
 * a message saying why the module or the entry could not be loaded.
 */
#include "tools/cli/ScreenWindowModule.h"

#include "tools/cli/PictureModule.h"

#include <QLibrary>

namespace ScreenWindowModule {

namespace {

// Looks entry up in the module at PictureModule::path() and casts it to Function. A null result
// gives the loader's error text. A QLibrary going out of scope does not unload the library, so the
// returned pointer stays callable.
template <typename Function> std::variant<Function, QString> resolve(const char* entry)
{
    QLibrary module(PictureModule::path());
    const auto function = reinterpret_cast<Function>(module.resolve(entry));
    if (!function)
        return QStringLiteral("cannot load the picture module: %1").arg(module.errorString());
    return function;
}

} // namespace

std::variant<std::unique_ptr<QCoreApplication>, QString> createApplication(int& argc, char** argv)
{
    const auto function = resolve<CreateApplication>(kCreateApplication);
    if (const QString* failure = std::get_if<QString>(&function))
        return *failure;
    // The unique_ptr takes ownership of the application object the module created.
    return std::unique_ptr<QCoreApplication>(std::get<CreateApplication>(function)(argc, argv));
}

std::variant<std::unique_ptr<QObject>, QString> openWindow(const CommandInterpreter& display,
                                                           const QString& title)
{
    const auto function = resolve<OpenWindow>(kOpenWindow);
    if (const QString* failure = std::get_if<QString>(&function))
        return *failure;
    // The caller owns the window object from here on; its title and display are passed through
    // unchanged.
    return std::unique_ptr<QObject>(std::get<OpenWindow>(function)(display, title));
}

} // namespace ScreenWindowModule
