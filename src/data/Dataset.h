#pragma once

#include "data/CellKey.h"
#include "data/CharacterClassCounts.h"
#include "data/ColumnId.h"
#include "data/ColumnIndex.h"
#include "data/ColumnSummary.h"
#include "data/DrilldownMap.h"
#include "data/HashSlots.h"
#include "data/RowBlock.h"
#include "data/RowIndex.h"
#include "data/StringPool.h"
#include "data/VerifyResults.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class QMimeData;
class QTextStream;
class TableTexts;

// Process-wide interning switch taken from the optimize_for preference: 1 stores every text as
// given (no pools). Written at start and when the preferences are accepted; GUI thread only.
extern int optimizeForValue;

// The table every item holds and every transform produces: rows of texts, an optional header,
// one ColumnId per column, per-column string pools, drill-down rows and verification results.
// A plain value: copies share storage until written (implicitly shared containers).
//
// Index arguments of the operations documented "unchecked" must lie inside the table; the
// others answer a neutral value outside it. Every row is kept at the column count.
class Dataset
{
public:
    Dataset();
    // Reads delimited text from the start of the stream; no header (switch it on afterwards).
    Dataset(QTextStream &stream, QChar delimiter, int rowsToSkip, bool trim, bool simplify,
            bool skipEmptyRows);
    Dataset(const Dataset &other) = default;
    Dataset(Dataset &&other) noexcept = default;
    Dataset &operator=(const Dataset &other) = default;
    Dataset &operator=(Dataset &&other) noexcept = default;
    ~Dataset() = default;

    // Same sizes, same cells and same display names; ids, header flag, pools, drill-down and
    // verification results are not compared.
    bool operator==(const Dataset &other) const;
    bool operator!=(const Dataset &other) const { return !(*this == other); }

    void clear();
    void resize(int rows, int columns);

    // Sizes and index lists
    int columnCount() const { return m_columnCount; }
    bool hasColumns() const { return m_columnCount > 0; }
    bool hasNoColumns() const { return m_columnCount == 0; }
    int rowCount() const { return m_compact.size(); }
    bool hasRows() const { return rowCount() > 0; }
    bool isEmpty() const { return rowCount() == 0; }
    RowIndex lastRowIndex() const { return RowIndex(rowCount() - 1); }

    ColumnIndex lastColumnIndex() const { return ColumnIndex(m_columnCount - 1); }
    QList<ColumnIndex> columnIndexes() const;

    // Cells and rows (setCell, setRow, isRowEmptyAt are unchecked). They are read,
    // changed, made and passed on through TableAccess.h and the row types.
    void setCell(RowIndex row, ColumnIndex column, QString text);
    void setRow(RowIndex row, QStringList texts);
    // With pad the row is cut or filled to the column count; without, a row of another length
    // is dropped once the table has rows (prependRow: always).
    void appendRow(const QStringList &texts, bool pad = true);
    void prependRow(const QStringList &texts, bool pad = true);
    void removeRow(RowIndex row);
    void setRowCount(int count);
    int removeEmptyRows();
    bool isRowEmptyAt(RowIndex row) const
    {
        return compactRowEmpty(row.value());
    }
    static bool isRowEmpty(const QStringList &texts);

    // Columns
    void appendColumn();
    void prependColumn();
    void removeColumn(ColumnIndex column);
    void setColumnCount(int count);
    QList<ColumnIndex> emptyColumns() const; // highest index first
    int removeEmptyColumns();

    // Header and names
    bool hasHeader() const { return m_hasHeader; }
    const QStringList &header() const { return m_header; }
    void setHeader(const QStringList &names);
    void setHasHeader(bool on);
    void setColumnName(ColumnIndex column, const QString &name);
    QString columnName(ColumnIndex column) const;
    QStringList columnNames() const;
    // The names columnNames() gives a table of that header (when it has one) and column count.
    static QStringList columnNames(const QStringList &header, bool hasHeader, int columnCount);
    QHash<QString, ColumnIndex> columnNameIndex() const;
    bool anyColumnNameContains(const QString &text, Qt::CaseSensitivity cs) const;
    static QString columnReference(ColumnIndex column);
    static QString columnReferenceByName(const QString &name);
    // "$(key)" references replaced by the row's values (ColumnReferences, which callers that
    // expand row after row keep instead).
    QString expandColumnReferences(const QHash<QString, ColumnIndex> &table, RowIndex row,
                                   const QString &text) const;

    // Column identities
    ColumnId columnId(ColumnIndex column) const;
    QList<ColumnId> columnIds() const;
    void setColumnId(ColumnIndex column, const ColumnId &id);
    void setColumnIds(const QList<ColumnId> &ids);
    ColumnIndex indexOfColumnId(const ColumnId &id) const;
    // Numbers the null ids (nodeId, 1), (nodeId, 2), ... from left to right.
    void assignColumnIds(int nodeId);
    void makeColumnIdsUnique();
    void rebuildColumnIdIndex() const;
    // Whether the ids are held as a list (one entry a column) rather than implied by the column
    // count: a table whose ids are all null, or all numbered by assignColumnIds from null, holds
    // none until a column's id is set, moved or made otherwise.
    bool holdsColumnIdList() const { return m_idForm == IdForm::Listed; }

    // Searching
    bool containsText(const QString &text, Qt::CaseSensitivity cs) const;
    bool rowContainsText(RowIndex row, const QString &text, Qt::CaseSensitivity cs) const;

    // Drill-down: column -1 stands for the whole row.
    void addDrilldownRow(RowIndex row, ColumnIndex column, RowIndex sourceRow);
    void addDrilldownRows(RowIndex row, ColumnIndex column, const QList<RowIndex> &sourceRows);
    QList<RowIndex> drilldownRows(RowIndex row, ColumnIndex column) const;
    void clearDrilldown() { m_drilldown.clear(); }
    const DrilldownMap &drilldown() const { return m_drilldown; }

    // String pools
    // For a reader filling the table row by row: a column of nearly all new texts stops being
    // pooled (StringPool::internWhileReading).
    void internRow(QStringList &texts);
    // Once the table is made whole (an item's run ended): the pools, and the indexes a compact
    // table's store keeps to find texts it was given before, where no other table shares the store.
    void releaseStringPools();
    const QVector<StringPool> &stringPools() const { return m_stringPools; }

    // Verification results
    void raiseSeverity(RowIndex row, ColumnIndex column, int severity);
    // A cell failed the column rules of the count kinds (in turn), severity being the highest of
    // theirs.
    void addCellRuleFails(RowIndex row, ColumnIndex column, const int *columnRuleKinds, int count, int severity);
    void addColumnRuleFail(ColumnIndex column, int columnRuleKind, int severity);
    void addDatasetRuleColumnFail(ColumnIndex column, int datasetRuleKind, int severity);
    void addDatasetRuleRowFail(RowIndex row, int datasetRuleKind, int severity);
    bool hasCellVerifyResults() const { return !m_verifyResults.severities.isEmpty(); }
    int cellVerifySeverity(RowIndex row, ColumnIndex column) const; // 3 when nothing recorded
    void clearVerifyResults() { m_verifyResults.clear(); }
    // Moves row-bound results to newRowOf[row]; rows mapped to -1 (removed) lose theirs. Column
    // results stay. newRowOf covers every row the results were recorded for.
    void remapVerifyResultRows(const QVector<int> &newRowOf);
    const VerifyResults &verifyResults() const { return m_verifyResults; }

    // Sorting. Keys are 1-based column numbers, negative for descending. rankType: 0 Minimum,
    // 1 Average, 2 Maximum, 3 Dense, 4 Cumulative; the rank goes into the last column, which the
    // caller has appended. rankBy is a 1-based column number or 0. Returns whether any row moved.
    // betweenSteps(fraction) runs on the calling thread between the steps of a large sort, with
    // the share of the work done, until rows begin to move: a caller's progress report, which
    // may end the sort by throwing and so leave the table as it was.
    bool sort(const QList<int> &keys, const QStringList &dateFormats, bool addRank, int rankType, int rankBy,
              bool localeAware, bool caseSensitive, bool intelligent, QString *messages,
              const std::function<void(double)> &betweenSteps = nullptr);
    static void parseTypedPair(const QString &a, const QString &b, const QString &formatA,
                               const QString &formatB, bool &bothDates, QDate &dateA, QDate &dateB,
                               bool tryNumbers, bool &bothNumbers, double &numberA, double &numberB);
    static void clearTypedPairCaches();

    // Text forms. layout: 0 comma-separated, 1 tab-separated, 2 plain values.
    void appendCleanedRow(QStringList &texts, bool trim, bool flatten, bool skipEmpty);
    QString toText(int layout) const;
    QString toHtml() const;
    QMimeData *toMimeData(int layout) const; // the caller owns the result

    // Column value types (the column must exist). ColumnValueType: 0 Text, 1 Number,
    // 2 Boolean, 3 Date, 4 Time.
    bool isNumericColumn(ColumnIndex column, bool dropCurrency, int maxRows = 100) const;
    bool isBooleanColumn(ColumnIndex column) const;
    bool isTimeColumn(ColumnIndex column) const;
    bool isPlainNumberColumn(ColumnIndex column) const;
    bool detectDateFormat(ColumnIndex column, const QStringList &formats, QString *formatFound,
                          int maxValues) const;
    bool isIdLikeColumn(ColumnIndex column, const QStringList &formats) const;
    // Candidate key column pairs of two tables (KeyColumnCandidates.h).
    static QList<QPair<ColumnIndex, ColumnIndex>> keyColumnCandidates(const Dataset &first,
                                                                      const Dataset &second,
                                                                      int maximumPairs,
                                                                      const QStringList &dateFormats);
    int detectColumnType(ColumnIndex column, const QStringList &formats, QString &formatFound,
                         bool dropCurrency) const;
    QStringList columnSampleTexts(int maxValues, int maxLength) const;
    bool columnContainsText(ColumnIndex column, const QString &text, Qt::CaseSensitivity cs) const;
    QList<ColumnIndex> numericColumns(int maximum, bool dropCurrency) const;

    // Column summary over the given rows, with what the options ask for.
    void columnSummary(ColumnSummary &summary, ColumnIndex column, const QList<RowIndex> &rows,
                       const ColumnSummaryOptions &options) const;

    // Character classes of every column over the given rows, three example rows per class.
    CharacterClassCounts characterClassCounts(const QList<RowIndex> &rows) const;

private:
    // How the rows are held is the table's own affair: the few files of src/data that make the
    // row types and the access functions reach the list through TableStorage, and nothing else
    // reaches it at all.
    friend struct TableStorage;

    // The rows given whole, their texts in texts (or a layer under it; null only for no rows).
    void setCompactRows(QVector<CompactRow> &&rows, std::shared_ptr<TableTexts> texts);
    // The store to add texts to: the table's (made here for a table that has none yet), replaced
    // first by a child of it where it was sealed. Calling thread only (before editors or builders
    // are handed to other threads).
    TableTexts *writableTexts() const;
    bool compactRowEmpty(int row) const;

    void appendInternedRow(QStringList &&texts);
    // A record from the delimited parser; interned tells that its texts are pooled already.
    void appendParsedRecord(QStringList &record, bool trim, bool simplify, bool skipEmpty, bool interned);
    void internCellUnchecked(int column, QString &text);
    // The ids as a list of their own, made from the implied form when the table holds none.
    QList<ColumnId> &listedColumnIds();

    // How the column ids are held. Listed: m_columnIds. Nulls: every column's id is null.
    // Numbered: column c's id is (m_idNode, c + 1). The two implied forms hold no list: a table of
    // a million columns read from one record would otherwise keep 8 bytes a column for ids that
    // its column count already tells.
    enum class IdForm : quint8 { Listed, Nulls, Numbered };

    int m_columnCount = 0;
    // The rows and the store of their texts. A table with no rows may have no store yet; one is
    // made before the first row (writableTexts), so a table that holds rows always holds a store.
    // A store that was sealed (a table was made of this one) is replaced by a child of it before
    // a text is added (writableTexts): the cells read as before.
    QVector<CompactRow> m_compact;
    mutable std::shared_ptr<TableTexts> m_texts;
    bool m_hasHeader = false;
    QStringList m_header;
    QList<ColumnId> m_columnIds;
    IdForm m_idForm = IdForm::Listed;
    int m_idNode = -1;
    // Positions by id, shared between copies of the table until either rebuilds it.
    mutable std::shared_ptr<const HashSlots> m_columnIdIndex;
    mutable bool m_columnIdIndexDirty = false;
    QVector<StringPool> m_stringPools;
    DrilldownMap m_drilldown;
    VerifyResults m_verifyResults;
};

// Equality of one column, or one row, across two datasets (false when either is missing or an
// index lies outside its table).
bool columnsEqual(const Dataset *a, ColumnIndex columnA, const Dataset *b, ColumnIndex columnB);
bool rowsEqual(const Dataset *a, RowIndex rowA, const Dataset *b, RowIndex rowB);
