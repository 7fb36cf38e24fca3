/*
 * The first argument becomes the mode; after it come option/value pairs.
 */
#include "BenchArguments.h"

BenchArguments BenchArguments::parse(const QStringList& arguments)
{
    BenchArguments parsed;
    parsed.mode = arguments.value(0);
    // Steps two at a time. A trailing option without a value and any unknown option are skipped,
    // and a value that is not a number gives 0.
    for (qsizetype i = 1; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == QLatin1String("--pace"))
            parsed.pace = arguments[i + 1].toInt();
        else if (arguments[i] == QLatin1String("--runs"))
            parsed.runs = arguments[i + 1].toInt();
    }
    return parsed;
}
