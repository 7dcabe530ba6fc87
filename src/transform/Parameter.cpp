// Parameter: one option of a transform kind, its value and its text in a document.
//
// In order: making one and setting its value; the value read as each kind of option holds it;
// the columns it names, by number and by id; whether it is empty, and its summary; remapping its
// columns when items are copied; and its text (toString, readText), with the value kept pending
// until its inputs are known.
#include "transform/Parameter.h"

#include "data/Conversion.h"
#include "data/Dataset.h"
#include "transform/ColumnRename.h"
#include "transform/DataNode.h"
#include "transform/FilterOperator.h"
#include "transform/FilterTerms.h"
#include "transform/IfTable.h"
#include "transform/ParameterValues.h"
#include "transform/ReplaceTerm.h"
#include "transform/RowSplitter.h"
#include "transform/SortColumn.h"
#include "transform/Transform.h"
#include "transform/UniqueColumnOption.h"
#include "transform/VerifyRules.h"

#include <QMutex>
#include <QSet>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

// Kinds whose stored text names columns by their numbers in the table above: their value can be
// read only against that table. A script is its text, whatever columns it names.
bool valueNamesColumns(ParameterKind kind)
{
    // setPending relies on this: a kind for which it is false has its text read at once, while the
    // others wait in applyPending for their source table.
    return isColumnParameterKind(kind) && kind != ParameterKind::Script;
}

// The two branch markers go into the text unencoded, and walkIfTableText compares them with the
// encoded elements, before any decoding.
const QString startIfMarker = QStringLiteral("*StartIf*");
const QString endIfMarker = QStringLiteral("*EndIf*");
// Unlike the branch markers this one goes through encode when written and is compared after
// decoding.
const QString noRenameMarker = QStringLiteral("*NORENAME*");
const QString needsUpdatingText = QStringLiteral("Needs updating");

// Documents before this version numbered the emptiness operators 14 and 15.
constexpr int emptinessOperatorsVersion = 57;

// Numbers other than 14 and 15 pass unchanged. A text is to be mapped once:
// m_pendingOperatorsMapped keeps applyPending from mapping again what setPending has already
// rewritten.
int mappedOperator(int op)
{
    if (op == 14)
        return static_cast<int>(FilterOperator::IsEmpty);
    if (op == 15)
        return static_cast<int>(FilterOperator::IsNotEmpty);
    return op;
}

// The one copy of the text that the set shares, added (at its size) while the set holds fewer
// than most texts; past that, a text not in it is kept as given.
QString sharedIn(QSet<QString> &texts, const QString &text, int most)
{
    // The empty text needs no shared copy, and returning here avoids taking the lock.
    if (text.isEmpty())
        return text;
    // This is one mutex for every set passed in, so option names and descriptions wait on the same
    // lock. It is held over both the search and the insertion, or two threads could change the set
    // at once.
    static QMutex mutex;
    const QMutexLocker lock(&mutex);
    const auto found = texts.constFind(text);
    if (found != texts.constEnd())
        return *found;
    if (texts.size() >= most)
        return text;
    // Building from the characters makes a new buffer of just this length, so spare room in the
    // given text is not kept for as long as the set lives.
    const QString kept(text.constData(), text.size());
    texts.insert(kept);
    return kept;
}

// One shared copy of each option name. Kinds name their options from 8-bit keys, so every option
// made would otherwise hold a copy of its own: a document of a hundred thousand items holds close
// to a million options, of a few hundred names in all.
QString sharedName(const QString &name)
{
    static QSet<QString> names;
    // The largest int as bound means that names are in practice shared without a limit.
    return sharedIn(names, name, std::numeric_limits<int>::max());
}

// One shared copy of each text an option describes itself with (label, tool tip, the texts of no
// value and of its unit), for those a kind makes from 8-bit texts or with arguments rather than as
// literals: every option of every item would otherwise hold a copy of its own, a few hundred bytes
// for a tool tip. Past a bound the texts are kept as given, should a kind ever make them from what
// it reads.
QString sharedDescription(const QString &text)
{
    // A QStringLiteral keeps its data in the program itself and its copies share it, so there is
    // nothing to save. data_ptr is not a const member, hence the cast; nothing is changed through
    // it.
    if (const_cast<QString &>(text).data_ptr()->ref.isStatic())
        return text;
    static QSet<QString> texts;
    return sharedIn(texts, text, 4096);
}

// C-locale integer of a document element; 0 when it is none.
int toInt(const QString &text, bool *ok = nullptr)
{
    return text.toInt(ok);
}

QString flagText(bool value)
{
    // Reading is more lenient than writing: readText takes any number other than 0 as true.
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

QString localeDisplayText(const QLocale &locale)
{
    return QStringLiteral("%1/%2").arg(QLocale::languageToString(locale.language()),
                                       QLocale::countryToString(locale.country()));
}

QString charSummary(QChar c)
{
    // A blank or a tab would be invisible in a summary, so these two are spelled out.
    if (c == QLatin1Char(' '))
        return QStringLiteral("<Space>");
    if (c == QLatin1Char('\t'))
        return QStringLiteral("<Tab>");
    return QString(c);
}

// Positions of the operator elements of a filter text.
QList<int> filterOperatorPositions(const QStringList &elements)
{
    QList<int> positions;
    // Two flags and one term of three elements make 5, so a text of 4 or fewer holds no complete
    // term.
    if (elements.size() > 4) {
        // With 8 elements there are (8 - 2) / 3 = 2 terms, starting at 2 and 5, and their
        // operators stand at 3 and 6. Elements left over after the last full term are ignored, as
        // readText ignores them.
        const int conditions = (elements.size() - 2) / 3;
        for (int i = 0; i < conditions; ++i)
            positions.append(2 + 3 * i + 1);
    }
    return positions;
}

// Walks an If-table text as the reader does; calls onCondition(first element index) for every
// condition read and onBranch(result index) for every complete branch. The last element (the
// ELSE text) is not part of the walk. rawAt(i) gives the encoded element i of count, asked for in
// order.
template <typename RawAt, typename OnCondition, typename OnBranchEnd, typename OnBranchStart>
void walkIfTableText(int count, RawAt rawAt, OnCondition onCondition, OnBranchEnd onBranch,
                     OnBranchStart onBranchStart)
{
    // The last element is the ELSE text, so it is neither taken for a marker nor read as part of a
    // branch.
    const int end = count - 1;
    int i = 0;
    while (i < end) {
        // Anything between branches that is not a start marker is stepped over, so the walk finds
        // its place again after a damaged branch.
        if (rawAt(i) != startIfMarker) {
            ++i;
            continue;
        }
        ++i;
        onBranchStart();
        // A condition takes 3 elements, and an end marker and a result must still follow before
        // the ELSE text, so at least 5 have to remain. In a text of 7 elements with one branch,
        // end is 6 and i is 1: the condition is read at 1, the marker found at 4 and the result at
        // 5. When too few remain the loop ends without onBranch, and the branch is not reported.
        while (end - i > 4) {
            onCondition(i);
            i += 3;
            if (rawAt(i) == endIfMarker) {
                onBranch(i + 1);
                // Steps over the end marker and the result, to where the next start marker is
                // expected.
                i += 2;
                break;
            }
        }
    }
}

} // namespace

Parameter::Parameter(ParameterKind kind, const QString &name, const QString &label,
                     const QVariant &value, const QVariant &options)
    : m_name(sharedName(name)), m_label(sharedDescription(label)), m_value(value), m_options(options),
      m_noneText(QStringLiteral("<None selected>")), m_kind(kind)
{
}

// Takes an int exactly. Without this overload a literal 0 could be taken for a null DataNode
// pointer, since that conversion ranks above the one to QVariant.
Parameter::Parameter(ParameterKind kind, const QString &name, const QString &label, int value,
                     const QVariant &options)
    : Parameter(kind, name, label, QVariant(value), options)
{
}

Parameter::Parameter(ParameterKind kind, const QString &name, const QString &label,
                     DataNode *columnSource)
    : Parameter(kind, name, label, QVariant(), QVariant())
{
    // The source has to be set before resetValue, which does nothing without one and may read its
    // table for the starting value.
    m_columnSource = columnSource;
    resetValue();
}

Parameter *Parameter::clone() const
{
    auto *copy = new Parameter(*this);
    // The copy belongs to no transform yet. Were the owner kept, setting the copy's value would
    // announce to that transform a change of an option it does not hold.
    copy->m_owner = nullptr;
    return copy;
}

void Parameter::setToolTip(const QString &text)
{
    m_toolTip = sharedDescription(text);
}

void Parameter::setNoneText(const QString &text)
{
    m_noneText = sharedDescription(text);
}

void Parameter::setSuffix(const QString &text)
{
    m_suffix = sharedDescription(text);
}

void Parameter::setSpecialValueText(const QString &text)
{
    m_specialValueText = sharedDescription(text);
}

// Replaces the value and drops any text still pending, since a value set now overrides what the
// document said. The pending text goes before the announcement, so that a listener calling
// toString gets the new value rather than the old text.
void Parameter::setValue(const QVariant &value)
{
    m_value = value;
    m_hasPending = false;
    m_pendingText.clear();
    if (m_owner)
        m_owner->announceParameterChange(this);
}

void Parameter::setColumnSource(DataNode *node, bool reset)
{
    // Without a reset the value stays as it is, and its column ids are looked up in the new
    // source's table from now on. An id that table lacks then gives column number 0.
    m_columnSource = node;
    if (reset)
        resetValue();
}

const Dataset *Parameter::sourceDataset() const
{
    // Null when the option has no source; the functions that turn numbers into ids and back check
    // for this and answer with no column.
    return m_columnSource ? &m_columnSource->dataset() : nullptr;
}

bool Parameter::boolValue() const
{
    return m_value.toBool();
}

int Parameter::intValue() const
{
    return m_value.toInt();
}

double Parameter::realValue() const
{
    return m_value.toDouble();
}

QString Parameter::stringValue() const
{
    return m_value.toString();
}

// An empty text gives the null character, which isEmpty takes as no value.
QChar Parameter::charValue() const
{
    // Values that went through the settings store may come back as one-character texts.
    if (m_value.type() == QVariant::String)
        return m_value.toString().isEmpty() ? QChar() : m_value.toString().at(0);
    return m_value.toChar();
}

QDate Parameter::dateValue() const
{
    const QDate date = m_value.toDate();
    // An unset or unreadable date counts as 1 January 2000, so toString writes that day for an
    // option that never got a date.
    return date.isValid() ? date : QDate(2000, 1, 1);
}

QLocale Parameter::localeValue() const
{
    return localeFromVariant(m_value);
}

int Parameter::selectedIndex() const
{
    // A text that is not among the options gives -1 from indexOf and so counts as the first
    // option. With m_choiceRequired, isEmpty then reports it as not chosen.
    return std::max(0, m_options.toStringList().indexOf(m_value.toString()));
}

QString Parameter::selectedText() const
{
    return selectedOptionText(m_value, m_options);
}

ColumnId Parameter::columnId() const
{
    return ColumnId::fromVariant(m_value);
}

QList<ColumnId> Parameter::columnIdsValue() const
{
    return ColumnId::listFromVariant(m_value);
}

QList<SortColumn> Parameter::sortColumnsValue() const
{
    return sortColumnsFromVariant(m_value);
}

FilterTerms Parameter::filterTermsValue() const
{
    return filterTermsFromVariant(m_value);
}

IfTable Parameter::ifTableValue() const
{
    return ifTableFromVariant(m_value);
}

QList<ColumnRename> Parameter::columnRenamesValue() const
{
    return columnRenamesFromVariant(m_value);
}

RowSplitter Parameter::rowSplitterValue() const
{
    return rowSplitterFromVariant(m_value);
}

UniqueColumnOptions Parameter::uniqueOptionsValue() const
{
    return uniqueOptionsFromVariant(m_value);
}

VerifyRules Parameter::verifyRulesValue() const
{
    return verifyRulesFromVariant(m_value);
}

QList<ReplaceTerm> Parameter::replaceTermsValue() const
{
    return replaceTermsFromVariant(m_value);
}

// Turns a column number as documents store it, counted from 1, into the id of that column in the
// source table. Number 3 reads index 2; 0, a negative number, one beyond the table or a missing
// source gives the null id.
ColumnId Parameter::columnIdForNumber(int number) const
{
    const Dataset *dataset = sourceDataset();
    if (!dataset || number < 1 || number > dataset->columnCount())
        return ColumnId();
    return dataset->columnId(ColumnIndex(number - 1));
}

QVariant Parameter::columnVariantForNumber(int number) const
{
    return columnIdForNumber(number).toVariant();
}

namespace {

// The reverse of columnIdForNumber: index 2 gives number 3. A null id, an id the table does not
// have and a missing table all give 0, which callers read as no column.
int numberOfColumn(const Dataset *dataset, const ColumnId &id)
{
    if (!dataset || id.isNull())
        return 0;
    const ColumnIndex index = dataset->indexOfColumnId(id);
    return index.isValid() ? index.value() + 1 : 0;
}

} // namespace

int Parameter::columnNumberOf(const ColumnId &id) const
{
    return numberOfColumn(sourceDataset(), id);
}

int Parameter::columnNumber() const
{
    return columnNumberOf(columnId());
}

int Parameter::columnNumberIn(const Dataset &table) const
{
    // Looks the same id up in a given table instead of the source's, so the number can differ from
    // columnNumber or be 0.
    return numberOfColumn(&table, columnId());
}

QList<int> Parameter::columnNumbers(bool sorted) const
{
    return columnNumbersFromVariant(m_value, sorted);
}

// Gives the numbers in the order of the stored ids, or ascending when sorted. Ids that the source
// table lacks are dropped, so the result can be shorter than the list of ids and its positions
// need not match.
QList<int> Parameter::columnNumbersFromVariant(const QVariant &value, bool sorted) const
{
    QList<int> numbers;
    if (!sourceDataset())
        return numbers;
    const QList<ColumnId> ids = ColumnId::listFromVariant(value);
    for (const ColumnId &id : ids) {
        const int number = columnNumberOf(id);
        if (number > 0)
            numbers.append(number);
    }
    if (sorted)
        std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// Collects all numbers in one pass over the table, so that a caller with many ids need not search
// the table for each. If two columns had the same id the later number would stay, because insert
// replaces.
QHash<ColumnId, int> Parameter::columnNumbersById() const
{
    QHash<ColumnId, int> numbers;
    const Dataset *dataset = sourceDataset();
    if (!dataset)
        return numbers;
    for (int column = 0; column < dataset->columnCount(); ++column)
        numbers.insert(dataset->columnId(ColumnIndex(column)), column + 1);
    return numbers;
}

QVariant Parameter::columnNumbersToVariant(const QList<int> &numbers) const
{
    QList<ColumnId> ids;
    const Dataset *dataset = sourceDataset();
    if (dataset) {
        for (int number : numbers) {
            // Numbers outside the table are dropped rather than stored as null ids. Without a
            // source the result is an empty list.
            if (number >= 1 && number <= dataset->columnCount())
                ids.append(dataset->columnId(ColumnIndex(number - 1)));
        }
    }
    return ColumnId::listToVariant(ids);
}

// Applies to two kinds of column list and leaves other kinds alone, as it does when the table has
// no columns. The value is assigned directly, so the owner gets no announcement from here.
void Parameter::selectAllColumns()
{
    if (m_kind != ParameterKind::Columns && m_kind != ParameterKind::ColumnsToKeep)
        return;
    const Dataset *dataset = sourceDataset();
    if (!dataset || dataset->columnCount() < 1)
        return;
    m_value = ColumnId::listToVariant(dataset->columnIds());
}

// Where the source table has a single column there is nothing to choose, so that column becomes
// the value. It replaces whatever was set, and like selectAllColumns it makes no announcement.
void Parameter::defaultToOnlyColumn()
{
    const Dataset *dataset = sourceDataset();
    if (!dataset || dataset->columnCount() != 1)
        return;
    const ColumnId only = dataset->columnId(ColumnIndex(0));
    if (m_kind == ParameterKind::Column)
        m_value = only.toVariant();
    else if (m_kind == ParameterKind::Columns)
        m_value = ColumnId::listToVariant({only});
}

QStringList Parameter::renamedColumnNames() const
{
    QStringList names;
    const Dataset *dataset = sourceDataset();
    if (!dataset)
        return names;
    // The renames are turned into a hash first, so each column of the table is looked up once
    // instead of searching the list. The result has one name for every column, in table order.
    const QHash<ColumnId, QString> renames = columnRenameHash(columnRenamesValue());
    for (int column = 0; column < dataset->columnCount(); ++column) {
        const auto found = renames.constFind(dataset->columnId(ColumnIndex(column)));
        names.append(found != renames.cend() ? found.value()
                                             : dataset->columnName(ColumnIndex(column)));
    }
    return names;
}

QString Parameter::rowLabel() const
{
    switch (labelPlacement()) {
    case LabelPlacement::Beside:
        return m_label.isEmpty() ? QString() : QStringLiteral("%1:").arg(m_label);
    case LabelPlacement::CheckBoxText:
        return QStringLiteral(" ");
    case LabelPlacement::None:
        break;
    }
    return QString();
}

// Gives the kinds with a structured value the value they start with. For the other kinds, plain
// columns among them, this changes nothing, so a reset on a new source leaves their value
// standing.
void Parameter::resetValue()
{
    if (!m_columnSource)
        return;
    switch (m_kind) {
    case ParameterKind::FilterTerms:
        m_value = filterTermsToVariant(FilterTerms::withOneTerm());
        break;
    case ParameterKind::IfTable:
        m_value = ifTableToVariant(IfTable::withOneBranch());
        break;
    case ParameterKind::RowSplitter:
        m_value = rowSplitterToVariant(RowSplitter());
        break;
    case ParameterKind::UniqueOptions:
        // This starting value is made for the columns of the source's table, which is why the
        // function returns early when there is no source.
        m_value = uniqueOptionsToVariant(UniqueColumnOptions::defaultFor(m_columnSource->dataset()));
        break;
    case ParameterKind::VerifyRules:
        m_value = verifyRulesToVariant(VerifyRules());
        break;
    default:
        break;
    }
}

// Tells whether the option still lacks a value it needs. For several kinds that depends on a flag
// such as m_columnRequired or m_textRequired; without the flag an unset value is accepted.
bool Parameter::isEmpty() const
{
    switch (m_kind) {
    case ParameterKind::Column:
        // The number is 0 for an unset column and also for one that has gone from the source
        // table, so a required column that no longer exists counts as empty.
        return m_columnRequired && columnNumber() == 0;
    case ParameterKind::Columns:
        // Columns missing from the table are dropped from the numbers, so a list whose columns are
        // all gone is empty too.
        return columnNumbers().isEmpty();
    case ParameterKind::SortColumns:
    case ParameterKind::PivotColumns:
        // Here the stored entries are counted without a look at the table, unlike the plain column
        // list above.
        return sortColumnsValue().isEmpty();
    case ParameterKind::FilterTerms:
        return filterTermsValue().terms.isEmpty();
    case ParameterKind::Selection:
        // Where a choice is required, the first option stands for no choice made.
        return m_choiceRequired && selectedIndex() == 0;
    case ParameterKind::Text:
    case ParameterKind::LongText:
        return m_textRequired && stringValue().isEmpty();
    case ParameterKind::Int:
        return m_nonZeroRequired && intValue() == 0;
    case ParameterKind::Char:
        return charValue().isNull();
    case ParameterKind::IfTable:
        return ifTableValue().branches.isEmpty();
    case ParameterKind::Script:
        return stringValue().trimmed().isEmpty();
    case ParameterKind::RowSplitter: {
        const RowSplitter splitter = rowSplitterValue();
        // Each mode is asked for the one thing it cannot work without: a text to match here, a
        // start column for EveryNColumns, and nothing for the others.
        if (splitter.mode == RowSplitter::BeforeMatchingName)
            return splitter.matchValue.isEmpty();
        if (splitter.mode == RowSplitter::EveryNColumns)
            return splitter.startColumn.isNull();
        return false;
    }
    case ParameterKind::UniqueOptions:
        // Options may exist for many columns, but at least one of them has to be KeepUnique for
        // the value to say anything.
        return UniqueColumnOptions::countOption(uniqueOptionsValue(), UniqueColumnOption::KeepUnique) == 0;
    case ParameterKind::ReplaceTerms:
        return replaceTermsValue().isEmpty();
    default:
        return false;
    }
}

QString Parameter::summary() const
{
    // Checked before the kind, so that no branch below can show the text. The mask has a fixed
    // length and so does not give away how long the text is.
    if (m_secret)
        return stringValue().isEmpty() ? QString() : QStringLiteral("********");
    switch (m_kind) {
    case ParameterKind::Column: {
        // While a text is pending, m_value does not yet follow from it, so showing a column from
        // it could mislead.
        if (m_hasPending)
            return needsUpdatingText;
        const Dataset *dataset = sourceDataset();
        const ColumnId id = columnId();
        if (dataset && !id.isNull()) {
            const ColumnIndex index = dataset->indexOfColumnId(id);
            // A column that is no longer in the table falls through to the text for no selection.
            if (index.isValid() && index.value() < dataset->columnCount())
                return dataset->columnName(index);
        }
        return m_noneText;
    }
    case ParameterKind::Columns:
    case ParameterKind::ColumnOrder:
    case ParameterKind::ColumnsToKeep:
        if (m_hasPending)
            return needsUpdatingText;
        if (!m_columnSource)
            return QString();
        return m_columnSource->columnSummary(columnIdsValue(), 3);
    case ParameterKind::SortColumns:
    case ParameterKind::PivotColumns: {
        if (m_hasPending)
            return needsUpdatingText;
        if (!m_columnSource)
            return QString();
        const Dataset &dataset = m_columnSource->dataset();
        const QList<SortColumn> entries = sortColumnsValue();
        QStringList items;
        for (const SortColumn &entry : entries) {
            // The limit counts items, and for SortColumns the arrow is an item of its own. Two
            // sort columns make 4 items, so a third is replaced by the dots, while three pivot
            // columns are listed before the dots come.
            if (items.size() >= 3) {
                items.append(QStringLiteral("..."));
                break;
            }
            const ColumnIndex index = dataset.indexOfColumnId(entry.column);
            if (!index.isValid())
                continue;
            // A triangle pointing up marks an ascending column and one pointing down a descending
            // column. Pivot columns are listed without a direction.
            if (m_kind == ParameterKind::SortColumns)
                items.append(entry.ascending ? QString(QChar(0x25B2)) : QString(QChar(0x25BC)));
            // Without a header the column is shown by its number, counted from 1.
            if (m_columnSource->hasHeader() && index.value() < dataset.columnCount())
                items.append(dataset.columnName(index));
            else
                items.append(QString::number(index.value() + 1));
        }
        // Counts the stored entries, including those cut off by the dots and those skipped because
        // the table lacks their column.
        QString text = QStringLiteral("%1 column(s)").arg(entries.size());
        if (!items.isEmpty())
            text += QStringLiteral(" (%1)").arg(items.join(QLatin1Char(',')));
        return text;
    }
    case ParameterKind::FilterTerms:
        return QStringLiteral("%1 term(s)").arg(filterTermsValue().terms.size());
    case ParameterKind::Bool:
        return boolValue() ? QStringLiteral("Yes") : QStringLiteral("No");
    case ParameterKind::Selection:
        return selectedText();
    case ParameterKind::Text:
    case ParameterKind::Script:
    case ParameterKind::LongText:
        return stringValue();
    case ParameterKind::Int:
        return formatInteger(intValue(), true);
    case ParameterKind::Char:
        return charSummary(charValue());
    case ParameterKind::IfTable:
        return QStringLiteral("%1 if/elseif + else").arg(ifTableValue().branches.size());
    case ParameterKind::RenameColumns:
        return QStringLiteral("%1 column(s) renamed").arg(columnRenamesValue().size());
    case ParameterKind::RowSplitter: {
        const RowSplitter splitter = rowSplitterValue();
        switch (splitter.mode) {
        case RowSplitter::BeforeMatchingName:
            return QStringLiteral("By matching column names");
        case RowSplitter::AutoByRepeatedName:
            return QStringLiteral("Automatically by column names");
        case RowSplitter::EveryNColumns:
            if (splitter.times == 1)
                return QStringLiteral("1 time");
            // The arguments fill the markers by number, not by place: times goes to %1 and spacing
            // to %2. With times 3 and spacing 2 the text is "every 2 column(s), 3 times".
            return QStringLiteral("every %2 column(s), %1 times").arg(splitter.times).arg(splitter.spacing);
        default:
            return QString();
        }
    }
    case ParameterKind::UniqueOptions:
        return QStringLiteral("%1 unique column(s)").arg(uniqueOptionsValue().size());
    case ParameterKind::ReplaceTerms:
        return QStringLiteral("%1 term(s)").arg(replaceTermsValue().size());
    case ParameterKind::Real:
        return formatDouble(realValue(), true, -1, true);
    case ParameterKind::VerifyRules:
        return verifyRulesValue().summary();
    case ParameterKind::Label:
        return QString();
    case ParameterKind::Date:
        return formatDate(dateValue());
    case ParameterKind::Locale:
        return localeDisplayText(localeValue());
    }
    // The switch has no default label, so a compiler can warn when a kind added to the enumeration
    // is not handled above.
    return QString();
}

// Follows a copy of items: a column id consists of an item's id and a serial, and the map gives
// the new item id for each copied one. Only the item id is exchanged. A pending text needs no
// change, since it names columns by number.
void Parameter::remapColumns(const QHash<int, int> &nodeIdMap)
{
    bool changed = false;
    auto remap = [&](ColumnId &id) {
        // A column of an item that is not in the map keeps its id, so a copied option can go on
        // naming a column of an item that was not copied.
        const auto found = nodeIdMap.constFind(id.id());
        if (found == nodeIdMap.cend() || found.value() == id.id())
            return;
        id = ColumnId(found.value(), id.serial());
        // Collected over all ids of the value, so that m_value is written again only if at least
        // one of them changed.
        changed = true;
    };
    switch (m_kind) {
    case ParameterKind::Column: {
        ColumnId id = columnId();
        if (id.isNull())
            return;
        remap(id);
        if (changed)
            m_value = id.toVariant();
        break;
    }
    case ParameterKind::Columns:
    case ParameterKind::ColumnOrder:
    case ParameterKind::ColumnsToKeep: {
        QList<ColumnId> ids = columnIdsValue();
        for (ColumnId &id : ids) {
            if (!id.isNull())
                remap(id);
        }
        if (changed)
            m_value = ColumnId::listToVariant(ids);
        break;
    }
    case ParameterKind::SortColumns:
    case ParameterKind::PivotColumns: {
        QList<SortColumn> entries = sortColumnsValue();
        for (SortColumn &entry : entries)
            remap(entry.column);
        if (changed)
            m_value = sortColumnsToVariant(entries);
        break;
    }
    case ParameterKind::FilterTerms: {
        FilterTerms filter = filterTermsValue();
        for (Condition &term : filter.terms)
            remap(term.column);
        if (changed)
            m_value = filterTermsToVariant(filter);
        break;
    }
    case ParameterKind::IfTable: {
        IfTable table = ifTableValue();
        for (IfBranch &branch : table.branches) {
            for (Condition &test : branch.tests)
                remap(test.column);
        }
        if (changed)
            m_value = ifTableToVariant(table);
        break;
    }
    case ParameterKind::RenameColumns: {
        QList<ColumnRename> renames = columnRenamesValue();
        for (ColumnRename &rename : renames)
            remap(rename.column);
        if (changed)
            m_value = columnRenamesToVariant(renames);
        break;
    }
    case ParameterKind::RowSplitter: {
        RowSplitter splitter = rowSplitterValue();
        remap(splitter.startColumn);
        if (changed)
            m_value = rowSplitterToVariant(splitter);
        break;
    }
    case ParameterKind::UniqueOptions: {
        UniqueColumnOptions options = uniqueOptionsValue();
        for (UniqueColumnOption &option : options)
            remap(option.column);
        if (changed)
            m_value = uniqueOptionsToVariant(options);
        break;
    }
    case ParameterKind::VerifyRules: {
        VerifyRules rules = verifyRulesValue();
        // The rules exchange their ids themselves and report whether any changed, so the shared
        // flag is not used here.
        if (rules.remapNodeIds(nodeIdMap))
            m_value = verifyRulesToVariant(rules);
        break;
    }
    default:
        break;
    }
}

// Writes the value as document text, with columns as numbers in the source table. readText is the
// counterpart, and both must keep the same order of elements for each kind. Kinds that fill
// elements leave the switch by break and are joined at the end; the others return their text
// directly.
QString Parameter::toString() const
{
    // An option whose inputs were never read is saved as its stored text. Going through m_value
    // would lose columns that could not be looked up yet.
    if (m_hasPending)
        return m_pendingText;

    using ParameterText::encode;
    QStringList elements;
    switch (m_kind) {
    case ParameterKind::Column:
        return QString::number(columnNumber());
    case ParameterKind::Columns:
    case ParameterKind::ColumnOrder:
    case ParameterKind::ColumnsToKeep: {
        // Left unsorted because for ColumnOrder the order is the value itself.
        const QList<int> numbers = columnNumbers(false);
        for (int number : numbers)
            elements.append(QString::number(number));
        break;
    }
    case ParameterKind::SortColumns:
    case ParameterKind::PivotColumns: {
        // Column numbers exist only against a table, so without a source there is nothing to
        // write.
        if (!m_columnSource)
            return QString();
        const QList<SortColumn> entries = sortColumnsValue();
        for (const SortColumn &entry : entries) {
            const int number = columnNumberOf(entry.column);
            // The direction is written as the sign: column 3 descending becomes -3. A column
            // without a number is left out, since 0 could carry no direction.
            if (number > 0)
                elements.append(QString::number(entry.ascending ? number : -number));
        }
        break;
    }
    case ParameterKind::FilterTerms: {
        if (!m_columnSource)
            return QString();
        const FilterTerms filter = filterTermsValue();
        // The two flags come first, then three elements for each term. Keep, match any and one
        // term on column 2 with operator 3 and the text x give 1, 1, 2, 3, x. A term on any column
        // is written as 0, which columnIdForNumber turns back into the null id.
        elements << flagText(filter.keep) << flagText(filter.matchAny);
        for (const Condition &term : filter.terms) {
            elements << QString::number(columnNumberOf(term.column)) << QString::number(term.op)
                     << encode(term.value);
        }
        break;
    }
    case ParameterKind::Bool:
        return flagText(boolValue());
    case ParameterKind::Selection:
        return encode(selectedText());
    case ParameterKind::Text:
    case ParameterKind::Script:
    case ParameterKind::LongText:
        return encode(stringValue());
    case ParameterKind::Int:
        return QString::number(intValue());
    case ParameterKind::Char:
        return encode(QString(charValue()));
    case ParameterKind::IfTable: {
        if (!m_columnSource)
            return QString();
        const IfTable table = ifTableValue();
        for (const IfBranch &branch : table.branches) {
            // A branch is its start marker, three elements for each test, its end marker and its
            // result, the layout that walkIfTableText expects.
            elements.append(startIfMarker);
            for (const Condition &test : branch.tests) {
                elements << QString::number(columnNumberOf(test.column)) << QString::number(test.op)
                         << encode(test.value);
            }
            elements << endIfMarker << encode(branch.result);
        }
        // The ELSE text has to come last, because the reader finds it by that place.
        elements.append(encode(table.elseValue));
        break;
    }
    case ParameterKind::RenameColumns: {
        if (!m_columnSource)
            return QString();
        const Dataset &dataset = m_columnSource->dataset();
        const QHash<ColumnId, QString> renames = columnRenameHash(columnRenamesValue());
        // One element for each column of the table, in table order: reading goes by position, so a
        // column without a new name needs the marker to hold its place.
        for (int column = 0; column < dataset.columnCount(); ++column) {
            const auto found = renames.constFind(dataset.columnId(ColumnIndex(column)));
            elements.append(encode(found != renames.cend() ? found.value() : noRenameMarker));
        }
        break;
    }
    case ParameterKind::RowSplitter: {
        const RowSplitter splitter = rowSplitterValue();
        // Six elements in a fixed order; readText picks them by position and takes none of them
        // when there are fewer than six.
        elements << QString::number(splitter.mode) << QString::number(splitter.times)
                 << QString::number(splitter.spacing)
                 << QString::number(columnNumberOf(splitter.startColumn))
                 << QString::number(splitter.matchOperator) << encode(splitter.matchValue);
        break;
    }
    case ParameterKind::UniqueOptions: {
        if (!m_columnSource)
            return QString();
        const Dataset &dataset = m_columnSource->dataset();
        const QHash<ColumnId, int> options = UniqueColumnOptions::optionByColumn(uniqueOptionsValue());
        for (int column = 0; column < dataset.columnCount(); ++column) {
            // Each column gets an element, because the position names the column. One without a
            // stored option is written as KeepFirst.
            elements.append(QString::number(
                options.value(dataset.columnId(ColumnIndex(column)), UniqueColumnOption::KeepFirst)));
        }
        break;
    }
    case ParameterKind::ReplaceTerms: {
        // Written straight into the text, as join would: the terms may number millions.
        const QList<ReplaceTerm> terms = replaceTermsValue();
        const QChar separator(0x1F);
        // Made at the size the terms take when nothing in them is escaped (most often all of
        // them), and a sixteenth more for escapes: grown by doublings, a text of millions of
        // terms would take up to twice that room, and at each step a copy beside the old.
        qint64 plainLength = 0;
        for (const ReplaceTerm &term : terms) {
            // Counts the characters of the number as written: one digit, or two for a negative one
            // with its sign, plus one for each further digit. A matchType of 10 gives 2.
            int digits = term.matchType < 0 ? 2 : 1;
            for (int rest = term.matchType / 10; rest != 0; rest /= 10)
                ++digits;
            // The 3 stands for the two separators inside a term and the one before the next. A
            // matchType of 10 with "ab" and "c" adds 2 + 3 + 2 + 1 = 8. The sum is 64 bits wide,
            // so many long terms do not overflow it.
            plainLength += digits + 3 + term.find.size() + term.replace.size();
        }
        QString text;
        // The size is capped at half the largest int, so the conversion cannot overflow. It is a
        // reservation and no limit: a longer text still grows as it is appended to.
        text.reserve(int(std::min<qint64>(plainLength + plainLength / 16 + 64, std::numeric_limits<int>::max() / 2)));
        for (int i = 0; i < terms.size(); ++i) {
            const ReplaceTerm &term = terms.at(i);
            if (i > 0)
                text += separator;
            text += QString::number(term.matchType);
            text += separator;
            text += encode(term.find);
            text += separator;
            text += encode(term.replace);
        }
        return text;
    }
    case ParameterKind::Real:
        // Full precision, so that a value survives any number of saves unchanged.
        return QString::number(realValue(), 'g', QLocale::FloatingPointShortest);
    case ParameterKind::VerifyRules: {
        if (!m_columnSource)
            return QString();
        // The rules do not know the source table, so they are given a function that turns their
        // column ids into numbers.
        const QStringList texts = verifyRulesValue().toTextElements(
            [this](const ColumnId &column) { return columnNumberOf(column); });
        for (const QString &text : texts)
            elements.append(encode(text));
        break;
    }
    case ParameterKind::Label:
        return QString();
    case ParameterKind::Date:
        // A fixed format, apart from the one summary shows, because readText parses this very
        // pattern.
        return dateValue().toString(QStringLiteral("yyyy-MM-dd"));
    case ParameterKind::Locale:
        return encode(localeValue().bcp47Name());
    }
    return ParameterText::join(elements);
}

// The version serves only to decide whether the operators 14 and 15 have their older meaning.
void Parameter::fromString(const QString &text, int version)
{
    readText(text, version < emptinessOperatorsVersion);
}

// Sets m_value from document text without announcing a change. For Column, Bool, Selection, Int,
// Real and Date a text that cannot be read leaves the value as it was. The list and table kinds
// are always replaced, and elements that do not fit are dropped or replaced by a default,
// depending on the kind.
void Parameter::readText(const QString &text, bool mapOperators)
{
    using ParameterText::decode;
    // Lists read their elements from the text one at a time, in order, each decoded as it is
    // read: a stored option may hold millions of elements, and a split copy of them all would take
    // many times the text.
    ParameterText::Elements stored(text);
    // An empty text means no elements, which is decided here rather than left to the count of the
    // splitter.
    const int count = text.isEmpty() ? 0 : stored.size();
    bool ok = false;

    switch (m_kind) {
    case ParameterKind::Column: {
        const int number = toInt(decode(text), &ok);
        // A readable number that names no column, such as 0, still sets the value, to the null id.
        // Only a text that is no number leaves the old column in place.
        if (ok)
            m_value = columnVariantForNumber(number);
        break;
    }
    case ParameterKind::Columns:
    case ParameterKind::ColumnOrder:
    case ParameterKind::ColumnsToKeep: {
        QList<int> numbers;
        for (int i = 0; i < count; ++i) {
            const int number = stored.toInt(i, &ok);
            if (ok)
                numbers.append(number);
        }
        m_value = columnNumbersToVariant(numbers);
        break;
    }
    case ParameterKind::SortColumns:
    case ParameterKind::PivotColumns: {
        QList<SortColumn> entries;
        if (m_columnSource) {
            for (int i = 0; i < count; ++i) {
                const int number = stored.toInt(i, &ok);
                // The sign gives the direction; the smallest int has no positive counterpart, and no
                // table has that many columns, so it is ignored like any other number out of range.
                if (!ok || number == 0 || number == std::numeric_limits<int>::min())
                    continue;
                // The number without its sign is looked up and the sign kept as direction, so -3
                // gives the third column, descending. A number beyond the table gives a null id
                // and the entry is dropped.
                const ColumnId id = columnIdForNumber(std::abs(number));
                if (!id.isNull())
                    entries.append(SortColumn(id, number > 0));
            }
        }
        m_value = sortColumnsToVariant(entries);
        break;
    }
    case ParameterKind::FilterTerms: {
        FilterTerms filter;
        // With fewer than two elements, or without a source, the result is a filter without terms,
        // which keeps every row.
        if (!text.isEmpty() && m_columnSource && count >= 2) {
            filter.keep = stored.toInt(0) != 0;
            filter.matchAny = stored.toInt(1) != 0;
            if (count > 4) {
                // The same reckoning as in filterOperatorPositions. The two have to agree, so that
                // setPending rewrites exactly the operators that are read here.
                const int conditions = (count - 2) / 3;
                for (int i = 0; i < conditions; ++i) {
                    const int at = 2 + 3 * i;
                    const int number = stored.toInt(at);
                    int op = stored.toInt(at + 1);
                    // Mapped before the range check, so that the check sees the number in its
                    // present meaning.
                    if (mapOperators)
                        op = mappedOperator(op);
                    // An operator outside the known range drops its own term; the terms after it
                    // are still read.
                    if (op < 0 || op >= filterOperatorCount)
                        continue;
                    filter.terms.append(Condition(columnIdForNumber(number), op, stored.text(at + 2)));
                }
            }
        }
        m_value = filterTermsToVariant(filter);
        break;
    }
    case ParameterKind::Bool: {
        const int number = toInt(decode(text), &ok);
        if (ok)
            m_value = number != 0;
        break;
    }
    case ParameterKind::Selection: {
        const QString choice = decode(text);
        // A choice the option does not offer is ignored, and the current one stays.
        if (m_options.toStringList().contains(choice))
            m_value = choice;
        break;
    }
    case ParameterKind::Text:
    case ParameterKind::Script:
    case ParameterKind::LongText:
        m_value = decode(text);
        break;
    case ParameterKind::Int: {
        const int number = toInt(decode(text), &ok);
        if (ok)
            m_value = number;
        break;
    }
    case ParameterKind::Char: {
        const QString decoded = decode(text);
        // Only the first character counts, and an empty text gives the null character.
        m_value = decoded.isEmpty() ? QChar() : decoded.at(0);
        break;
    }
    case ParameterKind::IfTable: {
        IfTable table;
        if (!text.isEmpty() && m_columnSource && count > 0) {
            table.elseValue = stored.text(count - 1);
            // One branch is filled again and again. It is cleared at each start marker as well as
            // after each complete branch, so tests from a branch that broke off do not end up in
            // the next.
            IfBranch branch;
            walkIfTableText(
                count, [&stored](int at) { return stored.raw(at); },
                [&](int at) {
                    const int number = stored.toInt(at);
                    int op = stored.toInt(at + 1);
                    if (mapOperators)
                        op = mappedOperator(op);
                    branch.tests.append(Condition(columnIdForNumber(number), op, stored.text(at + 2)));
                },
                [&](int resultAt) {
                    branch.result = stored.text(resultAt);
                    table.branches.append(branch);
                    branch.clear();
                },
                [&]() { branch.clear(); });
        }
        m_value = ifTableToVariant(table);
        break;
    }
    case ParameterKind::RenameColumns: {
        QList<ColumnRename> renames;
        if (!text.isEmpty() && m_columnSource) {
            const Dataset &dataset = m_columnSource->dataset();
            // Stops at the shorter of the two, so names beyond the table's width are ignored and
            // columns beyond the text keep their own names.
            for (int column = 0; column < count && column < dataset.columnCount(); ++column) {
                const QString name = stored.text(column);
                // Only the marker means not renamed; an empty element is taken as a new, empty
                // name.
                if (name != noRenameMarker)
                    renames.append(ColumnRename(dataset.columnId(ColumnIndex(column)), name));
            }
        }
        m_value = columnRenamesToVariant(renames);
        break;
    }
    case ParameterKind::RowSplitter: {
        RowSplitter splitter;
        // An incomplete text gives a splitter with its default settings, not one that is partly
        // read.
        if (count >= 6) {
            splitter.mode = stored.toInt(0);
            splitter.times = stored.toInt(1);
            splitter.spacing = stored.toInt(2);
            splitter.startColumn = columnIdForNumber(stored.toInt(3));
            splitter.matchOperator = stored.toInt(4);
            splitter.matchValue = stored.text(5);
        }
        m_value = rowSplitterToVariant(splitter);
        break;
    }
    case ParameterKind::UniqueOptions: {
        UniqueColumnOptions options;
        options.reserve(count);
        for (int i = 0; i < count; ++i)
            options.append(UniqueColumnOption(columnIdForNumber(i + 1), stored.toInt(i)));
        m_value = uniqueOptionsToVariant(options);
        break;
    }
    case ParameterKind::ReplaceTerms: {
        QList<ReplaceTerm> terms;
        terms.reserve(count / 3);
        // Only full groups of three are read. With 7 elements i takes 0 and 3, and the seventh is
        // ignored.
        for (int i = 0; i + 2 < count; i += 3) {
            int matchType = stored.toInt(i);
            // An unknown match type becomes 0 instead of dropping the term, so its texts are kept.
            if (matchType < 0 || matchType > 10)
                matchType = 0;
            // Read in a statement of its own because C++ leaves the order of evaluating arguments
            // open, and the elements are to be read in order.
            const QString find = stored.text(i + 1);
            terms.append(ReplaceTerm(matchType, find, stored.text(i + 2)));
        }
        m_value = replaceTermsToVariant(terms);
        break;
    }
    case ParameterKind::Real: {
        const double number = decode(text).toDouble(&ok);
        if (ok)
            m_value = number;
        break;
    }
    case ParameterKind::VerifyRules: {
        VerifyRules rules;
        if (!text.isEmpty() && m_columnSource) {
            // The counterpart of the function handed over when writing: here the rules get one
            // that turns a column number into the source table's id.
            rules = VerifyRules::fromTextElements(
                stored, [this](int number) { return columnIdForNumber(number); });
        }
        m_value = verifyRulesToVariant(rules);
        break;
    }
    case ParameterKind::Label:
        break;
    case ParameterKind::Date: {
        // An invalid date leaves the value untouched, so dateValue goes on giving the earlier date
        // or its fallback.
        const QDate date = parseDate(decode(text), QStringLiteral("yyyy-MM-dd"));
        if (date.isValid())
            m_value = date;
        break;
    }
    case ParameterKind::Locale: {
        const QString name = decode(text);
        // An empty name stands for the default locale.
        m_value = name.isEmpty() ? QLocale() : QLocale(name);
        break;
    }
    }
}

// Keeps an option's document text until its columns can be looked up. From here on toString gives
// back this text and summary may show that an update is needed, until applyPending reads it or
// setValue replaces it.
void Parameter::setPending(const QString &text, int version)
{
    m_pendingText = text;
    m_pendingVersion = version;
    m_hasPending = true;
    // Cleared for each new text, or the state of an earlier one would keep applyPending from
    // mapping the operators of this one.
    m_pendingOperatorsMapped = false;
    // A value that names no column reads alike whatever the table above holds: it is the option's
    // value at once, so a run reads it as it stands before any table is read. The text stays
    // pending all the same, to be written back unchanged until the option is set.
    if (!valueNamesColumns(m_kind)) {
        // No mapping is asked for: readText uses that flag for filters and If tables alone.
        readText(text, false);
        return;
    }
    // Rewrite the operators of older documents now, so that the text keeps its meaning when it
    // is saved again (under a newer version) before it is applied.
    if (version >= emptinessOperatorsVersion || text.isEmpty()
        || (m_kind != ParameterKind::FilterTerms && m_kind != ParameterKind::IfTable))
        return;
    // Remembers which separator the text came with, so that it is joined again with the same one.
    const bool unitSeparated = text.contains(QChar(0x1F));
    QStringList raw = ParameterText::split(text);
    auto rewrite = [&raw](int at) {
        bool ok = false;
        const int op = ParameterText::decode(raw.at(at)).toInt(&ok);
        // An element is replaced only when its number really changes; the others keep their
        // encoded form exactly as stored.
        if (ok && mappedOperator(op) != op)
            raw[at] = QString::number(mappedOperator(op));
    };
    if (m_kind == ParameterKind::FilterTerms) {
        const QList<int> positions = filterOperatorPositions(raw);
        for (int at : positions)
            rewrite(at);
    } else {
        // The walk reports the first element of each condition, its column, so the operator is the
        // one after it. Results and branch starts need no rewriting, hence the two empty
        // functions.
        walkIfTableText(
            raw.size(), [&raw](int at) { return raw.at(at); }, [&](int at) { rewrite(at + 1); }, [](int) {},
            []() {});
    }
    m_pendingText = unitSeparated ? raw.join(QChar(0x1F)) : raw.join(QLatin1Char('^'));
    // Tells applyPending that the text already has the present numbers although m_pendingVersion
    // is still the old one.
    m_pendingOperatorsMapped = true;
}

// Reads the column number straight from the pending text, before any table is known. It gives 0
// when nothing is pending, for other kinds and for a text that is not a positive number. No width
// is checked here, so the caller has to allow for a number beyond its table.
int Parameter::pendingColumnNumber() const
{
    if (!m_hasPending || m_kind != ParameterKind::Column)
        return 0;
    bool ok = false;
    const int number = toInt(ParameterText::decode(m_pendingText), &ok);
    return ok && number > 0 ? number : 0;
}

// Gives the column's number in an input that may not have been read yet. A pending text is read as
// its number. Otherwise the id must belong to that input, and its serial is the number if it lies
// within 1 to widest: serial 4 gives 4 when widest is 10, and 0 when widest is 3.
int Parameter::inputColumnNumber(int inputId, int widest) const
{
    if (m_hasPending)
        return pendingColumnNumber();
    const ColumnId id = columnId();
    return id.id() == inputId && id.serial() >= 1 && id.serial() <= uint(widest) ? int(id.serial()) : 0;
}

// Gives the sort columns as positions from 0 with true for ascending, without needing the input's
// table. An entry that names no column keeps its place as -1. False means that the positions
// cannot be told, and columns may then be partly filled and is not to be used.
bool Parameter::inputSortColumns(int inputId, int widest, std::vector<std::pair<int, bool>> &columns) const
{
    columns.clear();
    if (m_hasPending) {
        // Signed column numbers, the sign the direction; 0 and the smallest int name no column.
        ParameterText::Elements stored(m_pendingText);
        const int count = m_pendingText.isEmpty() ? 0 : stored.size();
        for (int i = 0; i < count; ++i) {
            bool ok = false;
            const int number = stored.toInt(i, &ok);
            if (!ok || number == 0 || number == std::numeric_limits<int>::min()) {
                columns.emplace_back(-1, true);
                continue;
            }
            // A column beyond the widest row ends the whole reading, since sorting by the
            // remaining columns would give another order.
            if (std::abs(number) > widest)
                return false;
            // The stored number -3 becomes position 2 with false for descending.
            columns.emplace_back(std::abs(number) - 1, number > 0);
        }
        return true;
    }
    for (const SortColumn &entry : sortColumnsValue()) {
        if (entry.column.isNull()) {
            columns.emplace_back(-1, entry.ascending);
            continue;
        }
        // For an id, the serial serves as the column's number, which holds only for columns of the
        // input asked about; an id of another item therefore ends the reading with false.
        if (entry.column.id() != inputId || entry.column.serial() < 1 || entry.column.serial() > uint(widest))
            return false;
        columns.emplace_back(int(entry.column.serial()) - 1, entry.ascending);
    }
    return true;
}

// The pending counterpart of columnNumbers for the three kinds of column list, with the width
// given by the caller in place of a table. Numbers outside 1 to width are dropped, as
// columnNumbersToVariant would drop them. It gives an empty list when nothing is pending, so the
// caller has to tell that apart from a list without columns.
QList<int> Parameter::pendingColumnNumbers(int width, bool sorted) const
{
    QList<int> numbers;
    if (!m_hasPending
        || (m_kind != ParameterKind::Columns && m_kind != ParameterKind::ColumnOrder && m_kind != ParameterKind::ColumnsToKeep))
        return numbers;
    ParameterText::Elements stored(m_pendingText);
    const int count = m_pendingText.isEmpty() ? 0 : stored.size();
    for (int i = 0; i < count; ++i) {
        bool ok = false;
        const int number = stored.toInt(i, &ok);
        if (ok && number >= 1 && number <= width)
            numbers.append(number);
    }
    // Sorted only on request, because the stored order matters for ColumnOrder.
    if (sorted)
        std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// Reads the pending text into the value once the source table can be relied on. It may be called
// at any time: with nothing pending, or with a source not up to date, it leaves everything as it
// is, and a later call can still do the work.
void Parameter::applyPending()
{
    if (!m_hasPending)
        return;
    // Looking numbers up in an outdated table could give the wrong ids or none, and the text that
    // would put this right is dropped below. An option without a source has nothing to wait for.
    if (m_columnSource && m_columnSource->status() != NodeStatus::UpToDate)
        return;
    // Operators are mapped here only for an old text that setPending did not rewrite, so that no
    // number is mapped twice.
    readText(m_pendingText,
             !m_pendingOperatorsMapped && m_pendingVersion < emptinessOperatorsVersion);
    // Cleared after the text has been read, since readText is handed the pending text itself. From
    // now on toString writes the value instead of the stored text.
    m_hasPending = false;
    m_pendingText.clear();
}
