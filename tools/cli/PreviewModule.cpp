// The picture module of `show --png` and `simulate --window`: the one part of lumetra-cli that
// links Qt GUI.
#include "tools/cli/PreviewPicture.h"
#include "tools/cli/PreviewPng.h"
#include "tools/cli/ScreenWindow.h"
#include "tools/cli/ScreenWindowModule.h"

#include <QGuiApplication>

#include <type_traits>

extern "C" Q_DECL_EXPORT bool lumetraWritePreviewPng(const SettingsImage& image, const QString& path,
                                                     int scale, QString& failure)
{
    if (const std::optional<QString> reason = PreviewPicture::write(image, path, scale)) {
        failure = *reason;
        return false;
    }
    return true;
}

extern "C" Q_DECL_EXPORT QCoreApplication* lumetraCreateGuiApplication(int& argc, char** argv)
{
    return new QGuiApplication(argc, argv);
}

extern "C" Q_DECL_EXPORT QObject* lumetraOpenScreenWindow(const CommandInterpreter& display,
                                                          const QString& title)
{
    auto* window = new ScreenWindow(display);
    window->setTitle(title);
    window->show();
    return window;
}

// The loader calls the entries through these types.
static_assert(std::is_same_v<decltype(&lumetraWritePreviewPng), PreviewPng::WriteFunction>);
static_assert(std::is_same_v<decltype(&lumetraCreateGuiApplication), ScreenWindowModule::CreateApplication>);
static_assert(std::is_same_v<decltype(&lumetraOpenScreenWindow), ScreenWindowModule::OpenWindow>);
