/*
 * Formats what apply prints for one display, as text or JSON, with or without the time, and also
 * the closing summary. members builds the JSON members that json and timedJson share, so those two
 * differ only by the time. In both formats the message first passes through
 * PortNames::withoutDevice with the port.
 */
#include "tools/cli/ApplyLines.h"

#include "tools/cli/JsonLine.h"
#include "tools/cli/PortNames.h"

#include <QJsonArray>

namespace {

std::vector<JsonLine::Member> members(const QString& port, const ApplyJob::Outcome& outcome)
{
    // The fields list becomes a JSON array of strings, which is empty when no field differed.
    return {{QStringLiteral("port"), port},
            {QStringLiteral("result"), ApplyJob::resultName(outcome.result)},
            {QStringLiteral("message"), PortNames::withoutDevice(outcome.message, port)},
            {QStringLiteral("fields"), QJsonArray::fromStringList(outcome.fields)}};
}

} // namespace

QString ApplyLines::text(const QString& port, const ApplyJob::Outcome& outcome)
{
    // Builds "PORT: MESSAGE", for example "/dev/ttyUSB0: changed".
    return QStringLiteral("%1: %2").arg(port, PortNames::withoutDevice(outcome.message, port));
}

QString ApplyLines::json(const QString& port, const ApplyJob::Outcome& outcome)
{
    return JsonLine::object(members(port, outcome));
}

QString ApplyLines::timedText(const QString& time, const QString& port, const ApplyJob::Outcome& outcome)
{
    return time + QLatin1Char(' ') + text(port, outcome);
}

QString ApplyLines::timedJson(const QString& time, const QString& port, const ApplyJob::Outcome& outcome)
{
    // time goes first in the member list, ahead of port, result, message and fields.
    std::vector<JsonLine::Member> all{{QStringLiteral("time"), time}};
    // members returns a new vector, so its entries can be moved out of it.
    for (JsonLine::Member& member : members(port, outcome))
        all.push_back(std::move(member));
    return JsonLine::object(all);
}

QString ApplyLines::summaryText(int changed, int unchanged, int failed)
{
    // The total is the sum of the three counts: 2 changed, 3 unchanged and 1 failed print "6
    // displays: 2 changed, 3 unchanged, 1 failed".
    return QStringLiteral("%1 displays: %2 changed, %3 unchanged, %4 failed")
        .arg(changed + unchanged + failed)
        .arg(changed)
        .arg(unchanged)
        .arg(failed);
}

QString ApplyLines::summaryJson(int changed, int unchanged, int failed)
{
    // The same counts and total as summaryText, as JSON numbers.
    return JsonLine::object({{QStringLiteral("displays"), changed + unchanged + failed},
                             {QStringLiteral("changed"), changed},
                             {QStringLiteral("unchanged"), unchanged},
                             {QStringLiteral("failed"), failed}});
}
