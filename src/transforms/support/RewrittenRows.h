#pragma once

#include "transform/Parameter.h"
#include "transform/RowMaker.h"
#include "transform/Transform.h"
#include "transforms/support/FormatSupport.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

// What a kind that rewrites the selected cells of every row, each of its own text alone, reads of
// its input: the columns used below and those it rewrites (whose cells its messages count); the
// others pass through as they are.
inline ColumnsRead columnsReadRewriting(const Parameter *columns, const ColumnsRead &used)
{
    if (!columns || used.all)
        return ColumnsRead::everything();
    ColumnsRead read = used;
    read.addColumnsOf(*columns);
    return read;
}

// The positions of the columns an option of columns names, each once and in ascending order, in
// a table this wide (see Parameter::columnNumbersAsRead).
inline QList<int> positionsOf(const Parameter &columns, int width)
{
    QList<int> positions;
    for (int number : columns.columnNumbersAsRead(width, true)) {
        if (positions.isEmpty() || positions.last() != number - 1)
            positions.append(number - 1);
    }
    return positions;
}

// The rows of a kind that rewrites the selected cells of every row, each of its own text alone
// (Case, Whitespace, Replace, Pad, Hash...): each part counts the cells changed and unchanged, and
// the kind reports them ("No changes" where no cell changed, as a run over no column says too).
// A part converts each text its rows hold in one slot of their store once: the cells of that slot
// met again take the slot its rewrite was given (FormatSupport::SlotRewrites).
// Convert: a copyable callable taking a cell's text to its new text; each part converts with a
// copy of its own.
template <typename Convert>
class RewrittenRows : public RowMaker
{
public:
    // changesNothing: the conversion never changes a cell.
    RewrittenRows(const Parameter &columns, Convert convert, bool changesNothing = false)
        : m_option(columns.clone()), m_convert(std::move(convert)), m_changesNothing(changesNothing)
    {
    }
    // The same for a kind whose result message is message(changed, unchanged).
    RewrittenRows(const Parameter &columns, Convert convert, std::function<QString(qint64, qint64)> message)
        : RewrittenRows(columns, std::move(convert))
    {
        m_message = std::move(message);
    }

    // Warnings the kind gives at its report, of whether the table has any of its columns.
    void setWarnings(std::function<QStringList(bool anyColumn)> warnings) { m_warnings = std::move(warnings); }

    bool start(QStringList &names, const QList<QStringList> &) override
    {
        // Each column once, in ascending order, as FormatSupport::selectedColumns gives them: as
        // named by the document's numbers, or as the option reads the input's columns.
        m_columns = positionsOf(*m_option, names.size());
        return true;
    }

    class Counts : public Part
    {
    public:
        explicit Counts(const Convert &convert) : convert(convert) {}
        Convert convert;
        qint64 changed = 0;
        qint64 unchanged = 0;
        // What the slots of the store of the rows last made became.
        const TableTexts *store = nullptr;
        std::unique_ptr<FormatSupport::SlotRewrites> known;
    };

    std::unique_ptr<Part> part() const override { return std::make_unique<Counts>(m_convert); }

    void make(RowEditor row, int, Part &part) const override
    {
        if (m_changesNothing)
            return;
        auto &counts = static_cast<Counts &>(part);
        if (counts.store != row.store() || !counts.known) {
            counts.store = row.store();
            counts.known = std::make_unique<FormatSupport::SlotRewrites>();
        }
        FormatSupport::SlotRewrites &known = *counts.known;
        for (int column : m_columns) {
            // The conversions take the cell's own text (neither copied nor its count written).
            const CellView cell = row.at(column);
            const quint32 slot = cell.slot();
            if (known.caching()) {
                if (const quint32 *into = known.find(slot)) {
                    if (*into != slot) {
                        row.setSlot(column, *into);
                        ++counts.changed;
                    } else {
                        ++counts.unchanged;
                    }
                    continue;
                }
            }
            QString converted = cell.withText(counts.convert);
            if (cell == converted) {
                ++counts.unchanged;
                known.insert(slot, slot);
            } else {
                row.setText(column, std::move(converted));
                known.insert(slot, row.at(column).slot());
                ++counts.changed;
            }
        }
    }

    void fold(Part &part, qint64, int) override
    {
        auto &counts = static_cast<Counts &>(part);
        m_changed += counts.changed;
        m_unchanged += counts.unchanged;
        counts.changed = counts.unchanged = 0;
    }

    bool report(Transform &kind) const override
    {
        if (m_warnings) {
            for (const QString &line : m_warnings(!m_columns.isEmpty()))
                kind.addWarning(line);
        }
        kind.setResultMessage(m_message ? m_message(m_changed, m_unchanged)
                                        : FormatSupport::changedMessage(m_changed, m_unchanged));
        return true;
    }

private:
    const std::unique_ptr<Parameter> m_option;
    const Convert m_convert;
    const bool m_changesNothing;
    std::function<QString(qint64, qint64)> m_message;
    std::function<QStringList(bool)> m_warnings;
    QList<int> m_columns;
    qint64 m_changed = 0;
    qint64 m_unchanged = 0;
};
