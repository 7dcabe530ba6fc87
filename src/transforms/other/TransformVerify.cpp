// TransformVerify: the input checked against dataset and column rules and passed on. The run's
// totals, the tally of each column's checks and the report, whose lines are made from the rules
// and their counts only when read (rules may number millions); then the filter by severity and the
// fails the data view shows. VerifiedRows checks each row as it is read where the rules allow.
#include "transforms/other/TransformVerify.h"

#include "data/Conversion.h"
#include "data/Dataset.h"
#include "data/RowBuilder.h"
#include "data/TableAccess.h"
#include "settings/Settings.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"
#include "transform/RowMaker.h"
#include "transform/VerifyRules.h"
#include "transforms/ColumnsOfInput.h"
#include "transforms/other/VerifyCheckSink.h"
#include "transforms/support/SampleTable.h"
#include "transforms/other/VerifyColumnChecks.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QVector>

#include <algorithm>
#include <array>
#include <limits>
#include <memory>

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char Rules[] = "Rules";
constexpr char KeepRemoveRows[] = "Keep_Remove_rows";
constexpr char CaseSensitive[] = "Case_Sensitive";
constexpr char NoFail[] = "No_Fail";
constexpr char NoInfo[] = "No_Info";
constexpr char NoWarning[] = "No_Warning";
constexpr char NoError[] = "No_Error";
} // namespace key

enum Severity { Information = 0, Warning = 1, Error = 2 };

// Bits of a row's fails: any fail, then one bit per severity.
enum RowFlag : quint8 { AnyFail = 1, InformationFail = 2, WarningFail = 4, ErrorFail = 8 };

enum DatasetRuleKind {
    NoDuplicateColumnNames = 0,
    MinimumColumns = 1,
    MaximumColumns = 2,
    MinimumRows = 3,
    MaximumRows = 4,
    NoEmptyRows = 5,
};

const int validDateInFormatKind = 3;
const int dateColumnType = 4;
const int firstRowsShown = 5;
// Column rule kinds below this are kept in arrays rather than looked up (every known kind is).
constexpr int kindSlots = 64;

// Severities outside the three known ones count, and are named, as Information.
int severityIndex(int severity)
{
    return severity == Warning || severity == Error ? severity : Information;
}

quint8 severityFlag(int severity)
{
    switch (severityIndex(severity)) {
    case Error:
        return ErrorFail;
    case Warning:
        return WarningFail;
    default:
        return InformationFail;
    }
}

// Fails in a row on one cell: count kinds from first on in RunTotals::cellFailKinds.
struct CellFailRun
{
    int row;
    int column;
    int first;
    int count;
};

struct ColumnKindFail
{
    int column;
    int kind;
};

struct RowKindFail
{
    int row;
    int kind;
};

// The state of one run, shared by the dataset and column steps.
struct RunTotals
{
    qint64 failTotals[3] = {0, 0, 0};
    QMap<int, qint64> datasetRuleCounts;
    QMap<int, qint64> columnRuleCounts;
    QVector<quint8> rowFlags;
    QSet<int> columnsWithFails;
    QVector<RowKindFail> datasetRowFails;
    QVector<ColumnKindFail> datasetColumnFails;
    QVector<ColumnKindFail> columnRuleColumnFails;
    // The kinds of the rules that failed on cells, in the order they failed, and the runs of them
    // that fell on one cell.
    RuleKindList cellFailKinds;
    QVector<CellFailRun> cellFailRuns;

    void markRow(int row, int severity) { rowFlags[row] |= quint8(AnyFail | severityFlag(severity)); }

    void addCellFail(int row, int column, int kind)
    {
        if (cellFailRuns.isEmpty() || cellFailRuns.last().row != row || cellFailRuns.last().column != column)
            cellFailRuns.append({row, column, cellFailKinds.size(), 0});
        cellFailKinds.append(kind);
        ++cellFailRuns.last().count;
    }
};

// What the checks of one column found: its fails by severity and by kind, the first rows each
// kind failed on, and the details of its whole-column fails.
struct ColumnOutcome
{
    qint64 failsBySeverity[3] = {0, 0, 0};
    QHash<int, qint64> countsByKind;
    QHash<int, QList<RowIndex>> firstRows;
    QHash<int, QString> details;
};

// Adds the fails counted by rule of a column's rules to its outcome and to the run's totals.
void addRuleFails(const QList<VerifyRule> &rules, int column, const QVector<qint64> &ruleFails,
                  ColumnOutcome &outcome, RunTotals &totals)
{
    for (int rule = 0; rule < rules.size(); ++rule) {
        const qint64 n = ruleFails.at(rule);
        if (n == 0)
            continue;
        totals.columnsWithFails.insert(column);
        const VerifyRule &r = rules.at(rule);
        outcome.countsByKind[r.kind] += n;
        totals.columnRuleCounts[r.kind] += n;
        outcome.failsBySeverity[severityIndex(r.severity)] += n;
        totals.failTotals[severityIndex(r.severity)] += n;
    }
}

// Counts and notes what the checks of one column find.
class ColumnTally : public VerifyCheckSink, public ColumnOutcome
{
public:
    ColumnTally(const QList<VerifyRule> &rules, int column, RunTotals &totals)
        : m_rules(rules), m_column(column), m_totals(totals), m_ruleFails(rules.size(), 0)
    {
        m_kinds.reserve(rules.size());
        m_rowFlags.reserve(rules.size());
        for (const VerifyRule &rule : rules) {
            m_kinds.append(rule.kind);
            m_rowFlags.append(quint8(AnyFail | severityFlag(rule.severity)));
        }
    }

    // Adds the fails counted per rule to the counts by kind and severity, once the checks ran:
    // a column may carry a great many rules, and a fail is then only a counter to raise.
    void finish()
    {
        addRuleFails(m_rules, m_column, m_ruleFails, *this, m_totals);
        m_ruleFails.fill(0);
    }

    void cellFail(int rule, int row) override
    {
        ++m_ruleFails[rule];
        m_totals.rowFlags[row] |= m_rowFlags.at(rule);
        noteFirstRow(m_kinds.at(rule), row);
        m_totals.addCellFail(row, m_column, m_kinds.at(rule));
    }

    // A row's fails of a great many rules come at once: they are one run of the cell's kinds.
    void cellFails(int row, const quint64 *bits, int words) override
    {
        quint8 flags = 0;
        RuleKindList &kinds = m_totals.cellFailKinds;
        const int first = kinds.size();
        for (int w = 0; w < words; ++w) {
            for (quint64 set = bits[w]; set != 0; set &= set - 1) {
                const int rule = w * 64 + int(qCountTrailingZeroBits(set));
                const int kind = m_kinds.at(rule);
                ++m_ruleFails[rule];
                flags |= m_rowFlags.at(rule);
                noteFirstRow(kind, row);
                kinds.append(kind);
            }
        }
        if (kinds.size() == first)
            return;
        m_totals.rowFlags[row] |= flags;
        m_totals.cellFailRuns.append({row, m_column, first, kinds.size() - first});
    }

    void markedRow(int rule, int row) override
    {
        noteFirstRow(m_kinds.at(rule), row);
        m_totals.rowFlags[row] |= m_rowFlags.at(rule);
        m_totals.addCellFail(row, m_column, m_kinds.at(rule));
    }

    // Progress of the checks goes to the kind, from `from` to `from + share` over the rows.
    void reportTo(Transform &kind, double from, double share)
    {
        m_kind = &kind;
        m_from = from;
        m_share = share;
    }
    void rowsChecked(int row, int rows) override
    {
        if (m_kind && rows > 0)
            m_kind->reportProgress(m_from + m_share * double(row) / double(rows));
    }

    void columnFail(int rule, qint64 n, const QString &detail) override
    {
        const VerifyRule &r = m_rules.at(rule);
        m_ruleFails[rule] += n;
        m_totals.columnRuleColumnFails.append({m_column, r.kind});
        if (!detail.isEmpty())
            details[r.kind] = detail;
    }

private:
    void noteFirstRow(int kind, int row)
    {
        // Most fails come after their kind's first rows are known: those need no look-up.
        const bool slotted = kind >= 0 && kind < kindSlots;
        if (slotted && m_rowsNoted[size_t(kind)] >= firstRowsShown)
            return;
        QList<RowIndex> &rows = firstRows[kind];
        if (rows.size() < firstRowsShown) {
            rows.append(RowIndex(row));
            if (slotted)
                ++m_rowsNoted[size_t(kind)];
        }
    }

    const QList<VerifyRule> &m_rules;
    int m_column;
    RunTotals &m_totals;
    Transform *m_kind = nullptr;
    double m_from = 0;
    double m_share = 0;
    QVector<qint64> m_ruleFails;
    // Each rule's kind, and the bits its fail sets on the row.
    QVector<int> m_kinds;
    QVector<quint8> m_rowFlags;
    std::array<int, kindSlots> m_rowsNoted{};
};

QString plainNumber(qint64 value)
{
    return QString::number(value);
}

// The fails of a dataset rule that looks at the table's shape alone: its names (where it has a
// header), its columns and its rows; the detail text is returned. Columns of repeated names go to
// columnFails.
qint64 shapeRuleFails(const VerifyRule &rule, bool hasHeader, const QStringList &names, int columns, qint64 rows,
                      bool caseSensitive, QVector<ColumnKindFail> &columnFails, QString *detail)
{
    switch (rule.kind) {
    case NoDuplicateColumnNames: {
        if (!hasHeader)
            return 0;
        QStringList keys;
        QMap<QString, int> counts;
        for (const QString &name : names) {
            keys.append(caseSensitive ? name : name.toLower());
            ++counts[keys.last()];
        }
        qint64 fails = 0;
        for (int c = 0; c < keys.size(); ++c) {
            if (counts.value(keys.at(c)) > 1) {
                ++fails;
                columnFails.append({c, rule.kind});
            }
        }
        QStringList parts;
        for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
            if (it.value() > 1)
                parts.append(QStringLiteral("'%1'x%2").arg(it.key(), QString::number(it.value())));
        *detail = parts.join(QLatin1Char(','));
        return fails;
    }
    case MinimumColumns:
    case MaximumColumns: {
        const bool fails = rule.kind == MinimumColumns ? columns < rule.intValue() : columns > rule.intValue();
        if (!fails)
            return 0;
        *detail = QStringLiteral("%1 column(s)").arg(columns);
        return 1;
    }
    case MinimumRows:
    case MaximumRows: {
        const bool fails = rule.kind == MinimumRows ? rows < rule.intValue() : rows > rule.intValue();
        if (!fails)
            return 0;
        *detail = QStringLiteral("%1 row(s)").arg(rows);
        return 1;
    }
    default:
        return 0;
    }
}

// The detail of the empty rows found: the first of them, and how many more.
QString emptyRowsDetail(const QList<RowIndex> &first, qint64 fails)
{
    return QStringLiteral("input row(s)=%1").arg(TransformVerify::formatRowNumbers(first, fails));
}

// The dataset rule's check: fails are counted by the caller; the detail text is returned.
qint64 runDatasetRule(const VerifyRule &rule, const Dataset &data, bool caseSensitive,
                      RunTotals &totals, QString *detail)
{
    switch (rule.kind) {
    case NoEmptyRows: {
        qint64 fails = 0;
        QList<RowIndex> first;
        for (int r = 0; r < data.rowCount(); ++r) {
            if (!data.isRowEmptyAt(r))
                continue;
            ++fails;
            totals.markRow(r, rule.severity);
            totals.datasetRowFails.append({r, rule.kind});
            if (first.size() < firstRowsShown)
                first.append(RowIndex(r));
        }
        if (fails > 0)
            *detail = emptyRowsDetail(first, fails);
        return fails;
    }
    default:
        return shapeRuleFails(rule, data.hasHeader(), data.hasHeader() ? data.columnNames() : QStringList(),
                              data.columnCount(), data.rowCount(), caseSensitive, totals.datasetColumnFails,
                              detail);
    }
}

// Rules of one kind on a column share their name, count, first rows and detail: only the value and
// the severity differ, and a column may carry a great many rules.
struct KindText
{
    qint64 count = 0;
    QString head;
    QString countText;
    QString tail;
};

// What the lines of one column with rules are made from.
struct ColumnReport
{
    // Said before the column's checks ran.
    QStringList leadingWarnings;
    QString columnLine;
    QString failsLine;
    QList<VerifyRule> rules;
    QHash<int, KindText> kindTexts;
    // Whether a rule of severity Error or Warning failed, which lists the column in the warnings.
    bool failedWarningRule = false;

    QString ruleLine(const VerifyRule &rule) const
    {
        const KindText &kindText = *kindTexts.constFind(rule.kind);
        const VerifyValueKind valueKind = VerifyRules::columnRuleValueKind(rule.kind);
        const QString valueText = valueKind != VerifyValueKind::None ? rule.columnValueText() : QString();
        const QString severityName = VerifyRules::severityName(rule.severity);
        // Made in one piece: a column may carry a great many rules, each with its line.
        QString line;
        line.reserve(kindText.head.size() + valueText.size() + 3 + kindText.countText.size()
                     + severityName.size() + kindText.tail.size());
        line += kindText.head;
        if (valueKind != VerifyValueKind::None) {
            line += QLatin1String(" '");
            line += valueText;
            line += QLatin1Char('\'');
        }
        line += kindText.countText;
        line += severityName;
        line += kindText.tail;
        return line;
    }

    // The lines of the failed rules of one severity.
    void appendFailLines(QStringList &lines, int severity) const
    {
        for (const VerifyRule &rule : rules) {
            if (rule.severity == severity && kindTexts.constFind(rule.kind)->count > 0)
                lines.append(ruleLine(rule));
        }
    }
};

// The run's report. A line per rule would be kept for every rule of the run, and rules may number
// millions: those lines are made from the rules and their counts when the messages are read.
class VerifyReport : public MadeMessages
{
public:
    // The summary and the dataset rules' lines, through the blank line after them.
    QStringList infoHead;
    QStringList datasetWarnings;
    QVector<ColumnReport> columns;

    QStringList infoMessages() const override
    {
        QStringList lines = infoHead;
        for (const ColumnReport &column : columns) {
            lines.append(column.columnLine);
            if (column.rules.isEmpty())
                continue;
            lines.append(column.failsLine);
            for (const VerifyRule &rule : column.rules)
                lines.append(column.ruleLine(rule));
        }
        return lines;
    }

    QStringList warnings() const override
    {
        QStringList lines = datasetWarnings;
        for (const ColumnReport &column : columns) {
            lines.append(column.leadingWarnings);
            if (!column.failedWarningRule)
                continue;
            lines.append(column.columnLine);
            column.appendFailLines(lines, Error);
            column.appendFailLines(lines, Warning);
        }
        return lines;
    }

    bool hasInfoMessages() const override { return !infoHead.isEmpty() || !columns.isEmpty(); }

    bool hasWarnings() const override
    {
        return !datasetWarnings.isEmpty()
               || std::any_of(columns.cbegin(), columns.cend(), [](const ColumnReport &column) {
                      return !column.leadingWarnings.isEmpty() || column.failedWarningRule;
                  });
    }
};

QString countsText(const qint64 totals[3], const QString &separator)
{
    QStringList parts;
    if (totals[Error] > 0)
        parts.append(QStringLiteral("%1 error").arg(formatInteger(totals[Error], true)));
    if (totals[Warning] > 0)
        parts.append(QStringLiteral("%1 warning").arg(formatInteger(totals[Warning], true)));
    if (totals[Information] > 0)
        parts.append(QStringLiteral("%1 information").arg(formatInteger(totals[Information], true)));
    return parts.join(separator);
}

} // namespace

QSet<QString> TransformVerify::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"verify", "verifies", "validates", "asserts", "expects", "checks"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformVerify::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    DataNode *source = inputs.isEmpty() ? nullptr : inputs.first();

    auto *rules = new Parameter(ParameterKind::VerifyRules, QLatin1String(key::Rules),
                                QStringLiteral("Verify rules"), source);
    rules->setValue(verifyRulesToVariant(VerifyRules()));
    rules->setToolTip(QStringLiteral("The verification rules."));
    addParameter(rules);

    auto *caseSensitive = new Parameter(ParameterKind::Bool, QLatin1String(key::CaseSensitive),
                                        QStringLiteral("case sensitive"), true);
    caseSensitive->setToolTip(QStringLiteral(
        "Check for case sensitive text matching.\nOnly applies to some rules. Hover over a rule or "
        "see the documentation for more details."));
    applySavedDefault(useSavedDefaults, caseSensitive);
    addParameter(caseSensitive);

    const QStringList filters = {QStringLiteral("Keep all rows"), QStringLiteral("Keep rows with:"),
                                 QStringLiteral("Remove rows with:")};
    auto *filter = new Parameter(ParameterKind::Selection, QLatin1String(key::KeepRemoveRows),
                                 QStringLiteral("Filter"), filters.first(), filters);
    filter->setToolTip(QStringLiteral("Whether to keep or remove rows based on fail severity."));
    applySavedDefault(useSavedDefaults, filter);
    addParameter(filter);

    const struct {
        const char *key;
        const char *label;
        const char *toolTip;
    } boxes[] = {
        {"No_Fail", "no fails", "Check to keep or remove rows with no verification fails."},
        {"No_Info", "Information fails",
         "Check to keep or remove rows with no 'Information' verification fails."},
        {"No_Warning", "Warning fails",
         "Check to keep or remove rows with no 'Warning' verification fails."},
        {"No_Error", "Error fails", "Check to keep or remove rows with no 'Error' verification fails."},
    };
    for (const auto &box : boxes) {
        auto *check = new Parameter(ParameterKind::Bool, QLatin1String(box.key),
                                    QLatin1String(box.label), true);
        check->setToolTip(QLatin1String(box.toolTip));
        applySavedDefault(useSavedDefaults, check);
        addParameter(check);
    }
}

bool TransformVerify::usesDateFormats() const
{
    const Parameter *rulesParameter = parameter(key::Rules);
    if (!rulesParameter)
        return false;
    const VerifyRules rules = rulesParameter->verifyRulesValue();
    const QList<ColumnId> columns = rules.columns();
    for (const ColumnId &column : columns)
        if (rules.columnType(column) == dateColumnType)
            return true;
    return false;
}

QList<EnabledOption> TransformVerify::parameterEnabledStates() const
{
    const Parameter *filter = parameter(key::KeepRemoveRows);
    if (!filter)
        return {};
    const int enabled = filter->selectedIndex() != 0 ? 1 : 0;
    return {{QLatin1String(key::NoFail), enabled},
            {QLatin1String(key::NoInfo), enabled},
            {QLatin1String(key::NoWarning), enabled},
            {QLatin1String(key::NoError), enabled}};
}

QString TransformVerify::formatRowNumbers(const QList<RowIndex> &rows, qint64 total)
{
    QStringList numbers;
    for (const RowIndex row : rows)
        numbers.append(QString::number(qint64(row.value()) + 1));
    QString text = numbers.join(QLatin1Char(','));
    if (total > rows.size())
        text += QStringLiteral("%1+%2 more").arg(QChar(0x2026)).arg(total - rows.size());
    return text;
}

namespace {

// What the enabled dataset rules found, each rule's fails and detail in the order of the rules:
// a line each in the information, and the lines of failed error and warning rules in the warnings.
void describeDatasetRules(const QList<VerifyRule> &datasetRules, const QVector<qint64> &ruleFails,
                          const QStringList &details, RunTotals &totals, QStringList &info, QStringList &warnings)
{
    info.append(QStringLiteral("Dataset [%1 rule(s) active]").arg(datasetRules.size()));
    QStringList datasetErrorLines;
    QStringList datasetWarningLines;
    for (int r = 0; r < datasetRules.size(); ++r) {
        const VerifyRule &rule = datasetRules.at(r);
        const QString &detail = details.at(r);
        const qint64 fails = ruleFails.at(r);
        totals.datasetRuleCounts[rule.kind] += fails;
        totals.failTotals[severityIndex(rule.severity)] += fails;

        QString line = QStringLiteral("Dataset rule: %1").arg(VerifyRules::datasetRuleName(rule.kind, true));
        if (rule.kind >= MinimumColumns && rule.kind <= MaximumRows)
            line += QStringLiteral(" '%1'").arg(rule.datasetValueText());
        line += QStringLiteral(", %1 %2 fail(s)")
                    .arg(plainNumber(totals.datasetRuleCounts.value(rule.kind)),
                         VerifyRules::severityName(rule.severity));
        if (!detail.isEmpty())
            line += QStringLiteral(" (%1)").arg(detail);
        info.append(line);
        if (fails > 0) {
            if (rule.severity == Error)
                datasetErrorLines.append(line);
            else if (rule.severity == Warning)
                datasetWarningLines.append(line);
        }
    }
    info.append(QString());
    warnings.append(datasetErrorLines);
    warnings.append(datasetWarningLines);
}

// Runs the enabled dataset rules on the table and describes them.
void runDatasetRules(const VerifyRules &rules, const Dataset &out, bool caseSensitive, RunTotals &totals,
                     QStringList &info, QStringList &warnings)
{
    const QList<VerifyRule> datasetRules = rules.enabledDatasetRules();
    QVector<qint64> fails;
    QStringList details;
    for (const VerifyRule &rule : datasetRules) {
        details.append(QString());
        fails.append(runDatasetRule(rule, out, caseSensitive, totals, &details.last()));
    }
    describeDatasetRules(datasetRules, fails, details, totals, info, warnings);
}

// The date format a column's rules read its values in: the format of its rule of valid dates, else
// for a column typed Date the one its first non-empty cells in table read in (column c), which
// the column's leading warnings tell.
QString columnDateFormat(const VerifyRules &rules, const ColumnId &id, const QList<VerifyRule> &active,
                         const Dataset &table, int c, QStringList &leadingWarnings)
{
    QString dateFormat;
    for (const VerifyRule &rule : active) {
        if (rule.kind == validDateInFormatKind) {
            dateFormat = rule.textValue();
            break;
        }
    }
    if (rules.columnType(id) == dateColumnType && dateFormat.trimmed().isEmpty()) {
        leadingWarnings.append(QStringLiteral("No date format set for '%1'")
                                   .arg(VerifyRules::columnRuleName(validDateInFormatKind, true)));
        QString found;
        if (table.detectDateFormat(c, Settings::current()->dateFormats(), &found, 50)) {
            dateFormat = found;
            leadingWarnings.append(QStringLiteral("Inferred date format for column %1 as '%2'").arg(c + 1).arg(found));
        } else {
            dateFormat.clear();
            leadingWarnings.append(QStringLiteral("Unable to infer date format for column %1").arg(c + 1));
        }
    }
    return dateFormat;
}

// Whether a column's date format is found of its first non-empty cells (see columnDateFormat).
bool findsDateFormat(const VerifyRules &rules, const ColumnId &id, const QList<VerifyRule> &active)
{
    for (const VerifyRule &rule : active) {
        if (rule.kind == validDateInFormatKind)
            return rules.columnType(id) == dateColumnType && rule.textValue().trimmed().isEmpty();
    }
    return rules.columnType(id) == dateColumnType;
}

// The lines of a column with rules (column c, named name) made of what its checks found.
void describeColumn(ColumnReport &column, int c, const QString &name, const ColumnOutcome &tally)
{
    const QList<VerifyRule> &active = column.rules;
    column.columnLine = QStringLiteral("Column %1: '%2' [%3 rule(s) active]")
                            .arg(QString::number(c + 1), name, QString::number(active.size()));
    if (active.isEmpty())
        return;
    const qint64 columnFails =
        tally.failsBySeverity[Error] + tally.failsBySeverity[Warning] + tally.failsBySeverity[Information];
    column.failsLine = QStringLiteral("%1 fails").arg(plainNumber(columnFails));
    if (columnFails > 0)
        column.failsLine += QStringLiteral(" (%1 %2, %3 %4, %5 %6)")
                                .arg(plainNumber(tally.failsBySeverity[Error]), VerifyRules::severityName(Error),
                                     plainNumber(tally.failsBySeverity[Warning]), VerifyRules::severityName(Warning),
                                     plainNumber(tally.failsBySeverity[Information]),
                                     VerifyRules::severityName(Information));
    for (const VerifyRule &rule : active) {
        auto kindText = column.kindTexts.find(rule.kind);
        if (kindText == column.kindTexts.end()) {
            KindText text;
            text.count = tally.countsByKind.value(rule.kind);
            text.head = QStringLiteral("Column rule: ") + VerifyRules::columnRuleName(rule.kind, true);
            if (VerifyRules::columnRuleValueKind(rule.kind) == VerifyValueKind::Date)
                text.countText = QStringLiteral(" (yyyy-MM-dd)");
            text.countText += QStringLiteral(", ") + plainNumber(text.count) + QLatin1Char(' ');
            text.tail = QStringLiteral(" fail(s)");
            const QList<RowIndex> firstRows = tally.firstRows.value(rule.kind);
            if (!firstRows.isEmpty())
                text.tail += QStringLiteral(" (input row(s)=") + TransformVerify::formatRowNumbers(firstRows, text.count)
                             + QLatin1Char(')');
            const QString detail = tally.details.value(rule.kind);
            if (!detail.isEmpty())
                text.tail += QStringLiteral(" (") + detail + QLatin1Char(')');
            kindText = column.kindTexts.insert(rule.kind, text);
        }
        if (kindText->count > 0 && (rule.severity == Error || rule.severity == Warning))
            column.failedWarningRule = true;
    }
}

// Runs the enabled rules of every column that has some, one column at a time, with what their lines
// are made of in the report.
void runColumnRules(TransformVerify &kind, const VerifyRules &rules, const Dataset &out, bool caseSensitive,
                    RunTotals &totals, VerifyReport &report)
{
    const QList<ColumnId> ruleColumnList = rules.columns();
    const QSet<ColumnId> ruleColumns(ruleColumnList.begin(), ruleColumnList.end());
    int presentRuleColumns = 0;
    for (int c = 0; c < out.columnCount(); ++c)
        if (ruleColumns.contains(out.columnId(c)))
            ++presentRuleColumns;
    int doneRuleColumns = 0;
    for (int c = 0; c < out.columnCount(); ++c) {
        const ColumnId id = out.columnId(c);
        if (!ruleColumns.contains(id))
            continue;
        // Progress counts the rule columns present, so it never passes 1.
        const double columnFrom = double(doneRuleColumns++) / presentRuleColumns;
        kind.reportProgress(columnFrom);
        report.columns.append(ColumnReport());
        ColumnReport &column = report.columns.last();
        column.rules = rules.enabledColumnRules(id);
        const QList<VerifyRule> &active = column.rules;

        const QString dateFormat = columnDateFormat(rules, id, active, out, c, column.leadingWarnings);
        ColumnTally tally(active, c, totals);
        tally.reportTo(kind, columnFrom, 1.0 / presentRuleColumns);
        VerifyColumnChecks(active, caseSensitive, dateFormat).run(out, c, tally);
        tally.finish();
        describeColumn(column, c, out.columnName(c), tally);
    }
}

// The summary in front of the information lines: fails by severity, rows and columns with fails,
// and the fails of each rule.
QString summaryText(const RunTotals &totals, qint64 failTotal, qint64 rowsWithFails)
{
    QString summary = QStringLiteral("%1 verification fail(s)").arg(formatInteger(failTotal, true));
    if (failTotal > 0)
        summary += QStringLiteral(" (%1)").arg(countsText(totals.failTotals, QStringLiteral(", ")));
    if (rowsWithFails > 0)
        summary += QStringLiteral("\n%1 row(s) with fails").arg(formatInteger(rowsWithFails, true));
    if (!totals.columnsWithFails.isEmpty())
        summary += QStringLiteral("\n%1 columns(s) with fails")
                       .arg(formatInteger(totals.columnsWithFails.size(), true));
    for (auto it = totals.datasetRuleCounts.constBegin(); it != totals.datasetRuleCounts.constEnd(); ++it)
        if (it.value() > 0)
            summary += QStringLiteral("\nDataset rule: %1, %2 fail(s)")
                           .arg(VerifyRules::datasetRuleName(it.key(), false), formatInteger(it.value(), true));
    for (auto it = totals.columnRuleCounts.constBegin(); it != totals.columnRuleCounts.constEnd(); ++it)
        if (it.value() > 0)
            summary += QStringLiteral("\nColumn rule: %1, %2 fail(s)")
                           .arg(VerifyRules::columnRuleName(it.key(), false), formatInteger(it.value(), true));
    return summary;
}

// The run's messages: the summary in front of the report's lines, the result message (rows removed:
// those the filter left out) and, where a rule of severity Error failed, the error.
void reportRun(Transform &kind, const RunTotals &totals, qint64 rowsWithFails, std::shared_ptr<VerifyReport> report,
               qint64 removed)
{
    const qint64 failTotal = totals.failTotals[0] + totals.failTotals[1] + totals.failTotals[2];
    report->infoHead.prepend(QString());
    report->infoHead.prepend(summaryText(totals, failTotal, rowsWithFails));
    kind.setMadeMessages(std::move(report));
    QString message = failTotal == 0
                          ? QStringLiteral("No verifications fails")
                          : QStringLiteral("%1 %2").arg(formatInteger(failTotal, true),
                                                        failTotal == 1 ? QStringLiteral("fail") : QStringLiteral("fails"));
    if (failTotal > 0)
        message += QStringLiteral(" (%1)").arg(countsText(totals.failTotals, QStringLiteral(",")));
    if (removed > 0)
        message += QStringLiteral(", %1 row(s) removed").arg(formatInteger(removed, true));
    kind.setResultMessage(message);
    if (totals.failTotals[Error] > 0)
        kind.setError();
}

// Whether the filter keeps a row whose fails set flags (filter: 0 keeps every row, 1 keeps the
// rows of the groups checked, 2 removes them); every: whether it keeps every row whatever its fails.
class RowChoice
{
public:
    RowChoice(int filter, bool keepNoFail, bool keepInfo, bool keepWarning, bool keepError)
        : m_filter(filter), m_keepNoFail(keepNoFail), m_keepInfo(keepInfo), m_keepWarning(keepWarning),
          m_keepError(keepError), m_allChecked(keepNoFail && keepInfo && keepWarning && keepError)
    {
    }
    bool every() const { return !((m_filter == 1 && !m_allChecked) || m_filter == 2); }
    bool operator==(const RowChoice &other) const
    {
        return m_filter == other.m_filter && m_keepNoFail == other.m_keepNoFail && m_keepInfo == other.m_keepInfo
               && m_keepWarning == other.m_keepWarning && m_keepError == other.m_keepError;
    }
    bool keeps(quint8 flags) const
    {
        const bool inChosenGroup = ((flags & AnyFail) == 0 && m_keepNoFail) || ((flags & InformationFail) && m_keepInfo)
                                   || ((flags & WarningFail) && m_keepWarning) || ((flags & ErrorFail) && m_keepError);
        return m_filter == 1 ? inChosenGroup : !(m_allChecked || inChosenGroup);
    }

private:
    int m_filter;
    bool m_keepNoFail;
    bool m_keepInfo;
    bool m_keepWarning;
    bool m_keepError;
    bool m_allChecked;
};

// Keeps the rows the filter chooses; returns each input row's new row (-1 when dropped), or
// nothing when every row stays.
QVector<int> filterRows(const RowChoice &choice, const RunTotals &totals, Dataset &out)
{
    const int inputRows = out.rowCount();
    QVector<int> newRowOf;
    if (!choice.every()) {
        newRowOf.resize(inputRows);
        RowList kept = RowList::madeFrom(out);
        kept.reserve(inputRows);
        for (int r = 0; r < inputRows; ++r) {
            if (choice.keeps(totals.rowFlags.at(r))) {
                newRowOf[r] = kept.size();
                kept.append(sharedRow(out, RowIndex(r)));
            } else {
                newRowOf[r] = -1;
            }
        }
        if (kept.size() < inputRows) {
            setRowList(out, std::move(kept));
            // Results left by an upstream Verify item follow their rows too.
            out.remapVerifyResultRows(newRowOf);
        } else {
            newRowOf.clear();
        }
    }
    return newRowOf;
}

// The rules' fails as the results the data view shows, on the rows that stayed.
void addResults(const VerifyRules &rules, const RunTotals &totals, const QVector<int> &newRowOf, Dataset &out)
{
    auto mappedRow = [&newRowOf](int row) { return newRowOf.isEmpty() ? row : newRowOf.at(row); };
    const QHash<int, int> datasetSeverities = rules.datasetRuleSeverities(true);
    const QHash<QPair<ColumnId, int>, int> columnSeverities = rules.columnRuleSeverities(true);
    for (const ColumnKindFail &fail : qAsConst(totals.datasetColumnFails)) {
        const auto severity = datasetSeverities.constFind(fail.kind);
        if (severity != datasetSeverities.constEnd())
            out.addDatasetRuleColumnFail(fail.column, fail.kind, severity.value());
    }
    for (const RowKindFail &fail : qAsConst(totals.datasetRowFails)) {
        const auto severity = datasetSeverities.constFind(fail.kind);
        const int row = mappedRow(fail.row);
        if (severity != datasetSeverities.constEnd() && row >= 0)
            out.addDatasetRuleRowFail(row, fail.kind, severity.value());
    }
    for (const ColumnKindFail &fail : qAsConst(totals.columnRuleColumnFails)) {
        if (!VerifyRules::isWholeColumnRule(fail.kind))
            continue;
        const auto severity = columnSeverities.constFind(qMakePair(out.columnId(fail.column), fail.kind));
        if (severity != columnSeverities.constEnd())
            out.addColumnRuleFail(fail.column, fail.kind, severity.value());
    }
    // The fails come column by column: the severities of the column's kinds are looked up once.
    ColumnId lastId;
    int lastColumn = -1;
    std::array<const int *, kindSlots> kindSeverities{};
    auto severityOf = [&](int kind) -> const int * {
        if (kind >= 0 && kind < kindSlots)
            return kindSeverities[size_t(kind)];
        const auto found = columnSeverities.constFind(qMakePair(lastId, kind));
        return found == columnSeverities.constEnd() ? nullptr : &found.value();
    };
    QVector<int> runKinds;
    QVector<int> known;
    for (const CellFailRun &run : qAsConst(totals.cellFailRuns)) {
        const int row = mappedRow(run.row);
        if (row < 0)
            continue;
        if (run.column != lastColumn) {
            lastColumn = run.column;
            lastId = out.columnId(run.column);
            for (int kind = 0; kind < kindSlots; ++kind) {
                const auto found = columnSeverities.constFind(qMakePair(lastId, kind));
                kindSeverities[size_t(kind)] = found == columnSeverities.constEnd() ? nullptr : &found.value();
            }
        }
        // Kinds without an enabled rule record nothing; the cell takes the highest severity.
        totals.cellFailKinds.copy(run.first, run.count, runKinds);
        const int *kinds = runKinds.constData();
        int count = run.count;
        int highest = std::numeric_limits<int>::min();
        bool allKnown = true;
        for (int i = 0; i < count; ++i) {
            const int *severity = severityOf(kinds[i]);
            if (severity)
                highest = std::max(highest, *severity);
            else
                allKnown = false;
        }
        if (!allKnown) {
            known.clear();
            for (int i = 0; i < count; ++i)
                if (severityOf(kinds[i]))
                    known.append(kinds[i]);
            kinds = known.constData();
            count = known.size();
        }
        if (count > 0)
            out.addCellRuleFails(row, run.column, kinds, count, highest);
    }
}

} // namespace

// Rules that read a column's values together (duplicates, gaps, listed values) decide no row
// alone: such rules are checked over the whole table, column by column.
Dataset TransformVerify::executeRefused(const QList<DataNode *> &inputs)
{
    Dataset out;
    if (inputs.size() != 1)
        return out;
    out = inputs.first()->dataset();

    const Parameter *rulesParameter = parameter(key::Rules);
    const Parameter *caseParameter = parameter(key::CaseSensitive);
    const Parameter *filterParameter = parameter(key::KeepRemoveRows);
    const Parameter *noFail = parameter(key::NoFail);
    const Parameter *noInfo = parameter(key::NoInfo);
    const Parameter *noWarning = parameter(key::NoWarning);
    const Parameter *noError = parameter(key::NoError);
    MIROVANE_CHECK(rulesParameter && caseParameter && filterParameter && noFail && noInfo && noWarning &&
                       noError,
                   return out);

    const bool caseSensitive = caseParameter->boolValue();
    const VerifyRules rules = rulesParameter->verifyRulesValue();
    const int inputRows = out.rowCount();

    RunTotals totals;
    totals.rowFlags.fill(0, inputRows);
    auto report = std::make_shared<VerifyReport>();

    runDatasetRules(rules, out, caseSensitive, totals, report->infoHead, report->datasetWarnings);
    runColumnRules(*this, rules, out, caseSensitive, totals, *report);

    const QVector<int> newRowOf = filterRows(RowChoice(filterParameter->selectedIndex(), noFail->boolValue(),
                                                       noInfo->boolValue(), noWarning->boolValue(),
                                                       noError->boolValue()),
                                             totals, out);
    addResults(rules, totals, newRowOf, out);
    int rowsWithFails = 0;
    for (const quint8 flags : qAsConst(totals.rowFlags))
        if (flags & AnyFail)
            ++rowsWithFails;
    reportRun(*this, totals, rowsWithFails, std::move(report), inputRows - out.rowCount());
    return out;
}

namespace {

// The rows of a run where every rule decides each row by its own values (or by the table's shape,
// names and row count): each row checked as it is made, and kept or left out as the filter says.
// Each part counts the fails of each rule and notes the first rows of each kind; the parts folded
// in the order of the rows give the report of the run over the whole table. Over a held table the
// parts also keep every cell's fails and every empty row, which the table then shows (markTable).
class VerifiedRows : public RowMaker, public MarksTable
{
public:
    VerifiedRows(const Parameter &rules, bool caseSensitive, const RowChoice &choice)
        : m_option(rules.clone()), m_caseSensitive(caseSensitive), m_choice(choice)
    {
    }

private:
    // The non-empty cells a column's date format is found of.
    static constexpr int dateSampleSize = 50;
    // The kinds of column rules that fail on values (any other tests nothing).
    static constexpr int kindCount = 54;

public:
    bool start(QStringList &names, const QList<QStringList> &sample) override
    {
        const int width = names.size();
        m_cellsWanted = CellsWanted();
        m_columns.clear();
        m_emptyRowsRule = -1;
        m_emptyRowsFlag = 0;
        // Over a held table the rules name its columns; else they still name them by the
        // document's numbers, and read against the columns as the input will number them once read.
        if (held()) {
            m_rules = m_option->verifyRulesValue();
        } else {
            const OptionAgainstInput settled(*m_option, width);
            m_rules = m_option->verifyRulesValue();
        }
        const ColumnsOfInput input(1, width);
        const QList<ColumnId> &ids = held() ? heldIds() : input.dataset().columnIds();
        m_names = names;

        m_datasetRules = m_rules.enabledDatasetRules();
        for (int r = 0; r < m_datasetRules.size(); ++r) {
            const int kind = m_datasetRules.at(r).kind;
            if (kind == NoEmptyRows) {
                m_emptyRowsRule = r;
                m_emptyRowsFlag = quint8(AnyFail | severityFlag(m_datasetRules.at(r).severity));
            }
            // The table names a column past its header by its number, which its header may hold
            // too: names compared as the table's own would not be those given here.
            if (kind == NoDuplicateColumnNames && !held()) {
                const QSet<QString> named(names.cbegin(), names.cend());
                for (int c = 0; c < width; ++c) {
                    if (named.contains(QString::number(c + 1)))
                        return false;
                }
            }
        }

        // The first rows as a table, for the date formats found of a column's first cells.
        const Dataset first = sampleTable(sample, width);

        const QList<ColumnId> ruleColumnList = m_rules.columns();
        const QSet<ColumnId> ruleColumns(ruleColumnList.begin(), ruleColumnList.end());
        for (int c = 0; c < width; ++c) {
            const ColumnId id = c < ids.size() ? ids.at(c) : ColumnId();
            if (!ruleColumns.contains(id))
                continue;
            Column column;
            column.position = c;
            column.rules = m_rules.enabledColumnRules(id);
            for (const VerifyRule &rule : qAsConst(column.rules)) {
                if (!VerifyValueChecks::decidesRowsAlone(rule.kind))
                    return false;
                column.kinds.push_back(rule.kind);
                column.rowFlags.push_back(quint8(AnyFail | severityFlag(rule.severity)));
                column.nameFails.append(VerifyValueChecks::nameFails(rule, names.at(c), m_caseSensitive));
            }
            if (findsDateFormat(m_rules, id, column.rules)) {
                // The run over the whole table reads the column's first non-empty cells: some may
                // lie beyond the first rows (a held table then gives the rows holding them).
                int filled = 0;
                for (int r = 0; r < first.rowCount(); ++r)
                    filled += cellView(first, RowIndex(r), c).isEmpty() ? 0 : 1;
                if (filled < dateSampleSize && !sampleWhole())
                    m_cellsWanted.columns.append(c);
            }
            column.dateFormat = columnDateFormat(m_rules, id, column.rules, first, c, column.leadingWarnings);
            m_columns.push_back(std::move(column));
        }
        if (!m_cellsWanted.columns.isEmpty()) {
            m_cellsWanted.count = dateSampleSize;
            return false;
        }
        m_ruleFails.assign(m_columns.size(), {});
        m_firstRows.assign(m_columns.size(), {});
        m_cellFails.assign(m_columns.size(), {});
        for (size_t k = 0; k < m_columns.size(); ++k)
            m_ruleFails[k] = m_columns[k].nameFails;
        return true;
    }

    CellsWanted cellsWanted() const override { return m_cellsWanted; }

    bool mayWantCells() const override
    {
        // Rules still naming their columns by the document's numbers are read only against the
        // input's width: any of them may read a date format.
        if (m_option->hasPending())
            return true;
        const VerifyRules rules = m_option->verifyRulesValue();
        for (const ColumnId &id : rules.columns()) {
            if (findsDateFormat(rules, id, rules.enabledColumnRules(id)))
                return true;
        }
        return false;
    }

    // The fails of one column's cells, a run of kinds a row (in the order of the rules), rows as
    // places in a part or in the table.
    struct CellFails
    {
        struct Run
        {
            int row;
            int first;
            int count;
        };
        std::vector<Run> runs;
        std::vector<int> kinds;
    };

    class Counts : public Part
    {
    public:
        // By column: its checks, each rule's fails, and by kind the first rows (their places in
        // the part) that a rule of the kind failed on.
        std::vector<std::unique_ptr<VerifyValueChecks>> checks;
        std::vector<QVector<qint64>> ruleFails;
        std::vector<std::array<std::vector<int>, kindCount>> firstRows;
        std::vector<quint64> bits;
        // Over a held table: by column, every cell's fails; and every empty row.
        std::vector<CellFails> cellFails;
        std::vector<int> emptyRowList;
        qint64 emptyRows = 0;
        std::vector<int> firstEmptyRows;
        qint64 rowsWithFails = 0;
        qint64 leftOut = 0;
    };

    std::unique_ptr<Part> part() const override
    {
        auto counts = std::make_unique<Counts>();
        for (const Column &column : m_columns) {
            counts->checks.push_back(
                std::make_unique<VerifyValueChecks>(column.rules, m_caseSensitive, column.dateFormat));
            counts->ruleFails.emplace_back(column.rules.size(), 0);
        }
        counts->firstRows.resize(m_columns.size());
        if (held())
            counts->cellFails.resize(m_columns.size());
        return counts;
    }

    void make(RowEditor row, int index, Part &part) const override
    {
        auto &counts = static_cast<Counts &>(part);
        quint8 flags = 0;
        for (size_t k = 0; k < m_columns.size(); ++k) {
            const Column &column = m_columns[k];
            VerifyValueChecks &checks = *counts.checks[k];
            const int words = checks.words();
            counts.bits.assign(size_t(words), 0);
            const bool failed = row.at(column.position).withText(
                [&](const QString &value) { return checks.fails(value, counts.bits.data()); });
            if (!failed)
                continue;
            QVector<qint64> &ruleFails = counts.ruleFails[k];
            auto &firstRows = counts.firstRows[k];
            CellFails *cellFails = counts.cellFails.empty() ? nullptr : &counts.cellFails[k];
            if (cellFails)
                cellFails->runs.push_back({index, int(cellFails->kinds.size()), 0});
            // The fails of the row in the order of the rules, as the run over the table notes them.
            for (int w = 0; w < words; ++w) {
                for (quint64 set = counts.bits[size_t(w)]; set != 0; set &= set - 1) {
                    const int rule = w * 64 + int(qCountTrailingZeroBits(set));
                    const int kind = column.kinds[size_t(rule)];
                    ++ruleFails[rule];
                    flags |= column.rowFlags[size_t(rule)];
                    std::vector<int> &rows = firstRows[size_t(kind)];
                    if (rows.size() < size_t(firstRowsShown))
                        rows.push_back(index);
                    if (cellFails)
                        cellFails->kinds.push_back(kind);
                }
            }
            if (cellFails)
                cellFails->runs.back().count = int(cellFails->kinds.size()) - cellFails->runs.back().first;
        }
        if (m_emptyRowsRule >= 0 && row.view().hasOnlyEmptyCells()) {
            ++counts.emptyRows;
            flags |= m_emptyRowsFlag;
            if (counts.firstEmptyRows.size() < size_t(firstRowsShown))
                counts.firstEmptyRows.push_back(index);
            if (held())
                counts.emptyRowList.push_back(index);
        }
        counts.rowsWithFails += flags & AnyFail ? 1 : 0;
        if (!m_choice.every() && !m_choice.keeps(flags)) {
            part.leaveOut();
            ++counts.leftOut;
        }
    }

    void fold(Part &part, qint64 first, int rows) override
    {
        auto &counts = static_cast<Counts &>(part);
        for (size_t k = 0; k < m_columns.size(); ++k) {
            QVector<qint64> &partFails = counts.ruleFails[k];
            for (int rule = 0; rule < partFails.size(); ++rule)
                m_ruleFails[k][rule] += std::exchange(partFails[rule], 0);
            for (int kind = 0; kind < kindCount; ++kind) {
                std::vector<int> &partRows = counts.firstRows[k][size_t(kind)];
                QList<RowIndex> &kept = m_firstRows[k][kind];
                for (int index : partRows) {
                    if (kept.size() < firstRowsShown)
                        kept.append(RowIndex(int(first + index)));
                }
                partRows.clear();
            }
            if (!counts.cellFails.empty()) {
                CellFails &part = counts.cellFails[k];
                CellFails &all = m_cellFails[k];
                const int offset = int(all.kinds.size());
                for (const CellFails::Run &run : part.runs)
                    all.runs.push_back({int(first + run.row), offset + run.first, run.count});
                all.kinds.insert(all.kinds.end(), part.kinds.begin(), part.kinds.end());
                part.runs.clear();
                part.kinds.clear();
            }
        }
        for (int index : counts.emptyRowList)
            m_emptyRowList.push_back(int(first + index));
        counts.emptyRowList.clear();
        for (int index : counts.firstEmptyRows) {
            if (m_firstEmptyRows.size() < firstRowsShown)
                m_firstEmptyRows.append(RowIndex(int(first + index)));
        }
        counts.firstEmptyRows.clear();
        m_emptyRows += std::exchange(counts.emptyRows, 0);
        m_rowsWithFails += std::exchange(counts.rowsWithFails, 0);
        m_leftOut += std::exchange(counts.leftOut, 0);
        m_rows += rows;
    }

    bool report(Transform &kind) const override
    {
        RunTotals totals;
        auto made = std::make_shared<VerifyReport>();
        QVector<qint64> datasetFails;
        QStringList details;
        for (const VerifyRule &rule : m_datasetRules) {
            details.append(QString());
            if (rule.kind == NoEmptyRows) {
                datasetFails.append(m_emptyRows);
                if (m_emptyRows > 0)
                    details.last() = emptyRowsDetail(m_firstEmptyRows, m_emptyRows);
                continue;
            }
            datasetFails.append(shapeRuleFails(rule, hasHeader(), hasHeader() ? m_names : QStringList(),
                                               m_names.size(), m_rows, m_caseSensitive, totals.datasetColumnFails,
                                               &details.last()));
        }
        describeDatasetRules(m_datasetRules, datasetFails, details, totals, made->infoHead, made->datasetWarnings);

        for (size_t k = 0; k < m_columns.size(); ++k) {
            const Column &column = m_columns[k];
            made->columns.append(ColumnReport());
            ColumnReport &lines = made->columns.last();
            lines.rules = column.rules;
            lines.leadingWarnings = column.leadingWarnings;
            ColumnOutcome outcome;
            addRuleFails(column.rules, column.position, m_ruleFails[k], outcome, totals);
            for (int kindOf = 0; kindOf < kindCount; ++kindOf) {
                if (!m_firstRows[k][kindOf].isEmpty())
                    outcome.firstRows.insert(kindOf, m_firstRows[k][kindOf]);
            }
            describeColumn(lines, column.position, m_names.at(column.position), outcome);
        }
        // The run over none may have failed a rule of rows that the rows made pass.
        kind.setError(false);
        reportRun(kind, totals, m_rowsWithFails, std::move(made), m_leftOut);
        return true;
    }

    // The fails as the run over the table notes them on its result: the dataset rules' on columns
    // and rows, the column rules' on columns (a name) and on cells, column after column.
    void markTable(Dataset &table, const QVector<int> &newRowOf) const override
    {
        RunTotals totals;
        for (const VerifyRule &rule : m_datasetRules) {
            if (rule.kind == NoEmptyRows) {
                for (const int row : m_emptyRowList)
                    totals.datasetRowFails.append({row, rule.kind});
                continue;
            }
            QString detail;
            shapeRuleFails(rule, hasHeader(), hasHeader() ? m_names : QStringList(), m_names.size(), m_rows,
                           m_caseSensitive, totals.datasetColumnFails, &detail);
        }
        for (size_t k = 0; k < m_columns.size(); ++k) {
            const Column &column = m_columns[k];
            for (int rule = 0; rule < column.rules.size(); ++rule) {
                if (column.nameFails.at(rule) > 0)
                    totals.columnRuleColumnFails.append({column.position, column.rules.at(rule).kind});
            }
            const CellFails &fails = m_cellFails[k];
            for (const CellFails::Run &run : fails.runs) {
                totals.cellFailRuns.append({run.row, column.position, totals.cellFailKinds.size(), run.count});
                totals.cellFailKinds.append(fails.kinds.data() + run.first, run.count);
            }
        }
        addResults(m_rules, totals, newRowOf, table);
    }

private:
    // Whether the table names its columns by a header (a held table may not).
    bool hasHeader() const { return !held() || heldHeader(); }

    struct Column
    {
        int position = 0;
        QList<VerifyRule> rules;
        std::vector<int> kinds;
        std::vector<quint8> rowFlags;
        QVector<qint64> nameFails;
        QString dateFormat;
        QStringList leadingWarnings;
    };

    const std::unique_ptr<Parameter> m_option;
    const bool m_caseSensitive;
    const RowChoice m_choice;
    VerifyRules m_rules;
    QStringList m_names;
    QList<VerifyRule> m_datasetRules;
    int m_emptyRowsRule = -1;
    quint8 m_emptyRowsFlag = 0;
    std::vector<Column> m_columns;
    std::vector<QVector<qint64>> m_ruleFails;
    std::vector<std::array<QList<RowIndex>, kindCount>> m_firstRows;
    std::vector<CellFails> m_cellFails;
    std::vector<int> m_emptyRowList;
    CellsWanted m_cellsWanted;
    QList<RowIndex> m_firstEmptyRows;
    qint64 m_emptyRows = 0;
    qint64 m_rowsWithFails = 0;
    qint64 m_leftOut = 0;
    qint64 m_rows = 0;
};

} // namespace


std::shared_ptr<RowMaker> TransformVerify::maker() const
{
    const Parameter *rules = parameter(key::Rules);
    const Parameter *caseSensitive = parameter(key::CaseSensitive);
    const Parameter *filter = parameter(key::KeepRemoveRows);
    const Parameter *noFail = parameter(key::NoFail);
    const Parameter *noInfo = parameter(key::NoInfo);
    const Parameter *noWarning = parameter(key::NoWarning);
    const Parameter *noError = parameter(key::NoError);
    if (!rules || !caseSensitive || !filter || !noFail || !noInfo || !noWarning || !noError)
        return nullptr;
    return std::make_shared<VerifiedRows>(*rules, caseSensitive->boolValue(),
                                          RowChoice(filter->selectedIndex(), noFail->boolValue(), noInfo->boolValue(),
                                                    noWarning->boolValue(), noError->boolValue()));
}
