#pragma once

#include "data/Dataset.h"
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

protected:
    // The maker of the kind's rows as its options read now, each option of columns read against
    // its input's columns (as settled, or still pending from a document). Null where the kind's
    // options cannot make rows so.
    virtual std::shared_ptr<RowMaker> maker() const = 0;
    // What the run does where the kind has no maker or its maker refuses the table (the rows
    // cannot be made each of one row for such a table): by default, a kind that cannot lack one
    // fails as a check does.
    virtual Dataset executeRefused(const QList<DataNode *> &inputs);
};

namespace MadeRows {

// The first rows a maker is started with, as the run that writes while the input reads gives them.
constexpr int sampleRows = 256;

// What run did.
enum class Outcome {
    // The result is in out and the kind was given its report.
    Made,
    // The result is in out; the rows were made while the input read (the table is the input's
    // header alone), and the maker that made them reports (Transform::reportMadeAhead).
    MadeAhead,
    // The maker refused the table: out is empty and the input's table untouched.
    Refused,
    // The maker's report refused the kind's options (they read otherwise than at start).
    ReportRefused,
};

// The maker's run over the held table of input as described above, the result in out.
Outcome run(Transform &kind, RowMaker &maker, DataNode &input, Dataset &out);

} // namespace MadeRows
