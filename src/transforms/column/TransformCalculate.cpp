// TransformCalculate: a new column computed row by row from one or two values, each a column or a
// constant (the operations are in CalculateOperations). Date formats are decided before the rows;
// the rows are computed by ranges on the cores, a result met often handed out as one shared text;
// Rows makes each row's cell of the row alone.
#include "transforms/column/TransformCalculate.h"

#include "data/TextHelpers.h"
#include "data/Conversion.h"
#include "data/CountedText.h"
#include "data/Dataset.h"
#include "data/RowBuilder.h"
#include "data/TableAccess.h"
#include "data/TextIdentityCache.h"
#include "transform/DataNode.h"
#include "transform/NewColumnName.h"
#include "transform/Parameter.h"
#include "transform/RowMaker.h"
#include "transform/TransformSettings.h"
#include "transforms/column/CalculateOperations.h"
#include "transforms/support/SampleTable.h"
#include "transforms/support/DerivedColumnSupport.h"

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
// Keyed rows a part looks up before it judges whether its caches pay.
constexpr int trialLookups = 4096;
// Distinct texts of a date column read before the rows, at most; the rest are read in place.
constexpr int maxReadDates = 1 << 16;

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

// A distinct result a part hands out for many rows, apart from the result itself so that a row
// that takes it reads a few bytes kept together: its text's storage, handed out through counts
// raised a batch at a time (CountedText), and whether the result succeeded.
struct HandedResult
{
    QStringData *data;
    quint8 spare;
    // Not a static text: each copy takes a count.
    bool counted;
    bool succeeded;
};

HandedResult handedResult(const CalculateRowResult &result)
{
    QStringData *data = const_cast<QString &>(result.text).data_ptr();
    return HandedResult{data, 0, !data->ref.isStatic(), result.succeeded()};
}

// A copy of the result's text, which reads nothing of the text but every batch-th time.
QString handOut(HandedResult &handed)
{
    if (handed.counted) {
        if (handed.spare == 0) {
            handed.data->ref.atomic.fetchAndAddRelaxed(CountedText::batch);
            handed.spare = CountedText::batch;
        }
        --handed.spare;
    }
    return QString(QStringDataPtr{handed.data});
}

// Computes every row's result into a new last column of out, by ranges of rows on the cores;
// warns with the first failures. Returns how many rows succeeded.
qint64 calculateRows(Transform &kind, InputTable &table, int operation, bool binary,
                     CalculateValue values[2], const int columns[2], Dataset &out)
{
    const Dataset &input = table.table();
    const int rowCount = input.rowCount();
    qint64 successes = 0;
    QStringList formats = TransformSettings::dateFormats();
    values[0].dateFormat =
        valueDateFormat(input, values[0].isConstant, values[0].constant, columns[0], formats);
    // A second value is read as a date only beside a first one that is, with the first one's
    // format tried first.
    if (binary && !values[0].dateFormat.isEmpty()) {
        formats.prepend(values[0].dateFormat);
        values[1].dateFormat =
            valueDateFormat(input, values[1].isConstant, values[1].constant, columns[1], formats);
    }

    // A row's result depends only on the texts of its values, so when one value is a
    // constant the results are kept by the other value's text: a repeated text is computed
    // once. The caches stop growing at a bound, past which rows are simply computed. Ranges
    // of rows run on the cores, each part with caches of its own; the failures each part
    // lists are merged in row order after every block, so the messages are those of one
    // pass.
    const int keyValue = !binary || values[1].isConstant ? 0 : (values[0].isConstant ? 1 : -1);
    const int parts = DerivedColumnSupport::partCount(rowCount);
    const int maxCachedTexts = (1 << 18) / parts;
    struct Part
    {
        // The distinct results, found by the key's text or, before that, by its storage; a
        // row reads its result where it is kept rather than copying it.
        std::vector<CalculateRowResult> distinct;
        // The same results as handed out, by the same numbers.
        std::vector<HandedResult> handed;
        QHash<QString, int> cache;
        TextIdentityCache<int> cacheByStorage;
        DerivedColumnSupport::CellSharer sharer;
        QStringList messages;
        qint64 failures = 0;
        qint64 successes = 0;
        // Keys of mostly distinct texts (amounts, ids) would only fill the caches, and hashing a
        // text costs about what computing its row does: a part whose first keys mostly miss
        // computes its other rows without them.
        int lookups = 0;
        int hits = 0;
        bool caching = true;

        Part() = default;
        Part(const Part &) = delete;
        Part &operator=(const Part &) = delete;
        // The counts raised for copies not handed out go back while the results still hold
        // their texts, also when a run ends early.
        ~Part()
        {
            for (HandedResult &entry : handed) {
                if (entry.counted && entry.spare != 0)
                    entry.data->ref.atomic.fetchAndSubRelaxed(entry.spare);
            }
        }
    };
    std::vector<Part> partStates(static_cast<size_t>(parts));
    for (Part &part : partStates)
        part.cacheByStorage = TextIdentityCache<int>(maxCachedTexts);

    CalculateEvaluator readingEvaluator(operation, values[0], values[1]);
    // Reading a date looks up the time zone under a lock that threads would wait on, and every
    // part would read each date again: the distinct texts of a date column are read once, here,
    // on a few threads.
    // The dates are found by a cell's view: the texts the keys see are kept here while they are.
    QVector<QString> readDateTexts[2];
    QHash<CellView, QDate> readDates[2];
    for (int i = 0; i < 2; ++i) {
        if (values[i].isConstant || values[i].dateFormat.isEmpty() || (i == 1 && !binary))
            continue;
        readDateTexts[i] =
            DerivedColumnSupport::distinctTexts(input, {ColumnIndex(columns[i])}, maxReadDates / parts)
                .values()
                .toVector();
        const QVector<QString> &texts = readDateTexts[i];
        std::vector<QDate> dates(size_t(texts.size()));
        const QString &format = values[i].dateFormat;
        DerivedColumnSupport::forDateReads(texts.size(), [&](qint64 begin, qint64 end) {
            for (qint64 t = begin; t < end; ++t)
                dates[size_t(t)] = parseDate(texts.at(int(t)), format);
        });
        readDates[i].reserve(texts.size());
        for (int t = 0; t < texts.size(); ++t)
            readDates[i].insert(CellView::of(texts.at(t)), dates[size_t(t)]);
        readingEvaluator.setReadDates(i, &readDates[i]);
    }
    const CalculateEvaluator &evaluator = readingEvaluator;
    DerivedColumnSupport::ParallelColumnBuilder builder(table);
    QStringList messages;
    qint64 failures = 0;
    const QString &constant1 = values[0].constant;
    const QString &constant2 = values[1].constant;
    // One row of the evaluation, given its two values' cells.
    auto calculateRow = [&](Part &part, CalculateRowResult &result, int r, const CellView &v1, const CellView &v2) {
        const CalculateRowResult *rowResult = &result;
        bool cached = false;
        if (keyValue >= 0 && part.caching) {
            const CellView &key = keyValue == 0 ? v1 : v2;
            ++part.lookups;
            if (const int *known = part.cacheByStorage.find(key)) {
                ++part.hits;
                // A result met before: its handed record alone, unless it failed.
                HandedResult &handed = part.handed[size_t(*known)];
                if (!handed.succeeded) {
                    rowResult = &part.distinct[size_t(*known)];
                    cached = true;
                } else {
                    ++part.successes;
                    if (part.lookups == trialLookups && part.hits < trialLookups / 16) {
                        part.caching = false;
                        part.cache = QHash<QString, int>();
                        part.cacheByStorage.clear();
                    }
                    builder.set(r, handOut(handed));
                    return;
                }
            } else {
                // A text not met where it is held: looked up by its characters, as a QString (the
                // cell's own where it is held as one, else one made for the lookup and kept by a new
                // entry).
                int index = -1;
                key.withText([&](const QString &keyText) {
                    const auto found = part.cache.constFind(keyText);
                    if (found != part.cache.cend()) {
                        index = found.value();
                        ++part.hits;
                    } else {
                        evaluator.evaluate(v1, v2, result);
                        if (part.cache.size() < maxCachedTexts) {
                            // Interned once here, so that every later row shares the pooled
                            // text.
                            part.sharer.intern(result.text);
                            index = int(part.distinct.size());
                            part.distinct.push_back(result);
                            part.handed.push_back(handedResult(part.distinct.back()));
                            part.cache.insert(keyText, index);
                        }
                    }
                });
                if (index >= 0) {
                    part.cacheByStorage.insert(key, index);
                    rowResult = &part.distinct[size_t(index)];
                    cached = true;
                }
            }
            if (part.lookups == trialLookups && part.hits < trialLookups / 16) {
                // Rows already computed keep the results they point at: the results stay.
                part.caching = false;
                part.cache = QHash<QString, int>();
                part.cacheByStorage.clear();
            }
        } else {
            evaluator.evaluate(v1, v2, result);
        }
        if (rowResult->succeeded())
            ++part.successes;
        for (int f = 0; f < rowResult->failureCount; ++f) {
            const CalculateFailure &failure = rowResult->failures[f];
            if (part.failures < maxFailureMessages)
                part.messages.append(
                    evaluator.failureMessage(failure, (failure.value == 1 ? v2 : v1).toString(), r + 1));
            ++part.failures;
        }
        if (cached) {
            builder.set(r, rowResult->text);
            return;
        }
        // A result of this row alone is moved into its cell: the next row's result is a text of
        // its own, so a copy would only raise the text's count here and lower it again there.
        part.sharer.intern(result.text);
        builder.set(r, std::move(result.text));
    };
    auto calculateRange = [&](int begin, int end, int partIndex) {
        Part &part = partStates[size_t(partIndex)];
        CalculateRowResult result;
        for (int r = begin; r < end; ++r) {
            // The evaluator reads the cells through their views (their texts neither copied nor
            // their counts written) and the constants.
            const RowView row = rowView(input, RowIndex(r));
            const CellView value1 = values[0].isConstant ? CellView::of(constant1) : row.at(ColumnIndex(columns[0]));
            const CellView value2 =
                !binary || values[1].isConstant ? CellView::of(constant2) : row.at(ColumnIndex(columns[1]));
            calculateRow(part, result, r, value1, value2);
        }
    };
    DerivedColumnSupport::forRowBlocks(kind, rowCount, 0.0, 1.0, calculateRange, [&] {
        for (Part &part : partStates) {
            for (const QString &line : qAsConst(part.messages)) {
                if (messages.size() < maxFailureMessages)
                    messages.append(line);
            }
            failures += part.failures;
            successes += part.successes;
            part.messages.clear();
            part.failures = 0;
            part.successes = 0;
        }
    });
    partStates.clear();
    out = builder.finish();

    if (failures > 0) {
        if (failures > messages.size())
            messages.append(DerivedColumnSupport::othersLine(failures - messages.size()));
        for (const QString &line : qAsConst(messages))
            kind.addWarning(line);
        kind.addWarning(QString());
    }
    return successes;
}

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

Dataset TransformCalculate::execute(const QList<DataNode *> &inputs)
{
    Dataset out;
    if (inputs.size() != 1)
        return out;

    if (!hasParameters(parameterKeys)) {
        setResultMessage(QStringLiteral("%1 calculations succeeded, %2 failed")
                             .arg(formatInteger(0, true), formatInteger(0, true)));
        return out;
    }
    const bool automaticName = parameter(key::AutoNewName)->boolValue();
    const QString newName = parameter(key::NewName)->stringValue();
    const int operation = calculateOperationFromName(parameter(key::Operation)->selectedText());
    const bool binary = isBinaryCalculateOperation(operation);

    InputTable table(inputs.first());
    const Dataset &input = table.table();
    const int rowCount = input.rowCount();

    CalculateValue values[2];
    int columns[2] = {0, 0};
    bool columnMissing = false;
    for (int i = 0; i < 2; ++i) {
        values[i].isConstant = parameter(i == 0 ? key::Type1 : key::Type2)->selectedIndex() != 0;
        values[i].constant = parameter(i == 0 ? key::Constant1 : key::Constant2)->stringValue();
        const int number = parameter(i == 0 ? key::Column1 : key::Column2)->columnNumber();
        columns[i] = number >= 1 ? number - 1 : 0;
        if (!values[i].isConstant) {
            if (number < 1 || number > input.columnCount()) {
                if (i == 0 || binary)
                    columnMissing = true;
                continue;
            }
            values[i].columnName = input.columnName(ColumnIndex(columns[i]));
        }
    }

    qint64 successes = 0;
    if (columnMissing) {
        // Nothing is computed: the new column stays empty and unnamed.
        out = input;
        out.appendColumn();
    } else {
        successes = calculateRows(*this, table, operation, binary, values, columns, out);
        DerivedColumnSupport::nameLastColumn(
            out, automaticName ? automaticColumnName(operation, binary, values) : newName);
    }

    setResultMessage(QStringLiteral("%1 calculations succeeded, %2 failed")
                         .arg(formatInteger(successes, true),
                              formatInteger(rowCount - successes, true)));
    return out;
}

// The rows of a run whose values are columns named by number in the document (or constants):
// each row's cell is computed of its own texts, the failures counted by part and their first
// messages kept with the row's place in its part until the part's place is known.
class TransformCalculate::Rows : public RowMaker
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
        for (int i = 0; i < 2; ++i) {
            if (m_values[i].isConstant || (i == 1 && !m_binary))
                continue;
            // A column beyond the table leaves the new column empty for every row.
            if (m_numbers[i] > width)
                return false;
            m_columns[i] = m_numbers[i] - 1;
            m_values[i].columnName = names.at(m_columns[i]);
        }
        // The date formats, decided of the first rows as the whole table's run decides them:
        // only where the sample holds all the cells it reads.
        const Dataset first = sampleTable(sample, width);
        for (int i = 0; i < 2; ++i) {
            if (m_values[i].isConstant || (i == 1 && !m_binary))
                continue;
            int filled = 0;
            for (int r = 0; r < first.rowCount(); ++r)
                filled += cellView(first, RowIndex(r), m_columns[i]).isEmpty() ? 0 : 1;
            if (filled < dateSampleSize)
                return false;
        }
        QStringList formats = TransformSettings::dateFormats();
        m_values[0].dateFormat = valueDateFormat(first, m_values[0].isConstant, m_values[0].constant, m_columns[0], formats);
        if (m_binary && !m_values[0].dateFormat.isEmpty()) {
            formats.prepend(m_values[0].dateFormat);
            m_values[1].dateFormat =
                valueDateFormat(first, m_values[1].isConstant, m_values[1].constant, m_columns[1], formats);
        }
        m_evaluator = std::make_unique<CalculateEvaluator>(m_operation, m_values[0], m_values[1]);
        const QString name = m_automaticName ? automaticColumnName(m_operation, m_binary, m_values) : m_newName;
        names.append(name.isEmpty() ? QString::number(width + 1) : name);
        return true;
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
        CalculateRowResult &result = counts.result;
        m_evaluator->evaluate(value1, value2, result);
        for (int f = 0; f < result.failureCount; ++f) {
            const CalculateFailure &failure = result.failures[f];
            if (counts.failures < maxFailureMessages)
                counts.failed.push_back({index, failure, (failure.value == 1 ? value2 : value1).toString()});
            ++counts.failures;
        }
        if (result.succeeded())
            ++counts.successes;
        // The next row's result is a text of its own: this one moves into its cell.
        row.appendText(std::move(result.text));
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
        if (!kind.hasParameters(parameterKeys)
            || calculateOperationFromName(kind.parameter(key::Operation)->selectedText()) != m_operation)
            return false;
        for (int i = 0; i < 2; ++i) {
            if (!m_values[i].isConstant && (i == 0 || m_binary)
                && kind.parameter(i == 0 ? key::Column1 : key::Column2)->columnNumber() != m_columns[i] + 1)
                return false;
        }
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

    const int m_operation;
    const bool m_binary;
    const bool m_automaticName;
    const QString m_newName;
    CalculateValue m_values[2];
    int m_numbers[2] = {0, 0};
    int m_columns[2] = {0, 0};
    std::unique_ptr<CalculateEvaluator> m_evaluator;
    QStringList m_messages;
    qint64 m_failures = 0;
    qint64 m_successes = 0;
    qint64 m_rows = 0;
};

std::shared_ptr<RowMaker> TransformCalculate::rowMaker(const DataNode *) const
{
    if (!hasParameters(parameterKeys))
        return nullptr;
    const auto option = [this](const char *key) { return settledOption(key); };
    const int operation = calculateOperationFromName(option(key::Operation)->selectedText());
    const bool binary = isBinaryCalculateOperation(operation);
    CalculateValue values[2];
    int numbers[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        values[i].isConstant = option(i == 0 ? key::Type1 : key::Type2)->selectedIndex() != 0;
        values[i].constant = option(i == 0 ? key::Constant1 : key::Constant2)->stringValue();
        if (values[i].isConstant || (i == 1 && !binary))
            continue;
        // Columns still named by the document's numbers: the table's columns are known only
        // once it is read.
        numbers[i] = parameter(i == 0 ? key::Column1 : key::Column2)->pendingColumnNumber();
        if (numbers[i] < 1)
            return nullptr;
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
