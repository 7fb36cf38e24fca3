// The yardsticks of the start-up runs: an empty Qt dialog, the least any Qt window costs on the
// machine at the time, and (with --label) the same dialog showing one line of text, the least a
// window that shows any text costs, since its first text reads the font configuration, loads a
// font and shapes and draws glyphs.
#include <QApplication>
#include <QDialog>
#include <QLabel>

#include <cstring>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QDialog dialog;
    if (argc == 2 && std::strcmp(argv[1], "--label") == 0)
        new QLabel(QStringLiteral("Text"), &dialog);
    dialog.show();
    return app.exec();
}
