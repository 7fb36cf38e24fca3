/*
 * Shows a modal message box titled with the program's name and a single OK button.
 */
#include "app/QtMessageBoxes.h"

#include "res/Strings.h"

#include <QMessageBox>

void QtMessageBoxes::show(QWidget* owner, const QString& text, MessageIcon icon)
{
    // Warning is the fallback for any icon other than Information and Stop.
    QMessageBox::Icon boxIcon = QMessageBox::Warning;
    if (icon == MessageIcon::Information)
        boxIcon = QMessageBox::Information;
    else if (icon == MessageIcon::Stop)
        boxIcon = QMessageBox::Critical;
    QMessageBox box(boxIcon, QString::fromLatin1(Strings::kProgramName), text, QMessageBox::Ok, owner);
    box.exec();
}
