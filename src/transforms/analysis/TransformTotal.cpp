#include "transforms/analysis/TransformTotal.h"

#include "data/Conversion.h"
#include "data/Dataset.h"
#include "data/DistinctTexts.h"
#include "data/KeyGroups.h"
#include "data/NumberReader.h"
#include "data/Parallel.h"
#include "data/ParallelWatch.h"
#include "data/TableAccess.h"
#include "data/UninitialisedAllocator.h"
#include "transform/DataNode.h"
#include "transform/NewColumnName.h"
#include "transform/Parameter.h"
#include "transforms/analysis/AnalysisSupport.h"
#include "transforms/support/DerivedColumnSupport.h"
#include "transforms/support/FormatSupport.h"

#include <QLocale>

#include <cmath>

#include <memory>
#include <vector>

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char AutoNewName[] = "Auto_New_Name";
constexpr char NewName[] = "New_Name";
constexpr char Column[] = "Column";
constexpr char By[] = "By";
} // namespace key

// What formatDoubleWithLocale gives for a running total in the locale, quicker for the whole
// numbers that most totals are: below 1e15 such a number prints exactly as its digits, with no
// point and (group separators being dropped) nothing else, in a locale that writes ASCII digits.
class TotalText
{
public:
    QString operator()(double value) const
    {
        if (m_asciiDigits && value != 0 && std::fabs(value) < 1e15 && std::floor(value) == value)
            return QString::number(qint64(value));
        return formatDoubleWithLocale(m_locale, value, false, -1, true);
    }

private:
    // One locale per range: making one takes a lock that every thread would wait on.
    const QLocale m_locale;
    const bool m_asciiDigits =
        m_locale.zeroDigit() == QLatin1Char('0') && m_locale.negativeSign() == QLatin1Char('-');
};

// The input with the running total of the value column at its right, kept apart for each value
// of the by column when it is valid. The numbers are read and the totals written by ranges of
// rows on the cores; the totals themselves are added up in row order, so that every sum rounds
// as in one pass. A table taken over gets its totals in its own rows, which grow in place.
Dataset withRunningTotals(Transform &transform, InputTable &input, ColumnIndex valueColumn, ColumnIndex byColumn,
                          qint64 &totalled)
{
    const Dataset &in = input.table();
    const int rows = in.rowCount();
    // Written for every row by the thread that reads it, so first touched on every core.
    FilledVector<double> values(static_cast<size_t>(rows));
    FilledVector<char> isNumber(static_cast<size_t>(rows));
    struct Part
    {
        AnalysisSupport::ProblemList problems{4};
        qint64 totalled = 0;
    };
    FormatSupport::StepParts<Part> parts(rows);
    FormatSupport::forRowRangesReporting(
        rows, [&](int r) { AnalysisSupport::reportRow(transform, r, rows); },
        [&](int begin, int end, int partIndex) {
            Part &part = parts.of(begin, partIndex);
            // One reader and locale per range: making a locale takes a lock that every thread
            // would wait on.
            const NumberReader reader;
            for (int r = begin; r < end; ++r) {
                if ((r & 4095) == 0)
                    Parallel::lookAtStop();
                double value = 0.0;
                const bool ok = reader.read(rowView(in, RowIndex(r)), valueColumn.value(), value);
                values[size_t(r)] = value;
                isNumber[size_t(r)] = ok;
                if (ok)
                    ++part.totalled;
                else if (part.problems.count())
                    part.problems.add(QStringLiteral("'%1' is not a numerical value in row %2")
                                          .arg(cellCopy(in, RowIndex(r), valueColumn), QString::number(r + 1)));
            }
        });
    AnalysisSupport::ProblemList problems(4);
    for (const Part &part : parts.inRowOrder()) {
        problems.append(part.problems);
        totalled += part.totalled;
    }

    // Each row's total, in row order, in the running sum of its group: the rows with the same by
    // value, numbered by storage where the reader shares the by column's texts, else each under
    // its first row.
    std::unique_ptr<KeyGroups<CellView>> groups;
    FilledVector<int> groupOfRow;
    std::vector<double> sums(1, 0.0);
    if (byColumn.isValid()) {
        auto cellOf = [&](int r) { return cellView(in, RowIndex(r), byColumn); };
        constexpr int storageTrial = 16384;
        if (DistinctTexts::mostlyApart(rows, storageTrial, cellOf)) {
            groups = std::make_unique<KeyGroups<CellView>>(rows);
            groups->addRows(0, rows, [&](int r, CellView &) { return cellOf(r); });
            sums.assign(size_t(rows), 0.0);
        } else {
            DistinctTexts keys;
            groupOfRow.resize(size_t(rows));
            keys.add(0, rows, cellOf, groupOfRow.data());
            sums.assign(size_t(keys.size()), 0.0);
        }
    }
    for (int r = 0; r < rows; ++r) {
        if ((r & 65535) == 0)
            Parallel::lookAtStop();
        double &running = sums[groups             ? size_t(groups->firstRow(r))
                               : groupOfRow.empty() ? 0
                                                    : size_t(groupOfRow[size_t(r)])];
        if (isNumber[size_t(r)])
            running += values[size_t(r)];
        values[size_t(r)] = running;
    }

    DerivedColumnSupport::ParallelColumnBuilder builder(input);
    Parallel::forRanges(rows, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int) {
        const TotalText totalText;
        DerivedColumnSupport::CellSharer sharer;
        for (qint64 r = begin; r < end; ++r) {
            if ((r & 4095) == 0)
                Parallel::lookAtStop();
            QString text = totalText(values[size_t(r)]);
            sharer.intern(text);
            builder.set(int(r), text);
        }
    });
    problems.appendTo(transform);
    return builder.finish();
}

} // namespace

QSet<QString> TransformTotal::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"totals", "running", "cumulative", "by", "rows", "columns", "sumif"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformTotal::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    DataNode *source = inputs.isEmpty() ? nullptr : inputs.first();

    NewColumnName::addParameters(*this, useSavedDefaults);

    auto *column =
        new Parameter(ParameterKind::Column, QLatin1String(key::Column), QStringLiteral("Column"), source);
    column->setToolTip(QStringLiteral("Create a running total for this column."));
    column->defaultToOnlyColumn();
    addParameter(column);

    auto *by = new Parameter(ParameterKind::Column, QLatin1String(key::By), QStringLiteral("By"), source);
    by->setColumnRequired(false);
    by->setToolTip(QStringLiteral("Maintain a separate running total for each value in this column.\n"
                                  "Leave as %1 if you only want a single running total.")
                       .arg(by->noneText()));
    addParameter(by);
}

QList<EnabledOption> TransformTotal::parameterEnabledStates() const
{
    const Parameter *automatic = parameter(key::AutoNewName);
    if (!automatic || !parameter(key::NewName))
        return {};
    return {{QLatin1String(key::NewName), automatic->boolValue() ? 0 : 1}};
}

Dataset TransformTotal::execute(const QList<DataNode *> &inputs)
{
    Dataset out;
    const Parameter *automatic = parameter(key::AutoNewName);
    const Parameter *newName = parameter(key::NewName);
    const Parameter *column = parameter(key::Column);
    const Parameter *by = parameter(key::By);
    if (inputs.size() != 1)
        return out;
    MIROVANE_CHECK(automatic && newName && column && by, return out);

    InputTable input(inputs.first());
    const Dataset &in = input.table();
    int columnNumber = column->columnNumber();
    if (columnNumber > in.columnCount())
        columnNumber = 0;
    int byNumber = by->columnNumber();
    if (byNumber > in.columnCount())
        byNumber = 0;

    qint64 totalled = 0;
    if (columnNumber >= 1) {
        // The numbers, the groups and the new column are each made in a step over every row.
        const Parallel::Watch watch(runStop(), [this] { reportStillWorking(); });
        out = withRunningTotals(*this, input, ColumnIndex(columnNumber - 1),
                                byNumber >= 1 ? ColumnIndex(byNumber - 1) : ColumnIndex(), totalled);
    } else {
        out = in;
        out.appendColumn();
    }

    QStringList names = out.columnNames();
    if (!automatic->boolValue())
        names.last() = newName->stringValue();
    else if (columnNumber < 1)
        names.last() = displayName();
    else
        names.last() = QStringLiteral("%1 %2").arg(displayName(), in.columnName(ColumnIndex(columnNumber - 1)));
    out.setHeader(names);

    setResultMessage(QStringLiteral("%1 %2 totalled")
                         .arg(formatInteger(totalled, true),
                              totalled == 1 ? QStringLiteral("row") : QStringLiteral("rows")));
    return out;
}
