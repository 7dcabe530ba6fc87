#pragma once

#include <QComboBox>

// A combo box whose first entry means "nothing chosen yet": while it is current the combo wears the
// warning frame. The wheel changes it only once it has the focus.
class HighlightFirstItemCombo : public QComboBox
{
public:
    explicit HighlightFirstItemCombo(QWidget *parent = nullptr);

    void setHighlight(bool highlight) { m_highlight = highlight; }
    bool highlight() const { return m_highlight; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_highlight = true;
};
