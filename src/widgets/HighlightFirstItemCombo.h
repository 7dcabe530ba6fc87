#pragma once

#include "widgets/WarningFramed.h"

#include <QComboBox>

// A combo box whose first entry means "nothing chosen yet": while it is current the combo wears the
// warning frame. The wheel changes it only once it has the focus.
class HighlightFirstItemCombo : public WarningFramed<QComboBox>
{
public:
    explicit HighlightFirstItemCombo(QWidget *parent = nullptr);

protected:
    bool wantsInput() const override { return currentIndex() == 0; }
};
