#pragma once

#include "data/Dataset.h"
#include "transform/RowMaker.h"
#include "transform/Transform.h"
#include "transforms/support/MadeOfRows.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>
#include <utility>

// The rows of a run of a kind that keeps some of the columns of each row, in an order of its own
// (Remove, Reorder): each row rebuilt of those cells, the columns' identities and header's names
// moving with them.
class SelectedColumnsRows : public RowMaker, public PlacesColumns
{
public:
    // columnsAt(maker, width): the positions kept, in their order, of a table that wide (over a
    // held table, of its identities: the maker's heldColumn); message(width, columns): its result
    // message.
    // named: the result always has a header (the columns keep the names they were shown by).
    SelectedColumnsRows(std::function<QVector<int>(const SelectedColumnsRows &, int)> columnsAt,
                        std::function<QString(int, const QVector<int> &)> message, bool named)
        : m_columnsAt(std::move(columnsAt)), m_message(std::move(message)),
          m_named(named)
    {
    }

    bool start(QStringList &names, const QList<QStringList> &) override
    {
        m_width = names.size();
        m_columns = m_columnsAt(*this, m_width);
        // Nothing kept of a table of columns leaves a table of none.
        if (m_columns.isEmpty() && m_width > 0)
            return false;
        QStringList kept;
        kept.reserve(m_columns.size());
        m_all = m_columns.size() == m_width;
        for (int i = 0; i < m_columns.size(); ++i) {
            const int column = m_columns.at(i);
            // A column the header leaves unnamed is named by its number, which changes with its
            // place (a name that is that number cannot be told from it by rows written as read).
            if (!held() && column != i && names.at(column) == QString::number(column + 1))
                return false;
            m_all = m_all && column == i;
            kept.append(names.at(column));
        }
        names = kept;
        return true;
    }

    bool changesNoRow() const override { return m_all; }

    void placeColumns(Dataset &table, const QStringList &names) const override
    {
        if (!m_all) {
            // A table of the kept columns, their identities and the header's names moved with them.
            Dataset kept;
            kept.setColumnCount(m_columns.size());
            QList<ColumnId> ids;
            ids.reserve(m_columns.size());
            for (int c : m_columns)
                ids.append(table.columnId(ColumnIndex(c)));
            kept.setColumnIds(ids);
            if (table.hasHeader()) {
                QStringList header;
                header.reserve(m_columns.size());
                const QStringList &before = table.header();
                for (int c : m_columns)
                    header.append(c < before.size() ? before.at(c) : QString());
                kept.setHeader(header);
            }
            table = std::move(kept);
        }
        // Every column keeps the name it was shown by.
        if (m_named && table.hasColumns() && !table.hasHeader())
            table.setHeader(names);
    }

    std::unique_ptr<Part> part() const override { return std::make_unique<Part>(); }

    void make(RowEditor row, int, Part &) const override
    {
        if (!m_all)
            row.keepColumns(m_columns);
    }

    void fold(Part &, qint64, int) override {}

    bool report(Transform &kind) const override
    {
        kind.setResultMessage(m_message(m_width, m_columns));
        return true;
    }

private:
    const std::function<QVector<int>(const SelectedColumnsRows &, int)> m_columnsAt;
    const std::function<QString(int, const QVector<int> &)> m_message;
    const bool m_named;
    int m_width = 0;
    QVector<int> m_columns;
    bool m_all = false;
};
