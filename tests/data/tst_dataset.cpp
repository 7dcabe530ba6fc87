/*
 * Tests the in-memory table class Dataset by building small tables from literals, editing them and
 * comparing cells, names, column ids and lookups with expected values. Most tests go through the
 * public calls, and some also check what is shared or held: where a text is stored, how many heap
 * bytes a step adds, or whether a list of column ids exists. Two tests run the same edit on
 * differently built tables and demand equal results, which guards the compact and shared forms
 * against drifting from the plain one. The test cases are independent of each other except for the
 * global optimizeForValue, which is reset before each one.
 */
#include "data/Dataset.h"
#include "data/ReadTable.h"

#include "HeapBytes.h"
#include "TableRows.h"
#include "ThreadLimit.h"
#include "testmain.h"

#include <QRandomGenerator>

namespace {

// Builds a table whose width is the given column count, else the header's length, else the first
// row's length. With no header and no rows, value(0) yields an empty list and the width is 0. An
// explicit count lets a test pair a one-name header with two columns. Rows are appended padded, so
// each is brought to that width.
Dataset table(const QStringList &header, const QList<QStringList> &rows, int columns = -1)
{
    Dataset d;
    d.setColumnCount(columns >= 0 ? columns : (header.isEmpty() ? rows.value(0).size() : header.size()));
    // An empty header is not set at all, so the result is an unheaded table rather than one with a
    // header of no names.
    if (!header.isEmpty())
        d.setHeader(header);
    for (const QStringList &row : rows)
        d.appendRow(row, true);
    return d;
}

// Rows of three texts, some empty or null, made afresh on every call so that they share nothing.
QList<QStringList> keptRows(int count)
{
    QList<QStringList> rows;
    // Row 0 is "0", null, empty; row 3 is "3", "b3", empty; row 5 is "5", null, "c5". The middle
    // column repeats its few values while the other two hardly do, and null and empty texts both
    // occur.
    for (int r = 0; r < count; ++r)
        rows.append({QString::number(r), r % 5 == 0 ? QString() : QStringLiteral("b%1").arg(r % 7),
                     r % 3 == 0 ? QString("") : QStringLiteral("c%1").arg(r)});
    return rows;
}

} // namespace

// Qt Test runs each private slot as a test and calls the slot of the same name ending in _data
// first to get its rows, so the pairs of names must stay matched.
class TstDataset : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every test and every data row. It undoes the setting interningOff
    // makes even if that test leaves early on a failed check.
    void init() { optimizeForValue = 0; }

    void defaultDataset()
    {
        const Dataset d;
        QCOMPARE(d.rowCount(), 0);
        QCOMPARE(d.columnCount(), 0);
        QVERIFY(d.isEmpty());
        QVERIFY(!d.hasColumns());
        QVERIFY(!d.lastRowIndex().isValid());
        QVERIFY(d.columnNames().isEmpty());
        // With no columns there are no ids, so a lookup has to answer with an invalid index rather
        // than with column 0.
        QVERIFY(!d.indexOfColumnId(ColumnId(1, 1)).isValid());
        QCOMPARE(d, Dataset());
    }

    // One table of edits: the operation is named by a word, the table is given before it.
    void edits_data()
    {
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<QList<QStringList>>("rows");
        // The width is given apart from header and rows so that a case can start from an empty
        // table of known width or from a header that is too short.
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("operation");
        // The meaning depends on the operation: the cells of a new row, an index or count in text
        // form, or the number of removed rows or columns the call must return.
        QTest::addColumn<QStringList>("argument");
        // These are the names as shown, so a column without a name of its own is expected under
        // its number, counted from one.
        QTest::addColumn<QStringList>("expectedNames");
        QTest::addColumn<QList<QStringList>>("expectedRows");
        QTest::addColumn<int>("expectedColumns");

        const QList<QStringList> none;
        QTest::newRow("append padded cuts")
            << QStringList() << none << 2 << "append pad" << QStringList{"a", "b", "c"}
            << QStringList{"1", "2"} << QList<QStringList>{{"a", "b"}} << 2;
        QTest::newRow("append padded fills") << QStringList() << none << 2 << "append pad" << QStringList{"a"}
                                             << QStringList{"1", "2"} << QList<QStringList>{{"a", ""}} << 2;
        // The first row of an empty table is taken whole even if it is too long: three cells stay
        // while the column count remains 2. The next case shows that the same row is dropped once
        // the table has a row.
        QTest::newRow("append unpadded into empty keeps long row")
            << QStringList() << none << 2 << "append" << QStringList{"a", "b", "c"} << QStringList{"1", "2"}
            << QList<QStringList>{{"a", "b", "c"}} << 2;
        QTest::newRow("append unpadded wrong length dropped")
            << QStringList() << QList<QStringList>{{"x", "y"}} << 2 << "append" << QStringList{"a", "b", "c"}
            << QStringList{"1", "2"} << QList<QStringList>{{"x", "y"}} << 2;
        // A short first row is not kept as it is, unlike a long one: one cell in a table of three
        // columns gains two empty ones even without padding asked for.
        QTest::newRow("append unpadded short first row is filled")
            << QStringList() << none << 3 << "append" << QStringList{"a"} << QStringList{"1", "2", "3"}
            << QList<QStringList>{{"a", "", ""}} << 3;
        // Prepending makes no exception for an empty table, so the long row that appendRow would
        // keep is dropped here.
        QTest::newRow("prepend unpadded wrong length dropped")
            << QStringList() << none << 2 << "prepend" << QStringList{"a", "b", "c"} << QStringList{"1", "2"}
            << none << 2;
        QTest::newRow("prepend padded")
            << QStringList() << QList<QStringList>{{"x", "y"}} << 2 << "prepend pad" << QStringList{"a"}
            << QStringList{"1", "2"} << QList<QStringList>{{"a", ""}, {"x", "y"}} << 2;
        // Names added to an existing header by widening count from zero: the fourth and fifth
        // columns become "3" and "4". An unheaded table would show "4" and "5".
        QTest::newRow("widen headed")
            << QStringList{"a", "b", "c"} << QList<QStringList>{{"1", "2", "3"}} << 3 << "columns"
            << QStringList{"5"} << QStringList{"a", "b", "c", "3", "4"}
            << QList<QStringList>{{"1", "2", "3", "", ""}} << 5;
        QTest::newRow("narrow unheaded")
            << QStringList() << QList<QStringList>{{"1", "2", "3"}} << 3 << "columns" << QStringList{"1"}
            << QStringList{"1"} << QList<QStringList>{{"1"}} << 1;
        // Setting the width to 0 takes the header and the rows with it, so no rows without cells
        // stay behind.
        QTest::newRow("zero columns clears") << QStringList{"a"} << QList<QStringList>{{"1"}} << 1
                                             << "columns" << QStringList{"0"} << QStringList() << none << 0;
        // Removing the last remaining column also empties the row list; two rows of zero cells
        // would be the wrong result.
        QTest::newRow("remove only column")
            << QStringList() << QList<QStringList>{{"1"}, {"2"}} << 1 << "remove column" << QStringList{"0"}
            << QStringList() << none << 0;
        QTest::newRow("remove middle column")
            << QStringList{"a", "b", "c"} << QList<QStringList>{{"1", "2", "3"}} << 3 << "remove column"
            << QStringList{"1"} << QStringList{"a", "c"} << QList<QStringList>{{"1", "3"}} << 2;
        QTest::newRow("remove column outside keeps table")
            << QStringList() << QList<QStringList>{{"1", "2"}} << 2 << "remove column" << QStringList{"5"}
            << QStringList{"1", "2"} << QList<QStringList>{{"1", "2"}} << 2;
        // The new column has no name of its own and shows its number "1", while the old names move
        // along with their cells.
        QTest::newRow("prepend column")
            << QStringList{"a", "b"} << QList<QStringList>{{"1", "2"}} << 2 << "prepend column"
            << QStringList() << QStringList{"1", "a", "b"} << QList<QStringList>{{"", "1", "2"}} << 3;
        QTest::newRow("append column")
            << QStringList() << QList<QStringList>{{"1"}} << 1 << "append column" << QStringList()
            << QStringList{"1", "2"} << QList<QStringList>{{"1", ""}} << 2;
        // Only cells decide whether a column is empty: "a" and "c" go in spite of their names. The
        // second row stays although its one remaining cell is empty, as rows are not judged here.
        QTest::newRow("remove empty columns")
            << QStringList{"a", "b", "c"} << QList<QStringList>{{"", "2", ""}, {"", "", ""}} << 3
            << "remove empty columns" << QStringList{"2"} << QStringList{"b"}
            << QList<QStringList>{{"2"}, {""}} << 1;
        QTest::newRow("remove all empty columns")
            << QStringList() << QList<QStringList>{{"", ""}} << 2 << "remove empty columns"
            << QStringList{"2"} << QStringList() << none << 0;
        // Without rows no column has any text, so all three count as empty and are removed.
        QTest::newRow("remove empty columns without rows")
            << QStringList() << none << 3 << "remove empty columns" << QStringList{"3"} << QStringList()
            << none << 0;
        // Empty rows at the start, in the middle and at the end all go, three of five, and a row
        // with a single text stays. The rest keep their order.
        QTest::newRow("remove empty rows")
            << QStringList() << QList<QStringList>{{"", ""}, {"a", ""}, {"", ""}, {"", "b"}, {"", ""}} << 2
            << "remove empty rows" << QStringList{"3"} << QStringList{"1", "2"}
            << QList<QStringList>{{"a", ""}, {"", "b"}} << 2;
        // Turning the header off loses nothing: its names become the first row, and the columns
        // are shown by number.
        QTest::newRow("header off") << QStringList{"a", "b"} << QList<QStringList>{{"1", "2"}} << 2
                                    << "header off" << QStringList() << QStringList{"1", "2"}
                                    << QList<QStringList>{{"a", "b"}, {"1", "2"}} << 2;
        // One name for two columns still has to give a full row, so the missing cell is filled
        // with an empty text.
        QTest::newRow("header off pads a short header")
            << QStringList{"a"} << QList<QStringList>{{"1", "2"}} << 2 << "header off" << QStringList()
            << QStringList{"1", "2"} << QList<QStringList>{{"a", ""}, {"1", "2"}} << 2;
        // The reverse step takes the first row out of the cells and uses it as names, so the row
        // count drops by one.
        QTest::newRow("header on") << QStringList() << QList<QStringList>{{"a", "b"}, {"1", "2"}} << 2
                                   << "header on" << QStringList() << QStringList{"a", "b"}
                                   << QList<QStringList>{{"1", "2"}} << 2;
        // Naming one column of an unheaded table leaves the others under their numbers, and no row
        // is used up as a header.
        QTest::newRow("rename unheaded")
            << QStringList() << QList<QStringList>{{"1", "2", "3"}} << 3 << "rename" << QStringList{"1", "X"}
            << QStringList{"1", "X", "3"} << QList<QStringList>{{"1", "2", "3"}} << 3;
        // The arguments are rows, then columns: three rows are cut to one and two columns widened
        // to three. Swapping them would give three rows of one cell.
        QTest::newRow("resize") << QStringList() << QList<QStringList>{{"1", "2"}, {"3", "4"}, {"5", "6"}}
                                << 2 << "resize" << QStringList{"1", "3"} << QStringList{"1", "2", "3"}
                                << QList<QStringList>{{"1", "2", ""}} << 3;
        QTest::newRow("row count grows")
            << QStringList() << QList<QStringList>{{"1", "2"}} << 2 << "row count" << QStringList{"2"}
            << QStringList{"1", "2"} << QList<QStringList>{{"1", "2"}, {"", ""}} << 2;
        QTest::newRow("remove row outside")
            << QStringList() << QList<QStringList>{{"1"}} << 1 << "remove row" << QStringList{"4"}
            << QStringList{"1"} << QList<QStringList>{{"1"}} << 1;
    }

    void edits()
    {
        QFETCH(QStringList, header);
        QFETCH(QList<QStringList>, rows);
        QFETCH(int, columns);
        QFETCH(QString, operation);
        QFETCH(QStringList, argument);
        QFETCH(QStringList, expectedNames);
        QFETCH(QList<QStringList>, expectedRows);
        QFETCH(int, expectedColumns);

        Dataset d = table(header, rows, columns);
        // An empty argument, or one that is not a number, gives 0 here; the branches that use n
        // are given numbers by their data rows.
        const int n = argument.value(0).toInt();
        if (operation == "append pad")
            d.appendRow(argument, true);
        else if (operation == "append")
            d.appendRow(argument, false);
        else if (operation == "prepend pad")
            d.prependRow(argument, true);
        else if (operation == "prepend")
            d.prependRow(argument, false);
        else if (operation == "columns")
            d.setColumnCount(n);
        else if (operation == "remove column")
            d.removeColumn(n);
        else if (operation == "prepend column")
            d.prependColumn();
        else if (operation == "append column")
            d.appendColumn();
        else if (operation == "remove empty columns")
            QCOMPARE(d.removeEmptyColumns(), n);
        else if (operation == "remove empty rows")
            QCOMPARE(d.removeEmptyRows(), n);
        else if (operation == "header off")
            d.setHasHeader(false);
        else if (operation == "header on")
            d.setHasHeader(true);
        else if (operation == "rename")
            d.setColumnName(n, argument.at(1));
        else if (operation == "resize")
            d.resize(n, argument.at(1).toInt());
        else if (operation == "row count")
            d.setRowCount(n);
        else if (operation == "remove row")
            d.removeRow(n);
        else
            QFAIL("unknown operation");

        QCOMPARE(d.columnCount(), expectedColumns);
        QCOMPARE(d.columnNames(), expectedNames);
        QCOMPARE(allRows(d), expectedRows);
        // There must be one id per column after every edit, although these tables never had any
        // set. Code that walks ids and columns side by side relies on this.
        QCOMPARE(d.columnIds().size(), expectedColumns);
    }

    void namesAndIndex()
    {
        Dataset d = table({"2", "b"}, {{"x", "y"}});
        const QHash<QString, ColumnIndex> index = d.columnNameIndex();
        // The index knows each column by name and also by number, and a name wins over a number.
        // The first column is called "2", so "2" leads to 0 and not to the second column. "1" is
        // free and leads to 0 as well, which makes three entries: "2", "b" and "1".
        QCOMPARE(index.value("2").value(), 0);
        QCOMPARE(index.value("b").value(), 1);
        QCOMPARE(index.value("1").value(), 0);
        QCOMPARE(index.size(), 3);

        Dataset headed = table({"a", "b", "c"}, {});
        // An index outside the table still gets a text, the index plus one: 5 reads "6", and an
        // invalid index reads "0".
        QCOMPARE(headed.columnName(ColumnIndex()), QString("0"));
        QCOMPARE(headed.columnName(5), QString("6"));

        // With no row to take names from, the header is switched on all the same and the names
        // fall back to numbers.
        Dataset unrowed;
        unrowed.setColumnCount(2);
        unrowed.setHasHeader(true);
        QVERIFY(unrowed.hasHeader());
        QCOMPARE(unrowed.columnName(0), QString("1"));

        // References count columns from one, so index 2 becomes $(3). The form by name trims the
        // blanks around the name.
        QCOMPARE(Dataset::columnReference(2), QString("$(3)"));
        QCOMPARE(Dataset::columnReferenceByName(" name "), QString("$(name)"));
        QVERIFY(d.anyColumnNameContains("", Qt::CaseSensitive));
        QVERIFY(d.anyColumnNameContains("B", Qt::CaseInsensitive));
        QVERIFY(!d.anyColumnNameContains("B", Qt::CaseSensitive));
    }

    void equality()
    {
        Dataset headed = table({"1", "2"}, {{"a", "b"}});
        Dataset plain = table({}, {{"a", "b"}});
        // Equality goes by the names shown, not by whether a header exists: a header of "1" and
        // "2" equals no header at all. Column ids do not count either, as the next check shows,
        // but a single changed cell does.
        QVERIFY(headed == plain);
        plain.setColumnIds({ColumnId(1, 1), ColumnId(1, 2)});
        QVERIFY(headed == plain);
        plain.setCell(0, 1, "c");
        QVERIFY(headed != plain);

        Dataset longer = table({}, {{"a"}, {"b"}});
        Dataset shorter = table({}, {{"a"}});
        // Columns of different length are unequal even where the shared rows agree. A missing
        // table or a row past the end compares as unequal, while rowsEqual ignores how many other
        // rows a table has.
        QVERIFY(!columnsEqual(&longer, 0, &shorter, 0));
        QVERIFY(columnsEqual(&longer, 0, &longer, 0));
        QVERIFY(!columnsEqual(nullptr, 0, &longer, 0));
        QVERIFY(rowsEqual(&longer, 0, &shorter, 0));
        QVERIFY(!rowsEqual(&longer, 1, &shorter, 0));
        QVERIFY(!rowsEqual(&longer, 2, &longer, 0));
    }

    void copiesShareUntilWritten()
    {
        Dataset a = table({"x"}, {{"1"}, {"2"}});
        Dataset b = a;
        // Writing to the copy must detach only what it changes: the original keeps "2" in this
        // row.
        b.setCell(1, 0, "changed");
        QCOMPARE(cellCopy(a, 1, 0), QString("2"));
        QCOMPARE(cellCopy(b, 1, 0), QString("changed"));
        // The untouched row still shares its texts with the original.
        QCOMPARE(cellView(a, 0, 0).storageKey(), cellView(b, 0, 0).storageKey());
    }

    void columnIds()
    {
        const ColumnId p(1, 1), q(1, 2);
        Dataset d = table({}, {{"a", "b", "c"}});
        // While an id occurs twice the lookup answers with the last column holding it, here 2.
        // Making the ids unique keeps the first and nulls the later one, so the same lookup then
        // answers 0. A null id is never found, even though a column holds it.
        d.setColumnIds({p, q, p});
        QCOMPARE(d.indexOfColumnId(p).value(), 2);
        d.makeColumnIdsUnique();
        QCOMPARE(d.columnIds(), (QList<ColumnId>{p, q, ColumnId()}));
        QCOMPARE(d.indexOfColumnId(p).value(), 0);
        QVERIFY(!d.indexOfColumnId(ColumnId()).isValid());

        Dataset e = table({}, {{"a", "b"}});
        e.setColumnIds({p, q});
        // Ids travel with their columns: the new first column gets a null id, and q moves from
        // index 1 to 2, in the lookup too.
        e.prependColumn();
        QCOMPARE(e.columnIds(), (QList<ColumnId>{ColumnId(), p, q}));
        QCOMPARE(e.indexOfColumnId(q).value(), 2);

        Dataset f;
        f.setColumnCount(5);
        f.setColumnIds({ColumnId(5, 2), ColumnId(), ColumnId(), ColumnId(5, 7), ColumnId()});
        // Only null ids are filled, and the numbers count the filled gaps rather than the columns:
        // indexes 1, 2 and 4 get 1, 2 and 3. Ids already set stay as they are.
        f.assignColumnIds(9);
        QCOMPARE(f.columnIds(), (QList<ColumnId>{ColumnId(5, 2), ColumnId(9, 1), ColumnId(9, 2),
                                                 ColumnId(5, 7), ColumnId(9, 3)}));
        QCOMPARE(f.indexOfColumnId(ColumnId(9, 3)).value(), 4);
        QCOMPARE(f.columnId(7), ColumnId());
        // The lookup was already used above, so this checks that a later change of one id is seen
        // by it.
        f.setColumnId(1, ColumnId(3, 3));
        QCOMPARE(f.indexOfColumnId(ColumnId(3, 3)).value(), 1);
    }

    // The names of a very wide table are asked for on every read (the input keeps them as
    // read): a header that names every column is handed out as it is, a list entry per column
    // only where some name is missing and a number stands in for it.
    void wideColumnNamesShareTheHeader()
    {
        const int columns = 100000;
        QStringList header;
        for (int c = 0; c < columns; ++c)
            header << QStringLiteral("c%1").arg(c);
        Dataset d;
        d.setColumnCount(columns);
        d.setHeader(header);
        QList<QStringList> asked;
        // Measured after the header is set, and the lists are kept in asked, so the difference
        // holds just what five answers cost.
        const qint64 before = heapBytesInUse();
        for (int i = 0; i < 5; ++i)
            asked.append(d.columnNames());
        const qint64 held = heapBytesInUse() - before;
        // Less than one byte per column for all five lists is possible only if they share the
        // header's storage; a single list of its own would need several bytes per column.
        QVERIFY2(held < qint64(columns), qPrintable(QStringLiteral("%1 bytes for 5 lists").arg(held)));
        QCOMPARE(asked.last(), header);
        // A list asked for and changed leaves the header as it was.
        asked.first()[3] = QStringLiteral("changed");
        QCOMPARE(d.columnName(3), QStringLiteral("c3"));

        // One missing name ends the sharing: index 7 must show its number "8", so the answer can
        // no longer be the header itself.
        d.setColumnName(7, QString());
        QStringList numbered = header;
        numbered[7] = QStringLiteral("8");
        QCOMPARE(d.columnNames(), numbered);
    }

    // The index of column ids of a very wide table: every id found at its column, shared by copies
    // until one of them changes its ids, and a few bytes a column (a hash node each took about
    // 40).
    void wideColumnIdIndex()
    {
        const int columns = 180000;
        Dataset d;
        d.setColumnCount(columns);
        d.assignColumnIds(4);
        // Taken just before the first lookup, so that anything built on demand for finding ids
        // counts towards the limit.
        const qint64 before = heapBytesInUse();
        QCOMPARE(d.indexOfColumnId(ColumnId(4, 1)).value(), 0);
        const qint64 held = heapBytesInUse() - before;
        QVERIFY2(held < 24 * qint64(columns), qPrintable(QString::number(held)));
        // A step of 997 samples columns across the whole width without testing each one. Numbers
        // start at 1, so column c holds number c + 1, and number columns + 1 must not be found.
        for (int c = 0; c < columns; c += 997)
            QCOMPARE(d.indexOfColumnId(ColumnId(4, uint(c + 1))).value(), c);
        QVERIFY(!d.indexOfColumnId(ColumnId(4, uint(columns + 1))).isValid());
        QVERIFY(!d.indexOfColumnId(ColumnId(5, 1)).isValid());

        Dataset copy = d;
        // Now columns 0 and 7 of the copy both hold number 1, and the later one is found. Number
        // 8, which column 7 held before, is gone from the copy, while the original still finds
        // both at their old places.
        copy.setColumnId(7, ColumnId(4, 1));
        QCOMPARE(copy.indexOfColumnId(ColumnId(4, 1)).value(), 7);
        QVERIFY(!copy.indexOfColumnId(ColumnId(4, 8)).isValid());
        QCOMPARE(d.indexOfColumnId(ColumnId(4, 1)).value(), 0);
        QCOMPARE(d.indexOfColumnId(ColumnId(4, 8)).value(), 7);
    }

    // A table whose ids are all null, or all numbered from null by assignColumnIds, holds no list
    // of them: its column count tells each. Every edit gives the ids, places and lookups a table
    // holding the same ids as a list gives, whichever form the edit leaves.
    void idsImpliedByTheColumnCount_data()
    {
        QTest::addColumn<bool>("numbered");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("argument");
        // Tells whether the table that began without a list needs one after the edit. That is so
        // once its ids are no longer all null or exactly 1, 2, 3 and so on from one source.
        QTest::addColumn<bool>("listAfter");
        for (const bool numbered : {false, true}) {
            const char *form = numbered ? "numbered" : "null";
            auto row = [&](const char *name, const char *operation, int argument, bool listAfter) {
                QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(form), QLatin1String(name))))
                    << numbered << QString::fromLatin1(operation) << argument << listAfter;
            };
            row("as made", "none", 0, false);
            // New columns get null ids. All-null ids stay all null, but numbered ones now end in
            // nulls, which a count alone can't express.
            row("widened", "columns", 9, numbered);
            // Cutting at the end keeps the ids 1 to 3, so the numbered form still holds. Removing
            // the first column would leave 2 to 6, which needs a list.
            row("narrowed", "columns", 3, false);
            row("column appended", "append column", 0, numbered);
            row("column prepended", "prepend column", 0, numbered);
            row("first column removed", "remove column", 0, numbered);
            row("last column removed", "remove column", 5, false);
            row("empty columns removed", "remove empty columns", 0, numbered);
            row("an id set", "set id", 2, true);
            // Setting an id to the value the column already has must not cost the table its
            // compact form.
            row("an id set to its own", "set id same", 2, false);
            // With null ids this numbers all six columns; with numbered ones there is no null to
            // fill and nothing changes. Both results can do without a list.
            row("numbered again", "assign", 0, false);
            row("made unique", "unique", 0, false);
            row("whole list set", "set ids", 0, true);
            row("cleared", "clear", 0, true);
        }
    }

    void idsImpliedByTheColumnCount()
    {
        QFETCH(bool, numbered);
        QFETCH(QString, operation);
        QFETCH(int, argument);
        QFETCH(bool, listAfter);
        // The cells at indexes 1 and 3 are empty so that removing empty columns takes two from the
        // middle and leaves ids 1, 3, 5 and 6 in the numbered form.
        Dataset implied = table({}, {{"1", "", "3", "", "5", "6"}});
        QVERIFY(!implied.holdsColumnIdList());
        if (numbered)
            implied.assignColumnIds(4);
        QVERIFY(!implied.holdsColumnIdList());
        Dataset listed = implied;
        // Setting the ids as a whole makes the table hold a list even when the values could be
        // implied. This gives a twin with equal ids in the other form, the reference for
        // everything below.
        listed.setColumnIds(implied.columnIds());
        QVERIFY(listed.holdsColumnIdList());
        QCOMPARE(listed.columnIds().size(), 6);
        for (Dataset *d : {&implied, &listed}) {
            if (operation == QLatin1String("columns"))
                d->setColumnCount(argument);
            else if (operation == QLatin1String("append column"))
                d->appendColumn();
            else if (operation == QLatin1String("prepend column"))
                d->prependColumn();
            else if (operation == QLatin1String("remove column"))
                d->removeColumn(argument);
            else if (operation == QLatin1String("remove empty columns"))
                QCOMPARE(d->removeEmptyColumns(), 2);
            else if (operation == QLatin1String("set id"))
                d->setColumnId(argument, ColumnId(8, 8));
            else if (operation == QLatin1String("set id same"))
                d->setColumnId(argument, numbered ? ColumnId(4, uint(argument) + 1) : ColumnId());
            else if (operation == QLatin1String("assign"))
                d->assignColumnIds(6);
            else if (operation == QLatin1String("unique"))
                d->makeColumnIdsUnique();
            else if (operation == QLatin1String("set ids"))
                d->setColumnIds({ColumnId(2, 1), ColumnId(2, 2)});
            else if (operation == QLatin1String("clear"))
                d->clear();
        }
        QCOMPARE(implied.holdsColumnIdList(), listAfter);
        QCOMPARE(implied.columnCount(), listed.columnCount());
        QCOMPARE(implied.columnIds(), listed.columnIds());
        QList<ColumnId> asked = listed.columnIds();
        // Besides the ids really present, the lookup is asked for numbers just outside the range
        // (0 and 99), for other sources and for null, where computing a place from the number
        // could go wrong.
        asked << ColumnId(4, 0) << ColumnId(4, 99) << ColumnId(5, 1) << ColumnId(6, 1) << ColumnId();
        // Starts before the first column and ends one past the last, so both forms must also agree
        // outside the table.
        for (int c = -1; c <= listed.columnCount(); ++c)
            QCOMPARE(implied.columnId(c), listed.columnId(c));
        for (const ColumnId &id : asked)
            QCOMPARE(implied.indexOfColumnId(id), listed.indexOfColumnId(id));
        // Numbered afterwards (as an input numbers the ids of what it read), both agree again.
        implied.assignColumnIds(7);
        listed.assignColumnIds(7);
        QCOMPARE(implied.columnIds(), listed.columnIds());
        for (const ColumnId &id : implied.columnIds())
            QCOMPARE(implied.indexOfColumnId(id), listed.indexOfColumnId(id));
    }

    // A table as wide as a record of a million values makes: its ids, null then numbered, take
    // nothing beside the column count, nor does finding a column by its id (8 bytes a column for
    // the list and about 5 for the index).
    void wideTableHoldsNoIdList()
    {
        const int columns = 200000;
        // Taken before the table exists, so that the width, the numbering and both lookups all
        // count. A list of 8 bytes a column would come to 1.6 million bytes, far over the limit of
        // 4096.
        const qint64 before = heapBytesInUse();
        Dataset d;
        d.setColumnCount(columns);
        d.assignColumnIds(3);
        QCOMPARE(d.indexOfColumnId(ColumnId(3, 1)).value(), 0);
        QCOMPARE(d.indexOfColumnId(ColumnId(3, uint(columns))).value(), columns - 1);
        const qint64 held = heapBytesInUse() - before;
        QVERIFY2(held < 4096, qPrintable(QStringLiteral("%1 bytes for the ids").arg(held)));
        QCOMPARE(d.columnId(12345), ColumnId(3, 12346));
        // Asking for all ids may build a real list, so it comes after the measurement.
        QCOMPARE(d.columnIds().size(), columns);
        QCOMPARE(d.columnIds().at(columns - 1), ColumnId(3, uint(columns)));
    }

    void searching()
    {
        Dataset d = table({}, {{"Alpha", "b"}, {"c", "delta"}});
        // An empty search text counts as found, as it does in the search of column names.
        QVERIFY(d.containsText("", Qt::CaseSensitive));
        QVERIFY(d.containsText("ELT", Qt::CaseInsensitive));
        QVERIFY(!d.containsText("ELT", Qt::CaseSensitive));
        QVERIFY(d.rowContainsText(0, "ph", Qt::CaseSensitive));
        QVERIFY(!d.rowContainsText(1, "ph", Qt::CaseSensitive));
    }

    void drilldown()
    {
        Dataset d = table({}, {{"a", "b"}});
        // Rows added under column -1 belong to the whole table row and are joined to those of any
        // cell asked for. Cell 1 gives 3 and 7 together with 3 and 5, sorted with the double 3
        // kept; cell 0 has none of its own and gives just two.
        d.addDrilldownRows(0, -1, {7, 3});
        d.addDrilldownRows(0, 1, {5, 3});
        QCOMPARE(d.drilldownRows(0, 1), (QList<RowIndex>{3, 3, 5, 7}));
        QCOMPARE(d.drilldownRows(0, -1), (QList<RowIndex>{3, 7}));
        Dataset copy = d;
        d.clearDrilldown();
        QVERIFY(d.drilldownRows(0, 1).isEmpty());
        QCOMPARE(copy.drilldownRows(0, 0).size(), 2);
    }

    // Columns added to (or cut from, or removed from) a copy of a kept table change its rows by
    // ranges on the cores: the copy's cells are those of one thread, and the kept table keeps every row, also
    // when a row of the copy is written afterwards. The copy shares the kept table's whole list,
    // or has a list of its own whose rows are shared but one, or owns every row.
    void columnsChangedOnACopyOfAKeptTable_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("shape");
        for (const char *shape : {"shared list", "own list", "own rows"}) {
            QTest::addRow("append, %s", shape) << "append" << 4 << shape;
            QTest::addRow("prepend, %s", shape) << "prepend" << 4 << shape;
            QTest::addRow("widen, %s", shape) << "columns" << 6 << shape;
            QTest::addRow("narrow, %s", shape) << "columns" << 2 << shape;
            QTest::addRow("same width, %s", shape) << "columns" << 3 << shape;
            QTest::addRow("remove the middle one, %s", shape) << "remove" << 2 << shape;
        }
    }

    void columnsChangedOnACopyOfAKeptTable()
    {
        QFETCH(QString, operation);
        QFETCH(int, width);
        QFETCH(QString, shape);
        const int rowCount = 211;
        const Dataset kept = table({"a", "b", "c"}, keptRows(rowCount));
        QList<QStringList> expected = keptRows(rowCount);
        // The write comes before the change of columns, so the text must then move with its
        // column: to index 2 after prepending, and away altogether when the middle column is
        // removed.
        if (shape == "own list")
            expected[17][1] = "written";
        for (QStringList &row : expected) {
            if (operation == "prepend")
                row.prepend(QString());
            else if (operation == "remove")
                row.removeAt(1);
            // Padding and cutting follow the shift above, so one pair of steps covers every
            // operation: it fills the added cell of an append and cuts rows for a narrowed table.
            while (row.size() < width)
                row.append(QString());
            row = row.mid(0, width);
        }
        QStringList names{"a", "b", "c"};
        if (operation == "prepend")
            names.prepend("1"); // an empty name shows the column's number
        else if (operation == "append")
            names.append("4");
        else if (operation == "remove")
            names.removeAt(1);
        // Runs only when widening to 6 and adds "3", "4" and "5", since setColumnCount names new
        // columns from zero. An appended column shows "4" instead, which is why it is added
        // separately above.
        while (names.size() < width)
            names.append(QString::number(names.size()));
        names = names.mid(0, width);

        for (const int threads : {1, 0}) {
            const ThreadLimit limit(threads, 7);
            // A table built afresh shares nothing with the kept one; in the other shapes the copy
            // starts out sharing everything.
            Dataset copy = shape == "own rows" ? table({"a", "b", "c"}, keptRows(rowCount)) : kept;
            if (shape == "own list")
                copy.setCell(17, 1, "written");
            if (operation == "append")
                copy.appendColumn();
            else if (operation == "prepend")
                copy.prependColumn();
            else if (operation == "remove")
                copy.removeColumn(1);
            else
                copy.setColumnCount(width);
            QCOMPARE(copy.columnCount(), width);
            QCOMPARE(copy.columnIds().size(), width);
            QCOMPARE(copy.columnNames(), names);
            QCOMPARE(allRows(copy), expected);
            QCOMPARE(allRows(kept), keptRows(rowCount));
            // Writes to 22 rows, after the kept table was already compared once. If a changed row
            // still shared its cells with the kept table, the write would show up in the second
            // comparison.
            for (int r = 0; r < rowCount; r += 10)
                copy.setCell(r, width - 1, "last");
            QCOMPARE(allRows(kept), keptRows(rowCount));
        }
    }

    // Equal texts of a column are stored once: their cells share where the text is held, also
    // once the table's store stopped looking texts up (a text stored again reads the same).
    void interning()
    {
        Dataset d;
        d.setColumnCount(2);
        // The texts are joined at run time in different ways, so they start in separate buffers.
        // Equal storage keys can then come only from the table storing them once.
        d.appendRow({QString("ab") + "cde", "x"});
        d.appendRow({QString("a") + "bcde", "abcde"});
        QCOMPARE(cellView(d, 0, 0).storageKey(), cellView(d, 1, 0).storageKey());
        // Across columns only equal content is checked, as sharing is kept per column.
        QVERIFY(cellView(d, 1, 1) == cellView(d, 0, 0));

        // After the pools are released a new text can't be matched to a stored one, but reading
        // must not notice: both the new and the old cell give the same text.
        d.releaseStringPools();
        d.setCell(0, 1, QString("ab") + "cde");
        QCOMPARE(cellCopy(d, 0, 1), QString("abcde"));
        QCOMPARE(cellCopy(d, 0, 0), QString("abcde"));
    }

    // Rows a reader hands over are pooled column by column; a column of nearly all new texts
    // (ids) lets its pool go once it shows itself, while a column of few values, or of values
    // that repeat slowly, goes on sharing them.
    void internedRowsLetNewColumnsGo()
    {
        Dataset d;
        d.setColumnCount(3);
        // A fixed seed makes the drawn amounts, and so the size of their pool, the same on every
        // run.
        QRandomGenerator random(3);
        const int rowCount = 100000;
        ReadTable::Rows rows;
        for (int r = 0; r < rowCount; ++r) {
            QStringList row{QStringLiteral("id%1").arg(r), QStringLiteral("code%1").arg(r % 50),
                            QStringLiteral("$%1").arg(random.bounded(40000))};
            // The row is changed in place, its texts being replaced by the pooled ones. It must be
            // appended to rows afterwards, or the kept rows would hold the unshared texts.
            d.internRow(row);
            rows.append(row);
        }
        QCOMPARE(d.stringPools().at(0).size(), 0);
        QCOMPARE(d.stringPools().at(1).size(), 50);
        // Drawing 100000 times from 40000 values leaves about 36700 different ones, so a pool of
        // over 35000 shows that this column was never given up although new values kept coming for
        // long.
        QVERIFY(d.stringPools().at(2).size() > 35000);
        for (int r = rowCount - 1000; r < rowCount; ++r) {
            QCOMPARE(rows.at(r).at(0), QStringLiteral("id%1").arg(r));
            // Row r % 50 is one of the first fifty and holds the same code, so the last rows must
            // still share the buffer stored at the very start.
            QVERIFY(rows.at(r).at(1).isSharedWith(rows.at(r % 50).at(1)));
        }
        // Equal amounts late in the read share one text.
        QHash<QString, const QChar *> storage;
        for (int r = rowCount - 20000; r < rowCount; ++r) {
            // A reference into the hash: a text met for the first time has a null pointer there,
            // which is filled with its buffer. Each later equal text must have that same buffer.
            const QChar *&first = storage[rows.at(r).at(2)];
            if (!first)
                first = rows.at(r).at(2).constData();
            QCOMPARE(rows.at(r).at(2).constData(), first);
        }
    }

    void interningOff()
    {
        // Must be set before the table gets its first text. The check below wants no pools at all,
        // not merely empty ones, after a row, a cell and a header were stored.
        optimizeForValue = 1;
        Dataset d;
        d.setColumnCount(1);
        d.appendRow({QString("ab") + "c"});
        d.setCell(0, 0, QString("a") + "bc");
        d.setHeader({"name"});
        QVERIFY(d.stringPools().isEmpty());
        optimizeForValue = 0;
    }

    void clearEmptiesEverything()
    {
        Dataset d = table({"a"}, {{"1"}});
        // Every part is filled before clear(), as the checks would pass on a new table anyway. A
        // part added to the table later needs a line here and a check below.
        d.addDrilldownRow(0, 0, 1);
        const int kind = 7;
        d.addCellRuleFails(0, 0, &kind, 1, 2);
        d.setColumnIds({ColumnId(1, 1)});
        d.clear();
        QCOMPARE(d.columnCount(), 0);
        QCOMPARE(d.rowCount(), 0);
        QVERIFY(!d.hasHeader());
        QVERIFY(d.columnIds().isEmpty());
        QVERIFY(d.drilldown().isEmpty());
        QVERIFY(!d.hasCellVerifyResults());
        QVERIFY(d.stringPools().isEmpty());
    }
};

// The class with Q_OBJECT is declared in a .cpp, so the moc output has to be included after it;
// without that the program would not link.
MIROVANE_TEST_GUILESS_MAIN(TstDataset)
#include "tst_dataset.moc"
