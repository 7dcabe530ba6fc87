/*
 * Counts how often each distinct value of one column occurs and writes a sorted table of value and
 * count. execute takes its counts from one of two sources: groups made while the input was being
 * read, on the terms groupingAhead set, or its own pass over the rows. Both fill the same list of
 * values, so sorting, output and header are shared. The terms in groupingAhead and those execute
 * checks must stay alike, because a mismatch ends the run with an empty dataset.
 */
#include "transforms/analysis/TransformCount.h"

#include "data/Conversion.h"
#include "data/Dataset.h"
#include "data/RowBuilder.h"
#include "data/TableAccess.h"
#include "data/TextIdentityCache.h"
#include "transform/DataNode.h"
#include "transform/MadeWhileRead.h"
#include "transform/NewColumnName.h"
#include "transform/Parameter.h"
#include "transforms/analysis/AnalysisSupport.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char AutoNewName[] = "Auto_New_Name";
constexpr char NewName[] = "New_Name";
constexpr char Column[] = "Column";
constexpr char Sort[] = "Sort";
constexpr char Order[] = "Order";
constexpr char CaseSensitive[] = "Case_Sensitive";
constexpr char Drilldown[] = "Drilldown";
} // namespace key

// Values found by where their texts are held: at most so many, and the cache is given up after
// trialLookups cells of which fewer than one in sixteen were found in it.
constexpr int maxSlotsByStorage = 1 << 16;
constexpr int trialLookups = 4096;

// One distinct value (the first spelling met when case is folded) and the rows holding it.
struct CountedValue
{
    // Shown in the table as it stands; the folded form serves only as the hash key.
    QString text;
    int count = 0;
    // Filled only when drilldown is on; otherwise left empty to save memory.
    QList<RowIndex> rows;
};

// execute checks this list once and then uses these parameters without a null test, so a key it
// comes to read must be added here too.
const char *const parameterKeys[] = {key::AutoNewName, key::NewName,       key::Column,   key::Sort,
                                     key::Order,       key::CaseSensitive, key::Drilldown};

} // namespace

QSet<QString> TransformCount::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word :
         {"counts", "occurrences", "sums", "totals", "frequency", "frequencies", "countif"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformCount::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    DataNode *source = inputs.isEmpty() ? nullptr : inputs.first();

    NewColumnName::addParameters(*this, useSavedDefaults);

    auto *column =
        new Parameter(ParameterKind::Column, QLatin1String(key::Column), QStringLiteral("Column"), source);
    column->setToolTip(QStringLiteral("The column in the input dataset to count occurrences in."));
    column->defaultToOnlyColumn();
    addParameter(column);

    const QString textOption = QStringLiteral("Text");
    const QString countOption = QStringLiteral("Count");
    // execute goes by the position in this list, not by the text: 0 is the count and 1 the text.
    // Reordering the choices would swap their meaning.
    auto *sort = new Parameter(ParameterKind::Selection, QLatin1String(key::Sort), QStringLiteral("Sort by"),
                               countOption, QStringList{countOption, textOption});
    sort->setToolTip(QStringLiteral("How to sort results.\n%1=sort by the alphabetic value of the "
                                    "left column.\n%2=sort by the numeric value of the right column.")
                         .arg(textOption, countOption));
    applySavedDefault(useSavedDefaults, sort);
    addParameter(sort);

    // Read by position as well: 1 is descending.
    auto *order = new Parameter(ParameterKind::Selection, QLatin1String(key::Order), QStringLiteral("Order"),
                                QStringLiteral("Descending"),
                                QStringList{QStringLiteral("Ascending"), QStringLiteral("Descending")});
    order->setToolTip(QStringLiteral("The order to sort results."));
    applySavedDefault(useSavedDefaults, order);
    addParameter(order);

    auto *caseSensitive = new Parameter(ParameterKind::Bool, QLatin1String(key::CaseSensitive),
                                        QStringLiteral("case sensitive"), QVariant(true));
    caseSensitive->setToolTip(QStringLiteral("Converts all to lower case if unchecked."));
    applySavedDefault(useSavedDefaults, caseSensitive);
    addParameter(caseSensitive);

    addDrilldownParameter(useSavedDefaults);
}

// The name field is enabled only while automatic naming is off. Nothing is returned if either
// parameter is absent.
QList<EnabledOption> TransformCount::parameterEnabledStates() const
{
    const Parameter *automatic = parameter(key::AutoNewName);
    if (!automatic || !parameter(key::NewName))
        return {};
    return {{QLatin1String(key::NewName), automatic->boolValue() ? 0 : 1}};
}

// Both arguments are ignored, since the counts depend on the same column whatever is used of the
// result.
ColumnsRead TransformCount::columnsRead(int, const ColumnsRead &) const
{
    return ColumnsRead::namedBy(parameter(key::Column));
}

Dataset TransformCount::execute(const QList<DataNode *> &inputs)
{
    // Rows grouped as they were read serve this run alone.
    const std::shared_ptr<const GroupedRows> &groupedAhead = madeWhileRead().groups;
    Dataset out;
    if (inputs.size() != 1)
        return out;

    qint64 counted = 0;
    // Holds its variables by reference, so each exit reports the rows and the count as they stand
    // when it is called.
    const auto finish = [&]() {
        setResultMessage(QStringLiteral("%1 counted from %2 rows")
                             .arg(formatInteger(out.rowCount(), true), formatInteger(counted, true)));
        return out;
    };
    if (!hasParameters(parameterKeys))
        return finish();

    const Dataset &in = inputs.first()->dataset();
    const Parameter *columnParameter = parameter(key::Column);
    const int columnNumber = columnParameter->columnNumber();
    const bool automaticName = parameter(key::AutoNewName)->boolValue();
    // With no usable column the result still has two columns and a header, but no rows. Groups
    // made ahead imply a column, so having them here fails the check.
    if (columnNumber < 1 || columnNumber > in.columnCount()) {
        MIROVANE_CHECK(!groupedAhead, return out);
        out.resize(0, 2);
        out.setHeader({columnParameter->noneText(),
                       automaticName ? QStringLiteral("Count") : parameter(key::NewName)->stringValue()});
        return finish();
    }
    const ColumnIndex column(columnNumber - 1);
    const bool byText = parameter(key::Sort)->selectedIndex() == 1;
    const bool descending = parameter(key::Order)->selectedIndex() == 1;
    const bool caseSensitive = parameter(key::CaseSensitive)->boolValue();
    const bool drilldown = parameter(key::Drilldown)->boolValue();

    std::vector<CountedValue> values;
    if (groupedAhead) {
        // The input's rows are gone: counted on other terms they could not be counted again.
        RowGrouping grouping;
        grouping.keys = {column.value()};
        grouping.caseSensitive = caseSensitive;
        // Groups carry sizes but no list of the rows in them, so they cannot serve drilldown.
        // Column and case folding must also be the ones the rows were grouped by.
        MIROVANE_CHECK(!drilldown && grouping == madeWhileRead().grouping, return Dataset());
        values.reserve(groupedAhead->firstRows.size());
        for (size_t g = 0; g < groupedAhead->firstRows.size(); ++g)
            values.push_back(CountedValue{groupedAhead->firstRows[g].value(column.value()), groupedAhead->sizes[g], {}});
        counted = groupedAhead->rows;
    } else {
        // Values are found by hashing; only the distinct values are ordered, once, at the end. The
        // table shares the storage of equal texts, so a value met before is mostly found by where
        // its cell's text is held, without a copy of it or a hash of its characters; a column of
        // mostly distinct values (ids) would only fill that cache, and goes without it once its
        // first cells have mostly missed.
        QHash<QString, int> valueSlots;
        TextIdentityCache<int> slotOfStorage(maxSlotsByStorage);
        int lookups = 0;
        int hits = 0;
        bool byStorage = true;
        const int rows = in.rowCount();
        for (int r = 0; r < rows; ++r) {
            AnalysisSupport::reportRow(*this, r, rows);
            const CellView value = cellView(in, RowIndex(r), column);
            // Empty values go by the hash alone, here and at the insert below. The pointer is read
            // at once, before the cache is changed.
            const int *known = byStorage && !value.isEmpty() ? slotOfStorage.find(value) : nullptr;
            int slot = 0;
            if (known) {
                slot = *known;
                ++hits;
            } else {
                const QString text = value.toString();
                // With case folded, "Apple" and then "APPLE" both have the key "apple": the second
                // finds the slot of the first, and the table shows "Apple" with a count of 2.
                const QString key = caseSensitive ? text : text.toLower();
                auto found = valueSlots.find(key);
                if (found == valueSlots.end()) {
                    // The slot is the size before the push, which is the index the new entry gets,
                    // so these two statements cannot change places.
                    found = valueSlots.insert(key, int(values.size()));
                    values.push_back(CountedValue{text, 0, {}});
                }
                slot = found.value();
                // Several storages may lead to one slot, as equal texts held apart do, or other
                // spellings when case is folded.
                if (byStorage && !text.isEmpty())
                    slotOfStorage.insert(value, slot);
            }
            // Tested once, at the 4096th lookup: 255 hits give the cache up and 256 keep it for
            // the rest of the run. Empty cells count as lookups that missed.
            if (byStorage && ++lookups == trialLookups && hits < trialLookups / 16) {
                byStorage = false;
                slotOfStorage.clear();
            }
            // Taken only after a possible push_back, which may move the entries and leave an
            // earlier reference dangling.
            CountedValue &entry = values[size_t(slot)];
            ++entry.count;
            if (drilldown)
                entry.rows.append(RowIndex(r));
            ++counted;
        }
    }

    // Positions are sorted instead of the entries, so texts and row lists stay where they are.
    std::vector<int> order(values.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    // Compares by code units, not by language or number: "Zebra" comes before "apple", and "10"
    // before "9".
    const auto textLess = [&](int a, int b) { return values[size_t(a)].text < values[size_t(b)].text; };
    std::sort(order.begin(), order.end(), textLess);
    if (byText) {
        if (descending)
            std::reverse(order.begin(), order.end());
    } else {
        // Equal counts keep ascending text order whichever direction the counts take.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            // With a = 2, b = 5 and c = 2, descending gives b, a, c and ascending gives a, c, b.
            // This relies on the sort by text above and on a stable sort here.
            const int countA = values[size_t(a)].count;
            const int countB = values[size_t(b)].count;
            return descending ? countA > countB : countA < countB;
        });
    }

    RowList table;
    table.reserve(int(order.size()));
    RowBuilder row(table, 2);
    for (int index : order) {
        const CountedValue &entry = values[size_t(index)];
        row.append(entry.text);
        row.append(formatInteger(entry.count));
        table.append(row.finish());
    }
    out.setColumnCount(2);
    setRowList(out, std::move(table));
    if (drilldown) {
        // Output row i shows the value at order[i], so its source rows must be found through the
        // same order.
        for (int i = 0; i < int(order.size()); ++i)
            out.addDrilldownRows(RowIndex(i), ColumnIndex(-1), values[size_t(order[size_t(i)])].rows);
    }
    const QString name = in.columnName(column);
    // The name is trimmed only inside the automatic title; the first header keeps it as it is in
    // the input.
    out.setHeader({name, automaticName ? QStringLiteral("Count %1").arg(name.trimmed())
                                       : parameter(key::NewName)->stringValue()});
    return finish();
}

// Returns false when the rows have to be counted by execute itself: when a parameter is absent,
// drilldown needs the row numbers, or no column is found for this input. grouping is then left as
// it was.
bool TransformCount::groupingAhead(int inputId, RowGrouping &grouping) const
{
    const Parameter *column = parameter(key::Column);
    const Parameter *caseSensitive = parameter(key::CaseSensitive);
    const Parameter *drilldown = parameter(key::Drilldown);
    if (!column || !caseSensitive || !drilldown || drilldown->boolValue())
        return false;
    const int number = column->inputColumnNumber(inputId, 1 << 16);
    if (number < 1)
        return false;
    // Counted from zero, as execute does when it builds its own grouping to compare.
    grouping.keys = {number - 1};
    grouping.caseSensitive = caseSensitive->boolValue();
    // The caller's object may hold columns from earlier use, while the grouping execute compares
    // with sums nothing.
    grouping.summed.clear();
    return true;
}
