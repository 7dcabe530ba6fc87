/*
 * Turns the clipboard's text into lists of fields by letting Dataset parse it as comma-separated
 * text, then copying it out row by row.
 */
#include "panels/editors/PasteRows.h"

#include "data/Dataset.h"
#include "data/TableAccess.h"
#include "widgets/InterfaceHelpers.h"

#include <QApplication>
#include <QClipboard>
#include <QTextStream>

bool clipboardRows(QList<QStringList> *rows, int *columns)
{
    QString text = clipboardCsvText(QApplication::clipboard()->mimeData());
    if (text.isEmpty())
        return false;
    // The stream reads from text itself, so text has to outlive it.
    QTextStream stream(&text, QIODevice::ReadOnly);
    const Dataset pasted(stream, QLatin1Char(','), 0, false, false, true);
    *columns = pasted.columnCount();
    rows->reserve(pasted.rowCount());
    for (int r = 0; r < pasted.rowCount(); ++r)
        rows->append(rowView(pasted, RowIndex(r)).toList());
    return true;
}
