// The yardstick of lumetra-cli's start: a minimal Qt Core program that opens and reads one file.
#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    std::printf("%lld\n", static_cast<long long>(file.readAll().size()));
    return 0;
}
