#pragma once

#include <QString>
#include <QStringView>
#include <QVector>

// Tells whether texts contain a given text, ignoring case, with exactly the answers of
// QString::contains(needle, Qt::CaseInsensitive) but several times faster on texts of Latin-1
// characters (most table cells): their case folds come from a small table instead of the Unicode case
// tables. Built once for a needle and then asked about many texts (the cells of a table), also from
// several threads at once.
class FoldedTextMatcher
{
public:
    explicit FoldedTextMatcher(const QString &needle);

    bool matches(QStringView text) const;

private:
    QString m_needle;
    // The needle's UTF-16 units each in folded case, the comparison QString makes unit by unit.
    QVector<ushort> m_folded;
};
