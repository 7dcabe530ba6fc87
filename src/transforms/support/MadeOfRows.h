#pragma once

#include "data/Dataset.h"
#include "transform/MadeColumns.h"
#include "transform/RowMaker.h"
#include "transform/Transform.h"

#include <QList>

#include <memory>

// A kind whose result makes each row of one row of its one input: its maker (RowMaker) is its one
// implementation of its rule. The run over a held table is the maker's run over the table's rows,
// as the run that writes the rows while the input reads: start on the table's names and first
// rows, make each row where it stands (editRow), the rows in ranges on the cores with a part each,
// fold the parts in the order of the rows, then report. The kind's messages are its maker's
// report, alike on both roads.
class MadeOfRows : public Transform
{
    Q_OBJECT

public:
    using Transform::Transform;

    Dataset execute(const QList<DataNode *> &inputs) final;
    // The maker, where the kind's options of columns read the input's columns as it will number
    // them once read (namesColumnsAsRead).
    std::shared_ptr<RowMaker> rowMaker(const DataNode *input) const override;
    bool madeByMakerAlone() const override { return true; }

protected:
    // The maker of the kind's rows as its options read now, each option of columns read against
    // its input's columns (as settled, or still pending from a document). Null where the kind's
    // options cannot make rows so.
    virtual std::shared_ptr<RowMaker> maker() const = 0;
    // What the run does where the kind has no maker or its maker refuses the table (the rows
    // cannot be made each of one row for such a table): by default, a kind that cannot lack one
    // fails as a check does.
    virtual Dataset executeRefused(const QList<DataNode *> &inputs);
    // Whether the run takes the input's table over where the input offers it: by default always.
    virtual bool takesInput(const DataNode &) const { return true; }
};

// A maker that notes on a held table what it found of its cells beside them (the fails of checks,
// which the data view shows on their cells): once the rows are made and those left out removed,
// before the report, markTable gives them to the table. newRowOf: each input row's place in the
// result, -1 for a row left out; empty where every row stays. A run that writes the rows while the
// input reads holds no table to note them on.
class MarksTable : public HoldsTable
{
public:
    virtual void markTable(Dataset &table, const QVector<int> &newRowOf) const = 0;
};

// A maker that keeps or leaves out each row as it is and changes no cell (a filter): over a held
// table the run asks it of each row where the table holds it, and the result shares the rows kept,
// rather than every row being made the result's own first. make gives the same answer through a
// row's editor (the stream's rows).
class KeepsRows
{
public:
    virtual ~KeepsRows() = default;
    // Whether the row stays; part: as make's, which counts what it counts.
    virtual bool keeps(RowView row, RowMaker::Part &part) const = 0;
};

namespace MadeRows {

// The first rows a maker is started with, as the run that writes while the input reads gives them.
constexpr int sampleRows = 256;

// What run did.
enum class Outcome {
    // The result is in out and the kind was given its report.
    Made,
    // The result is in out; the rows were made while the input read (the table is the input's
    // header alone), and the maker that made them reports (Transform::reportMadeBy). The item
    // takes such a result without the kind's run (madeByMakerAlone) where the input holds the
    // header the maker started on, as it always does once the stream kept it: this is the run
    // that would follow otherwise.
    MadeAhead,
    // The maker refused the table: out is empty and the input's table untouched.
    Refused,
    // The maker's report refused the kind's options (they read otherwise than at start).
    ReportRefused,
};

// The maker's run over the held table of input as described above, the result in out. mayTake:
// whether it takes the input's table over where the input offers it (else its rows are copied as
// they change).
Outcome run(Transform &kind, RowMaker &maker, DataNode &input, Dataset &out, bool mayTake = true);

} // namespace MadeRows
