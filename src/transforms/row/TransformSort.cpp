#include "transforms/row/TransformSort.h"

#include "data/Dataset.h"
#include "data/ParallelWatch.h"
#include "settings/Options.h"
#include "settings/Settings.h"
#include "transform/DataNode.h"
#include "transform/MadeWhileRead.h"
#include "transform/Parameter.h"
#include "transform/ParameterValues.h"
#include "transform/SortColumn.h"

#include <cstdlib>

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char RankAdd[] = "Rank_Add";
constexpr char Columns[] = "Columns";
constexpr char RankTypes[] = "Rank_Types";
constexpr char RankBy[] = "Rank_By";
constexpr char IntelligentSort[] = "Intelligent_Sort";
constexpr char LocaleAwareSort[] = "Locale_Aware_Sort";
constexpr char CaseSensitive[] = "Case_Sensitive";
} // namespace key

QStringList rankTypeNames()
{
    QStringList names;
    for (const RankType type : rankTypes())
        names.append(rankTypeName(type));
    return names;
}

} // namespace

QSet<QString> TransformSort::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"sorts", "sorting", "levels", "ordering", "ascending", "arrange",
                             "descending", "rankings", "dense", "cumulative"})
        words.insert(QLatin1String(word));
    return words;
}

QString TransformSort::description() const
{
    return QStringLiteral("Sort rows by text, numeric and date values in the selected column(s).");
}

QString TransformSort::rankTypesToolTip()
{
    // The same for every sort: composed once, when first asked for, and shared by every item
    // since a document of many sorts would otherwise build it again for each one.
    static const QString shared = [] {
        QString text = QStringLiteral("Rank type:\n");
        for (const RankType type : rankTypes())
            text += QStringLiteral("%1: %2\n").arg(rankTypeName(type), rankTypeDescription(type));
        return text + QStringLiteral("Click the ? button for details.");
    }();
    return shared;
}

void TransformSort::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    DataNode *source = inputs.isEmpty() ? nullptr : inputs.first();

    addParameter(new Parameter(ParameterKind::SortColumns, QLatin1String(key::Columns),
                               QStringLiteral("Sorting"), source));

    auto *rankAdd = new Parameter(ParameterKind::Bool, QLatin1String(key::RankAdd),
                                  QStringLiteral("add rank"), QVariant(false));
    rankAdd->setToolTip(QStringLiteral("Add a rank column."));
    applySavedDefault(useSavedDefaults, rankAdd);
    addParameter(rankAdd);

    const QStringList names = rankTypeNames();
    auto *rankTypes = new Parameter(ParameterKind::Selection, QLatin1String(key::RankTypes),
                                    QStringLiteral("Rank type"), names.first(), names);
    rankTypes->setToolTip(rankTypesToolTip());
    applySavedDefault(useSavedDefaults, rankTypes);
    addParameter(rankTypes);

    auto *rankBy =
        new Parameter(ParameterKind::Column, QLatin1String(key::RankBy), QStringLiteral("Rank by"), source);
    rankBy->setColumnRequired(false);
    rankBy->setToolTip(QStringLiteral("Rank separately for each distinct value in this column.\n"
                                      "Leave as %1 if you only want a single ranking.")
                           .arg(rankBy->noneText()));
    addParameter(rankBy);

    auto *intelligent = new Parameter(ParameterKind::Bool, QLatin1String(key::IntelligentSort),
                                      QStringLiteral("intelligent sort"), QVariant(true));
    intelligent->setToolTip(QStringLiteral(
        "Check to sort dates as dates and numbers as numbers (slower).\n"
        "If unchecked, everything is sorted alphabetically as text."));
    applySavedDefault(useSavedDefaults, intelligent);
    addParameter(intelligent);

    auto *localeAware = new Parameter(ParameterKind::Bool, QLatin1String(key::LocaleAwareSort),
                                      QStringLiteral("locale aware"), QVariant(false));
    localeAware->setToolTip(QStringLiteral(
        "Check to sort text based on the locale set in 'Preferences' (slower)."));
    applySavedDefault(useSavedDefaults, localeAware);
    addParameter(localeAware);

    auto *caseSensitive = new Parameter(ParameterKind::Bool, QLatin1String(key::CaseSensitive),
                                        QStringLiteral("case sensitive"), QVariant(true));
    caseSensitive->setToolTip(QStringLiteral("Ignore case if unchecked."));
    applySavedDefault(useSavedDefaults, caseSensitive);
    addParameter(caseSensitive);
}

QList<EnabledOption> TransformSort::parameterEnabledStates() const
{
    QList<EnabledOption> states;
    const Parameter *rankAdd = parameter(key::RankAdd);
    if (!rankAdd)
        return states;
    const int enabled = rankAdd->boolValue() ? 1 : 0;
    states.append({QLatin1String(key::RankTypes), enabled});
    states.append({QLatin1String(key::RankBy), enabled});
    return states;
}

ColumnsRead TransformSort::columnsRead(int, const ColumnsRead &used) const
{
    const Parameter *columns = parameter(key::Columns);
    const Parameter *rankBy = parameter(key::RankBy);
    if (!columns || !rankBy || used.all)
        return ColumnsRead::everything();
    // The result is the input's table in another order, its columns where they were, with the
    // rank after them. Rows of equal keys keep their order, so whether anything moved is told
    // by the keys alone.
    ColumnsRead read = used;
    read.addColumnsOf(*columns);
    read.addColumnsOf(*rankBy);
    return read;
}

bool TransformSort::orderingAhead(int inputId, RowOrdering &ordering) const
{
    const Parameter *columns = parameter(key::Columns);
    const Parameter *rankAdd = parameter(key::RankAdd);
    const Parameter *intelligent = parameter(key::IntelligentSort);
    const Parameter *localeAware = parameter(key::LocaleAwareSort);
    const Parameter *caseSensitive = parameter(key::CaseSensitive);
    if (!columns || !rankAdd || !intelligent || !localeAware || !caseSensitive || rankAdd->boolValue()
        || localeAware->boolValue())
        return false;
    // The columns of a table that can be held; every entry names one.
    constexpr int widest = 1 << 16;
    std::vector<std::pair<int, bool>> keys;
    if (!columns->inputSortColumns(inputId, widest, keys))
        return false;
    RowOrdering made;
    for (const auto &key : keys) {
        if (key.first < 0)
            return false;
        made.keys.push_back({key.first, key.second});
    }
    if (made.keys.empty())
        return false;
    made.caseSensitive = caseSensitive->boolValue();
    made.intelligent = intelligent->boolValue();
    made.dateFormats = Settings::current()->dateFormats();
    ordering = std::move(made);
    return true;
}

Dataset TransformSort::execute(const QList<DataNode *> &inputs)
{
    // What a selection made while the input read learned of the rows the table does not hold.
    const std::optional<SelectedRows> &selected = madeWhileRead().selected;
    Dataset out;
    const Parameter *columns = parameter(key::Columns);
    const Parameter *rankAdd = parameter(key::RankAdd);
    const Parameter *rankTypes = parameter(key::RankTypes);
    const Parameter *rankBy = parameter(key::RankBy);
    const Parameter *intelligent = parameter(key::IntelligentSort);
    const Parameter *localeAware = parameter(key::LocaleAwareSort);
    const Parameter *caseSensitive = parameter(key::CaseSensitive);
    if (inputs.size() != 1)
        return out;
    MIROVANE_CHECK(columns && rankAdd && rankTypes && rankBy && intelligent && localeAware && caseSensitive,
                   return out);
    // A table offered by its item is sorted where it is: its rows move without being copied.
    InputTable source(inputs.first());
    const Dataset &in = source.table();

    QList<int> keys;
    const QList<SortColumn> sortColumns = columns->sortColumnsValue();
    for (const SortColumn &sortColumn : sortColumns) {
        const ColumnIndex index = in.indexOfColumnId(sortColumn.column);
        if (!index.isValid())
            continue;
        keys.append(sortColumn.ascending ? index.value() + 1 : -(index.value() + 1));
    }
    const int rankType = int(rankTypeFromInt(rankTypes->selectedIndex()));
    const int rankByColumn = rankBy->columnNumber();

    out = source.own() ? std::move(*source.own()) : in;
    const bool addRank = rankAdd->boolValue();
    if (addRank) {
        out.appendColumn();
        out.setColumnName(out.lastColumnIndex(), QStringLiteral("Rank"));
    }
    bool moved = false;
    if (!keys.isEmpty()) {
        QString messages;
        // The sort of a large table's keys goes over every row in each of its steps.
        const Parallel::Watch watch(runStop(), [this] { reportStillWorking(); });
        moved = out.sort(keys, Settings::current()->dateFormats(), addRank, rankType, rankByColumn,
                         localeAware->boolValue(), caseSensitive->boolValue(), intelligent->boolValue(),
                         &messages, [this](double fraction) { reportProgress(fraction); });
        if (!messages.isEmpty())
            addInfoMessage(messages);
    }
    // The result equals the input unless a rank column was added or a row moved: rows of equal
    // keys keep their order, so a table whose rows all stay is the input as it was. Of rows
    // selected as they were read, every row read tells.
    if (selected && !keys.isEmpty())
        moved = !selected->inOrder;
    setResultMessage(addRank || moved ? QStringLiteral("Sorted") : QStringLiteral("No changes"));
    return out;
}
