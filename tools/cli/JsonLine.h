#pragma once

#include <QJsonValue>
#include <QString>
#include <utility>
#include <vector>

// One JSON object on one line with its members in the order given, so that a person reading the
// output finds the port first; QJsonObject would sort them.
namespace JsonLine {

using Member = std::pair<QString, QJsonValue>;

QString object(const std::vector<Member>& members);

} // namespace JsonLine
