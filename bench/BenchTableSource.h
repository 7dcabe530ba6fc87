#pragma once

#include "data/Dataset.h"
#include "graph/IONode.h"
#include "graph/NodeLinks.h"
#include "graph/RunMode.h"

#include <utility>

// An input item that holds the table it was given, so that a benchmark measures the items below
// it and not a reader. A source made `loaded` is up to date at once; otherwise a run loads it,
// announcing the start and end of its processing as a real input does.
class BenchTableSource : public IONode
{
public:
    BenchTableSource(Dataset table, const QString &alias, bool loaded)
        : IONode(0, -1, 0, QString(), alias, alias + QStringLiteral(".csv"), QString(), 1, QLatin1Char(','),
                 QStringLiteral("UTF-8"))
        , m_table(std::move(table))
        , m_loaded(loaded)
    {
        if (loaded) {
            dataset() = m_table;
            assignColumnIds();
            setStatus(NodeStatus::UpToDate, false);
        }
    }

    int type() const override { return InputType; }
    Node *clone() const override { return new BenchTableSource(m_table, alias(), m_loaded); }
    QString defaultName() const override { return alias() + QStringLiteral(".csv"); }
    QColor borderColor(bool) const override { return Qt::black; }
    QColor boxColor(bool) const override { return Qt::white; }
    QColor textColor(bool) const override { return Qt::black; }
    bool isReady() const override { return true; }
    int maxInputs() const override { return 0; }
    int maxOutputs() const override { return 2147483647; }
    QString description() const override { return QString(); }
    QString helpTopic() const override { return QString(); }
    void inputsChanged() override {}
    void updateColumnReferences(const QHash<int, int> &) override {}
    SummaryRows infoTable(bool, bool) const override { return {}; }
    SummaryRows optionList() const override { return {}; }
    QString statusText() const override { return QString(); }

    void process(bool recursive, bool releaseInputs) override
    {
        if (isRunStopped())
            return;
        if (status() != NodeStatus::UpToDate) {
            setStatus(NodeStatus::Updating, false);
            emit processingStart(this);
            dataset() = m_table;
            setStatus(NodeStatus::UpToDate, false);
            emit processingEnd(this);
            for (Node *output : outputsOf(this, true))
                output->inputsChanged();
        }
        processOutputs(recursive, releaseInputs);
    }

private:
    Dataset m_table;
    bool m_loaded;
};
