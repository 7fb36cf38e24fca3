#pragma once

#include "settings/SettingsImage.h"

#include <QList>
#include <QMetaType>

// Settings images for tests that need a valid image far from the factory defaults, and small
// changes to one.
namespace TestImages {

struct Patch
{
    int offset = 0;
    int value = 0;
};
using Patches = QList<Patch>;

// A valid image, variant 1 to 8, that differs from the factory defaults and from the next
// variant in every byte but the header and the reserved ones: each list index (the baud rate has
// only two, so even variants keep the default one), each welcome byte, each character record and
// the tail. Each welcome message holds one zero byte.
SettingsImage distinct(int variant);

// image with the byte at each offset replaced by its value.
SettingsImage patched(SettingsImage image, const Patches& patches);

} // namespace TestImages

Q_DECLARE_METATYPE(TestImages::Patch)
