#pragma once

#include "tools/cli/ApplyJob.h"

#include <QString>

// What apply prints for one display: "DEVICE: changed", or one JSON object with port, result,
// message and the fields that differed; with --watch each begins with the time, HH:MM:SS.
namespace ApplyLines {

QString text(const QString& port, const ApplyJob::Outcome& outcome);
QString json(const QString& port, const ApplyJob::Outcome& outcome);

QString timedText(const QString& time, const QString& port, const ApplyJob::Outcome& outcome);
QString timedJson(const QString& time, const QString& port, const ApplyJob::Outcome& outcome);

// "N displays: X changed, Y unchanged, Z failed", and the same as a JSON object.
QString summaryText(int changed, int unchanged, int failed);
QString summaryJson(int changed, int unchanged, int failed);

} // namespace ApplyLines
