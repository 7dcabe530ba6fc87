// TransformIf: a new column holding, in each row, the result of the first IF / ELSE IF branch whose
// tests all hold, else the ELSE text. The tests and results that name columns are expanded row by
// row; IfRows makes each row's cell of the row alone, over a held table as over rows being read.
#include "transforms/column/TransformIf.h"

#include "data/ColumnReferences.h"
#include "data/Conversion.h"
#include "data/Dataset.h"
#include "data/RowBuilder.h"
#include "data/TableAccess.h"
#include "transform/DataNode.h"
#include "transform/FilterOperator.h"
#include "transform/IfTable.h"
#include "transform/Parameter.h"
#include "transform/RowMaker.h"
#include "transform/TransformSettings.h"
#include "transforms/ColumnsOfInput.h"
#include "transforms/support/SampleTable.h"
#include "transforms/support/DerivedColumnSupport.h"
#include "transforms/support/FormatSupport.h"

#include <QLocale>

#include <vector>

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char NewName[] = "New_Name";
constexpr char If[] = "If";
constexpr char CaseSensitive[] = "Case_Sensitive";
} // namespace key

// Whether the text names a column ("$(key)"): only such texts are expanded row by row, the others
// are the same for every row.
bool refersToColumns(const QString &text)
{
    return text.contains(QLatin1String("$("));
}

// Which of the table's texts are expanded row by row: each branch's tests' values, then its
// result, the tests of a branch first.
struct ReferringTexts
{
    explicit ReferringTexts(const IfTable &table)
    {
        for (const IfBranch &branch : table.branches) {
            firstTest.push_back(int(testRefers.size()));
            for (const Condition &test : branch.tests)
                testRefers.push_back(refersToColumns(test.value));
            resultRefers.push_back(refersToColumns(branch.result));
        }
        elseRefers = refersToColumns(table.elseValue);
    }
    std::vector<char> testRefers;
    std::vector<int> firstTest;
    std::vector<char> resultRefers;
    bool elseRefers = false;
};

// The table with texts in storage of their own: every test and value is copied for every row, and
// threads that each hold their own copy share no count of references.
IfTable ownTable(const IfTable &table)
{
    IfTable own;
    for (const IfBranch &branch : table.branches) {
        IfBranch copy = branch;
        copy.result = DerivedColumnSupport::ownCopy(branch.result);
        for (Condition &test : copy.tests)
            test.value = DerivedColumnSupport::ownCopy(test.value);
        own.branches.append(copy);
    }
    own.elseValue = DerivedColumnSupport::ownCopy(table.elseValue);
    return own;
}

QString matchesMessage(qint64 rows, qint64 elses)
{
    return QStringLiteral("%1 match(es) IF/ELSE IF, %2 match(es) ELSE")
        .arg(formatInteger(rows - elses, true), formatInteger(elses, true));
}

// Whether the test's outcome may depend on its column's date format: an ordering or equality
// whose comparison text names a column or reads as a date in one of the formats a column's
// format is found among (a text no format reads never compares as a date).
bool comparesDates(const Condition &test, const QStringList &dateFormats)
{
    switch (filterOperatorFromInt(test.op)) {
    case FilterOperator::EqualTo:
    case FilterOperator::NotEqualTo:
    case FilterOperator::GreaterThan:
    case FilterOperator::LessThan:
    case FilterOperator::GreaterThanOrEqual:
    case FilterOperator::LessThanOrEqual:
        break;
    default:
        return false;
    }
    if (refersToColumns(test.value))
        return true;
    for (const QString &format : dateFormats) {
        if (parseDate(test.value, format).isValid())
            return true;
    }
    return false;
}

// The rows of a run: each row's new cell made of the row alone. The date formats of the columns
// whose format decides a test are found in the first rows, as of the table's first non-empty cells
// of those columns, where those rows hold all the cells that reads (else the rows holding them
// would do: cellsWanted); the branch each row takes is counted by part.
class IfRows : public RowMaker
{
public:
    IfRows(const Parameter &table, const QString &name, bool caseSensitive)
        : m_option(table.clone()), m_name(name), m_caseSensitive(caseSensitive)
    {
    }

    bool start(QStringList &names, const QList<QStringList> &sample) override
    {
        const int width = names.size();
        m_cellsWanted = CellsWanted();
        m_positions.clear();
        m_formats.clear();
        // Tests still naming their columns by the document's numbers read against the columns as
        // the input will number them once read (and so on when started again); others name the
        // input's columns.
        m_asRead = m_asRead || m_option->hasPending();
        {
            const OptionAgainstInput settled(*m_option, width);
            m_table = m_option->ifTableValue();
        }
        names.append(m_name.isEmpty() ? QString::number(width + 1) : m_name);
        if (m_table.isDefault())
            return true;

        // The first rows as a table named as the input, for its references and date formats.
        Dataset first = sampleTable(sample, width);
        first.setHeader(names.mid(0, width));
        m_references = ColumnReferences(first.columnNameIndex());

        const QStringList dateFormats = TransformSettings::dateFormats();
        std::vector<char> needsFormat(size_t(width), 0);
        for (const IfBranch &branch : qAsConst(m_table.branches)) {
            for (const Condition &test : branch.tests) {
                const int position = m_asRead ? positionOf(test, width) : positionRead(test, width);
                m_positions.push_back(position);
                if (position == noColumn || !comparesDates(test, dateFormats))
                    continue;
                if (position == anyColumn)
                    std::fill(needsFormat.begin(), needsFormat.end(), 1);
                else
                    needsFormat[size_t(position)] = 1;
            }
        }
        m_formats.resize(size_t(width));
        bool wantsCells = false;
        for (int c = 0; c < width; ++c) {
            if (!needsFormat[size_t(c)])
                continue;
            m_cellsWanted.columns.append(c);
            int filled = 0;
            for (int r = 0; r < first.rowCount(); ++r)
                filled += cellView(first, RowIndex(r), c).isEmpty() ? 0 : 1;
            // A column's format is read of its first non-empty cells: some may lie beyond the
            // first rows.
            if (filled < dateSampleSize && !sampleWhole())
                wantsCells = true;
            QString format;
            if (first.detectDateFormat(ColumnIndex(c), dateFormats, &format, dateSampleSize))
                m_formats[size_t(c)] = format;
        }
        if (wantsCells) {
            m_cellsWanted.count = dateSampleSize;
            return false;
        }
        m_cellsWanted = CellsWanted();
        m_referring = std::make_unique<ReferringTexts>(m_table);
        return true;
    }

    CellsWanted cellsWanted() const override { return m_cellsWanted; }

    bool mayWantCells() const override
    {
        // Tests still naming their columns by the document's numbers are read only against the
        // input's width: any of them may compare dates.
        if (m_option->hasPending())
            return true;
        const IfTable table = m_option->ifTableValue();
        const QStringList dateFormats = TransformSettings::dateFormats();
        for (const IfBranch &branch : table.branches) {
            for (const Condition &test : branch.tests) {
                if (comparesDates(test, dateFormats))
                    return true;
            }
        }
        return false;
    }

    class Counts : public Part
    {
    public:
        explicit Counts(const IfTable &table) : table(ownTable(table)) {}
        // Texts of its own, so that the threads share no count of references; a locale of its
        // own spares each thread the lock behind every QLocale().
        const IfTable table;
        const QLocale locale;
        // The slots the part's values took lately: a value without references, the same text for
        // many rows, is stored once.
        RecentTextSlots recent;
        qint64 elses = 0;
    };

    std::unique_ptr<Part> part() const override { return std::make_unique<Counts>(m_table); }

    void make(RowEditor row, int, Part &part) const override
    {
        auto &counts = static_cast<Counts &>(part);
        if (m_table.isDefault()) {
            row.appendText(QString());
            return;
        }
        const RowView cells = row.view();
        const IfTable &table = counts.table;
        const int elseBranch = table.branches.size();
        int branch = 0;
        const int *position = m_positions.data();
        const char *refers = m_referring->testRefers.data();
        QString expandedText;
        for (; branch < elseBranch; ++branch) {
            const IfBranch &tests = table.branches.at(branch);
            bool holds = !tests.tests.isEmpty();
            for (const Condition &test : tests.tests) {
                const int column = *position++;
                const bool expands = *refers++ != 0;
                if (!holds)
                    continue;
                if (expands)
                    expandedText = m_references.expand(cells, test.value);
                const QString &expanded = expands ? expandedText : test.value;
                const auto compare = [&](int c) {
                    return evaluateComparisonInLocale(test.op, cells.at(c), expanded, m_formats[size_t(c)],
                                                      m_formats[size_t(c)], m_caseSensitive, counts.locale);
                };
                if (column == anyColumn) {
                    holds = false;
                    const int count = std::min(int(m_formats.size()), cells.size());
                    for (int c = 0; c < count && !holds; ++c)
                        holds = compare(c);
                } else {
                    holds = column != noColumn && column < cells.size() && compare(column);
                }
            }
            if (holds)
                break;
        }
        const bool isElse = branch == elseBranch;
        counts.elses += isElse ? 1 : 0;
        const QString &value = isElse ? table.elseValue : table.branches.at(branch).result;
        if (isElse ? m_referring->elseRefers : m_referring->resultRefers[size_t(branch)])
            row.appendText(m_references.expand(cells, value));
        else
            row.appendText(value, counts.recent);
    }

    void fold(Part &part, qint64, int rows) override
    {
        m_elses += std::exchange(static_cast<Counts &>(part).elses, 0);
        m_rows += rows;
    }

    bool report(Transform &kind) const override
    {
        // The typed comparisons' caches are emptied at the end of the work.
        clearComparisonCaches();
        kind.setResultMessage(m_table.isDefault() ? QStringLiteral("THEN and ELSE empty")
                                                  : matchesMessage(m_rows, m_elses));
        return true;
    }

private:
    // The non-empty cells a column's date format is found of.
    static constexpr int dateSampleSize = 50;
    static constexpr int anyColumn = -1;
    static constexpr int noColumn = -2;

    // The position of the test's column in a row this wide, anyColumn or noColumn.
    static int positionOf(const Condition &test, int width)
    {
        if (test.column.isNull())
            return anyColumn;
        const int position = positionInInput(test.column, 1, width);
        return position < 0 ? noColumn : position;
    }
    // The same for a test naming a column of the input as the option reads it.
    int positionRead(const Condition &test, int width) const
    {
        if (test.column.isNull())
            return anyColumn;
        const int number = m_option->columnNumberOf(test.column);
        return number >= 1 && number <= width ? number - 1 : noColumn;
    }

    const std::unique_ptr<Parameter> m_option;
    const QString m_name;
    const bool m_caseSensitive;
    IfTable m_table;
    bool m_asRead = false;
    ColumnReferences m_references;
    std::unique_ptr<ReferringTexts> m_referring;
    // By test, branch after branch: its column's position.
    std::vector<int> m_positions;
    // By column: its date format where a test's outcome may depend on it.
    std::vector<QString> m_formats;
    CellsWanted m_cellsWanted;
    qint64 m_elses = 0;
    qint64 m_rows = 0;
};

} // namespace

QSet<QString> TransformIf::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"if", "then", "else", "conditional", "branch", "and", "or", "equals",
                             "less", "greater", "than", "not", "regular", "regex", "sumif",
                             "countif"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformIf::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);

    auto *name = new Parameter(ParameterKind::Text, QLatin1String(key::NewName),
                               QStringLiteral("New column name"), displayName());
    name->setToolTip(QStringLiteral("The name for the new column."));
    addParameter(name);

    addParameter(new Parameter(ParameterKind::IfTable, QLatin1String(key::If), QStringLiteral("If"),
                               inputs.isEmpty() ? nullptr : inputs.first()));

    auto *caseSensitive = new Parameter(ParameterKind::Bool, QLatin1String(key::CaseSensitive),
                                        QStringLiteral("case sensitive"), true);
    caseSensitive->setToolTip(QStringLiteral("Check for case sensitive text matching."));
    applySavedDefault(useSavedDefaults, caseSensitive);
    addParameter(caseSensitive);
}


std::shared_ptr<RowMaker> TransformIf::maker() const
{
    const Parameter *table = parameter(key::If);
    const Parameter *name = parameter(key::NewName);
    const Parameter *caseSensitive = parameter(key::CaseSensitive);
    if (!table || !name || !caseSensitive)
        return nullptr;
    return std::make_shared<IfRows>(*table, name->stringValue(), caseSensitive->boolValue());
}
