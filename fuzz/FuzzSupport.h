#pragma once

#include "data/Dataset.h"
#include "transform/DataNode.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

class Transform;
class TransformRegistry;

// What every fuzz target needs before its first input: an offscreen application, a scratch
// preference store with a memory limit that ends a runaway read the way the program ends it, and
// a private folder for the files the readers open.
namespace FuzzSupport {

void initialise(int *argc, char ***argv);

// Called first for every input: the memory limit is set a little above what the process uses
// now, so that an input asking for a table far larger than itself (a stored count of two billion
// rows) meets the limit after a fraction of a second rather than gigabytes later.
void startInput();

// The registry of every transform kind, built once.
const TransformRegistry &registry();

// Checks the memory limit at every progress report of a transform run without an item, as an
// item checks it (and stops as the command line stops).
void watchMemory(Transform *transform);

// Writes the bytes to a file of this process's own folder (the same path for every input of a
// target, replaced each time) and returns its path.
QString writeInput(const QByteArray &bytes, const QString &suffix);

// A small headed table of numbers, dates, texts and empty cells, its columns numbered for nodeId.
Dataset sampleTable(int nodeId);

// An input that a transform reads directly, without a scene.
class TableNode : public DataNode
{
public:
    TableNode(const Dataset &dataset, int nodeId) : m_dataset(dataset), m_id(nodeId) {}
    const Dataset &dataset() const override { return m_dataset; }
    int columnCount() const override { return m_dataset.columnCount(); }
    bool hasHeader() const override { return m_dataset.hasHeader(); }
    NodeStatus status() const override { return NodeStatus::UpToDate; }
    QString columnSummary(const QList<ColumnId> &ids, int) const override { return QString::number(ids.size()); }
    int id() const override { return m_id; }
    QString defaultName() const override { return QStringLiteral("in%1.csv").arg(m_id); }
    double canvasY() const override { return 100.0 * m_id; }

private:
    Dataset m_dataset;
    int m_id;
};

} // namespace FuzzSupport
