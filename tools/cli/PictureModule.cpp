#include "tools/cli/PictureModule.h"

#include <QFileInfo>

namespace PictureModule {

QString path()
{
    // Read from the system rather than the application object, which a window needs the module to make.
    QString beside =
        QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() + QStringLiteral("/" LUMETRA_PNG_MODULE);
    if (QFileInfo::exists(beside))
        return beside;
    return QStringLiteral(LUMETRA_MODULE_DIR "/" LUMETRA_PNG_MODULE);
}

} // namespace PictureModule
