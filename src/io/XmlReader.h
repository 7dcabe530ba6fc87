#pragma once

#include "data/XmlAttributeLists.h"
#include "io/TreeColumns.h"

#include <QString>

#include <functional>

class TreeNode;
namespace ReadTable {
class CompactRowsAsRead;
}

// Reads XML text into column names and rows: every child of the root element is one record,
// turned into a TreeNode tree and flattened. Widget-free.
//
// The text is read as a stream, one record tree at a time: external entities are never resolved,
// each internal entity's expansion is bounded by the stream reader and all of them together to a
// small multiple of the document's length, and nesting is bounded, so hostile documents end in an
// error rather than exhausting memory or the stack.
namespace XmlReader {

struct Options
{
    bool arraysAsRows = false; // Long: repeated elements give rows
    bool trim = true;
    bool simplify = true;
    // Attribute lists at least this long are read outside the stream reader (see
    // XmlAttributeLists); when set, attributePairsCompared receives the pairs of attributes the
    // stream reader compared.
    int longAttributeList = XmlAttributeLists::minimumCount;
    qint64 *attributePairsCompared = nullptr;
    // When set, each record's rows go there as soon as the record is flattened, rather than into
    // the rows read gives (which stay empty): the table's compact rows, made as the read goes.
    // A read that fails may have handed some over: they are the caller's to let go.
    ReadTable::CompactRowsAsRead *rowsAsRead = nullptr;
};

using Progress = std::function<void(double)>;

// Deepest element nesting read; deeper documents fail with a message.
constexpr int maxDepth = 1000;

// Whether readUtf8 read the document, or left it to read.
enum class Straight { Read, Declined };

// Reads a document of the common form straight from its UTF-8 bytes (XmlByteScanner), its long
// runs of records on every core, with the columns and rows read makes of its text. Declined, with
// nothing kept or handed over, where the document holds anything the scanner leaves to the stream
// reader (a document type, another encoding, a fault, ...): the caller then reads its decoded
// text with read, which alone tells what is wrong.
Straight readUtf8(const QByteArray &utf8, const Options &options, TreeColumns &columns, TreeRows &rows,
                  const Progress &progress = Progress());

// True on success; on failure error holds "Error parsing XML: ..." and nothing is returned.
bool read(QString text, const Options &options, TreeColumns &columns, TreeRows &rows, QString &error,
          const Progress &progress = Progress());

} // namespace XmlReader
