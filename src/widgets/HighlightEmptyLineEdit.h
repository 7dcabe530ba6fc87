#pragma once

#include "widgets/WarningFramed.h"

#include <QLineEdit>

// A line edit that marks itself with the warning frame while it is enabled and empty, so a value the
// user still has to give stands out.
class HighlightEmptyLineEdit : public WarningFramed<QLineEdit>
{
    Q_OBJECT

public:
    explicit HighlightEmptyLineEdit(QWidget *parent = nullptr);

    // The caller repaints the field afterwards.
    void setHighlightEmpty(bool highlight) { m_highlightEmpty = highlight; }
    bool highlightEmpty() const { return m_highlightEmpty; }
    // Typing replaces the whole content (one-character fields).
    void setSelectAllOnKeyPress(bool selectAll) { m_selectAllOnKeyPress = selectAll; }

protected:
    bool wantsInput() const override { return m_highlightEmpty && text().isEmpty(); }
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_highlightEmpty = true;
    bool m_selectAllOnKeyPress = false;
};
