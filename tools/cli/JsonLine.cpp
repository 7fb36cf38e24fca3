#include "tools/cli/JsonLine.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Qt writes a value only inside a document: the value alone is the array's one element.
QString valueText(const QJsonValue& value)
{
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

} // namespace

QString JsonLine::object(const std::vector<Member>& members)
{
    QStringList parts;
    for (const auto& [key, value] : members)
        parts << valueText(key) + QStringLiteral(": ") + valueText(value);
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}
