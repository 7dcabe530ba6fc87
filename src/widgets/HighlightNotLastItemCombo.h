#pragma once

#include "widgets/WarningFramed.h"

#include <QComboBox>

// A combo box whose last entry is the neutral choice: any other current entry wears the warning
// frame. An empty combo is not marked.
class HighlightNotLastItemCombo : public WarningFramed<QComboBox>
{
public:
    explicit HighlightNotLastItemCombo(QWidget *parent = nullptr);

protected:
    bool wantsInput() const override { return currentIndex() + 1 != count(); }
};
