// The picture module of `show --png`: the one part of lumetra-cli that links Qt GUI.
#include "tools/cli/PreviewPicture.h"
#include "tools/cli/PreviewPng.h"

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

// The loader calls the entry through this type.
static_assert(std::is_same_v<decltype(&lumetraWritePreviewPng), PreviewPng::WriteFunction>);
