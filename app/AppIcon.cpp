#include "app/AppIcon.h"

#include <QImage>
#include <QPixmap>

// The icon lives in the static library's resources, which the linker keeps only if asked for.
static void initResources()
{
    Q_INIT_RESOURCE(lumetra);
}

QIcon AppIcon::icon()
{
    initResources();
    // Read as PNG outright: a file given without its format makes Qt load every image format
    // plugin to find out what the file is.
    QIcon icon;
    for (const char* path : {":/lumetra/icon-16.png", ":/lumetra/icon-32.png"})
        icon.addPixmap(QPixmap::fromImage(QImage(QString::fromLatin1(path), "PNG")));
    return icon;
}
