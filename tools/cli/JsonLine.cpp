/*
 * Lays out JSON on one line with members in the order given, while Qt's compact writer produces
 * each value and these functions add only brackets and separators.
 */
#include "tools/cli/JsonLine.h"

#include <QJsonDocument>

QString JsonLine::value(const QJsonValue& value)
{
    // Qt writes a value only inside a document: the value alone is the array's one element.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // Compact output of a one-element array is "[value]", and mid strips the two brackets: 5 gives
    // "[5]", then "5".
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QString JsonLine::array(const QJsonArray& elements)
{
    QStringList written;
    for (const auto& element : elements)
        written << value(element);
    return QLatin1Char('[') + written.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QString JsonLine::member(const QString& key, const QString& writtenValue)
{
    // The key goes through value() so that it is quoted and escaped like any other string.
    return value(key) + QStringLiteral(": ") + writtenValue;
}

QString JsonLine::members(const QStringList& writtenMembers)
{
    return QLatin1Char('{') + writtenMembers.join(QStringLiteral(", ")) + QLatin1Char('}');
}

QString JsonLine::object(const std::vector<Member>& members)
{
    QStringList written;
    for (const auto& [key, memberValue] : members)
        written << member(key, value(memberValue));
    return JsonLine::members(written);
}
