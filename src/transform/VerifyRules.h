#pragma once

#include "data/ColumnId.h"
#include "data/ColumnIndex.h"
#include "data/RowIndex.h"
#include "transform/VerifyRule.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

// The rules of the Verify transform: six dataset rules and, per column, a data type and a rule
// list. Column entries are kept in (node id, serial) order so that equal rules always write
// equal documents.
class Dataset;

class VerifyRules
{
public:
    VerifyRules();

    bool operator==(const VerifyRules &other) const;
    bool operator!=(const VerifyRules &other) const { return !(*this == other); }

    QList<VerifyRule> datasetRules() const { return m_datasetRules; }
    QList<VerifyRule> enabledDatasetRules() const;
    // Sets the first dataset rule of that kind; an unknown kind changes nothing.
    void setDatasetRule(int kind, const QVariant &value, int severity, bool enabled);

    // The columns that have a rule list.
    QList<ColumnId> columns() const;
    // Enters Text for a column without a type.
    int columnType(const ColumnId &column);
    int columnType(const ColumnId &column) const;
    void setColumnType(const ColumnId &column, int type);
    // The column's list; a column without one first gets the full default list.
    QList<VerifyRule> columnRules(const ColumnId &column);
    QList<VerifyRule> storedColumnRules(const ColumnId &column) const;
    QList<VerifyRule> enabledColumnRules(const ColumnId &column) const;
    // Appends a rule to the column's list (started empty when missing).
    void setColumnRule(const ColumnId &column, int kind, const QVariant &value, int severity,
                       bool enabled);
    QHash<QPair<ColumnId, int>, int> columnRuleSeverities(bool onlyEnabled) const;
    QHash<int, int> datasetRuleSeverities(bool onlyEnabled) const;
    // "%1 dataset rule(s) and %2 column rule(s)." with the enabled counts.
    QString summary() const;
    // Moves every column entry whose node id is a key of the map; true when anything moved.
    bool remapNodeIds(const QHash<int, int> &nodeIdMap);

    static QList<int> severities();
    static QString severityName(int severity);
    static QList<int> columnTypes();
    static QString columnTypeName(int type);
    static QString datasetRuleName(int kind, bool withColon);
    static QString columnRuleName(int kind, bool withColon);
    static QString datasetRuleToolTip(int kind);
    static QString columnRuleToolTip(int kind);
    static QList<int> ruleKindsForType(int type);
    static QList<int> conflictingKinds(int kind);
    static bool isWholeColumnRule(int kind);
    static VerifyValueKind columnRuleValueKind(int kind);
    static VerifyValueKind datasetRuleValueKind(int kind);
    static QVariant columnValueFromText(int kind, const QString &text);
    static QVariant datasetValueFromText(int kind, const QString &text);
    // The 54 rules a column starts with, in the editor's order.
    static QList<VerifyRule> defaultColumnRules();
    static QList<VerifyRule> defaultDatasetRules();

    // Document text form, as elements still to be percent-encoded and joined by the caller's
    // list separator. columnNumberOf gives a column's 1-based number in the column source (0
    // when absent); columnIdForNumber the inverse (the null id when absent). The elements read
    // give their count as size(), and element i as toInt(i) and as its decoded text(i).
    template <typename NumberOf>
    QStringList toTextElements(NumberOf columnNumberOf) const;
    template <typename Elements, typename IdForNumber>
    static VerifyRules fromTextElements(Elements &elements, IdForNumber columnIdForNumber);

private:
    friend VerifyRules verifyRulesFromVariant(const QVariant &variant);
    friend QVariant verifyRulesToVariant(const VerifyRules &rules);

    // The rules as an option stores them: what writing them in the list form and reading that back
    // gives (columns typed only when they have a rule list, rules of no kind dropped, and a list
    // left empty dropped while its column keeps its type). Lists that need no change are shared.
    VerifyRules storedForm() const;

    QList<VerifyRule> m_datasetRules;
    QHash<ColumnId, int> m_columnTypes;
    QHash<ColumnId, QList<VerifyRule>> m_columnRules;

    static void appendRecord(QStringList &elements, const VerifyRule &rule, bool columnRule);
    static void appendColumnRule(QList<VerifyRule> &rules, int kind, const QVariant &value, int severity,
                                 bool enabled);
    // Reads one record of a text form at position; false when the text ends inside it.
    template <typename Elements>
    static bool readRecord(Elements &elements, int &position, int *kind, QString *valueText, int *severity,
                           bool *enabled, bool *complete);
};

// The failures recorded for a cell (row and column valid), a row (column invalid) or a column (row
// invalid), one line each and cut to maxLength characters; the tooltip of verified data.
QString verifyFailureText(const Dataset &dataset, RowIndex row, ColumnIndex column, int maxLength);

Q_DECLARE_METATYPE(VerifyRules)

// An option's value holds the rules themselves, so reading it back copies no rule; a value in the
// list form [dataset rules, [[column, type, rules], ...]] reads too.
QVariant verifyRulesToVariant(const VerifyRules &rules);
VerifyRules verifyRulesFromVariant(const QVariant &variant);

template <typename NumberOf>
QStringList VerifyRules::toTextElements(NumberOf columnNumberOf) const
{
    QStringList elements;
    elements.append(QString::number(m_datasetRules.size()));
    for (const VerifyRule &rule : m_datasetRules)
        appendRecord(elements, rule, false);
    const QList<ColumnId> ruleColumns = columns();
    for (const ColumnId &column : ruleColumns) {
        const int number = columnNumberOf(column);
        const QList<VerifyRule> rules = m_columnRules.value(column);
        if (number < 1 || rules.isEmpty())
            continue;
        elements.append(QString::number(number));
        elements.append(QString::number(columnType(column)));
        elements.append(QString::number(rules.size()));
        for (const VerifyRule &rule : rules)
            appendRecord(elements, rule, true);
    }
    return elements;
}

template <typename Elements>
bool VerifyRules::readRecord(Elements &elements, int &position, int *kind, QString *valueText, int *severity,
                             bool *enabled, bool *complete)
{
    int fieldCount = elements.toInt(position++);
    if (fieldCount > elements.size() - position) {
        position = elements.size();
        return false;
    }
    *complete = fieldCount >= 4;
    if (*complete) {
        *kind = elements.toInt(position);
        *valueText = elements.text(position + 1);
        *severity = elements.toInt(position + 2);
        *enabled = elements.toInt(position + 3) != 0;
        position += 4;
        fieldCount -= 4;
    }
    if (fieldCount > 0)
        position += fieldCount;
    return true;
}

template <typename Elements, typename IdForNumber>
VerifyRules VerifyRules::fromTextElements(Elements &elements, IdForNumber columnIdForNumber)
{
    VerifyRules rules;
    int position = 0;
    if (position >= elements.size())
        return rules;
    const int datasetCount = elements.toInt(position++);
    for (int i = 0; i < datasetCount && position < elements.size(); ++i) {
        int kind = 0, severity = 0;
        bool enabled = false, complete = false;
        QString valueText;
        if (!readRecord(elements, position, &kind, &valueText, &severity, &enabled, &complete))
            return rules;
        if (complete && kind >= 0 && kind <= 5)
            rules.setDatasetRule(kind, datasetValueFromText(kind, valueText), severity, enabled);
    }
    while (position < elements.size()) {
        if (elements.size() - position < 3)
            return rules;
        const int number = elements.toInt(position++);
        const int type = elements.toInt(position++);
        const int ruleCount = elements.toInt(position++);
        const ColumnId column = columnIdForNumber(number);
        rules.setColumnType(column, type);
        // The column's list is found once: a column may carry a great many rules.
        QList<VerifyRule> *columnRules = nullptr;
        for (int i = 0; i < ruleCount && position < elements.size(); ++i) {
            int kind = 0, severity = 0;
            bool enabled = false, complete = false;
            QString valueText;
            if (!readRecord(elements, position, &kind, &valueText, &severity, &enabled, &complete))
                return rules;
            if (!complete || kind < 0 || kind > 53)
                continue;
            if (!columnRules)
                columnRules = &rules.m_columnRules[column];
            appendColumnRule(*columnRules, kind, columnValueFromText(kind, valueText), severity, enabled);
        }
    }
    return rules;
}
