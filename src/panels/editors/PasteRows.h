#pragma once

#include "data/SignalsBlocker.h"

#include <QList>
#include <QStringList>
#include <QTableWidget>

// The clipboard's text (its CSV where it offers one) read as comma-separated rows without a header;
// columns is the widest row's field count. False, with nothing read, when the clipboard holds no text.
bool clipboardRows(QList<QStringList> *rows, int *columns);

// Pastes the clipboard's rows below the table's rows as terms: each term starts from the one above
// it (term for the first), pasted rows included, and fill(term, fields, columns) sets what the row
// gives. The rows are added at once, with the table's signals blocked: a view lays its cell widgets
// out again after every inserted row. False when the clipboard holds no text.
template <typename Term, typename Fill, typename SetRow>
bool pasteTermRows(QTableWidget *table, Term term, Fill fill, SetRow setRow)
{
    QList<QStringList> rows;
    int columns = 0;
    if (!clipboardRows(&rows, &columns))
        return false;
    SignalsBlocker blocker;
    blocker.add(table);
    QList<Term> added;
    added.reserve(rows.size());
    for (const QStringList &fields : qAsConst(rows)) {
        fill(term, fields, columns);
        added.append(term);
    }
    const int first = table->rowCount();
    table->setRowCount(first + added.size());
    for (int i = 0; i < added.size(); ++i)
        setRow(first + i, added.at(i));
    return true;
}
