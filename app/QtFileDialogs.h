/*
 * Implements FileDialogs with QFileDialog, so callers get an optional path that is empty when the
 * operator cancels.
 */
#pragma once

#include "controls/FileDialogs.h"

// The desktop's own open and save dialogs.
class QtFileDialogs final : public FileDialogs
{
public:
    std::optional<QString> openFile(QWidget* owner, const QString& title, const QString& filter) override;
    std::optional<QString> saveFile(QWidget* owner, const QString& title, const QString& filter,
                                    const QString& defaultSuffix) override;
};
