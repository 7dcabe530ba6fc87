#pragma once

#include "data/Dataset.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QTableWidgetItem>
#include <QVector>

class Node;
class NodeColumnComboBox;
class QCheckBox;
class QComboBox;
class QLabel;
class QTableView;
class QTableWidget;

// Sorts by the integer its text reads as (0 when it is none).
class NumericSortableTableWidgetItem : public QTableWidgetItem
{
public:
    using QTableWidgetItem::QTableWidgetItem;
    bool operator<(const QTableWidgetItem &other) const override;
};

// The keys of two tables side by side, counted as a join matches them: an empty cell is a key of
// its own that matches empty cells of the other table, and a cell reading "(empty)" is another.
struct KeyComparison
{
    struct Key
    {
        QString key;
        int topCount = 0;
        int bottomCount = 0;
    };
    QVector<Key> shown; // in key order, filtered by the show choice
    QVector<Key> topDuplicates;
    QVector<Key> bottomDuplicates;
    int inBoth = 0;
    int topOnly = 0;
    int bottomOnly = 0;
    qint64 topNonMatchingRows = 0;
    qint64 bottomNonMatchingRows = 0;

    // The keys of both tables' columns with their counts, in key order.
    static QVector<Key> countKeys(const Dataset &top, int topColumn, const Dataset &bottom, int bottomColumn,
                                  bool caseSensitive);
    // The comparison of counted keys. show: 0 every key, 1 keys in both tables, 2 keys in one
    // table only.
    static KeyComparison fromKeys(const QVector<Key> &keys, int show);
    static KeyComparison compute(const Dataset &top, int topColumn, const Dataset &bottom, int bottomColumn,
                                 bool caseSensitive, int show);
    static QString label(const QString &key) { return key.isEmpty() ? QStringLiteral("(empty)") : key; }
};

// The keys table, one row per shown key.
class KeysTableModel : public QAbstractTableModel
{
public:
    explicit KeysTableModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}
    void setKeys(const QVector<KeyComparison::Key> &keys, const QString &topColumn, const QString &bottomColumn);
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QVector<KeyComparison::Key> m_keys;
    QString m_topColumn;
    QString m_bottomColumn;
};

// Checks join keys before merging: every key of either table, which occur in one table only,
// how often each occurs, and how many keys and rows match.
class ExploreKeysDialog : public QDialog
{
    Q_OBJECT

public:
    // Key indexes count "<None selected>" as 0: column i is i + 1.
    ExploreKeysDialog(QWidget *parent, Node *top, int topKeyIndex, Node *bottom, int bottomKeyIndex,
                      bool caseSensitive);
    ~ExploreKeysDialog() override;

    int topKeyColumnIndex() const;
    int bottomKeyColumnIndex() const;
    bool caseSensitive() const;

    KeysTableModel *keysModel() const { return m_keysModel; }
    QTableWidget *topDuplicatesTable() const { return m_topDuplicatesTableWidget; }
    QLabel *keyResultsLabel() const { return m_keyResultsLabel; }
    QLabel *rowResultsLabel() const { return m_rowResultsLabel; }
    QComboBox *showCombo() const { return m_showMatchesComboBox; }
    // How many times the keys of both tables were counted since the dialog opened.
    int keyCountings() const { return m_keyCountings; }

protected slots:
    void onUpdateResults();
    void onToggleDuplicates();

private:
    void fillDuplicates(QTableWidget *table, const QVector<KeyComparison::Key> &keys, bool top);

    // The keys last counted, with what they were counted from.
    struct CountedKeys
    {
        QVector<KeyComparison::Key> keys;
        Dataset top;
        Dataset bottom;
        int topColumn = -1;
        int bottomColumn = -1;
        bool caseSensitive = false;
        bool valid = false;
    };
    CountedKeys m_counted;
    int m_keyCountings = 0;

    Node *m_top = nullptr;
    Node *m_bottom = nullptr;
    NodeColumnComboBox *m_topColComboBox = nullptr;
    NodeColumnComboBox *m_bottomColComboBox = nullptr;
    QCheckBox *m_caseSensitiveCheckBox = nullptr;
    QComboBox *m_showMatchesComboBox = nullptr;
    QCheckBox *m_duplicatesCheckBox = nullptr;
    QLabel *m_keyResultsLabel = nullptr;
    QLabel *m_rowResultsLabel = nullptr;
    QTableView *m_keysTableView = nullptr;
    KeysTableModel *m_keysModel = nullptr;
    QTableWidget *m_topDuplicatesTableWidget = nullptr;
    QTableWidget *m_bottomDuplicatesTableWidget = nullptr;
};
