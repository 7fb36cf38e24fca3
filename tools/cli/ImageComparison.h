#pragma once

#include "settings/SettingsImage.h"

#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <vector>

// One field in which two images differ, named and shown on each side as show describes it.
struct FieldDifference
{
    QString field;
    QString a;
    QString b;
    QJsonValue jsonA; // as show --json prints the field
    QJsonValue jsonB;
};

namespace ImageComparison {

// The fields in which b differs from a, named as the image layout names them and in its order. A
// user-defined character is shown by its code and by the dots that differ: its rows as --char
// takes them, with '-' for each dot that is the same on both sides
// ("dots ----#/-----/-----/-----/-----/-----/-----"). The header and reserved bytes appear only
// where they differ, which takes an image that fails its checks; the reserved tail is compared
// only when withTail.
std::vector<FieldDifference> differences(const SettingsImage& a, const SettingsImage& b, bool withTail);

// The names of those fields, the tail left out, as apply and put --verify report them.
QStringList differingFields(const SettingsImage& a, const SettingsImage& b);

} // namespace ImageComparison
