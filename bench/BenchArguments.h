#pragma once

#include <QString>
#include <QStringList>

// What a benchmark program that measures in several modes is told: "MODE [--pace BAUD] [--runs N]".
struct BenchArguments
{
    QString mode;
    int pace = 0; // 0: unpaced
    int runs = 0; // 0: the program's own number

    // The arguments without the program's name.
    static BenchArguments parse(const QStringList& arguments);
};
