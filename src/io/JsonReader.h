#pragma once

#include "io/TreeColumns.h"

#include <QByteArray>
#include <QString>

#include <functional>

class QJsonValue;
class StringPool;
class TreeNode;
namespace ReadTable {
class CompactRowsAsRead;
}

// Reads JSON text (one document whose top level is an array or an object, or JSON lines) into
// column names and rows, in one pass over the text, as the tree of its parsed form (jsonToTree)
// would flatten. Widget-free; the input item puts the result into its table.
namespace JsonReader {

struct Options
{
    bool arraysAsRows = false;
    bool trim = true;
    bool simplify = true;
    // When set, each record's rows go there as soon as the record is flattened, rather than into
    // the rows read gives (which stay empty): the table's compact rows, made as the read goes.
    // A read that fails may have handed some over: they are the caller's to let go.
    ReadTable::CompactRowsAsRead *rowsAsRead = nullptr;
    // Told at every 1000th element of a top-level array that the read goes on: an element's own
    // walk reports progress at every 1000th of its nodes, which an array of small elements never
    // reaches. It may end the read by throwing (a stop of the run). Null: nobody is told.
    std::function<void()> stillReading;
};

using Progress = std::function<void(double)>;

// Adds the subtree of one JSON value under parent; equal names share their text through names.
void jsonToTree(const QJsonValue &value, const QString &name, TreeNode *parent, const Options &options,
                StringPool &names);

// Adds the values of a subtree to the columns and the current rows.
void flattenJsonTree(const Progress &progress, const TreeNode *node, TreeColumns &columns, TreeRows &rows,
                     bool arraysAsRows, double progressStart, double progressSpan);

// True on success; on failure error holds the one message to report (it may be empty, for a
// text without any line).
bool read(const QString &text, const Options &options, TreeColumns &columns, TreeRows &rows, QString &error,
          const Progress &progress = Progress());
// The same from UTF-8 bytes, which spares decoding a file only to encode it again.
bool readUtf8(QByteArray utf8, const Options &options, TreeColumns &columns, TreeRows &rows, QString &error,
              const Progress &progress = Progress());

} // namespace JsonReader
