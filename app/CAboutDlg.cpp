/*
 * Builds the About box from its dialog template and fixes its size to what that build laid out. It
 * puts the application icon into each direct child label that has no text, and closes when Ok is
 * clicked.
 */
#include "app/CAboutDlg.h"

#include "app/AppIcon.h"
#include "res/ControlIds.h"
#include "res/TemplateBuilder.h"
#include "res/Templates.h"

#include <QLabel>
#include <QPushButton>

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    const DialogTemplate& dialog = AboutTemplate();
    TemplateBuilder::build(this, dialog);
    setWindowTitle(QString::fromLatin1(dialog.caption));
    setFixedSize(size());

    const auto icons = findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    for (QLabel* label : icons) {
        if (label->text().isEmpty())
            label->setPixmap(AppIcon::icon().pixmap(32, 32));
    }
    connect(Control<QPushButton>(this, AboutId::Ok), &QPushButton::clicked, this, &QDialog::accept);
}
