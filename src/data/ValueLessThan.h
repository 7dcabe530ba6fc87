#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// Orders plain values: numbers (by value) first, then dates in the held format, then the rest
// as text by code units; empty values come first. Values that compare equal as numbers or dates
// are ordered by their text, so only identical texts are equivalent.
class ValueLessThan
{
public:
    explicit ValueLessThan(const QString &dateFormat = QString()) : m_dateFormat(dateFormat) {}

    bool operator()(const QString &a, const QString &b) const;

private:
    QString m_dateFormat;
};

// Orders the list in place with ValueLessThan, parsing each value once.
void sortValues(QStringList &values, const QString &dateFormat);
// The positions of the values in the order sortValues gives them.
std::vector<int> sortedOrder(const QStringList &values, const QString &dateFormat);
