// TransformCalculate: a new column computed row by row from one or two values, each a column or a
// constant (the operations are in CalculateOperations). Its maker, Rows, is its one
// implementation: date formats are decided of the first rows (or the first non-empty cells of the
// columns), each row's cell is made of the row alone, a result met often kept by its key's text.
#include "transforms/column/TransformCalculate.h"

#include "data/TextHelpers.h"
#include "data/Conversion.h"
#include "data/Dataset.h"
#include "data/RowEditor.h"
#include "data/TableAccess.h"
#include "transform/DataNode.h"
#include "transform/NewColumnName.h"
#include "transform/Parameter.h"
#include "transform/RowMaker.h"
#include "transform/TransformSettings.h"
#include "transforms/column/CalculateOperations.h"
#include "transforms/support/DerivedColumnSupport.h"
#include "transforms/support/FormatSupport.h"
#include "transforms/support/SampleTable.h"

#include <QHash>

#include <vector>

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char AutoNewName[] = "Auto_New_Name";
constexpr char Type1[] = "Type1";
constexpr char Type2[] = "Type2";
constexpr char Operation[] = "Operation";
constexpr char Column1[] = "Column1";
constexpr char Constant1[] = "Constant1";
constexpr char Column2[] = "Column2";
constexpr char Constant2[] = "Constant2";
constexpr char NewName[] = "New_Name";
} // namespace key

const QString columnChoice = QStringLiteral("Column");
const QString constantChoice = QStringLiteral("Constant");
// Failures beyond this many are only counted.
constexpr int maxFailureMessages = 5;

const char *const parameterKeys[] = {key::AutoNewName, key::NewName,   key::Type1,
                                     key::Column1,     key::Constant1, key::Type2,
                                     key::Column2,     key::Constant2, key::Operation};

Parameter *makeTypeParameter(const char *key, const char *label)
{
    return new Parameter(ParameterKind::Selection, QLatin1String(key), QLatin1String(label),
                         columnChoice, QStringList{columnChoice, constantChoice});
}

// The date format of a value, decided once before the rows: a column whose first 50 non-empty
// cells all read under one format, or a constant that reads under one.
QString valueDateFormat(const Dataset &input, bool isConstant, const QString &constant, int column,
                        const QStringList &formats)
{
    QString format;
    if (isConstant) {
        if (parseDateAnyFormat(constant, formats, &format).isValid())
            return format;
        return QString();
    }
    if (input.detectDateFormat(ColumnIndex(column), formats, &format, 50))
        return format;
    return QString();
}

} // namespace

QSet<QString> TransformCalculate::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word :
         {"1970",        "absolute",  "add",         "and",         "arithmetic", "binary",
          "bitwise",     "boolean",   "calculate",   "calendar",    "ceiling",    "columns",
          "compute",     "conversions", "convert",   "dates",       "datetime",   "days",
          "decrement",   "difference", "divide",     "epoch",       "exponent",   "find",
          "floor",       "formula",   "hours",       "increment",   "indexof",    "julian",
          "lastindexof", "leap",      "length",      "levenshtein", "logarithm",  "maximum",
          "milli",       "milliseconds", "minimum",  "minus",       "minutes",    "modulus",
          "months",      "msecs",     "multiply",    "or",          "plus",       "power",
          "product",     "put",       "quarter",     "rounding",    "seconds",    "sign",
          "substring",   "subtract",  "sum",         "times",       "timestamp",  "unary",
          "unix",        "variables", "weeks",       "words",       "xor",        "years"})
        words.insert(QLatin1String(word));
    for (int id = 0; id < CalculateOperation::count; ++id)
        words.insert(calculateOperationName(id).split(QLatin1Char(' ')).last().toLower());
    return words;
}

void TransformCalculate::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    DataNode *source = inputs.isEmpty() ? nullptr : inputs.first();

    NewColumnName::addParameters(*this, useSavedDefaults);

    const QStringList operations = calculateOperationNames();
    auto *operation = new Parameter(ParameterKind::Selection, QLatin1String(key::Operation),
                                    QStringLiteral("Operation"), operations.first(), operations);
    operation->setToolTip(QStringLiteral("The operation to perform.\nClick the ? button for details."));
    applySavedDefault(useSavedDefaults, operation);
    addParameter(operation);

    auto *type1 = makeTypeParameter(key::Type1, "Value 1 type");
    applySavedDefault(useSavedDefaults, type1);
    addParameter(type1);
    addParameter(
        new Parameter(ParameterKind::Column, QLatin1String(key::Column1), QStringLiteral("Value 1"), source));
    addParameter(new Parameter(ParameterKind::Text, QLatin1String(key::Constant1), QStringLiteral("Value 1"),
                               QString()));

    auto *type2 = makeTypeParameter(key::Type2, "Value 2 type");
    applySavedDefault(useSavedDefaults, type2);
    addParameter(type2);
    addParameter(
        new Parameter(ParameterKind::Column, QLatin1String(key::Column2), QStringLiteral("Value 2"), source));
    addParameter(new Parameter(ParameterKind::Text, QLatin1String(key::Constant2), QStringLiteral("Value 2"),
                               QString()));
    // Sets the tooltips that follow the operation.
    parameterEnabledStates();
}

QList<EnabledOption> TransformCalculate::parameterEnabledStates() const
{
    if (!hasParameters(parameterKeys))
        return {};
    const Parameter *automatic = parameter(key::AutoNewName);
    const int t1 = parameter(key::Type1)->selectedIndex();
    const int t2 = parameter(key::Type2)->selectedIndex();
    const int operation = calculateOperationFromName(parameter(key::Operation)->selectedText());
    const bool binary = isBinaryCalculateOperation(operation);

    if (binary) {
        parameter(key::Type1)
            ->setToolTip(QStringLiteral("Select whether the first value is a column or a constant."));
        parameter(key::Column1)->setToolTip(QStringLiteral("Set the first value as a column."));
        parameter(key::Constant1)->setToolTip(QStringLiteral("Set the first value as a constant."));
        parameter(key::Type2)
            ->setToolTip(QStringLiteral("Select whether the second value is a column or a constant."));
        parameter(key::Column2)->setToolTip(QStringLiteral("Set the second value as a column."));
        parameter(key::Constant2)->setToolTip(QStringLiteral("Set the second value as a constant."));
    } else {
        parameter(key::Type1)
            ->setToolTip(QStringLiteral("Select whether the value is a column or a constant."));
        parameter(key::Column1)->setToolTip(QStringLiteral("Set the value as a column."));
        parameter(key::Constant1)->setToolTip(QStringLiteral("Set the value as a constant."));
    }

    return {
        {QLatin1String(key::NewName), !automatic->boolValue()},
        {QLatin1String(key::Column1), t1 == 0},
        {QLatin1String(key::Constant1), t1 == 1},
        {QLatin1String(key::Type2), binary},
        {QLatin1String(key::Column2), binary && t2 == 0},
        {QLatin1String(key::Constant2), binary && t2 == 1},
    };
}

namespace {

// The new column's name made of the operation and its values.
QString automaticColumnName(int operation, bool binary, const CalculateValue values[2])
{
    const QString symbol = calculateOperationSymbol(operation);
    auto operandName = [&](int i) {
        if (!values[i].isConstant)
            return values[i].columnName;
        return binary ? values[i].constant.trimmed() : values[i].constant;
    };
    if (!binary)
        return QStringLiteral("%1(%2)").arg(symbol, operandName(0));
    if (symbol.size() == 1)
        return operandName(0) + symbol + operandName(1);
    return QStringLiteral("%1(%2,%3)").arg(symbol, operandName(0), operandName(1));
}

} // namespace

// Its options missing, or a value's column beyond the table: the new column stays empty (and
// unnamed) for every row, which no row's cells tell.
Dataset TransformCalculate::executeRefused(const QList<DataNode *> &inputs)
{
    Dataset out;
    qint64 rows = 0;
    if (hasParameters(parameterKeys)) {
        out = inputs.first()->dataset();
        rows = out.rowCount();
        out.appendColumn();
    }
    setResultMessage(QStringLiteral("%1 calculations succeeded, %2 failed")
                         .arg(formatInteger(0, true), formatInteger(rows, true)));
    return out;
}

// The rows of a run: each row's cell computed of its own texts. Where one value is a constant,
// each part keeps the results by the other value's text (found again by the slot its cells hold),
// so that a repeated text is computed once; a part whose first keys mostly miss goes on without.
// The failures are counted by part and their first messages kept with the row's place in its part
// until the part's place is known.
class TransformCalculate::Rows : public RowMaker, public PlacesColumns
{
public:
    Rows(int operation, const CalculateValue values[2], const int numbers[2], bool automaticName, const QString &newName)
        : m_operation(operation), m_binary(isBinaryCalculateOperation(operation)), m_automaticName(automaticName),
          m_newName(newName)
    {
        for (int i = 0; i < 2; ++i) {
            m_values[i] = values[i];
            m_numbers[i] = numbers[i];
        }
    }

    bool start(QStringList &names, const QList<QStringList> &sample) override
    {
        const int width = names.size();
        m_cellsWanted = CellsWanted();
        for (int i = 0; i < 2; ++i) {
            if (!readsColumn(i))
                continue;
            // A column beyond the table leaves the new column empty for every row.
            if (m_numbers[i] < 1 || m_numbers[i] > width)
                return false;
            m_columns[i] = m_numbers[i] - 1;
            m_values[i].columnName = names.at(m_columns[i]);
        }
        // The date formats, decided of the first rows as the whole table's run decides them, of
        // the column's first non-empty cells: where the sample holds fewer, of the rows holding
        // them (cellsWanted).
        const Dataset first = sampleTable(sample, width);
        bool wantsCells = false;
        for (int i = 0; i < 2; ++i) {
            if (!readsColumn(i))
                continue;
            m_cellsWanted.columns.append(m_columns[i]);
            int filled = 0;
            for (int r = 0; r < first.rowCount(); ++r)
                filled += cellView(first, RowIndex(r), m_columns[i]).isEmpty() ? 0 : 1;
            if (filled < dateSampleSize && !sampleWhole())
                wantsCells = true;
        }
        if (wantsCells) {
            m_cellsWanted.count = dateSampleSize;
            return false;
        }
        m_cellsWanted = CellsWanted();
        QStringList formats = TransformSettings::dateFormats();
        m_values[0].dateFormat = valueDateFormat(first, m_values[0].isConstant, m_values[0].constant, m_columns[0], formats);
        // A second value is read as a date only beside a first one that is, with the first one's
        // format tried first.
        if (m_binary && !m_values[0].dateFormat.isEmpty()) {
            formats.prepend(m_values[0].dateFormat);
            m_values[1].dateFormat =
                valueDateFormat(first, m_values[1].isConstant, m_values[1].constant, m_columns[1], formats);
        }
        m_evaluator = std::make_unique<CalculateEvaluator>(m_operation, m_values[0], m_values[1]);
        // A row's result depends only on the texts of its values: with one a column and the other
        // a constant (or none), the results are kept by the column's text.
        m_key = -1;
        if (!m_binary || m_values[1].isConstant)
            m_key = m_values[0].isConstant ? -1 : 0;
        else if (m_values[0].isConstant)
            m_key = 1;
        m_name = m_automaticName ? automaticColumnName(m_operation, m_binary, m_values) : m_newName;
        names.append(m_name.isEmpty() ? QString::number(width + 1) : m_name);
        return true;
    }

    CellsWanted cellsWanted() const override { return m_cellsWanted; }
    // A value read of a column may be a date, whose format is read of its first non-empty cells.
    bool mayWantCells() const override { return readsColumn(0) || readsColumn(1); }

    bool changesNoRow() const override { return false; }

    // The new column takes its name, every other column the name it was shown by.
    void placeColumns(Dataset &table, const QStringList &) const override
    {
        table.setColumnCount(table.columnCount() + 1);
        DerivedColumnSupport::nameLastColumn(table, m_name);
    }

    class Counts : public Part
    {
    public:
        struct Failed
        {
            int index;
            CalculateFailure failure;
            QString text;
        };
        std::vector<Failed> failed;
        qint64 failures = 0;
        qint64 successes = 0;
        CalculateRowResult result;
        // The results kept by the key's text, found by the slot of the store of the rows last
        // made that the key's cell holds; the slots their texts took lately.
        std::vector<CalculateRowResult> distinct;
        const TableTexts *store = nullptr;
        std::unique_ptr<FormatSupport::SlotRewrites> known;
        RecentTextSlots recent;
    };

    std::unique_ptr<Part> part() const override { return std::make_unique<Counts>(); }

    void make(RowEditor row, int index, Part &part) const override
    {
        auto &counts = static_cast<Counts &>(part);
        // The evaluator reads the cells through their views (their texts neither copied nor their
        // counts written) and the constants.
        const CellView value1 =
            m_values[0].isConstant ? CellView::of(m_values[0].constant) : row.at(m_columns[0]);
        const CellView value2 =
            !m_binary || m_values[1].isConstant ? CellView::of(m_values[1].constant) : row.at(m_columns[1]);
        if (m_key >= 0) {
            if (counts.store != row.store() || !counts.known) {
                counts.store = row.store();
                counts.known = std::make_unique<FormatSupport::SlotRewrites>();
            }
            FormatSupport::SlotRewrites &known = *counts.known;
            const quint32 slot = (m_key == 0 ? value1 : value2).slot();
            if (known.caching()) {
                if (const quint32 *found = known.find(slot)) {
                    const CalculateRowResult &result = counts.distinct[*found];
                    count(counts, result, index, value1, value2);
                    row.appendText(result.text, counts.recent);
                    return;
                }
            }
            m_evaluator->evaluate(value1, value2, counts.result);
            count(counts, counts.result, index, value1, value2);
            if (known.caching() && counts.distinct.size() < maxKeptResults) {
                known.insert(slot, quint32(counts.distinct.size()));
                counts.distinct.push_back(std::move(counts.result));
                row.appendText(counts.distinct.back().text, counts.recent);
                return;
            }
        } else {
            m_evaluator->evaluate(value1, value2, counts.result);
            count(counts, counts.result, index, value1, value2);
        }
        // The next row's result is a text of its own: this one moves into its cell.
        row.appendText(std::move(counts.result.text));
    }

    void fold(Part &part, qint64 first, int rows) override
    {
        auto &counts = static_cast<Counts &>(part);
        for (const Counts::Failed &failed : counts.failed) {
            if (m_messages.size() < maxFailureMessages)
                m_messages.append(m_evaluator->failureMessage(failed.failure, failed.text, int(first + failed.index + 1)));
        }
        m_failures += counts.failures;
        m_successes += counts.successes;
        m_rows += rows;
        counts.failed.clear();
        counts.failures = 0;
        counts.successes = 0;
    }

    bool report(Transform &kind) const override
    {
        if (m_failures > 0) {
            QStringList lines = m_messages;
            if (m_failures > lines.size())
                lines.append(DerivedColumnSupport::othersLine(m_failures - lines.size()));
            for (const QString &line : qAsConst(lines))
                kind.addWarning(line);
            kind.addWarning(QString());
        }
        kind.setResultMessage(QStringLiteral("%1 calculations succeeded, %2 failed")
                                  .arg(formatInteger(m_successes, true), formatInteger(m_rows - m_successes, true)));
        return true;
    }

private:
    // The non-empty cells a value's date format is decided of.
    static constexpr int dateSampleSize = 50;
    // Results a part keeps by their key's text, at most.
    static constexpr size_t maxKeptResults = 1 << 14;

    // Whether value i is a column's.
    bool readsColumn(int i) const { return !m_values[i].isConstant && (i == 0 || m_binary); }

    // A row's result taken into its part's counts.
    void count(Counts &counts, const CalculateRowResult &result, int index, const CellView &value1,
               const CellView &value2) const
    {
        for (int f = 0; f < result.failureCount; ++f) {
            const CalculateFailure &failure = result.failures[f];
            if (counts.failures < maxFailureMessages)
                counts.failed.push_back({index, failure, (failure.value == 1 ? value2 : value1).toString()});
            ++counts.failures;
        }
        if (result.succeeded())
            ++counts.successes;
    }

    const int m_operation;
    const bool m_binary;
    const bool m_automaticName;
    const QString m_newName;
    CalculateValue m_values[2];
    int m_numbers[2] = {0, 0};
    int m_columns[2] = {0, 0};
    int m_key = -1;
    QString m_name;
    CellsWanted m_cellsWanted;
    std::unique_ptr<CalculateEvaluator> m_evaluator;
    QStringList m_messages;
    qint64 m_failures = 0;
    qint64 m_successes = 0;
    qint64 m_rows = 0;
};


std::shared_ptr<RowMaker> TransformCalculate::maker() const
{
    if (!hasParameters(parameterKeys))
        return nullptr;
    const auto option = [this](const char *key) { return parameter(key); };
    const int operation = calculateOperationFromName(option(key::Operation)->selectedText());
    const bool binary = isBinaryCalculateOperation(operation);
    CalculateValue values[2];
    int numbers[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        values[i].isConstant = option(i == 0 ? key::Type1 : key::Type2)->selectedIndex() != 0;
        values[i].constant = option(i == 0 ? key::Constant1 : key::Constant2)->stringValue();
        if (values[i].isConstant || (i == 1 && !binary))
            continue;
        const Parameter *column = parameter(i == 0 ? key::Column1 : key::Column2);
        numbers[i] = column->columnNumberAsRead();
    }
    return std::make_shared<Rows>(operation, values, numbers, option(key::AutoNewName)->boolValue(),
                                  option(key::NewName)->stringValue());
}

// Documents of version 67 and older named the date to Julian day operation "JulianDay".
void TransformCalculate::upgradeStoredOption(QString &key, QString &value, int version) const
{
    if (version <= 67 && key == QLatin1String("Operation") && percentDecode(value) == QLatin1String("JulianDay"))
        value = QStringLiteral("DateToJulianDay");
}
