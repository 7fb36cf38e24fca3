#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

// One JSON object on one line with its members in the order given, so that a person reading the
// output finds the port first; QJsonObject would sort them. Qt writes every value; only the
// separators are laid out here: ", " between members or elements and ": " after a key.
namespace JsonLine {

using Member = std::pair<QString, QJsonValue>;

QString object(const std::vector<Member>& members);

// The pieces of object(), for output that nests arrays and objects in that same spacing.
QString value(const QJsonValue& value);
QString array(const QJsonArray& elements); // [1, 2, 3]
QString member(const QString& key, const QString& writtenValue);
QString members(const QStringList& writtenMembers); // {"a": 1, "b": 2}

} // namespace JsonLine
