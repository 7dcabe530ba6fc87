#pragma once

#include "transform/RowMaker.h"
#include "transform/Transform.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>
#include <utility>

// The rows of a run of a kind that keeps some of the columns of each row, in an order of its own
// (Remove, Reorder), its columns named by number in the document: each row rebuilt of those cells.
// Its messages name columns alone, which its run over the table's header gives.
class SelectedColumnsRows : public RowMaker
{
public:
    // columnsAt(width): the positions kept, in their order, of a table that wide; columnsOf(kind,
    // width): the same as the kind's options read them once it ran over the header.
    SelectedColumnsRows(std::function<QVector<int>(int)> columnsAt,
                        std::function<QVector<int>(const Transform &, int)> columnsOf)
        : m_columnsAt(std::move(columnsAt)), m_columnsOf(std::move(columnsOf))
    {
    }

    bool start(QStringList &names, const QList<QStringList> &) override
    {
        m_width = names.size();
        m_columns = m_columnsAt(m_width);
        // Nothing kept leaves a table of no columns.
        if (m_columns.isEmpty())
            return false;
        QStringList kept;
        kept.reserve(m_columns.size());
        m_all = m_columns.size() == m_width;
        for (int i = 0; i < m_columns.size(); ++i) {
            const int column = m_columns.at(i);
            // A column the header leaves unnamed is named by its number, which changes with its
            // place (a name that is that number cannot be told from it).
            if (column != i && names.at(column) == QString::number(column + 1))
                return false;
            m_all = m_all && column == i;
            kept.append(names.at(column));
        }
        names = kept;
        return true;
    }

    std::unique_ptr<Part> part() const override { return std::make_unique<Part>(); }

    void make(RowEditor row, int, Part &) const override
    {
        if (!m_all)
            row.keepColumns(m_columns);
    }

    void fold(Part &, qint64, int) override {}

    bool report(Transform &kind) const override { return m_columnsOf(kind, m_width) == m_columns; }

private:
    const std::function<QVector<int>(int)> m_columnsAt;
    const std::function<QVector<int>(const Transform &, int)> m_columnsOf;
    int m_width = 0;
    QVector<int> m_columns;
    bool m_all = false;
};
