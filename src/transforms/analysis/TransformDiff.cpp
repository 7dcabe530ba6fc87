#include "transforms/analysis/TransformDiff.h"

#include "data/Conversion.h"
#include "data/Dataset.h"
#include "data/ValueLessThan.h"
#include "settings/Settings.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"
#include "transforms/merge/MergeSupport.h"

#include <QHash>

#include <vector>

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char By[] = "By";
constexpr char SortByKey[] = "Sort_by_Key";
constexpr char TopKeyColumn[] = "Top_Key_Column";
constexpr char BottomKeyColumn[] = "Bottom_Key_Column";
constexpr char CaseSensitive[] = "Case_Sensitive";
constexpr char MaxDiffs[] = "Max_Diffs";
} // namespace key

enum By { ByRowNumbers = 0, ByKeyColumns = 1 };

QString notApplicable()
{
    return QStringLiteral("N/A");
}

QString numberOrNotApplicable(int index)
{
    return index >= 0 ? formatInteger(qint64(index) + 1, false) : notApplicable();
}

QString firstCellElided(const Dataset &dataset, int row)
{
    const QString first = dataset.columnCount() > 0 ? dataset.cell(RowIndex(row), ColumnIndex(0)) : QString();
    return first + QChar(0x2026);
}

// The rows of each key of one table, in row order, as a first row per key and a link from each
// row to the next row of its key: no list per key.
struct KeyRows
{
    std::vector<int> first;
    std::vector<int> last;
    std::vector<int> next;

    void add(int key, int row)
    {
        if (size_t(key) >= first.size()) {
            first.resize(size_t(key) + 1, -1);
            last.resize(size_t(key) + 1, -1);
        }
        if (first[size_t(key)] < 0)
            first[size_t(key)] = row;
        else
            next[size_t(last[size_t(key)])] = row;
        last[size_t(key)] = row;
    }
    int firstOf(int key) const { return size_t(key) < first.size() ? first[size_t(key)] : -1; }
};

// Collects report rows and tells when the maximum has been reached.
class Report
{
public:
    Report(Dataset &out, int maximum, bool keyed) : m_out(out), m_maximum(maximum), m_keyed(keyed) {}

    // False once the report is full: the caller stops at once.
    bool add(const QString &change, int column, int topRow, int bottomRow, const QString &topValue,
             const QString &bottomValue, const QString &key = notApplicable())
    {
        QStringList row = TransformDiff::reportRow(change, ColumnIndex(column), RowIndex(topRow),
                                                   RowIndex(bottomRow), topValue, bottomValue);
        if (m_keyed)
            row.append(key);
        m_out.appendRow(row, true);
        ++m_count;
        if (m_count == m_maximum) {
            m_full = true;
            m_out.appendRow({QStringLiteral("Stopped after %1 difference(s)").arg(formatInteger(m_count, true))},
                            true);
            return false;
        }
        return true;
    }
    int count() const { return m_count; }
    bool full() const { return m_full; }

private:
    Dataset &m_out;
    int m_maximum;
    bool m_keyed;
    int m_count = 0;
    bool m_full = false;
};

} // namespace

QSet<QString> TransformDiff::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"deltas", "differences", "compares", "comparisons", "changes", "updates"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformDiff::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);

    const QStringList ways = {QStringLiteral("Row numbers"), QStringLiteral("Key columns")};
    auto *by = new Parameter(ParameterKind::Selection, QLatin1String(key::By),
                             QStringLiteral("Compare rows by"), ways.first(), ways);
    by->setToolTip(QStringLiteral("Choose how to compare rows."));
    applySavedDefault(useSavedDefaults, by);
    addParameter(by);

    auto *top = new Parameter(ParameterKind::Column, QLatin1String(key::TopKeyColumn),
                              QStringLiteral("Top key column"), inputs.value(0, nullptr));
    top->setToolTip(QStringLiteral("Select the key column for the top dataset."));
    addParameter(top);

    auto *bottom = new Parameter(ParameterKind::Column, QLatin1String(key::BottomKeyColumn),
                                 QStringLiteral("Bottom key column"), inputs.value(1, nullptr));
    bottom->setToolTip(QStringLiteral("Select the key column for the bottom dataset."));
    addParameter(bottom);

    auto *sortByKey = new Parameter(ParameterKind::Bool, QLatin1String(key::SortByKey),
                                    QStringLiteral("sort by key"), false);
    sortByKey->setToolTip(QStringLiteral(
        "Check to sort rows in ascending order of key column.\nOtherwise sort by first occurrence of key in top "
        "dataset and then first occurrence of key in bottom dataset."));
    applySavedDefault(useSavedDefaults, sortByKey);
    addParameter(sortByKey);

    auto *caseSensitive = new Parameter(ParameterKind::Bool, QLatin1String(key::CaseSensitive),
                                        QStringLiteral("case sensitive"), true);
    caseSensitive->setToolTip(QStringLiteral("Check for case sensitive matching of keys."));
    applySavedDefault(useSavedDefaults, caseSensitive);
    addParameter(caseSensitive);

    auto *maximum = new Parameter(ParameterKind::Int, QLatin1String(key::MaxDiffs),
                                  QStringLiteral("Max differences"), 9999999);
    maximum->setIntMinimum(1);
    maximum->setToolTip(QStringLiteral("The maximum number of differences to report."));
    applySavedDefault(useSavedDefaults, maximum);
    addParameter(maximum);
}

QList<EnabledOption> TransformDiff::parameterEnabledStates() const
{
    QList<EnabledOption> states;
    const Parameter *by = parameter(key::By);
    if (!by)
        return states;
    const int keyed = by->selectedIndex() == ByKeyColumns ? 1 : 0;
    for (const char *key : {"Top_Key_Column", "Bottom_Key_Column", "Sort_by_Key", "Case_Sensitive"})
        states.append({QLatin1String(key), keyed});
    return states;
}

bool TransformDiff::usesDateFormats() const
{
    const Parameter *by = parameter(key::By);
    const Parameter *sortByKey = parameter(key::SortByKey);
    return by && sortByKey && by->selectedIndex() == ByKeyColumns && sortByKey->boolValue();
}

bool TransformDiff::orderInputsByPosition(const QList<DataNode *> &inputs)
{
    if (inputs.isEmpty())
        return false;
    return MergeSupport::swapKeysByPosition(parameter(key::TopKeyColumn), parameter(key::BottomKeyColumn));
}

QStringList TransformDiff::reportRow(const QString &change, ColumnIndex column, RowIndex topRow,
                                     RowIndex bottomRow, const QString &topValue, const QString &bottomValue)
{
    return {change,
            numberOrNotApplicable(column.value()),
            numberOrNotApplicable(topRow.value()),
            numberOrNotApplicable(bottomRow.value()),
            topValue,
            bottomValue};
}

Dataset TransformDiff::execute(const QList<DataNode *> &inputs)
{
    Dataset out;
    const Parameter *byParameter = parameter(key::By);
    const Parameter *sortParameter = parameter(key::SortByKey);
    const Parameter *caseParameter = parameter(key::CaseSensitive);
    const Parameter *maximumParameter = parameter(key::MaxDiffs);
    MIROVANE_CHECK(byParameter && sortParameter && caseParameter && maximumParameter, return out);

    const bool keyed = byParameter->selectedIndex() == ByKeyColumns;
    QStringList header = {QStringLiteral("Change"),    QStringLiteral("Column"),
                          QStringLiteral("Top row"),   QStringLiteral("Bottom row"),
                          QStringLiteral("Top value"), QStringLiteral("Bottom value")};
    if (keyed)
        header.append(QStringLiteral("Key"));
    out.setColumnCount(header.size());
    out.setHeader(header);

    // Only the report's rows count; the closing "Stopped after" row does not.
    auto finish = [this, &out](const Report &report) {
        setResultMessage(report.count() == 0
                             ? QStringLiteral("No differences")
                             : QStringLiteral("%1 differences").arg(formatInteger(report.count(), true)));
        return out;
    };

    // A document may hold a maximum below the editor's minimum.
    Report report(out, qMax(1, maximumParameter->intValue()), keyed);
    if (inputs.size() != 2)
        return finish(report);

    const Dataset &top = inputs.at(0)->dataset();
    const Dataset &bottom = inputs.at(1)->dataset();
    const Parameter *topKeyParameter = parameterForNode(inputs.at(0));
    const Parameter *bottomKeyParameter = parameterForNode(inputs.at(1));
    const int topKey = topKeyParameter ? topKeyParameter->columnNumber() : 0;
    const int bottomKey = bottomKeyParameter ? bottomKeyParameter->columnNumber() : 0;
    if (keyed && (topKey == 0 || bottomKey == 0))
        return finish(report);

    const int topColumns = top.columnCount();
    const int bottomColumns = bottom.columnCount();
    const int sharedColumns = qMin(topColumns, bottomColumns);
    for (int c = sharedColumns; c < qMax(topColumns, bottomColumns); ++c) {
        const bool added = c >= topColumns
                               ? report.add(QStringLiteral("Column in bottom only"), c, -1, -1, notApplicable(),
                                            bottom.columnName(ColumnIndex(c)))
                               : report.add(QStringLiteral("Column in top only"), c, -1, -1,
                                            top.columnName(ColumnIndex(c)), notApplicable());
        if (!added)
            return finish(report);
    }
    for (int c = 0; c < sharedColumns; ++c) {
        const QString topName = top.columnName(ColumnIndex(c));
        const QString bottomName = bottom.columnName(ColumnIndex(c));
        if (topName != bottomName
            && !report.add(QStringLiteral("Column renamed"), c, -1, -1, topName, bottomName))
            return finish(report);
    }

    const QString valueChange = QStringLiteral("Value change");
    const QString topOnly = QStringLiteral("Row in top only");
    const QString bottomOnly = QStringLiteral("Row in bottom only");

    if (!keyed) {
        const int sharedRows = qMin(top.rowCount(), bottom.rowCount());
        for (int r = 0; r < sharedRows; ++r) {
            const QStringList &topRow = top.row(RowIndex(r));
            const QStringList &bottomRow = bottom.row(RowIndex(r));
            for (int c = 0; c < sharedColumns; ++c) {
                const QString &a = topRow.at(c);
                const QString &b = bottomRow.at(c);
                if (a != b && !report.add(valueChange, c, r, r, a, b))
                    return finish(report);
            }
        }
        for (int r = sharedRows; r < qMax(top.rowCount(), bottom.rowCount()); ++r) {
            const bool added = r >= top.rowCount()
                                   ? report.add(bottomOnly, -1, -1, r, QString(), firstCellElided(bottom, r))
                                   : report.add(topOnly, -1, r, -1, firstCellElided(top, r), QString());
            if (!added)
                return finish(report);
        }
        return finish(report);
    }

    const bool caseSensitive = caseParameter->boolValue();
    const ColumnIndex topKeyColumn(topKey - 1);
    const ColumnIndex bottomKeyColumn(bottomKey - 1);
    QHash<QString, int> keyIndexes;
    QStringList keys;
    KeyRows topRows;
    KeyRows bottomRows;
    auto enter = [&](const Dataset &table, ColumnIndex column, KeyRows &rows) {
        const int count = table.rowCount();
        rows.next.assign(size_t(count), -1);
        for (int r = 0; r < count; ++r) {
            const QString &cell = table.cell(RowIndex(r), column);
            const QString key = caseSensitive ? cell : cell.toLower();
            auto found = keyIndexes.constFind(key);
            int index;
            if (found == keyIndexes.constEnd()) {
                index = keys.size();
                keyIndexes.insert(key, index);
                keys.append(key);
            } else {
                index = found.value();
            }
            rows.add(index, r);
        }
    };
    enter(top, topKeyColumn, topRows);
    enter(bottom, bottomKeyColumn, bottomRows);

    // Key positions in report order.
    std::vector<int> order(size_t(keys.size()));
    for (int i = 0; i < keys.size(); ++i)
        order[size_t(i)] = i;
    if (sortParameter->boolValue()) {
        QString dateFormat;
        top.detectDateFormat(topKeyColumn, Settings::current()->dateFormats(), &dateFormat, 50);
        QStringList sorted = keys;
        sortValues(sorted, dateFormat);
        for (int i = 0; i < sorted.size(); ++i)
            order[size_t(i)] = keyIndexes.value(sorted.at(i));
    }

    for (int index : order) {
        const QString &key = keys.at(index);
        int t = topRows.firstOf(index);
        int b = bottomRows.firstOf(index);
        while (t >= 0 || b >= 0) {
            if (t >= 0 && b >= 0) {
                const QStringList &topRow = top.row(RowIndex(t));
                const QStringList &bottomRow = bottom.row(RowIndex(b));
                for (int c = 0; c < sharedColumns; ++c) {
                    const QString &x = topRow.at(c);
                    const QString &y = bottomRow.at(c);
                    if (x != y && !report.add(valueChange, c, t, b, x, y, key))
                        return finish(report);
                }
            } else if (t >= 0) {
                if (!report.add(topOnly, -1, t, -1, firstCellElided(top, t), notApplicable(), key))
                    return finish(report);
            } else if (!report.add(bottomOnly, -1, -1, b, notApplicable(), firstCellElided(bottom, b), key)) {
                return finish(report);
            }
            if (t >= 0)
                t = topRows.next[size_t(t)];
            if (b >= 0)
                b = bottomRows.next[size_t(b)];
        }
    }
    return finish(report);
}
