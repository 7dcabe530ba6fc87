#pragma once

#include "data/ColumnId.h"
#include "transform/ParameterKind.h"

#include <QChar>
#include <QDate>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <utility>
#include <vector>

class DataNode;
class Dataset;
class FilterTerms;
class IfTable;
class RowSplitter;
class SortColumn;
class Transform;
class UniqueColumnOptions;
class VerifyRules;
class ColumnRename;
class ReplaceTerm;

// One option of a transform: its kind, key, label, editor limits and flags, and its value as a
// variant in the arrangement of its kind. Column kinds name columns of their column source (an
// input node, not owned) by ColumnId. A value read from a document waits as text ("pending")
// until the column source is up to date, because only then are its columns known.
class Parameter
{
public:
    Parameter(ParameterKind kind, const QString &name, const QString &label,
              const QVariant &value = QVariant(), const QVariant &options = QVariant());
    // Literal integers must not pick the column-source constructor below (0 is a null pointer).
    Parameter(ParameterKind kind, const QString &name, const QString &label, int value,
              const QVariant &options = QVariant());
    // Column kinds: bound to the input and given the kind's default value for it.
    Parameter(ParameterKind kind, const QString &name, const QString &label, DataNode *columnSource);

    // A copy of every field, pending state and column source included; owned by the caller.
    Parameter *clone() const;

    ParameterKind kind() const { return m_kind; }
    QString name() const { return m_name; }
    QString label() const { return m_label; }

    QVariant value() const { return m_value; }
    // An edit replaces whatever a document left pending. The owning transform announces it, so
    // that whoever computed anything from the option can invalidate it.
    void setValue(const QVariant &value);
    // The transform that announces the option's changes. Each owner sets itself: a clone starts
    // without one.
    void setOwner(Transform *owner) { m_owner = owner; }
    Transform *owner() const { return m_owner; }
    QVariant options() const { return m_options; }
    // A script's edits wait until a run is asked for: a half-typed script must not run.
    bool runsOnRequest() const { return m_kind == ParameterKind::Script; }

    int intMinimum() const { return m_intMinimum; }
    void setIntMinimum(int value) { m_intMinimum = value; }
    int intMaximum() const { return m_intMaximum; }
    void setIntMaximum(int value) { m_intMaximum = value; }
    double realMinimum() const { return m_realMinimum; }
    void setRealMinimum(double value) { m_realMinimum = value; }
    double realMaximum() const { return m_realMaximum; }
    void setRealMaximum(double value) { m_realMaximum = value; }
    QString specialValueText() const { return m_specialValueText; }
    void setSpecialValueText(const QString &text);
    QString suffix() const { return m_suffix; }
    void setSuffix(const QString &text);
    QString toolTip() const { return m_toolTip; }
    void setToolTip(const QString &text);
    QString noneText() const { return m_noneText; }
    void setNoneText(const QString &text);
    bool highlightWhenChecked() const { return m_highlightWhenChecked; }
    void setHighlightWhenChecked(bool on) { m_highlightWhenChecked = on; }
    bool textRequired() const { return m_textRequired; }
    void setTextRequired(bool on) { m_textRequired = on; }
    bool nonZeroRequired() const { return m_nonZeroRequired; }
    void setNonZeroRequired(bool on) { m_nonZeroRequired = on; }
    bool columnRequired() const { return m_columnRequired; }
    void setColumnRequired(bool on) { m_columnRequired = on; }
    bool entriesRequired() const { return m_entriesRequired; }
    void setEntriesRequired(bool on) { m_entriesRequired = on; }
    bool choiceRequired() const { return m_choiceRequired; }
    void setChoiceRequired(bool on) { m_choiceRequired = on; }
    bool remembersValue() const { return m_remembersValue; }
    void setRemembersValue(bool on) { m_remembersValue = on; }
    // A secret (a key) is edited with a password echo and never shown in summaries.
    bool isSecret() const { return m_secret; }
    void setSecret(bool on) { m_secret = on; }
    // A script in a language that reads numbers with a '.' decimal separator whatever the locale.
    bool readsDotDecimals() const { return m_readsDotDecimals; }
    void setReadsDotDecimals(bool on) { m_readsDotDecimals = on; }

    DataNode *columnSource() const { return m_columnSource; }
    // With reset, the composite kinds get their default value for the new source.
    void setColumnSource(DataNode *node, bool reset);
    // Keeps the value, so that a reconnected input with the same columns finds them again.
    void clearColumnSource() { m_columnSource = nullptr; }

    // Typed reads; a value of another type gives the conversion's zero value.
    bool boolValue() const;
    int intValue() const;
    double realValue() const;
    QString stringValue() const;
    QChar charValue() const;
    // An invalid date reads as 1 January 2000.
    QDate dateValue() const;
    QLocale localeValue() const;
    int selectedIndex() const;
    QString selectedText() const;
    ColumnId columnId() const;
    QList<ColumnId> columnIdsValue() const;
    QList<SortColumn> sortColumnsValue() const;
    FilterTerms filterTermsValue() const;
    IfTable ifTableValue() const;
    QList<ColumnRename> columnRenamesValue() const;
    RowSplitter rowSplitterValue() const;
    UniqueColumnOptions uniqueOptionsValue() const;
    VerifyRules verifyRulesValue() const;
    QList<ReplaceTerm> replaceTermsValue() const;

    // Column numbers are 1-based positions in the column source's current dataset; without a
    // column source nothing is found.
    ColumnId columnIdForNumber(int number) const;
    QVariant columnVariantForNumber(int number) const;
    int columnNumberOf(const ColumnId &id) const;
    int columnNumber() const;
    // The chosen column's position in a table the option does not take its columns from (a kind
    // with several inputs reads each key in its own input); 0 when the table lacks it.
    int columnNumberIn(const Dataset &table) const;
    QList<int> columnNumbers(bool sorted = false) const;
    QList<int> columnNumbersFromVariant(const QVariant &value, bool sorted = false) const;
    QHash<ColumnId, int> columnNumbersById() const;
    QVariant columnNumbersToVariant(const QList<int> &numbers) const;
    void selectAllColumns();
    void defaultToOnlyColumn();
    QStringList renamedColumnNames() const;

    bool isColumnKind() const { return isColumnParameterKind(m_kind); }
    LabelPlacement labelPlacement() const { return labelPlacementOf(m_kind); }
    // The text beside the editor: "%1:" for placement Beside, a blank for check boxes, else empty.
    QString rowLabel() const;
    bool hasValue() const { return m_kind != ParameterKind::Label; }

    // The kind's default for the current column source; nothing without one.
    void resetValue();
    // Whether the value counts as not set (the unset-options warning).
    bool isEmpty() const;
    // The one-line text of the value in the item's option list.
    QString summary() const;
    // Gives every column reference whose node id is a key of the map the mapped node id.
    void remapColumns(const QHash<int, int> &nodeIdMap);

    // Document form. toString gives the raw attribute text: elements percent-encoded one by one
    // and joined by U+001F; a pending text is written back unchanged. fromString takes such a raw
    // text, splits it at U+001F (else at "^", the separator of older documents) and decodes each
    // element, so an element that holds a separator survives.
    QString toString() const;
    void fromString(const QString &text, int version);
    void setPending(const QString &text, int version);
    // Applies a pending text once there is no column source or the source is up to date.
    void applyPending();
    bool hasPending() const { return m_hasPending; }
    // The column number a pending text of a column option names once applied; 0 when there is
    // no such text.
    int pendingColumnNumber() const;
    // The column numbers a pending text of an option of columns names once applied to a table
    // this wide, in the order the option reads them (sorted: ascending).
    QList<int> pendingColumnNumbers(int width, bool sorted) const;
    // The column, or the columns, the option names in the table it reads, as the option stands:
    // the document's numbers while its text is still pending (against a table this wide), else its
    // columns in its source's table. Kinds read their options of columns so, in one form whether
    // the table is held or its rows come as the input reads.
    int columnNumberAsRead() const { return m_hasPending ? pendingColumnNumber() : columnNumber(); }
    QList<int> columnNumbersAsRead(int width, bool sorted) const
    {
        return m_hasPending ? pendingColumnNumbers(width, sorted) : columnNumbers(sorted);
    }
    // The number among the columns of the input of that id, as the input numbers them by place
    // once read, of the column the option names: the document's number, or that input's column as
    // an earlier read numbered it (0 for another input's column, one past widest, or none).
    int inputColumnNumber(int inputId, int widest) const;
    // The same for an option of sort columns: each entry's place among the input's columns (-1
    // for an entry naming no column) and whether it sorts ascending. False where an entry names a
    // column past widest or of another input.
    bool inputSortColumns(int inputId, int widest, std::vector<std::pair<int, bool>> &columns) const;
    QString pendingText() const { return m_pendingText; }
    int pendingVersion() const { return m_pendingVersion; }

private:
    Parameter(const Parameter &) = default;
    Parameter &operator=(const Parameter &) = delete;

    const Dataset *sourceDataset() const;
    // mapOperators: the text comes from a document older than the emptiness operators' codes.
    void readText(const QString &text, bool mapOperators);

    // Largest fields first, the flags together at the end: every item of a document holds
    // several options, and the packed object is a size class smaller.
    QString m_name;
    QString m_label;
    QVariant m_value;
    QVariant m_options;
    QString m_noneText;
    QString m_pendingText;
    QString m_specialValueText;
    QString m_suffix;
    QString m_toolTip;
    double m_realMinimum = 0.0;
    double m_realMaximum = 100.0;
    DataNode *m_columnSource = nullptr;
    Transform *m_owner = nullptr;
    ParameterKind m_kind;
    int m_pendingVersion = -1;
    int m_intMinimum = 0;
    int m_intMaximum = 999999999;
    bool m_hasPending = false;
    // True once operators of older documents have been rewritten in the pending text.
    bool m_pendingOperatorsMapped = false;
    bool m_highlightWhenChecked = false;
    bool m_textRequired = true;
    bool m_nonZeroRequired = false;
    bool m_columnRequired = true;
    bool m_entriesRequired = true;
    bool m_choiceRequired = false;
    bool m_remembersValue = false;
    bool m_secret = false;
    bool m_readsDotDecimals = false;
};
