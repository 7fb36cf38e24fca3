#include "app/CSetupDlg.h"
#include "app/ProgramStart.h"
#include "app/QtFileDialogs.h"
#include "app/QtMessageBoxes.h"
#include "res/Strings.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    ProgramStart::prepare();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(Strings::kProgramName));
    QApplication::setApplicationVersion(QStringLiteral(LUMETRA_VERSION));

    QtMessageBoxes messages;
    QtFileDialogs fileDialogs;
    CSetupDlg window(messages, fileDialogs);
    window.show();
    return app.exec();
}
