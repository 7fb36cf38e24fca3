/*
 * Reads a process's resident memory from the VmRSS line of its /proc status file, or returns -1
 * when the file can't be opened or has no such line.
 */
#include "support/ProcessMemory.h"

#include <QFile>
#include <QString>

qint64 residentKiB(qint64 pid)
{
    QFile status(pid == 0 ? QStringLiteral("/proc/self/status") : QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}
