#pragma once

#include "controls/MessageBoxes.h"

// Message boxes as the operator sees them.
class QtMessageBoxes final : public MessageBoxes
{
public:
    void show(QWidget* owner, const QString& text, MessageIcon icon) override;
};
