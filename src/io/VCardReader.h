#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Reads vCard text: one record per card, one column per property name (parameters included) in
// order of first appearance. Widget-free.
namespace VCardReader {

struct Result
{
    QStringList columns;
    QList<QStringList> records; // padded to the number of columns
    int begins = 0;
    int ends = 0;
};

using Progress = std::function<void(qint64 done, qint64 total)>;

Result read(QString text, bool trim, bool simplify, const Progress &progress = Progress());

} // namespace VCardReader
