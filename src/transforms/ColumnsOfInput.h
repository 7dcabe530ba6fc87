#pragma once

#include "data/Dataset.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"

#include <memory>

// The columns of an input as it numbers them once read, (its id, 1) to (its id, width): an
// option still pending from a document reads against them as it will against the input.
class ColumnsOfInput : public DataNode
{
public:
    ColumnsOfInput(int inputId, int width)
    {
        m_table.setColumnCount(width);
        m_table.assignColumnIds(inputId);
    }
    const Dataset &dataset() const override { return m_table; }
    int columnCount() const override { return m_table.columnCount(); }
    bool hasHeader() const override { return false; }
    NodeStatus status() const override { return NodeStatus::UpToDate; }
    QString columnSummary(const QList<ColumnId> &, int) const override { return QString(); }

private:
    Dataset m_table;
};

// The place in the input's rows of its column id (inputId, n) once the input is read: n - 1, or -1
// for a column of another id or past width.
inline int positionInInput(const ColumnId &id, int inputId, int width)
{
    return id.id() == inputId && id.serial() >= 1 && id.serial() <= uint(width) ? int(id.serial()) - 1 : -1;
}

// An option still pending from a document, settled against the columns of an input width wide as
// it will be against the input once read; it reads them until this ends. An option settled before
// reads its own source's columns, as it stands.
class OptionAgainstInput
{
public:
    OptionAgainstInput(Parameter &option, int width, int inputId = 1)
        : m_option(option), m_bound(option.hasPending()), m_columns(inputId, m_bound ? width : 0)
    {
        if (!m_bound)
            return;
        m_option.setColumnSource(&m_columns, false);
        m_option.applyPending();
    }
    ~OptionAgainstInput()
    {
        if (m_bound)
            m_option.setColumnSource(nullptr, false);
    }
    OptionAgainstInput(const OptionAgainstInput &) = delete;
    OptionAgainstInput &operator=(const OptionAgainstInput &) = delete;

private:
    Parameter &m_option;
    const bool m_bound;
    ColumnsOfInput m_columns;
};

// A copy of the option reading the columns of the input of that id as the input numbers them once
// read, width wide: settled against them where the document's text is still pending, else as the
// option stands.
inline std::unique_ptr<Parameter> optionAsRead(const Parameter &option, int inputId, int width)
{
    std::unique_ptr<Parameter> copy(option.clone());
    const OptionAgainstInput settled(*copy, width, inputId);
    return copy;
}
