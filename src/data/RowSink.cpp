/*
 * Prepares column names and leading row texts for a sink, filling whatever falls short of the
 * given width.
 */
#include "data/RowSink.h"

#include "data/RowView.h"
#include "data/TableRow.h"

#include <algorithm>

QStringList RowSink::namesRead(const QStringList &first, bool header, int width)
{
    QStringList names;
    names.reserve(width);
    for (int c = 0; c < width; ++c) {
        const QString name = header && c < first.size() ? first.at(c) : QString();
        names.append(name.isEmpty() ? QString::number(c + 1) : name);
    }
    return names;
}

QList<QStringList> RowSink::textsOf(const RowList &rows, int from, int to, int width)
{
    QList<QStringList> texts;
    for (int r = std::max(from, 0); r < to && r < rows.size(); ++r) {
        texts.append(rows.view(r).toList());
        // Only short rows are padded; a row wider than width keeps all its cells, so none are
        // lost.
        while (texts.last().size() < width)
            texts.last().append(QString());
    }
    return texts;
}
