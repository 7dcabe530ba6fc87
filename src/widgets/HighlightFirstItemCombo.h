#pragma once

#include "widgets/WarningFramed.h"

#include <QComboBox>

// A combo box whose first entry means "nothing chosen yet": while it is current the combo wears the
// warning frame. The wheel changes it only once it has the focus.
class HighlightFirstItemCombo : public WarningFramed<QComboBox>
{
public:
    explicit HighlightFirstItemCombo(QWidget *parent = nullptr);

    void setHighlight(bool highlight) { m_highlight = highlight; }
    bool highlight() const { return m_highlight; }

protected:
    bool wantsInput() const override { return m_highlight && currentIndex() == 0; }

private:
    bool m_highlight = true;
};
