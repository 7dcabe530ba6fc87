#include "widgets/CompleterComboBox.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>

#include "widgets/ColumnComboDelegate.h"

CompleterComboBox::CompleterComboBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    m_completer = new QCompleter(this);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_completer->setFilterMode(Qt::MatchContains);
    m_completer->setCompletionMode(QCompleter::PopupCompletion);
    m_completer->setModel(model());
    setCompleter(m_completer);
    lineEdit()->setPlaceholderText(tr("Type column name"));
    m_completer->popup()->setItemDelegate(new ColumnComboDelegate(m_completer->popup()));
}

void CompleterComboBox::focusOutEvent(QFocusEvent *event)
{
    QComboBox::focusOutEvent(event);
    const QString typed = lineEdit()->text();
    // currentText() of an editable combo is the typed text; the entry's own text is wanted here.
    if (typed != itemText(currentIndex())) {
        const int exact = findData(typed, Qt::DisplayRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
        // The completer keeps a current row even when it lists nothing, so "no completion" is asked of
        // the entries themselves: none contains the typed text.
        const bool completes = findText(typed, Qt::MatchContains) >= 0;
        if (exact >= 0)
            setCurrentIndex(exact);
        else if (!completes || currentIndex() < 0)
            setCurrentIndex(-1);
    }
    emit finished();
}

void CompleterComboBox::keyPressEvent(QKeyEvent *event)
{
    QComboBox::keyPressEvent(event);
    if (event->key() == Qt::Key_Return)
        focusNextChild();
}
