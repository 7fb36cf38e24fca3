/*
 * Finds the picture module, loads it with QLibrary and calls its entry through WriteFunction. The
 * terminal check comes first, so a refused write never loads the module.
 */
#include "tools/cli/PreviewPng.h"

#include "tools/cli/SettingsOutput.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

namespace PreviewPng {

namespace {

QString modulePath()
{
    // A module beside the executable wins over the one in the install folder.
    QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/" LUMETRA_PNG_MODULE);
    if (QFileInfo::exists(beside))
        return beside;
    return QStringLiteral(LUMETRA_MODULE_DIR "/" LUMETRA_PNG_MODULE);
}

} // namespace

std::optional<QString> write(const SettingsImage& image, const QString& path, int scale, bool force)
{
    if (std::optional<QString> refusal = SettingsOutput::terminalRefusal(path, force))
        return refusal;
    QLibrary module(modulePath());
    const auto function = reinterpret_cast<WriteFunction>(module.resolve(kEntryPoint));
    // A library that will not load and one without the entry both end here, with QLibrary's error
    // string as the reason.
    if (!function)
        return QStringLiteral("\"%1\" not written: cannot load the picture module: %2")
            .arg(path, module.errorString());
    QString failure;
    if (!function(image, path, scale, failure))
        return failure;
    return std::nullopt;
}

} // namespace PreviewPng
