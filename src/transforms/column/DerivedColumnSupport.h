#pragma once

#include "data/Dataset.h"
#include "data/StringPool.h"

#include <QString>
#include <QStringList>

class Transform;

// Pieces shared by the kinds that add one derived column at the right of their input.
namespace DerivedColumnSupport {

// Emits progress before every 1000th row, row 0 included, as from + row / rowCount * share.
void reportRow(Transform &transform, int row, int rowCount, double from = 0.0, double share = 1.0);

// The singular word for a count of one, else the plural.
QString countWord(qint64 count, const QString &singular, const QString &plural);

// "+ %1 other" or "+ %1 others": the rest of a problem list.
QString othersLine(qint64 rest);

// Gives the last column the name; the other columns keep their display names, so a table without
// a header gets their numbers as names.
void nameLastColumn(Dataset &dataset, const QString &name);

// Builds the input's table with one more column at the right in one pass over the rows: each
// new row is allocated once, at its final size, instead of being copied and then grown. Equal
// texts of the new column share one storage, as interning would give them.
class NewColumnBuilder
{
public:
    explicit NewColumnBuilder(const Dataset &input);

    // The cell of the next row; rows are taken in order.
    void append(QString cell);
    // The same for a text whose equal copies already share one storage (a fixed text, or one
    // taken from a table of results), which therefore needs no interning.
    void appendShared(const QString &cell);
    // Makes the text share the storage of an equal text of the new column.
    void intern(QString &text)
    {
        if (optimizeForValue == 1 || !m_interning)
            return;
        m_pool.intern(text);
        if (++m_internLookups == m_nextInternCheck)
            checkInterningWorth();
    }
    // The input's table, column identities, header and pools included, with the new column: a
    // null identity and, when the table has a header, an empty name. Rows never appended get an
    // empty cell.
    Dataset finish();

private:
    // A column of mostly different texts (averages, products of unique values) gains nothing
    // from a pool: it is dropped and later texts are kept as they come.
    void checkInterningWorth();

    const Dataset &m_input;
    Dataset::Rows m_rows;
    StringPool m_pool;
    bool m_interning = true;
    qint64 m_internLookups = 0;
    qint64 m_nextInternCheck = 16384;
};

} // namespace DerivedColumnSupport
