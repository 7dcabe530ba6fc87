#pragma once

#include <QComboBox>

// A combo box whose last entry is the neutral choice: any other current entry wears the warning
// frame. An empty combo is not marked.
class HighlightNotLastItemCombo : public QComboBox
{
public:
    explicit HighlightNotLastItemCombo(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
