/*
 * Opens or saves one file through a modal QFileDialog: each public function sets up a dialog and
 * hands it to run(), which turns a cancelled dialog or an empty selection into no value.
 */
#include "app/QtFileDialogs.h"

#include <QFileDialog>

namespace {

std::optional<QString> run(QFileDialog& dialog)
{
    // Only the first selected path is returned; ExistingFile and AnyFile both let the operator
    // pick a single file.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace

std::optional<QString> QtFileDialogs::openFile(QWidget* owner, const QString& title, const QString& filter)
{
    QFileDialog dialog(owner, title, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return run(dialog);
}

std::optional<QString> QtFileDialogs::saveFile(QWidget* owner, const QString& title, const QString& filter,
                                               const QString& defaultSuffix)
{
    QFileDialog dialog(owner, title, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    return run(dialog);
}
