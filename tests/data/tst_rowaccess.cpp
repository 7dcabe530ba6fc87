#include "data/CellView.h"
#include "data/CompactCells.h"
#include "data/Dataset.h"
#include "data/KeyHash.h"
#include "data/RowBuilder.h"
#include "data/RowEditor.h"
#include "data/RowReads.h"
#include "data/RowView.h"
#include "data/TableAccess.h"
#include "data/TableRow.h"
#include "data/TableTexts.h"

#include "data/Parallel.h"
#include "data/RowCopies.h"

#include "TableRows.h"
#include "ThreadLimit.h"
#include "testmain.h"

namespace {

Dataset table(int columns, const QList<QStringList> &rows)
{
    Dataset d;
    d.setColumnCount(columns);
    for (const QStringList &row : rows)
        d.appendRow(row, true);
    return d;
}

// Whether two texts are one storage (a copy that shares rather than a text made anew).
bool sameStorage(QStringView a, QStringView b)
{
    return a.data() == b.data();
}

// A table of no rows whose texts go into a layer over source's store: cells of source go into its
// rows by their slots.
Dataset madeOf(const Dataset &source, int columns)
{
    Dataset made;
    made.setColumnCount(columns);
    setRowList(made, RowList::madeFrom(source));
    return made;
}

} // namespace

class TstRowAccess : public QObject
{
    Q_OBJECT

private slots:
    void init() { optimizeForValue = 0; }

    // Every way of reading a cell or a row gives what the list accessors give, the texts shared.
    void readsAsTheListsDo_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<QList<QStringList>>("rows");

        QTest::newRow("no rows") << 3 << QList<QStringList>();
        QTest::newRow("no columns") << 0 << QList<QStringList>{{}, {}};
        QTest::newRow("null, empty and texts")
            << 3 << QList<QStringList>{{QString(), QString(""), "a"}, {"1", "0123", "é ü"}, {"", "", ""}};
        QTest::newRow("rows filled to the column count") << 4 << QList<QStringList>{{"x"}, {"a", "b", "c"}};
        QTest::newRow("one column") << 1 << QList<QStringList>{{"only"}, {QString()}, {"last"}};
    }

    void readsAsTheListsDo()
    {
        QFETCH(int, columns);
        QFETCH(QList<QStringList>, rows);
        const Dataset d = table(columns, rows);
        for (int r = 0; r < d.rowCount(); ++r) {
            const RowView row = rowView(d, r);
            QCOMPARE(row.size(), rowTexts(d, r).size());
            QCOMPARE(row.size(), d.columnCount());
            QCOMPARE(row.isEmpty(), rowTexts(d, r).isEmpty());
            QCOMPARE(row.toList(), rowTexts(d, r));
            QCOMPARE(row.hasOnlyEmptyCells(), d.isRowEmptyAt(r));
            const QStringList texts = rowTexts(d, r);
            QVERIFY(row == RowView::of(texts));
            int c = 0;
            for (CellView cell : row) {
                const QString &text = cellCopy(d, r, c);
                QCOMPARE(cell.chars(), QStringView(text));
                QVERIFY(cell == text);
                QVERIFY(cell == cellView(d, r, c));
                QVERIFY(row.at(c) == row[c]);
                QCOMPARE(cell.size(), text.size());
                QCOMPARE(cell.isEmpty(), text.isEmpty());
                QCOMPARE(qHash(cell, 7), qHash(text, 7));
                QCOMPARE(cellCopy(d, r, c), text);
                QCOMPARE(cellCopy(d, r, c).isNull(), text.isNull());
                // Code taking a QString is handed the cell's text, and what it gives back.
                const QString handed = cell.withText([](const QString &given) { return given; });
                QCOMPARE(handed, text);
                QCOMPARE(handed.isNull(), text.isNull());
                ++c;
            }
            QCOMPARE(c, d.columnCount());
            QCOMPARE(row.end() - row.begin(), d.columnCount());
        }
    }

    void emptyViews()
    {
        const CellView cell;
        QVERIFY(cell.isEmpty());
        QVERIFY(cell == QString());
        const QString empty("");
        QVERIFY(cell == CellView::of(empty));
        QVERIFY(cell.toString().isEmpty());
        const RowView row;
        QCOMPARE(row.size(), 0);
        QVERIFY(row.hasOnlyEmptyCells());
        QVERIFY(row.begin() == row.end());
        QVERIFY(row.toList().isEmpty());
    }

    // Comparisons of views order and match as the texts' own comparisons do.
    void comparesAsTexts_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");

        QTest::newRow("equal") << "abc" << "abc";
        QTest::newRow("prefix") << "ab" << "abc";
        QTest::newRow("case") << "Abc" << "abc";
        QTest::newRow("null and empty") << QString() << QString("");
        QTest::newRow("empty and text") << "" << "a";
        QTest::newRow("digits") << "10" << "9";
        QTest::newRow("beyond latin") << "zß" << "zé";
    }

    void comparesAsTexts()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        const CellView x = CellView::of(a);
        const CellView y = CellView::of(b);
        QCOMPARE(x == y, a == b);
        QCOMPARE(x != y, a != b);
        QCOMPARE(x == b, a == b);
        QCOMPARE(a == y, a == b);
        QCOMPARE(x < y, a < b);
        QCOMPARE(y < x, b < a);
        QCOMPARE(x == QLatin1String("abc"), a == QLatin1String("abc"));
        QCOMPARE(qBound(-1, x.compare(y), 1), qBound(-1, a.compare(b), 1));
        QCOMPARE(qBound(-1, x.compare(y, Qt::CaseInsensitive), 1), qBound(-1, a.compare(b, Qt::CaseInsensitive), 1));
        QCOMPARE(x.startsWith(b), a.startsWith(b));
        QCOMPARE(y.startsWith(a, Qt::CaseInsensitive), b.startsWith(a, Qt::CaseInsensitive));
        QCOMPARE(y.endsWith(a), b.endsWith(a));
        QCOMPARE(y.contains(a), b.contains(a));
        QCOMPARE(qHash(x), qHash(a));
        QCOMPARE(qHash(x) == qHash(y), qHash(a) == qHash(b));
        // The key helpers' hash of a view is that of its text, and a held text reads as the view.
        QCOMPARE(KeyHash::of(x), KeyHash::of(a));
        QCOMPARE(KeyHash::of(x) == KeyHash::of(y), a == b);
    }

    // A row's cell by column, and past the row's end (a row shorter than its table) an empty one.
    void cellsPastTheRowsEnd_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first") << QStringList{"a", "b"} << 0 << "a";
        QTest::newRow("last") << QStringList{"a", "b"} << 1 << "b";
        QTest::newRow("just past the end") << QStringList{"a", "b"} << 2 << QString();
        QTest::newRow("far past the end") << QStringList{"a"} << 40 << QString();
        QTest::newRow("no cells") << QStringList() << 0 << QString();
        QTest::newRow("null cell") << QStringList{QString(), "x"} << 0 << QString();
    }

    void cellsPastTheRowsEnd()
    {
        QFETCH(QStringList, texts);
        QFETCH(int, column);
        QFETCH(QString, expected);
        const RowView row = RowView::of(texts);
        const CellView cell = cellOrEmpty(row, ColumnIndex(column));
        QCOMPARE(cell.toString(), expected);
        QCOMPARE(cell.isEmpty(), expected.isEmpty());
        if (column < texts.size()) {
            const CellView inRow = row.at(ColumnIndex(column));
            QVERIFY(sameStorage(cell.chars(), inRow.chars()));
        }
    }

    // A change through the editor is the table's own: a copy kept of the table before it, and a row
    // shared into another table, keep their texts.
    void editorChangesOnlyItsTable_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("expected");

        const QList<std::pair<QString, QStringList>> cases{
            {"set", {"a", "new", "c"}},
            {"take", {"a", "", "c"}},
            {"append", {"a", "b", "c", "new"}},
            {"cut", {"a"}},
            {"fill", {"a", "b", "c", "", ""}},
            {"same size", {"a", "b", "c"}},
            {"reserve", {"a", "b", "c"}},
            {"reserve, append", {"a", "b", "c", "new"}},
            {"append a kept text", {"a", "b", "c", "new"}},
            {"append a cell", {"a", "b", "c", "new"}},
            {"append a row", {"a", "b", "c", "x", "", "y"}},
            {"append its own cell", {"a", "b", "c", "b"}},
            {"append texts in place", {"a", "b", "c", "new", "x", ""}},
            {"append no texts", {"a", "b", "c"}},
            {"keep columns", {"c", "a"}},
            {"keep a column twice", {"b", "b", "a", "b"}},
            {"keep no column", {}},
        };
        // Each change made to a row the table shares with a kept copy and another table, and to
        // a row of its own.
        for (const auto &change : cases) {
            QTest::newRow(qPrintable(change.first + ", shared")) << change.first << change.second;
            QTest::newRow(qPrintable(change.first + ", own")) << change.first << change.second;
        }
    }

    void editorChangesOnlyItsTable()
    {
        QFETCH(QString, operation);
        QFETCH(QStringList, expected);
        const bool shared = QString::fromLatin1(QTest::currentDataTag()).endsWith(QLatin1String("shared"));
        Dataset d = table(3, {{"a", "b", "c"}, {"d", "e", "f"}});
        Dataset kept;
        Dataset other = table(3, {});
        if (shared) {
            kept = d;
            appendTableRow(other, sharedRow(d, 0));
        }

        const QString first = cellCopy(d, 0, 0);
        const quint32 firstSlot = cellView(d, 0, 0).slot();
        RowEditor row = editRow(d, 0);
        if (operation == "set") {
            row.setText(1, QStringLiteral("new"));
        } else if (operation == "take") {
            QCOMPARE(row.takeText(1), QStringLiteral("b"));
        } else if (operation == "append") {
            row.appendText(QStringLiteral("new"));
        } else if (operation == "cut") {
            row.resize(1);
        } else if (operation == "fill") {
            row.resize(5);
        } else if (operation == "same size") {
            row.resize(3);
        } else if (operation == "reserve") {
            row.reserve(8);
        } else if (operation == "reserve, append") {
            row.reserve(4);
            row.appendText(QStringLiteral("new"));
        } else if (operation == "append a kept text") {
            const QString kept = QStringLiteral("new");
            row.appendText(kept);
            QCOMPARE(row.at(3).toString(), kept);
        } else if (operation == "append a cell") {
            const Dataset source = table(1, {{"new"}});
            row.appendText(cellView(source, 0, 0));
            QCOMPARE(row.at(3).storageKey(), cellView(source, 0, 0).storageKey());
        } else if (operation == "append a row") {
            const Dataset source = table(3, {{"x", "", "y"}});
            row.appendRow(rowView(source, 0), 2);
            QCOMPARE(row.at(5).storageKey(), cellView(source, 0, 2).storageKey());
        } else if (operation == "append its own cell") {
            row.appendText(row.text(1));
        } else if (operation == "append texts in place") {
            const Dataset source = table(2, {{"x", "y"}});
            QString moved = QStringLiteral("new");
            row.appendTexts(3, [&](int i) {
                if (i == 0)
                    return std::move(moved);
                return i == 1 ? cellCopy(source, 0, 0) : QString();
            });
            QVERIFY(moved.isNull());
            QCOMPARE(row.at(4).storageKey(), cellView(source, 0, 0).storageKey());
        } else if (operation == "append no texts") {
            row.appendTexts(0, [](int) { return QStringLiteral("never"); });
        } else if (operation == "keep columns") {
            row.keepColumns(QVector<int>{2, 0});
        } else if (operation == "keep a column twice") {
            row.keepColumns(QList<int>{1, 1, 0, 1});
        } else {
            QCOMPARE(operation, QStringLiteral("keep no column"));
            row.keepColumns(QVector<int>());
        }
        QCOMPARE(rowTexts(d, 0), expected);
        QCOMPARE(row.size(), expected.size());
        QCOMPARE(row.view().toList(), expected);
        QCOMPARE(rowTexts(d, 1), QStringList({"d", "e", "f"}));
        if (shared) {
            QCOMPARE(rowTexts(kept, 0), QStringList({"a", "b", "c"}));
            QCOMPARE(rowTexts(other, 0), QStringList({"a", "b", "c"}));
        }
        // The cells kept are the row's own, held by their slots rather than stored again.
        for (int c = 0; c < row.size(); ++c) {
            const CellView cell = row.at(c);
            if (cell == first)
                QCOMPARE(cell.slot(), firstSlot);
        }
    }

    void editorReadsTheRow()
    {
        Dataset d = table(2, {{"a", "b"}});
        RowEditor row = editRow(d, 0);
        row.setText(0, QStringLiteral("x"));
        QVERIFY(row.at(0) == QStringLiteral("x"));
        QCOMPARE(row.text(1), QStringLiteral("b"));
        QVERIFY(cellView(d, 0, 0) == QStringLiteral("x"));
        // A reader's rows changed in their places, in the store they were read into, and taken
        // back with the change; a row sharing its block with another is copied at the change.
        const std::shared_ptr<TableTexts> store = std::make_shared<TableTexts>();
        const quint32 cells[] = {CompactCells::encode(*store, 0, QStringView(u"p")),
                                 CompactCells::encode(*store, 1, QStringView(u"a longer q"))};
        const CompactRow kept = CompactRow::of(cells, 2, 2);
        RowList list = RowList::ofRead(QVector<CompactRow>{kept}, store);
        RowEditor free = list.places().edit(0);
        free.setText(1, QStringLiteral("r"));
        QVERIFY(list.view(0).at(1) == QStringLiteral("r"));
        QVERIFY(list.view(0).at(0) == QStringLiteral("p"));
        const QVector<CompactRow> back = list.takeRead();
        QCOMPARE(back.size(), 1);
        QVERIFY(CellView(store.get(), back.at(0).at(1)) == QStringLiteral("r"));
        QVERIFY(CellView(store.get(), kept.at(1)) == QStringLiteral("a longer q"));
        QCOMPARE(list.size(), 0);
    }

    // A row handed to another table is shared, not copied: the same texts, one storage.
    void sharedRowsAreNotCopied()
    {
        const Dataset source = table(2, {{"one", "two"}, {"three", "four"}});
        Dataset target = madeOf(source, 2);
        for (int r = source.rowCount() - 1; r >= 0; --r)
            appendTableRow(target, sharedRow(source, r));
        QCOMPARE(allRows(target), QList<QStringList>({{"three", "four"}, {"one", "two"}}));
        QCOMPARE(sharedRow(target, 0).size(), 2);
        const CellView taken = cellView(target, 1, 0);
        const CellView given = cellView(source, 0, 0);
        QCOMPARE(taken.storageKey(), given.storageKey());
        // The row's block itself is shared too: taking it again copies nothing.
        QVERIFY(rowView(target, 1).begin() == rowView(source, 0).begin());
    }

    void rowListsMoveWhole()
    {
        Dataset d = table(2, {{"a", "b"}, {"c", "d"}});
        const QList<QStringList> before = allRows(d);
        const RowView::const_iterator first = rowView(d, 0).begin();
        RowList rows = takeRowList(d);
        QCOMPARE(d.rowCount(), 0);
        QCOMPARE(d.columnCount(), 2);
        QCOMPARE(rows.size(), 2);
        QVERIFY(!rows.isEmpty());
        QCOMPARE(rows.view(1).toList(), before.at(1));
        rows.append(rows.at(0));
        QCOMPARE(rows.size(), 3);
        Dataset other = table(2, {});
        setRowList(other, std::move(rows));
        QCOMPARE(allRows(other), before + QList<QStringList>{before.at(0)});
        QVERIFY(rowView(other, 0).begin() == first);
        QVERIFY(RowList().isEmpty());
    }

    // Whether two tables hold the same rows: a copy does until either is changed, equal cells
    // made apart never do, and rows handed over whole stay those of the table they came from.
    void tablesShareRowsUntilEitherChanges_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("shared");
        QTest::newRow("a copy") << "copy" << true;
        QTest::newRow("a copy, a cell of it changed") << "set cell" << false;
        QTest::newRow("a copy, a row of it edited") << "edit" << false;
        QTest::newRow("a copy, a row appended to it") << "append" << false;
        QTest::newRow("a copy, the original's rows handed to it whole") << "take" << true;
        QTest::newRow("equal cells made apart") << "apart" << false;
        QTest::newRow("two tables of no rows") << "empty" << true;
    }

    void tablesShareRowsUntilEitherChanges()
    {
        QFETCH(QString, how);
        QFETCH(bool, shared);
        const QList<QStringList> rows{{"a", "b"}, {"c", "d"}};
        Dataset first = table(2, rows);
        Dataset second = first;
        if (how == "set cell") {
            second.setCell(RowIndex(1), ColumnIndex(0), QStringLiteral("c"));
        } else if (how == "edit") {
            editRow(second, RowIndex(0)).setText(ColumnIndex(1), QStringLiteral("b"));
        } else if (how == "append") {
            appendTableRow(second, sharedRow(first, RowIndex(0)));
        } else if (how == "take") {
            const Dataset kept = first;
            second = table(2, {});
            setRowList(second, takeRowList(first));
            first = kept;
        } else if (how == "apart") {
            second = table(2, rows);
        } else if (how == "empty") {
            first = table(2, {});
            second = table(3, {});
        }
        QCOMPARE(sharesRows(first, second), shared);
        QCOMPARE(sharesRows(second, first), shared);
        QVERIFY(sharesRows(first, first));
        if (how != "append" && how != "empty")
            QCOMPARE(allRows(second), rows);
    }

    // A list of rows grows by rows of no cells, given their rows in their places, and drops a run
    // of rows, the others keeping their order: freed on the cores where the list is its own, made
    // anew of the others where a kept table shares it, which keeps every row it had.
    void rowListsGrowAndDropRuns_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<int>("threads");
        for (const bool kept : {false, true}) {
            const QString list = kept ? QStringLiteral("shared list") : QStringLiteral("own list");
            QTest::newRow(qPrintable(list + ", a middle run, every core")) << 20 << 80 << kept << 0;
            QTest::newRow(qPrintable(list + ", a middle run, one thread")) << 20 << 80 << kept << 1;
            QTest::newRow(qPrintable(list + ", the first rows")) << 0 << 7 << kept << 0;
            QTest::newRow(qPrintable(list + ", the last rows")) << 96 << 103 << kept << 0;
            QTest::newRow(qPrintable(list + ", every row")) << 0 << 103 << kept << 0;
            QTest::newRow(qPrintable(list + ", no row")) << 50 << 50 << kept << 0;
            QTest::newRow(qPrintable(list + ", a run past both ends")) << -5 << 200 << kept << 0;
        }
    }

    void rowListsGrowAndDropRuns()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, kept);
        QFETCH(int, threads);
        ThreadLimit limit(threads, 7);
        QList<QStringList> rows;
        for (int r = 0; r < 100; ++r)
            rows.append({QString::number(r), QStringLiteral("t%1").arg(r % 4)});
        Dataset d = table(2, rows);
        RowList list = takeRowList(d);
        list.appendEmptyRows(3);
        QCOMPARE(list.size(), 103);
        QCOMPARE(list.view(101).size(), 0);
        RowBuilder builder(list, 2);
        for (int r = 100; r < 103; ++r) {
            builder.append(QString::number(r));
            builder.append(QStringLiteral("t%1").arg(r % 4));
            list.places().set(r, builder.finish());
            rows.append({QString::number(r), QStringLiteral("t%1").arg(r % 4)});
        }
        Dataset whole = table(2, {});
        setRowList(whole, std::move(list));
        QCOMPARE(allRows(whole), rows);
        const Dataset keptTable = whole;
        if (!kept)
            editRow(whole, RowIndex(0));
        QCOMPARE(rowsShared(whole), kept);
        list = takeRowList(whole);
        list.removeRows(from, to);
        QList<QStringList> expected = rows;
        expected.erase(expected.begin() + std::max(from, 0), expected.begin() + std::min(to, int(rows.size())));
        QCOMPARE(list.size(), expected.size());
        for (int r = 0; r < list.size(); ++r)
            QCOMPARE(list.view(r).toList(), expected.at(r));
        QCOMPARE(allRows(keptTable), rows);
    }

    // Rows put in their places on the cores, each range writing its own: copied from a table and
    // grown, made by a builder and set, or moved out of another list (each place numbered from
    // the first row a source row makes). The same rows on one thread and on every core, the
    // source left as it was.
    void placesTakeRowsMadeOnTheCores_data()
    {
        QTest::addColumn<QString>("fill");
        QTest::addColumn<int>("threads");
        QTest::addColumn<int>("rows");

        for (const char *fill : {"edit", "set", "take"}) {
            for (int threads : {1, 0}) {
                const char *on = threads == 1 ? "one thread" : "every core";
                const QString name = QStringLiteral("%1, %2").arg(QLatin1String(fill), QLatin1String(on));
                QTest::newRow(qPrintable(name)) << QString::fromLatin1(fill) << threads << 700;
            }
            QTest::newRow(qPrintable(QStringLiteral("%1, no rows").arg(QLatin1String(fill))))
                << QString::fromLatin1(fill) << 0 << 0;
        }
    }

    void placesTakeRowsMadeOnTheCores()
    {
        QFETCH(QString, fill);
        QFETCH(int, threads);
        QFETCH(int, rows);
        ThreadLimit limit(threads, 64);
        QList<QStringList> sourceRows;
        for (int r = 0; r < rows; ++r)
            sourceRows.append(
                {QString::number(r), r % 3 == 0 ? QString() : QStringLiteral("t%1").arg(r % 5)});
        const Dataset source = table(2, sourceRows);
        // Two rows of three cells for each source row: the row and a mark, then the mark alone.
        QList<QStringList> expected;
        for (const QStringList &row : qAsConst(sourceRows)) {
            expected.append(row + QStringList{QStringLiteral("first")});
            expected.append({QStringLiteral("second"), QString(), QString()});
        }
        Dataset moved = table(3, expected);
        RowList from = takeRowList(moved);
        const RowPlaces fromPlaces = from.places();

        RowList made = RowList::ofEmptyRows(2 * rows);
        const RowPlaces places = made.places();
        Parallel::forRanges(rows, 1, [&](qint64 begin, qint64 end, int) {
            RowBuilder builder(made, 3);
            for (qint64 r = begin; r < end; ++r) {
                const RowPlaces ofRow = places.places(2 * r);
                if (fill == "take") {
                    fromPlaces.prefetch(2 * r, 2 * end);
                    ofRow.set(0, fromPlaces.take(2 * r));
                    ofRow.set(1, fromPlaces.take(2 * r + 1));
                } else if (fill == "set") {
                    builder.append(rowView(source, RowIndex(int(r))));
                    builder.append(QStringLiteral("first"));
                    ofRow.set(0, builder.finish());
                    builder.append(QStringLiteral("second"));
                    ofRow.set(1, builder.finish());
                } else {
                    RowEditor first = ofRow.edit(0);
                    RowCopies::copyRowInto(first, source, int(r), 1);
                    first.appendText(QStringLiteral("first"));
                    RowEditor second = ofRow.edit(1);
                    second.appendText(QStringLiteral("second"));
                    second.resize(3);
                }
            }
        });
        Dataset d = table(3, {});
        setRowList(d, std::move(made));
        QCOMPARE(allRows(d), expected);
        QCOMPARE(allRows(source), sourceRows);
        // A row taken leaves a row of no cells in its place.
        for (int r = 0; r < from.size(); ++r)
            QCOMPARE(from.view(r).size(), fill == "take" ? 0 : 3);
        if (fill == "edit" && rows > 1) {
            // Copies share the source's texts.
            QCOMPARE(cellView(d, 2, 1).storageKey(), cellView(source, 1, 1).storageKey());
        }
    }

    // Rows made by the builder are cut or filled to the column count, each of its own.
    void builderMakesRowsOfTheColumnCount_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("exact") << 2 << QStringList{"a", "b"} << QStringList{"a", "b"};
        QTest::newRow("short") << 3 << QStringList{"a"} << QStringList{"a", "", ""};
        QTest::newRow("long") << 2 << QStringList{"a", "b", "c"} << QStringList{"a", "b"};
        QTest::newRow("none given") << 2 << QStringList() << QStringList{"", ""};
        QTest::newRow("no columns") << 0 << QStringList{"a"} << QStringList();
    }

    void builderMakesRowsOfTheColumnCount()
    {
        QFETCH(int, columns);
        QFETCH(QStringList, cells);
        QFETCH(QStringList, expected);
        Dataset d = table(columns, {});
        RowBuilder builder(d, 2);
        QCOMPARE(builder.columnCount(), columns);
        for (int pass = 0; pass < 2; ++pass) {
            for (const QString &cell : cells)
                builder.append(cell);
            QCOMPARE(builder.size(), cells.size());
            appendTableRow(d, builder.finish());
            QCOMPARE(builder.size(), 0);
        }
        QCOMPARE(allRows(d), QList<QStringList>({expected, expected}));
        // Each finished row is a row of its own: a change to one leaves the other.
        if (columns > 0) {
            editRow(d, 0).setText(0, QStringLiteral("changed"));
            QCOMPARE(rowTexts(d, 1), expected);
        }
    }

    void builderSharesTheTextsItCopies()
    {
        const Dataset source = table(3, {{"alpha", "", "gamma"}});
        Dataset d = madeOf(source, 4);
        RowBuilder builder(d);
        builder.append(rowView(source, 0));
        builder.append(cellView(source, 0, 0));
        builder.appendEmpty();
        appendTableRow(d, builder.finish());
        QCOMPARE(rowTexts(d, 0), QStringList({"alpha", "", "gamma", "alpha"}));
        QCOMPARE(cellView(d, 0, 2).storageKey(), cellView(source, 0, 2).storageKey());
        QCOMPARE(cellView(d, 0, 3).storageKey(), cellView(source, 0, 0).storageKey());
        QVERIFY(cellView(d, 0, 3).storageKey() != cellView(source, 0, 2).storageKey());
    }

    // Cells placed by column: in any order, mixed with appends, set twice, or never given (then
    // empty); "@c" stands for the source row's cell of column c, shared with its table.
    void builderPlacesCellsByColumn_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("room");
        // Each step: "+text" appends, "c=text" sets column c.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("in order") << 3 << 0 << QStringList{"0=a", "1=b", "2=c"} << QStringList{"a", "b", "c"};
        QTest::newRow("out of order") << 3 << 0 << QStringList{"2=c", "0=a", "1=b"} << QStringList{"a", "b", "c"};
        QTest::newRow("some left empty") << 4 << 0 << QStringList{"3=d", "1=b"} << QStringList{"", "b", "", "d"};
        QTest::newRow("none set") << 2 << 0 << QStringList() << QStringList{"", ""};
        QTest::newRow("set twice") << 2 << 0 << QStringList{"1=x", "1=y"} << QStringList{"", "y"};
        QTest::newRow("set over an append") << 3 << 0 << QStringList{"+a", "+b", "0=z"} << QStringList{"z", "b", ""};
        QTest::newRow("append after a set") << 3 << 0 << QStringList{"2=c", "+a", "+b"} << QStringList{"a", "b", "c"};
        QTest::newRow("appended past the width, then set")
            << 2 << 0 << QStringList{"+a", "+b", "+c", "0=z"} << QStringList{"z", "b"};
        QTest::newRow("shared texts") << 3 << 0 << QStringList{"2=@0", "0=@2"} << QStringList{"gamma", "", "alpha"};
        QTest::newRow("room beyond the width") << 2 << 3 << QStringList{"1=@0", "+x"} << QStringList{"x", "alpha"};
        QTest::newRow("one column, room") << 1 << 1 << QStringList{"0=@1"} << QStringList{"beta"};
    }

    void builderPlacesCellsByColumn()
    {
        QFETCH(int, columns);
        QFETCH(int, room);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, expected);
        const Dataset source = table(3, {{"alpha", "beta", "gamma"}});
        auto textOf = [&](const QString &given) {
            return given.startsWith('@') ? cellView(source, 0, given.mid(1).toInt()).toString() : given;
        };
        Dataset d = madeOf(source, columns);
        RowBuilder builder(d, room);
        for (int pass = 0; pass < 2; ++pass) {
            for (const QString &step : steps) {
                if (step.startsWith('+'))
                    builder.append(textOf(step.mid(1)));
                else if (step.contains(QStringLiteral("=@")))
                    builder.set(step.section('=', 0, 0).toInt(), cellView(source, 0, step.section('=', 1).mid(1).toInt()));
                else
                    builder.set(step.section('=', 0, 0).toInt(), step.section('=', 1));
            }
            appendTableRow(d, builder.finish());
            QCOMPARE(builder.size(), 0);
        }
        QCOMPARE(allRows(d), QList<QStringList>({expected, expected}));

        // A text set from a cell is the cell's own storage; a change through either table's
        // editor is not seen in the other.
        for (int c = 0; c < columns; ++c) {
            for (int s = 0; s < source.columnCount(); ++s) {
                if (steps.contains(QStringLiteral("%1=@%2").arg(c).arg(s)))
                    QCOMPARE(cellView(d, 0, c).storageKey(), cellView(source, 0, s).storageKey());
            }
        }
        Dataset changed = source;
        for (int s = 0; s < changed.columnCount(); ++s)
            editRow(changed, 0).setText(s, QStringLiteral("changed"));
        editRow(d, 1).setText(columns - 1, QStringLiteral("edited"));
        QCOMPARE(rowTexts(source, 0), QStringList({"alpha", "beta", "gamma"}));
        QCOMPARE(rowTexts(d, 0), expected);

        // Cells a later kind adds go past the row's width, the first row left as it was.
        for (int extra = 0; extra < room; ++extra)
            editRow(d, 1).appendText(QString::number(extra));
        QCOMPARE(rowTexts(d, 1).size(), columns + room);
        QCOMPARE(rowTexts(d, 1).mid(0, columns - 1), expected.mid(0, columns - 1));
        QCOMPARE(rowTexts(d, 0), expected);

        // A row left unfinished is let go with its builder.
        for (const QString &step : steps) {
            if (step.startsWith('+'))
                builder.append(textOf(step.mid(1)));
        }
        builder.set(0, cellView(source, 0, 1));
    }
};

MIROVANE_TEST_GUILESS_MAIN(TstRowAccess)
#include "tst_rowaccess.moc"
