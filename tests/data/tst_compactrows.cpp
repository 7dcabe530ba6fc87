#include "CompactRows.h"
#include "ThreadLimit.h"
#include "data/Parallel.h"
#include "data/RowCopies.h"
#include "data/RowBuilder.h"
#include "data/TableAccess.h"
#include "data/TableStorage.h"
#include "data/TableTexts.h"
#include "testmain.h"

#include <QStringList>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

namespace {

QStringList textsOf(const RowView &row)
{
    QStringList texts;
    for (int c = 0; c < row.size(); ++c)
        texts.append(row.text(c));
    return texts;
}

// The texts of a table of several forms: numbers, repeated codes, unique names, short texts.
QString generated(int row, int column)
{
    switch (column) {
    case 0:
        return QString::number(row * 7919 - 5000000);
    case 1:
        return QStringLiteral("city-%1").arg(row % 37);
    case 2:
        return QStringLiteral("person %1 \u00e9").arg(row);
    default:
        return row % 3 ? QString::number(row % 100) : QStringLiteral("0%1").arg(row % 10);
    }
}

// A table's compact rows reached by row and column numbers: rows appended through a builder (room
// for that many cells more), cells read through views and changed through editors.
class Table
{
public:
    explicit Table(int columns) { m_table.setColumnCount(columns); }

    void appendRow(const QStringList &texts, int room = 0)
    {
        RowBuilder builder(m_table, room);
        for (const QString &text : texts)
            builder.append(text);
        appendTableRow(m_table, builder.finish());
    }
    int rowCount() const { return m_table.rowCount(); }
    CellView cell(int row, int column) const { return cellView(m_table, RowIndex(row), ColumnIndex(column)); }
    QString text(int row, int column) const { return cellCopy(m_table, RowIndex(row), ColumnIndex(column)); }
    RowView row(int row) const { return rowView(m_table, RowIndex(row)); }
    RowEditor editRow(int row) { return ::editRow(m_table, RowIndex(row)); }
    const CompactRow &compactRow(int row) const { return TableStorage::compactRows(m_table).at(row); }
    const std::shared_ptr<TableTexts> &texts() const { return TableStorage::texts(m_table); }
    TextChunks::Memory memory() const { return texts()->memory(); }
    Dataset &dataset() { return m_table; }

private:
    Dataset m_table;
};

// A table of rows numbered from 0, a name each row has alone and a few cities, made on this thread
// (whose writer of its store gives the names' column up as all new).
QString uniqueName(int row)
{
    return QStringLiteral("person %1 \u00e9").arg(row);
}
Table uniqueNames(int rows)
{
    Table table(3);
    for (int r = 0; r < rows; ++r)
        table.appendRow({QString::number(r), uniqueName(r), QStringLiteral("city-%1").arg(r % 37)});
    return table;
}
// uniqueNames(rows) whose run ended: the indexes of its store and of its writers were let go.
Table endedRun(int rows)
{
    Table table = uniqueNames(rows);
    table.dataset().releaseStringPools();
    return table;
}
// The table a kind changes on the cores: a copy of kept sharing its store, or one of its own like
// it (taken), made its own before threads change its rows.
Table changedOnCores(const Table &kept, int rows, bool taken)
{
    Table table = taken ? endedRun(rows) : kept;
    RowCopies::makeOwn(table.dataset());
    return table;
}
// Thirty texts of a date format's kind, one a row in turn.
QString fewText(int row)
{
    return QStringLiteral("%1 February 20%2").arg(1 + row % 30).arg(10 + row % 30);
}

} // namespace


class TstCompactRows : public QObject
{
    Q_OBJECT

private slots:
    // Every text reads back exactly as it was given, through a builder and through an editor, in
    // the one form it has.
    void roundTrip_data()
    {
        addSlotFormRows();
    }
    void roundTrip()
    {
        QFETCH(QString, text);
        QFETCH(Form, form);
        Table table(3);
        // Between other cells, so that a slot spilling into its neighbours shows.
        table.appendRow({QStringLiteral("left text"), text, QStringLiteral("-42")});
        table.appendRow({QStringLiteral("x"), QStringLiteral("filler"), QStringLiteral("y")});
        table.editRow(1).setText(1, text);

        for (int row = 0; row < 2; ++row) {
            const CellView cell = table.cell(row, 1);
            QCOMPARE(formOf(cell.slot()), form);
            QCOMPARE(cell.chars(), QStringView(text));
            QCOMPARE(cell.toString(), text);
            QCOMPARE(cell.size(), text.size());
            QCOMPARE(cell.isEmpty(), text.isEmpty());
            QCOMPARE(qHash(cell, 17), qHash(text, 17));
            QVERIFY(cell == text);
            QCOMPARE(cell.withText([](const QString &held) { return held; }), text);
            qint32 value = 0;
            QCOMPARE(cell.number(value), form == Number);
            if (form == Number)
                QCOMPARE(QString::number(value), text);
        }
        QCOMPARE(table.cell(0, 1), table.cell(1, 1));
        QCOMPARE(textsOf(table.row(0)), QStringList({QStringLiteral("left text"), text, QStringLiteral("-42")}));

        // A copied view carries what it needs: the first one gone, the copy reads the same.
        CellView copy;
        {
            const CellView first = table.cell(0, 1);
            copy = first;
        }
        QCOMPARE(copy.toString(), text);
    }

    // Equality, order and hashes of cells are those of their texts, whatever form and whatever
    // store holds each: cells of one table and of another of different stores.
    void comparisonsAreThoseOfTexts()
    {
        const QStringList texts = {QString(),          QStringLiteral("0"),    QStringLiteral("00"),
                                   QStringLiteral("-0"), QStringLiteral("12"), QStringLiteral("-12"),
                                   QStringLiteral("012"), QStringLiteral("abc"), QStringLiteral("abcde"),
                                   QStringLiteral("ABCDE"), QStringLiteral("\u00e9t\u00e9"), QStringLiteral("536870912"),
                                   QStringLiteral("1.5"), QStringLiteral("a"), QStringLiteral("abcdef")};
        Table first(1), second(1);
        for (const QString &text : texts) {
            first.appendRow({text});
            second.appendRow({text});
        }
        for (int i = 0; i < texts.size(); ++i) {
            for (int j = 0; j < texts.size(); ++j) {
                const QString &a = texts.at(i), &b = texts.at(j);
                for (const Table *other : {&first, &second}) {
                    const CellView x = first.cell(i, 0), y = other->cell(j, 0);
                    QCOMPARE(x == y, a == b);
                    QCOMPARE(x != y, a != b);
                    QCOMPARE(x < y, a < b);
                    QCOMPARE(x.compare(y) < 0, a.compare(b) < 0);
                    QCOMPARE(x.compare(y) == 0, a.compare(b) == 0);
                    QCOMPARE(x.compare(y, Qt::CaseInsensitive) == 0, a.compare(b, Qt::CaseInsensitive) == 0);
                    QCOMPARE(x.startsWith(b), a.startsWith(b));
                    QCOMPARE(x.contains(b), a.contains(b));
                }
            }
            QCOMPARE(qHash(first.cell(i, 0)), qHash(texts.at(i)));
            QCOMPARE(first.cell(i, 0) == QLatin1String("abc"), texts.at(i) == QLatin1String("abc"));
        }
    }

    // A column stores a text once while it interns: cells of equal texts share the storage key.
    // Released, or given up on a column of all new texts, the texts added later are stored again
    // and every cell still reads back exactly.
    void textsAreStoredOnce()
    {
        Table table(1);
        for (int i = 0; i < 3; ++i)
            table.appendRow({QStringLiteral("repeated text")});
        QCOMPARE(table.cell(0, 0).storageKey(), table.cell(2, 0).storageKey());
        QCOMPARE(table.memory().texts, size_t(1));

        table.dataset().releaseStringPools();
        table.appendRow({QStringLiteral("repeated text")});
        QVERIFY(table.cell(3, 0).storageKey() != table.cell(0, 0).storageKey());
        QCOMPARE(table.cell(3, 0), table.cell(0, 0));
        QCOMPARE(table.memory().texts, size_t(2));

        Table unique(1);
        const int count = 40000;
        for (int i = 0; i < count; ++i)
            unique.appendRow({QStringLiteral("unique-%1").arg(i)});
        QCOMPARE(unique.memory().index, size_t(0));
        // Past the chunks that double, a column leaves at most its last chunk of 1 MiB unused.
        QVERIFY(unique.memory().unused < (size_t(1) << 20));
        for (int i = 0; i < count; ++i)
            QCOMPARE(unique.text(i, 0), QStringLiteral("unique-%1").arg(i));
    }

    // A change through one table's editor never shows in a copy that shares the row; the row's
    // block is copied once, and a row of its own is changed in place.
    void copyOnWrite_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<QStringList>("expected");
        const QString a = QStringLiteral("alpha text"), b = QStringLiteral("12"), c = QStringLiteral("xy text");
        QTest::newRow("set") << 0 << QStringList({a, QStringLiteral("new text"), c});
        QTest::newRow("append") << 1 << QStringList({a, b, c, QStringLiteral("-7")});
        QTest::newRow("resize longer") << 4 << QStringList({a, b, c, QString(), QString()});
        QTest::newRow("resize shorter") << 5 << QStringList({a});
        QTest::newRow("reserve") << 6 << QStringList({a, b, c});
    }
    void copyOnWrite()
    {
        QFETCH(int, change);
        QFETCH(QStringList, expected);
        const QStringList original = {QStringLiteral("alpha text"), QStringLiteral("12"), QStringLiteral("xy text")};
        Table kept(3);
        kept.appendRow(original);
        Table changed = kept;
        auto apply = [change](RowEditor editor) {
            switch (change) {
            case 0:
                editor.setText(1, QStringLiteral("new text"));
                break;
            case 1:
                editor.appendText(QStringLiteral("-7"));
                break;
            case 4:
                editor.resize(5);
                break;
            case 5:
                editor.resize(1);
                break;
            default:
                editor.reserve(8);
                break;
            }
        };
        apply(changed.editRow(0));
        QCOMPARE(textsOf(changed.row(0)), expected);
        QCOMPARE(textsOf(kept.row(0)), original);
        QVERIFY(!changed.compactRow(0).sharesWith(kept.compactRow(0)));

        // The row is the table's own now: the same change again is made in its block.
        const void *own = changed.compactRow(0).blockKey();
        changed.editRow(0).setText(0, QStringLiteral("in place"));
        QCOMPARE(changed.compactRow(0).blockKey(), own);
        QCOMPARE(changed.text(0, 0), QStringLiteral("in place"));
        QCOMPARE(textsOf(kept.row(0)), original);
    }

    // Room made for cells a later kind appends takes them without a new block; the room's count,
    // kept in the first free slot, never shows as a cell.
    void roomTakesAppendedCells()
    {
        Table table(2);
        table.appendRow({QStringLiteral("a long text"), QStringLiteral("5")}, 2);
        QCOMPARE(table.compactRow(0).capacity(), 4);
        const void *block = table.compactRow(0).blockKey();
        RowEditor editor = table.editRow(0);
        editor.appendText(QStringLiteral("third text"));
        QCOMPARE(editor.size(), 3);
        editor.appendText(QString());
        QCOMPARE(table.compactRow(0).blockKey(), block);
        QCOMPARE(table.compactRow(0).capacity(), 4);
        editor.appendText(QStringLiteral("9"));
        QCOMPARE(textsOf(table.row(0)), QStringList({QStringLiteral("a long text"), QStringLiteral("5"),
                                                      QStringLiteral("third text"), QString(), QStringLiteral("9")}));
        editor.resize(3);
        QCOMPARE(textsOf(table.row(0)), QStringList({QStringLiteral("a long text"), QStringLiteral("5"),
                                                      QStringLiteral("third text")}));
    }

    // Two tables made from one another share their columns' stores and both add texts to them:
    // each reads its own, and views taken before stay valid while the stores grow.
    void sharedStoresTakeTextsFromBoth()
    {
        Table first(1);
        first.appendRow({QStringLiteral("before both")});
        Table second = first;
        QCOMPARE(first.texts().get(), second.texts().get());
        const CellView before = first.cell(0, 0);
        const QStringView beforeChars = before.chars();

        const int count = 20000;
        for (int i = 0; i < count; ++i) {
            first.appendRow({QStringLiteral("first %1").arg(i)});
            second.appendRow({QStringLiteral("second %1").arg(i)});
        }
        second.editRow(0).setText(0, QStringLiteral("first 7"));
        for (int i = 0; i < count; ++i) {
            QCOMPARE(first.text(i + 1, 0), QStringLiteral("first %1").arg(i));
            QCOMPARE(second.text(i + 1, 0), QStringLiteral("second %1").arg(i));
        }
        QCOMPARE(first.text(0, 0), QStringLiteral("before both"));
        QCOMPARE(second.cell(0, 0), first.cell(8, 0));
        QCOMPARE(beforeChars, QStringView(u"before both"));
        QVERIFY(first.memory().texts >= size_t(2 * count + 1));
        // A builder a row, each appending in a run of its own: what one leaves is taken by the next.
        QVERIFY(first.memory().unused < first.memory().used);
    }

    // Rows made in their places on several threads, adding to the same stores at once, read as
    // those made on one thread.
    void threadsMakeTheSameCells()
    {
        const int rows = 30000, columns = 4;
        auto build = [&](int threads) {
            ThreadLimit limit(threads, 64);
            RowList made = RowList::ofEmptyRows(rows);
            const RowPlaces places = made.places();
            Parallel::forRanges(rows, 64, [&](qint64 begin, qint64 end, int) {
                RowBuilder builder(made, columns);
                for (qint64 r = begin; r < end; ++r) {
                    for (int c = 0; c < columns; ++c)
                        builder.append(generated(int(r), c));
                    places.set(r, builder.finish());
                }
            });
            Table table(columns);
            setRowList(table.dataset(), std::move(made));
            return table;
        };
        const Table one = build(1), several = build(4);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                QCOMPARE(several.text(r, c), generated(r, c));
                QCOMPARE(several.cell(r, c), one.cell(r, c));
            }
        }
        // The repeated texts are stored once a thread that met them (each thread's writer interns
        // on its own), the numbers and the short texts need no store, and the names are all
        // different.
        QCOMPARE(one.memory().texts, size_t(37 + rows));
        QVERIFY(several.memory().texts >= size_t(37 + rows));
        QVERIFY(several.memory().texts <= size_t(4 * 37 + rows));
    }

    // A kind writes a few texts into many rows on the cores (dates in another format, a column's
    // domain part, a case of few values): each thread stores each text once, however its editor
    // or builder takes them, into a copy of a kept table (sharing its store) or into a table it
    // took, once the table's run ended (its indexes let go), also at a column whose texts were all
    // different when it was made. The store grows by about the texts' size, not by a copy a row,
    // and every cell reads back its text.
    void fewTextsWrittenOnRangesStoredOnce_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("taken");
        for (const QString how : {"set", "set cell of another store", "append", "append recent",
                                  "edit in place", "build"}) {
            QTest::newRow(qPrintable(how + ", copy")) << how << false;
            QTest::newRow(qPrintable(how + ", taken")) << how << true;
        }
    }
    void fewTextsWrittenOnRangesStoredOnce()
    {
        QFETCH(QString, how);
        QFETCH(bool, taken);
        const int rows = 40000, distinct = 30, threads = 4;
        const Table kept = endedRun(rows);
        Table table = changedOnCores(kept, rows, taken);
        const TextChunks::Memory before = table.memory();
        Dataset &target = table.dataset();
        const bool makesRows = how == QLatin1String("build") || how == QLatin1String("edit in place");
        // A list of the table's cells is a layer over its store (which it seals).
        RowList made = makesRows ? RowList::ofEmptyRows(rows, target) : RowList();
        {
            ThreadLimit limit(threads, 64);
            const RowPlaces places = made.places();
            Parallel::forRanges(rows, 64, [&](qint64 begin, qint64 end, int) {
                RecentTextSlots recent;
                RowBuilder builder(made, 3);
                for (qint64 r = begin; r < end; ++r) {
                    const RowIndex at = RowIndex(int(r));
                    // A QString of its own each row, as a kind makes its results.
                    const QString text = fewText(int(r));
                    if (how == QLatin1String("build")) {
                        builder.append(cellView(target, at, ColumnIndex(0)));
                        builder.append(text);
                        builder.append(cellView(target, at, ColumnIndex(2)));
                        places.set(r, builder.finish());
                        continue;
                    }
                    if (how == QLatin1String("edit in place")) {
                        RowEditor row = places.edit(r);
                        row.appendRow(rowView(target, at));
                        row.setText(ColumnIndex(1), text);
                        continue;
                    }
                    RowEditor row = editRow(target, at);
                    if (how == QLatin1String("set"))
                        row.setText(ColumnIndex(1), text);
                    else if (how == QLatin1String("set cell of another store"))
                        row.setText(ColumnIndex(1), CellView::of(text));
                    else if (how == QLatin1String("append"))
                        row.appendText(text);
                    else
                        row.appendText(text, recent);
                }
            });
        }
        Table result(3);
        if (makesRows)
            setRowList(result.dataset(), std::move(made));
        else
            result = table;
        const int column = how.startsWith(QLatin1String("append")) ? 3 : 1;
        for (int r = 0; r < rows; ++r) {
            if (result.text(r, column) != fewText(r) || result.text(r, 0) != QString::number(r))
                QFAIL(qPrintable(QStringLiteral("row %1 reads %2").arg(r).arg(result.text(r, column))));
        }
        // The list's layer holds its new texts alone; a table changed in place adds to its own.
        const TextChunks::Memory after = result.memory();
        const size_t texts = after.texts - (makesRows ? 0 : before.texts);
        const size_t used = after.used - (makesRows ? 0 : before.used);
        size_t bytes = 0;
        for (int t = 0; t < distinct; ++t)
            bytes += 4 + (size_t(fewText(t).size()) * 2 + 3) / 4 * 4;
        QVERIFY2(texts >= size_t(distinct) && texts <= size_t(distinct * threads),
                 qPrintable(QStringLiteral("%1 texts").arg(texts)));
        QVERIFY2(used <= bytes * threads, qPrintable(QStringLiteral("%1 bytes").arg(used)));
        // The kept table's cells stay as they were.
        QCOMPARE(kept.text(rows - 1, 1), uniqueName(rows - 1));
    }

    // A kind writing texts that are all new (a column of ids rewritten) into a table whose run
    // ended, taken or copied: each thread's writer gives its index up on its own counts, so the
    // column costs no index once it shows itself, and each text is stored once.
    void newTextsWrittenOnRangesStopInterning_data()
    {
        QTest::addColumn<bool>("taken");
        QTest::newRow("copy") << false;
        QTest::newRow("taken") << true;
    }
    void newTextsWrittenOnRangesStopInterning()
    {
        QFETCH(bool, taken);
        // Each of the four ranges past the 16,384 lookups at which a writer judges its index.
        const int rows = 4 * 20000;
        const Table kept = endedRun(rows);
        Table table = changedOnCores(kept, rows, taken);
        const TextChunks::Memory before = table.memory();
        QCOMPARE(before.index, size_t(0));
        {
            ThreadLimit limit(4, 64);
            Dataset &target = table.dataset();
            Parallel::forRanges(rows, 64, [&](qint64 begin, qint64 end, int) {
                for (qint64 r = begin; r < end; ++r)
                    editRow(target, RowIndex(int(r))).setText(ColumnIndex(1), QStringLiteral("new %1").arg(r));
            });
        }
        const TextChunks::Memory after = table.memory();
        QCOMPARE(after.index, size_t(0));
        QCOMPARE(after.texts - before.texts, size_t(rows));
        for (int r = 0; r < rows; ++r) {
            if (table.text(r, 1) != QStringLiteral("new %1").arg(r))
                QFAIL(qPrintable(QStringLiteral("row %1 reads %2").arg(r).arg(table.text(r, 1))));
        }
    }

    // Threads that write the same texts store them once each, under ids of their own: cells of
    // equal texts still read, compare and hash as equal, and sort and rank as one value.
    void equalTextsOfThreadsReadEqual()
    {
        const int rows = 4000, threads = 4, distinct = 30;
        Table table = uniqueNames(rows);
        table.dataset().releaseStringPools();
        RowCopies::makeOwn(table.dataset());
        const size_t before = table.memory().texts;
        Dataset &target = table.dataset();
        // Threads of their own, so that each writes through a writer of its own.
        std::vector<std::thread> running;
        for (int t = 0; t < threads; ++t) {
            running.emplace_back([&, t] {
                for (int r = rows * t / threads; r < rows * (t + 1) / threads; ++r)
                    editRow(target, RowIndex(r)).setText(ColumnIndex(1), fewText(r));
            });
        }
        for (std::thread &thread : running)
            thread.join();

        // Every thread stored every text: equal texts are held at different places.
        QCOMPARE(table.memory().texts - before, size_t(distinct * threads));
        const int last = (rows - 1) / distinct * distinct;
        QCOMPARE(table.text(last, 1), fewText(0));
        QVERIFY(table.cell(0, 1).storageKey() != table.cell(last, 1).storageKey());
        for (int a = 0; a < rows; a += 7) {
            for (int b = a % distinct; b < rows; b += 97) {
                const CellView x = table.cell(a, 1), y = table.cell(b, 1);
                const bool equal = fewText(a) == fewText(b);
                if ((x == y) != equal || (x.compare(y) == 0) != equal
                    || (x < y) != (fewText(a) < fewText(b)) || (equal && qHash(x) != qHash(y)))
                    QFAIL(qPrintable(QStringLiteral("rows %1 and %2").arg(a).arg(b)));
            }
        }

        // Sorted by the texts and ranked densely: one rank a text, each row kept whole.
        target.appendColumn();
        QString messages;
        QVERIFY(target.sort({2}, {}, true, 3, 0, false, true, false, &messages));
        QStringList sorted;
        for (int r = 0; r < rows; ++r)
            sorted.append(fewText(r));
        std::sort(sorted.begin(), sorted.end());
        int rank = 0;
        for (int r = 0; r < rows; ++r) {
            if (r == 0 || sorted.at(r) != sorted.at(r - 1))
                ++rank;
            if (table.text(r, 1) != sorted.at(r) || fewText(table.text(r, 0).toInt()) != sorted.at(r)
                || table.text(r, 3) != QString::number(rank))
                QFAIL(qPrintable(QStringLiteral("row %1: %2, %3, rank %4").arg(r).arg(table.text(r, 0), table.text(r, 1), table.text(r, 3))));
        }
        QCOMPARE(rank, distinct);
    }
};

MIROVANE_TEST_GUILESS_MAIN(TstCompactRows)
#include "tst_compactrows.moc"
