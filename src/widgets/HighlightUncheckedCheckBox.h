#pragma once

#include <QCheckBox>

// A check box whose text is drawn in the warning colour while it is enabled and unchecked.
class HighlightUncheckedCheckBox : public QCheckBox
{
public:
    HighlightUncheckedCheckBox(const QString &text, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
