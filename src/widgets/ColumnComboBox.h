#pragma once

#include "widgets/WarningFramed.h"

#include <QComboBox>
#include <QStringList>

// A drop-down list of columns, each entry with the column's name and a sample of its first values.
// Entry 0 (no column chosen) wears the warning frame while the highlight is on.
class ColumnComboBox : public WarningFramed<QComboBox>
{
public:
    explicit ColumnComboBox(QWidget *parent = nullptr);

    void setHighlightNoneSelected(bool highlight) { m_highlight = highlight; }
    bool highlightNoneSelected() const { return m_highlight; }
    // Replaces the entries without signalling: one per name, with the sample of the same position as
    // its data (samples must be at least as many as names). An index past the end selects entry 0; a
    // negative one leaves no entry current.
    void setItems(const QStringList &names, const QStringList &samples, int currentIndex);

protected:
    bool wantsInput() const override { return m_highlight && currentIndex() == 0; }

private:
    bool m_highlight = true;
};
