// TransformStack: the rows of its inputs put one below another, columns aligned by name (exactly,
// then ignoring case and surrounding blanks) or by position. A row that needs no moving is taken
// whole, sharing its storage; the information lines of wide inputs are capped.
#include "transforms/merge/TransformStack.h"

#include "data/Conversion.h"
#include "data/Dataset.h"
#include "data/OtherStoreRows.h"
#include "data/Parallel.h"
#include "data/RowEditor.h"
#include "data/RowBuilder.h"
#include "data/RowSink.h"
#include "data/TableAccess.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"
#include "transforms/support/MergeSupport.h"

#include <QMap>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

namespace key {
const char *const Align = "Align_Cols";
const char *const OnlyFirst = "Only_First_Cols";
const char *const Separators = "Add_Separators";
} // namespace key

const QString alignKey = QLatin1String(key::Align);
const QString onlyFirstKey = QLatin1String(key::OnlyFirst);
const QString separatorsKey = QLatin1String(key::Separators);
const QString separatorValueKey = QStringLiteral("User_Defined_Row_Value");
const int logLimit = 1000;

QString inputText(int k, const DataNode &node)
{
    return QStringLiteral("%1 (%2, %3)").arg(QString::number(k + 1), node.defaultName(), node.shortSizeText());
}

// Appends the input's rows below the result's, result column t holding the cells of input column
// sources[t] (none for -1). A row that needs no moving is taken whole, sharing its storage.
void appendPlacedRows(Dataset &result, const Dataset &input, std::vector<int> sources)
{
    const int width = result.columnCount();
    sources.resize(size_t(width), -1);
    bool whole = width == input.columnCount();
    for (int t = 0; whole && t < width; ++t)
        whole = sources[size_t(t)] == t;
    // The result lets go of its rows, so that the list grows in place rather than being copied.
    RowList rows = takeRowList(result);
    rows.reserve(rows.size() + input.rowCount());
    RowBuilder placed(rows, width);
    // The input's cells as the result's rows hold them: a compact input of another store has each
    // of its texts stored once in the result's.
    OtherStoreRows cells(rows, input);
    if (cells.maps()) {
        // Mapped by ranges on the cores, each range with a map of its own (a text that repeats
        // across ranges is stored once a range), each row made in its place.
        const int first = rows.size();
        const int count = input.rowCount();
        rows.appendEmptyRows(count);
        const RowPlaces places = rows.places().places(first);
        std::vector<std::unique_ptr<OtherStoreRows>> parts(size_t(Parallel::rangeCount(count, Parallel::minimumRowsPerRange)));
        Parallel::forRanges(count, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int part) {
            std::unique_ptr<OtherStoreRows> &own = parts[size_t(part)];
            if (!own)
                own = std::make_unique<OtherStoreRows>(places, input);
            for (qint64 r = begin; r < end; ++r) {
                if (whole) {
                    places.set(r, own->sharedRow(int(r)));
                    continue;
                }
                const RowView from = own->row(int(r));
                RowEditor row = places.edit(r);
                for (int t = 0; t < width; ++t) {
                    if (sources[size_t(t)] >= 0)
                        row.appendText(from.at(ColumnIndex(sources[size_t(t)])));
                    else
                        row.appendText(QString());
                }
            }
        });
        setRowList(result, std::move(rows));
        return;
    }
    for (int r = 0; r < input.rowCount(); ++r) {
        if (whole) {
            rows.append(cells.sharedRow(r));
            continue;
        }
        const RowView from = cells.row(r);
        for (int t = 0; t < width; ++t) {
            if (sources[size_t(t)] >= 0)
                placed.append(from.at(ColumnIndex(sources[size_t(t)])));
            else
                placed.appendEmpty();
        }
        rows.append(placed.finish());
    }
    setRowList(result, std::move(rows));
}

// The four forms of every name, in the order they are matched: as it is, in lower case, trimmed,
// and trimmed in lower case.
QVector<QStringList> nameForms(const QStringList &names)
{
    QVector<QStringList> all(4);
    for (const QString &name : names) {
        all[0].append(name);
        all[1].append(name.toLower());
        const QString trimmed = name.trimmed();
        all[2].append(trimmed);
        all[3].append(trimmed.toLower());
    }
    return all;
}

// By column of an input, the column of the stacked table it goes under (-1: none): the first
// column not taken yet whose name equals its own, tried in each form in turn before the next;
// each stacked column takes one input column at most, in the input's order.
std::vector<int> columnsMatchedByName(const QStringList &stackedNames, const QStringList &inputNames)
{
    const QVector<QStringList> stackedForms = nameForms(stackedNames);
    const QVector<QStringList> inputForms = nameForms(inputNames);
    const int existing = stackedNames.size();
    std::vector<char> taken(size_t(existing), 0);
    std::vector<int> targets(size_t(inputNames.size()), -1);
    for (int c = 0; c < inputNames.size(); ++c) {
        int target = -1;
        for (int pass = 0; pass < 4 && target < 0; ++pass) {
            const QString &name = inputForms.at(pass).at(c);
            const QStringList &candidates = stackedForms.at(pass);
            for (int t = 0; t < existing; ++t) {
                if (!taken[size_t(t)] && candidates.at(t) == name) {
                    target = t;
                    break;
                }
            }
        }
        if (target >= 0)
            taken[size_t(target)] = 1;
        targets[size_t(c)] = target;
    }
    return targets;
}

// The stacked rows made as each input reads: the first input's rows as they are, every other
// input's moved into the columns its names align with, in the kind's way.
class StackedAsRead : public StackedRows
{
public:
    StackedAsRead(bool byName, bool allowNew) : m_byName(byName), m_allowNew(allowNew) {}

    bool start(QStringList &names, const QList<QStringList> &) override
    {
        m_names = names;
        m_started = true;
        m_sources.clear();
        return true;
    }
    bool placeNext(const QStringList &names) override
    {
        const int width = m_names.size();
        const int inputWidth = names.size();
        std::vector<int> targets;
        if (!placesOf(names, targets))
            return false;
        std::vector<int> sources(size_t(width), -1);
        for (int c = 0; c < inputWidth; ++c) {
            if (targets[size_t(c)] >= 0)
                sources[size_t(targets[size_t(c)])] = c;
        }
        bool asRead = inputWidth == width;
        for (int t = 0; asRead && t < width; ++t)
            asRead = sources[size_t(t)] == t;
        m_sources.clear();
        if (asRead)
            return true;
        // A column the input lacks takes the empty cell added past its own.
        m_inputWidth = inputWidth;
        for (int source : sources)
            m_sources.push_back(source >= 0 ? source : inputWidth);
        return true;
    }
    bool columnsOfNext(const QStringList &first, const std::vector<char> &used, int allBelowWidth,
                       std::vector<char> &read) const override
    {
        // Every stacked column is read of a table narrower than allBelowWidth.
        const int width = m_names.size();
        if (!m_started || allBelowWidth > width)
            return false;
        // The names as the stack takes them once the rows come: an empty one is the column's
        // number.
        const int named = first.size();
        const QStringList names = RowSink::namesRead(first, true, named);
        std::vector<int> targets;
        if (!placesOf(names, targets))
            return false;
        auto isUsed = [&used](int t) { return t >= 0 && size_t(t) < used.size() && used[size_t(t)]; };
        read.assign(size_t(named), 0);
        std::vector<char> taken(size_t(width), 0);
        for (int c = 0; c < named; ++c) {
            read[size_t(c)] = isUsed(targets[size_t(c)]) ? 1 : 0;
            if (targets[size_t(c)] >= 0)
                taken[size_t(targets[size_t(c)])] = 1;
        }
        // A row wider than the first has cells past its names, each named by its number: by
        // position they go under the stacked column of their place, by name under a stacked
        // column the first row's names left, named (in any of the forms matched) by that number.
        auto readColumn = [&read](int c) {
            if (size_t(c) >= read.size())
                read.resize(size_t(c) + 1, 0);
            read[size_t(c)] = 1;
        };
        constexpr int widestTold = 1 << 16;
        for (int t = 0; t < width; ++t) {
            if (taken[size_t(t)] || !isUsed(t))
                continue;
            if (!m_byName) {
                readColumn(t);
                continue;
            }
            const QString name = m_names.at(t);
            for (const QString &form : {name, name.toLower(), name.trimmed(), name.trimmed().toLower()}) {
                bool ok = false;
                const int number = form.toInt(&ok);
                if (!ok || number <= named || form != QString::number(number))
                    continue;
                if (number > widestTold)
                    return false;
                readColumn(number - 1);
            }
        }
        // An empty list would read no column, as it should.
        if (read.empty())
            read.push_back(0);
        return true;
    }
    std::unique_ptr<Part> part() const override { return std::make_unique<Part>(); }
    void make(RowEditor row, int, Part &) const override
    {
        if (m_sources.empty())
            return;
        row.resize(m_inputWidth + 1);
        row.keepColumns(m_sources);
    }
    void fold(Part &, qint64, int) override {}
    bool report(Transform &) const override
    {
        // The kind's messages are those of its run over its inputs' headers.
        return true;
    }

private:
    // By column of an input whose columns are so named, the stacked column it goes under (-1:
    // none); false where the input would add a column of its own to the stacked table.
    bool placesOf(const QStringList &names, std::vector<int> &targets) const
    {
        const int width = m_names.size();
        const int inputWidth = names.size();
        if (m_byName) {
            targets = columnsMatchedByName(m_names, names);
            return !m_allowNew || std::find(targets.cbegin(), targets.cend(), -1) == targets.cend();
        }
        if (inputWidth > width && m_allowNew)
            return false;
        targets.assign(size_t(inputWidth), -1);
        for (int c = 0; c < width && c < inputWidth; ++c)
            targets[size_t(c)] = c;
        return true;
    }

    const bool m_byName;
    const bool m_allowNew;
    // The stacked table's names: the first input's, once its rows started the maker.
    QStringList m_names;
    bool m_started = false;
    // By stacked column, the column of the input read now that it takes; empty where the rows
    // read are the stacked rows as they are.
    std::vector<int> m_sources;
    int m_inputWidth = 0;
};

} // namespace

// The information lines and warnings of one run, each list capped: an input with many columns
// logs a line per column.
class TransformStack::Log
{
public:
    explicit Log(TransformStack &owner) : m_owner(owner) {}
    void info(const QString &line)
    {
        if (m_infoCount >= logLimit)
            return;
        m_owner.addInfoMessage(line);
        ++m_infoCount;
    }
    void warn(const QString &line)
    {
        if (m_warningCount >= logLimit)
            return;
        m_owner.addWarning(line);
        ++m_warningCount;
    }
    void closeInfo()
    {
        if (m_infoCount >= logLimit)
            m_owner.addInfoMessage(QStringLiteral("\n...etc"));
    }
    void closeWarnings()
    {
        if (m_warningCount >= logLimit)
            m_owner.addWarning(QStringLiteral("\n...etc"));
    }

private:
    TransformStack &m_owner;
    int m_infoCount = 0;
    int m_warningCount = 0;
};

QSet<QString> TransformStack::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"stacks", "two", "2", "appends", "above", "below", "top", "bottom",
                             "vertically", "aligns", "reorders", "separators", "union", "vstack"})
        words.insert(QLatin1String(word));
    return words;
}

std::unique_ptr<Transform> TransformStack::clone() const
{
    auto copy = cloneAs<TransformStack>();
    static_cast<TransformStack *>(copy.get())->m_inputIds = m_inputIds;
    return copy;
}

void TransformStack::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);

    const QStringList modes = {QStringLiteral("Header name"), QStringLiteral("Column number")};
    auto *align = new Parameter(ParameterKind::Selection, alignKey, QStringLiteral("Align columns by"),
                                modes.first(), modes);
    align->setToolTip(QStringLiteral(
        "How to align columns in different inputs.\nE.g. If you align by header name, any columns "
        "called 'id' will be aligned under the 'id' column in the first input."));
    applySavedDefault(useSavedDefaults, align);
    addParameter(align);

    auto *onlyFirst = new Parameter(ParameterKind::Bool, onlyFirstKey,
                                    QStringLiteral("use only top dataset columns"), false);
    onlyFirst->setToolTip(QStringLiteral(
        "Keep only the columns in the top dataset.\nIgnore columns that appear only in other datasets."));
    applySavedDefault(useSavedDefaults, onlyFirst);
    addParameter(onlyFirst);

    auto *separators = new Parameter(ParameterKind::Bool, separatorsKey,
                                     QStringLiteral("add separator rows"), false);
    separators->setToolTip(QStringLiteral("Add a separator row between each stacked dataset."));
    applySavedDefault(useSavedDefaults, separators);
    addParameter(separators);

    auto *value = new Parameter(ParameterKind::Text, separatorValueKey, QStringLiteral("With value"),
                                QStringLiteral("---"));
    value->setToolTip(QStringLiteral("The user defined value for each column of the separator row."));
    applySavedDefault(useSavedDefaults, value);
    addParameter(value);

    m_inputIds = MergeSupport::inputIds(inputs);
}

QList<EnabledOption> TransformStack::parameterEnabledStates() const
{
    const Parameter *separators = parameter(separatorsKey);
    if (!separators)
        return {};
    return {{separatorValueKey, separators->boolValue() ? 1 : 0}};
}

ColumnsRead TransformStack::columnsRead(int input, const ColumnsRead &used) const
{
    const Parameter *align = parameter(alignKey);
    const Parameter *onlyFirst = parameter(onlyFirstKey);
    if (!align || !onlyFirst || used.all)
        return ColumnsRead::everything();
    // The stacked table is the first input's, its columns where they were and with their
    // identities, with the rows of the others below and the columns of their own after (separator
    // rows read no cell): a used column of the stacked table is the first input's column of that
    // number or identity. The messages tell names and sizes alone.
    if (input == 0)
        return used;
    // Another input's columns go under the stacked table's by their names, known only once it is
    // read, or by position, under the column of their own number. A used identity names a stacked
    // column by the input it came from, which tells no number of this one. A stacked stream tells
    // the columns of the others by their headers (StackedRows::columnsOfNext).
    if (align->selectedIndex() == 0 || !used.ids.isEmpty())
        return ColumnsRead::everything();
    ColumnsRead read = used;
    // Of a stacked table narrower than allBelowWidth every column is read: a table of the first
    // input's columns alone may be narrower than this input, which then reads every column before
    // that width.
    if (onlyFirst->boolValue() && used.allBelowWidth > 0) {
        constexpr int mostNumbered = 4096;
        if (used.allBelowWidth > mostNumbered)
            return ColumnsRead::everything();
        for (int number = 1; number < used.allBelowWidth; ++number)
            read.numbers.insert(number);
    }
    return read;
}

std::shared_ptr<StackedRows> TransformStack::stackedRowsAhead() const
{
    const Parameter *align = parameter(key::Align);
    const Parameter *onlyFirst = parameter(key::OnlyFirst);
    const Parameter *separators = parameter(key::Separators);
    // Separator rows are rows of the kind's own, between the inputs'.
    if (!align || !onlyFirst || !separators || separators->boolValue())
        return nullptr;
    return std::make_shared<StackedAsRead>(align->selectedIndex() == 0, !onlyFirst->boolValue());
}

bool TransformStack::orderInputsByPosition(const QList<DataNode *> &inputs)
{
    const QList<int> ids = MergeSupport::inputIds(inputs);
    if (ids == m_inputIds)
        return false;
    m_inputIds = ids;
    return true;
}

Dataset TransformStack::execute(const QList<DataNode *> &inputs)
{
    Dataset result;
    if (inputs.isEmpty())
        return result;
    const int inputCount = inputs.size();
    const QString message = QStringLiteral("%1 stacked")
                                .arg(MergeSupport::countWithWord(inputCount, QStringLiteral("input"),
                                                                 QStringLiteral("inputs")));
    const Parameter *align = parameter(alignKey);
    const Parameter *onlyFirst = parameter(onlyFirstKey);
    const Parameter *separators = parameter(separatorsKey);
    const Parameter *separatorValue = parameter(separatorValueKey);
    if (!align || !onlyFirst || !separators || !separatorValue) {
        setResultMessage(message);
        return result;
    }
    const bool addSeparators = separators->boolValue();
    const bool allowNew = !onlyFirst->boolValue();
    const QString separatorText = separatorValue->stringValue();
    const bool byName = align->selectedIndex() == 0;

    Log log(*this);
    QList<QStringList> missing;
    for (int k = 0; k < inputCount; ++k)
        missing.append(QStringList());
    QList<int> separatorRows;

    for (int k = 0; k < inputCount; ++k) {
        reportProgress(double(k) / inputCount);
        const DataNode &node = *inputs.at(k);
        if (addSeparators && k > 0 && result.hasColumns()) {
            separatorRows.append(result.rowCount());
            result.appendRow(QStringList(), true);
        }
        log.info(QStringLiteral("Input %1:").arg(inputText(k, node)));
        const Dataset &input = node.dataset();
        if (result.hasNoColumns()) {
            result = input;
            for (int c = 0; c < input.columnCount(); ++c)
                log.info(QStringLiteral("Added '%1' (column %2)").arg(input.columnName(ColumnIndex(c)), QString::number(c + 1)));
        } else if (input.hasColumns()) {
            if (byName)
                placeByName(result, input, k, allowNew, log, missing);
            else
                placeByNumber(result, input, k, node, allowNew, log);
        }
        if (byName) {
            QMap<QString, int> nameCounts;
            for (const QString &name : input.columnNames())
                ++nameCounts[name];
            for (auto it = nameCounts.cbegin(); it != nameCounts.cend(); ++it) {
                if (it.value() > 1)
                    log.warn(QStringLiteral("%1 column(s) named '%2' in input datatset %3")
                                 .arg(QString::number(it.value()), it.key(), QString::number(k + 1)));
            }
        }
        log.info(QString());
    }

    for (const int r : qAsConst(separatorRows)) {
        RowEditor row = editRow(result, RowIndex(r));
        for (int c = 0; c < row.size(); ++c)
            row.setText(ColumnIndex(c), separatorText);
    }
    log.closeInfo();

    for (int k = 0; k < inputCount; ++k) {
        const DataNode &node = *inputs.at(k);
        if (byName) {
            const QStringList &names = missing.at(k);
            if (names.isEmpty())
                continue;
            log.warn(QStringLiteral("Input %1 missing %2 column(s) in the final dataset:")
                         .arg(inputText(k, node), QString::number(names.size())));
            for (const QString &name : names)
                log.warn(name);
            log.warn(QString());
        } else if (node.columnCount() < result.columnCount()) {
            log.warn(QStringLiteral("Input %1 has %2 column(s) less than the final dataset")
                         .arg(inputText(k, node), QString::number(result.columnCount() - node.columnCount())));
        }
    }
    log.closeWarnings();

    result.makeColumnIdsUnique();
    setResultMessage(message);
    return result;
}

void TransformStack::placeByName(Dataset &result, const Dataset &input, int k, bool allowNew,
                                 Log &log, QList<QStringList> &missing)
{
    const int existingColumns = result.columnCount();
    const QStringList inputNames = input.columnNames();
    // A matched result column drops out.
    const std::vector<int> targets = columnsMatchedByName(result.columnNames(), inputNames);
    QVector<bool> taken(existingColumns, false);

    // The input column each result column takes its cells from (-1: none), for the rows placed once
    // every column has its place.
    std::vector<int> sources(size_t(existingColumns), -1);
    auto copyColumn = [&sources](int from, int to) {
        if (size_t(to) >= sources.size())
            sources.resize(size_t(to) + 1, -1);
        sources[size_t(to)] = from;
    };

    for (int c = 0; c < input.columnCount(); ++c) {
        const int target = targets[size_t(c)];
        if (target >= 0) {
            copyColumn(c, target);
            taken[target] = true;
            log.info(QStringLiteral("Aligned '%1' (column %2) under '%3' (column %4)")
                         .arg(inputNames.at(c), QString::number(c + 1),
                              result.columnName(ColumnIndex(target)), QString::number(target + 1)));
        } else if (allowNew) {
            result.appendColumn();
            const ColumnIndex added = result.lastColumnIndex();
            result.setColumnId(added, input.columnId(ColumnIndex(c)));
            copyColumn(c, added.value());
            if (result.hasHeader() && input.hasHeader())
                result.setColumnName(added, inputNames.at(c));
            const QString addedName = result.columnName(added);
            log.info(QStringLiteral("Added '%1' (column %2) from dataset %3")
                         .arg(addedName, QString::number(added.value() + 1), QString::number(k + 1)));
            for (int earlier = 0; earlier < k; ++earlier)
                missing[earlier].append(addedName);
        } else {
            log.info(QStringLiteral("Ignored '%1' (column %2) from dataset %3")
                         .arg(inputNames.at(c), QString::number(c + 1), QString::number(k + 1)));
        }
    }
    for (int t = 0; t < existingColumns; ++t) {
        if (taken.at(t))
            continue;
        const QString name = result.columnName(ColumnIndex(t));
        log.info(QStringLiteral("No match for '%1' (column %2)").arg(name, QString::number(t + 1)));
        missing[k].append(name);
    }
    appendPlacedRows(result, input, sources);
}

void TransformStack::placeByNumber(Dataset &result, const Dataset &input, int k, const DataNode &node,
                                   bool allowNew, Log &log)
{
    const int existingColumns = result.columnCount();
    const int inputColumns = input.columnCount();
    if (inputColumns > existingColumns && allowNew) {
        result.setColumnCount(inputColumns);
        for (int c = existingColumns; c < inputColumns; ++c)
            result.setColumnId(ColumnIndex(c), input.columnId(ColumnIndex(c)));
        if (input.hasHeader()) {
            QStringList names = result.columnNames();
            for (int c = existingColumns; c < inputColumns; ++c)
                names[c] = input.columnName(ColumnIndex(c));
            result.setHeader(names);
        }
    }
    std::vector<int> sources(size_t(result.columnCount()), -1);
    for (int c = 0; c < result.columnCount() && c < inputColumns; ++c)
        sources[size_t(c)] = c;
    appendPlacedRows(result, input, sources);

    for (int c = 0; c < result.columnCount(); ++c) {
        const QString resultName = result.columnName(ColumnIndex(c));
        if (c < existingColumns && c < inputColumns) {
            const QString inputName = input.columnName(ColumnIndex(c));
            log.info(QStringLiteral("Aligned '%1' under '%2' (column %3)")
                         .arg(inputName, resultName, QString::number(c + 1)));
            if (inputName != resultName)
                log.warn(QStringLiteral("Input %1 aligned '%2' under '%3' (column %4)")
                             .arg(inputText(k, node), inputName, resultName, QString::number(c + 1)));
        } else if (c < existingColumns) {
            log.info(QStringLiteral("Not enough columns for '%1' (column %2)").arg(resultName, QString::number(c + 1)));
        } else {
            log.info(QStringLiteral("Added '%1' (column %2) from dataset %3")
                         .arg(input.columnName(ColumnIndex(c)), QString::number(c + 1), QString::number(k + 1)));
        }
    }
    if (inputColumns > existingColumns && !allowNew)
        log.info(QStringLiteral("Ignore last %1 columns in dataset %2")
                     .arg(QString::number(inputColumns - existingColumns), QString::number(k + 1)));
}
