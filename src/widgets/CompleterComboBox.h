#pragma once

#include <QComboBox>

class QCompleter;

// An editable combo in which the user types part of a column name and picks from the names that
// contain it. Leaving the field (or Return) ends the input: an exact name becomes current, an unknown
// text leaves no entry current unless the completer and the combo both have one, and finished() is
// emitted; the owner then reads the current index.
class CompleterComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit CompleterComboBox(QWidget *parent = nullptr);


signals:
    void finished();

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QCompleter *m_completer = nullptr;
};
