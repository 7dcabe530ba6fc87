#include "data/CellView.h"
#include "data/CompactSlot.h"
#include "data/Dataset.h"
#include "data/OtherStoreRows.h"
#include "data/Parallel.h"
#include "data/RowBuilder.h"
#include "data/RowCopies.h"
#include "data/RowEditor.h"
#include "data/RowView.h"
#include "data/TableAccess.h"
#include "data/TableRow.h"
#include "data/TableStorage.h"
#include "data/TableTexts.h"

#include "TableRows.h"
#include "ThreadLimit.h"
#include "testmain.h"

#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

// A table holds its rows as compact rows (slots and one store of texts): the operations through
// the access functions and the row types give the cells a list of texts would, and a copy taken
// before an operation keeps its cells.

namespace {

Dataset table(int columns, const QList<QStringList> &rows)
{
    Dataset d;
    d.setColumnCount(columns);
    for (const QStringList &row : rows)
        d.appendRow(row, true);
    return d;
}

const QList<QStringList> &people()
{
    static const QList<QStringList> rows{
        {"Ada", "12", "a text longer than a slot"},
        {"", "0123", "-7"},
        {"Ada", "é ü", "a text longer than a slot"},
        {QString(), QString(), QString()},
        {"Bo", "536870912", "x"},
    };
    return rows;
}

// A table of many rows of repeated and distinct texts, large enough to split on the cores.
QList<QStringList> manyRows(int count)
{
    QList<QStringList> rows;
    for (int r = 0; r < count; ++r) {
        rows.append({QStringLiteral("name %1").arg(r % 37), QString::number(r), r % 5 == 0 ? QString() : "city " + QString::number(r % 11),
                     QStringLiteral("a long distinct text %1").arg(r)});
    }
    return rows;
}

using Operation = std::function<void(Dataset &)>;

// The operations each form runs, by name; each leaves the table to compare.
QHash<QString, Operation> operations()
{
    QHash<QString, Operation> ops;
    ops["set a new text"] = [](Dataset &d) { editRow(d, RowIndex(1)).setText(ColumnIndex(0), "a new text, stored"); };
    ops["set a cell of the table"] = [](Dataset &d) {
        const CellView cell = cellView(d, RowIndex(0), ColumnIndex(2));
        editRow(d, RowIndex(1)).setText(ColumnIndex(1), cell);
    };
    ops["set a cell of another table"] = [](Dataset &d) {
        const Dataset other = table(1, {{"from elsewhere, long"}});
        editRow(d, RowIndex(4)).setText(ColumnIndex(2), cellView(other, RowIndex(0), ColumnIndex(0)));
    };
    ops["take, resize"] = [](Dataset &d) {
        RowEditor row = editRow(d, RowIndex(0));
        const QString taken = row.takeText(ColumnIndex(2));
        row.setText(ColumnIndex(0), taken);
        row.resize(2);
        row.resize(3);
        RowEditor other = editRow(d, RowIndex(2));
        other.resize(2);
        other.resize(3);
    };
    ops["append texts and a row, keep columns"] = [](Dataset &d) {
        RowEditor row = editRow(d, RowIndex(2));
        row.appendText(QStringLiteral("appended"));
        row.appendText(row.at(ColumnIndex(0)));
        row.appendTexts(2, [](int i) { return QString::number(i * 1000000000LL); });
        row.appendRow(rowView(d, RowIndex(1)), 2);
        const QVector<int> kept{7, 0, 0, 3, 5, 2, 8};
        row.keepColumns(kept);
        row.resize(3);
    };
    ops["rows appended with cells replaced"] = [](Dataset &d) {
        std::vector<std::pair<int, QString>> changes{{0, QStringLiteral("first replaced")}, {2, QStringLiteral("7")}};
        editRow(d, RowIndex(3)).appendRowWith(rowView(d, RowIndex(0)), changes);
        editRow(d, RowIndex(1)).appendRowWith(rowView(d, RowIndex(2)), 1, QStringLiteral("the middle one"));
        RowEditor self = editRow(d, RowIndex(4));
        self.appendRowWith(self.view(), 0, QStringLiteral("Bo, again and longer"));
        QCOMPARE(rowTexts(d, RowIndex(3)), (QStringList{QString(), QString(), QString(), "first replaced", "12", "7"}));
        QCOMPARE(rowTexts(d, RowIndex(1)),
                 (QStringList{"", "0123", "-7", "Ada", "the middle one", "a text longer than a slot"}));
        QCOMPARE(rowTexts(d, RowIndex(4)), (QStringList{"Bo", "536870912", "x", "Bo, again and longer", "536870912", "x"}));
        d.setColumnCount(6);
    };
    ops["columns appended, prepended, removed"] = [](Dataset &d) {
        d.appendColumn();
        editRow(d, RowIndex(0)).setText(ColumnIndex(3), "new column");
        d.prependColumn();
        d.removeColumn(ColumnIndex(2));
        d.setColumnCount(5);
        d.setColumnCount(2);
    };
    ops["empty rows removed"] = [](Dataset &d) { QCOMPARE(d.removeEmptyRows(), 1); };
    ops["sorted"] = [](Dataset &d) {
        QString messages;
        d.sort({-1, 2}, {}, true, 0, 1, false, true, true, &messages);
    };
    ops["cold edits"] = [](Dataset &d) {
        d.setCell(RowIndex(0), ColumnIndex(0), "set");
        d.appendRow({"appended", "row"});
        d.removeRow(RowIndex(1));
    };
    ops["rows set, a row prepended"] = [](Dataset &d) {
        d.setRow(RowIndex(2), {"a row set", "", "42"});
        d.setRow(RowIndex(3), {"first", "", "-0", "0123456789"});
        d.prependRow({"prepended, a long text", "7"});
        d.prependRow({"too short"}, false);
    };
    ops["row count and size changed"] = [](Dataset &d) {
        d.setRowCount(7);
        d.setCell(RowIndex(6), ColumnIndex(1), "set in a row added");
        d.setRowCount(6);
        d.resize(8, 4);
        d.setCell(RowIndex(7), ColumnIndex(3), "last");
        d.resize(3, 2);
    };
    ops["empty columns removed"] = [](Dataset &d) {
        d.appendColumn();
        d.prependColumn();
        d.setColumnCount(6);
        QCOMPARE(d.removeEmptyColumns(), 3);
    };
    ops["header taken from the rows and given back"] = [](Dataset &d) {
        d.setHasHeader(true);
        QCOMPARE(d.columnNames(), (QStringList{"Ada", "12", "a text longer than a slot"}));
        d.setColumnName(ColumnIndex(1), "a name longer than a slot");
        d.setHasHeader(false);
    };
    ops["rows built from the table"] = [](Dataset &d) {
        RowList rows = RowList::madeFrom(d);
        RowBuilder builder(rows, 3, 1);
        for (int r = d.rowCount() - 1; r >= 0; --r) {
            builder.append(cellView(d, RowIndex(r), ColumnIndex(2)));
            builder.append(QStringLiteral("made %1").arg(r));
            builder.set(ColumnIndex(2), cellView(d, RowIndex(r), ColumnIndex(0)));
            rows.append(builder.finish());
        }
        setRowList(d, std::move(rows));
    };
    ops["rows taken, shared and moved"] = [](Dataset &d) {
        const TableRow shared = sharedRow(d, RowIndex(0));
        RowList rows = takeRowList(d);
        QVERIFY(d.isEmpty());
        RowList out = RowList::ofEmptyRows(rows.size(), d);
        RowPlaces places = out.places();
        for (int r = 0; r < rows.size(); ++r)
            places.set(rows.size() - 1 - r, rows.at(r));
        places.edit(0).appendText(QStringLiteral("past the end"));
        places.edit(0).resize(3);
        out.append(TableRow(shared));
        out.removeRows(1, 2);
        setRowList(d, std::move(out));
        appendTableRow(d, takeTableRow(d, RowIndex(0)));
        RowBuilder builder(d);
        builder.append(QStringLiteral("built"));
        appendTableRow(d, builder.finish());
    };
    return ops;
}

} // namespace

class TstTableForms : public QObject
{
    Q_OBJECT

private slots:
    void init() { optimizeForValue = 0; }

    // Each operation changes the table it is given and no copy of it: a copy taken before is as it
    // was, and every cell of the result reads alike as a view, a hash and a copy.
    void operationsLeaveCopies_data()
    {
        QTest::addColumn<QString>("operation");
        QStringList names = operations().keys();
        names.sort();
        for (const QString &name : names)
            QTest::newRow(qPrintable(name)) << name;
    }

    void operationsLeaveCopies()
    {
        QFETCH(QString, operation);
        Dataset d = table(3, people());
        const Dataset kept = d;
        operations().value(operation)(d);
        for (int r = 0; r < d.rowCount(); ++r) {
            for (int c = 0; c < rowView(d, RowIndex(r)).size(); ++c) {
                const CellView a = cellView(d, RowIndex(r), ColumnIndex(c));
                const QString copy = cellCopy(d, RowIndex(r), ColumnIndex(c));
                QVERIFY(a == CellView::of(copy));
                QCOMPARE(qHash(a), qHash(CellView::of(copy)));
            }
        }
        QCOMPARE(allRows(kept), people());
    }

    // A row shared by two copies of a table changes only in the copy it is changed through.
    void sharedRowChangedThroughOneCopy()
    {
        const Dataset original = table(3, people());
        Dataset copy = original;
        QVERIFY(sharesRows(copy, original));
        QVERIFY(rowsShared(copy));
        editRow(copy, RowIndex(0)).setText(ColumnIndex(0), "changed in the copy");
        QVERIFY(!sharesRows(copy, original));
        QCOMPARE(allRows(original), people());
        QCOMPARE(cellCopy(copy, RowIndex(0), ColumnIndex(0)), QStringLiteral("changed in the copy"));

        // A row shared through a handle keeps its cells when the table's is changed.
        Dataset other = original;
        const TableRow row = sharedRow(other, RowIndex(2));
        editRow(other, RowIndex(2)).setText(ColumnIndex(2), "other");
        Dataset target = table(3, {});
        appendTableRow(target, row);
        QCOMPARE(rowTexts(target, RowIndex(0)), people().at(2));
        QCOMPARE(cellCopy(other, RowIndex(2), ColumnIndex(2)), QStringLiteral("other"));
    }

    // A row moved or copied between tables of two stores keeps its cells.
    void rowMovedBetweenStores()
    {
        Dataset from = table(3, people());
        Dataset to = table(3, {{"first", "", "1"}});
        appendTableRow(to, takeTableRow(from, RowIndex(0)));
        appendTableRow(to, sharedRow(from, RowIndex(2)));
        RowList list = RowList::madeFrom(to);
        list.append(sharedRow(from, RowIndex(1)));
        list.append(sharedRow(to, RowIndex(0)));
        RowPlaces places;
        RowList placed = RowList::ofEmptyRows(2, to);
        places = placed.places();
        places.set(0, from, RowIndex(4));
        places.set(1, sharedRow(from, RowIndex(1)));
        list.append(std::move(placed));
        QCOMPARE(allRows(to), (QList<QStringList>{{"first", "", "1"}, people().at(0), people().at(2)}));
        QList<QStringList> listed;
        for (int r = 0; r < list.size(); ++r)
            listed.append(list.view(r).toList());
        QCOMPARE(listed, (QList<QStringList>{people().at(1), {"first", "", "1"}, people().at(4), people().at(1)}));
        // The rows moved out leave rows of no cells.
        QCOMPARE(rowView(from, RowIndex(0)).size(), 0);
        QCOMPARE(rowView(from, RowIndex(4)).size(), 0);
        // Lists of unrelated stores appended to one another.
        RowList texts;
        texts.append(list.at(0));
        texts.append(std::move(list));
        QCOMPARE(texts.size(), 5);
        QCOMPARE(texts.view(4).toList(), people().at(1));
    }

    // A compact builder keeps a cell by its slot where its store holds the cell's (the table it
    // is made from), and stores the text of any other cell or QString anew.
    void builderAppendsCellsOfStores_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<bool>("keepsSlot");
        QTest::newRow("a cell of the parent store") << "parent" << true;
        QTest::newRow("a cell held in its slot") << "slot" << true;
        QTest::newRow("a cell of an unrelated store") << "unrelated" << false;
        QTest::newRow("a QString's cell") << "qstring" << false;
        QTest::newRow("a QString") << "text" << false;
    }

    void builderAppendsCellsOfStores()
    {
        QFETCH(QString, cell);
        QFETCH(bool, keepsSlot);
        const Dataset parent = table(3, people());
        const Dataset unrelated = table(1, {{"a text longer than a slot"}});
        const QString text = QStringLiteral("a text longer than a slot");
        RowList rows = RowList::madeFrom(parent);
        QVERIFY(TableStorage::texts(parent)->sealed());
        RowBuilder builder(rows, 2);
        CellView given;
        if (cell == "parent")
            given = cellView(parent, RowIndex(0), ColumnIndex(2));
        else if (cell == "slot")
            given = cellView(parent, RowIndex(0), ColumnIndex(1));
        else if (cell == "unrelated")
            given = cellView(unrelated, RowIndex(0), ColumnIndex(0));
        else if (cell == "qstring")
            given = CellView::of(text);
        if (cell == "text")
            builder.append(text);
        else
            builder.append(given);
        builder.append(QString());
        rows.append(builder.finish());
        Dataset out;
        out.setColumnCount(2);
        setRowList(out, std::move(rows));
        const CellView made = cellView(out, RowIndex(0), ColumnIndex(0));
        if (cell == "slot")
            QCOMPARE(made.toString(), QStringLiteral("12"));
        else
            QCOMPARE(made.toString(), text);
        QCOMPARE(made.slot() == given.slot(), keepsSlot);
        // A text stored anew goes into the list's own store, never the sealed parent's.
        if (CompactSlot::isReference(made.slot())) {
            QVERIFY(TableStorage::texts(out)->holds(made.texts()));
            QCOMPARE(TableStorage::texts(parent)->owns(CompactSlot::id(made.slot())), keepsSlot);
        }
        QVERIFY(cellView(out, RowIndex(0), ColumnIndex(1)).isEmpty());
    }

    // A table whose store was sealed (a table was made of it) is edited through a store layered
    // on it: its cells read as before, the other table's rows are untouched.
    void sealedStoreTableEdited()
    {
        Dataset d = table(3, people());
        RowList made = RowList::madeFrom(d);
        RowBuilder builder(made, 3);
        builder.append(cellView(d, RowIndex(0), ColumnIndex(2)));
        made.append(builder.finish());
        const std::shared_ptr<TableTexts> sealed = TableStorage::texts(d);
        QVERIFY(sealed->sealed());
        const CellView before = cellView(d, RowIndex(2), ColumnIndex(2));

        editRow(d, RowIndex(2)).setText(ColumnIndex(0), "a new text after the seal");
        QVERIFY(TableStorage::texts(d) != sealed);
        QVERIFY(TableStorage::texts(d)->holds(sealed.get()));
        QCOMPARE(before.toString(), QStringLiteral("a text longer than a slot"));
        QCOMPARE(cellCopy(d, RowIndex(2), ColumnIndex(0)), QStringLiteral("a new text after the seal"));
        QCOMPARE(made.view(0).toList(), (QStringList{"a text longer than a slot", "", ""}));

        // A builder of the table and a copy of it made its own take the layered store too.
        RowList again = RowList::madeFrom(d);
        Q_UNUSED(again);
        Dataset copy = d;
        RowCopies::makeOwn(copy);
        QVERIFY(!TableStorage::texts(copy)->sealed());
        editRow(copy, RowIndex(0)).appendText(QStringLiteral("one more, long enough"));
        RowBuilder rows(d);
        rows.append(QStringLiteral("built after the seal"));
        appendTableRow(d, rows.finish());
        QCOMPARE(cellCopy(d, d.lastRowIndex(), ColumnIndex(0)), QStringLiteral("built after the seal"));
        QCOMPARE(rowView(copy, RowIndex(0)).size(), 4);
        QCOMPARE(rowView(d, RowIndex(0)).size(), 3);
    }

    // Copying rows and changing them on the cores gives the cells one thread gives.
    void onTheCores_data()
    {
        QTest::addColumn<int>("threads");
        QTest::newRow("one thread") << 1;
        QTest::newRow("every core, small ranges") << 0;
    }

    void onTheCores()
    {
        QFETCH(int, threads);
        const QList<QStringList> rows = manyRows(3000);
        ThreadLimit limit(threads, 64);
        Dataset d = table(4, rows);
        QCOMPARE(allRows(d), rows);

        // Rows copied into the places of a list of another store, and of one made of the table,
        // on the cores.
        for (const bool ofTable : {false, true}) {
            const Dataset shape = table(4, {});
            RowList copies = RowList::ofEmptyRows(d.rowCount(), ofTable ? d : shape);
            const RowPlaces places = copies.places();
            Parallel::forRanges(d.rowCount(), Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int) {
                for (qint64 r = begin; r < end; ++r)
                    RowCopies::copyRowInto(places.edit(r), d, int(r), 1);
            });
            for (int r = 0; r < copies.size(); ++r)
                QCOMPARE(copies.view(r).toList(), rows.at(r));
        }

        // A copy made its own and changed by rows on the cores; the original is as it was.
        Dataset copy = d;
        RowCopies::makeOwn(copy);
        Parallel::forRanges(copy.rowCount(), Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int) {
            for (qint64 r = begin; r < end; ++r) {
                RowEditor row = editRow(copy, RowIndex(int(r)));
                row.setText(ColumnIndex(0), row.text(ColumnIndex(3)) + " changed");
                row.appendText(row.at(ColumnIndex(2)));
            }
        });
        copy.setColumnCount(5);
        QCOMPARE(allRows(d), rows);
        for (int r = 0; r < copy.rowCount(); ++r) {
            QStringList expected = rows.at(r);
            expected[0] = expected.at(3) + " changed";
            expected.append(expected.at(2));
            QCOMPARE(rowTexts(copy, RowIndex(r)), expected);
        }
        copy.appendColumn();
        copy.removeColumn(ColumnIndex(1));
        QCOMPARE(rowTexts(copy, RowIndex(7)).size(), 5);
        QCOMPARE(rowTexts(copy, RowIndex(7)).at(0), rows.at(7).at(3) + " changed");

        // Empty columns taken out of every row on the cores, the table kept compact and the rows
        // it shares with the original left as they were.
        Dataset widened = d;
        widened.prependColumn();
        widened.setColumnCount(6);
        QCOMPARE(widened.removeEmptyColumns(), 2);
        QCOMPARE(allRows(widened), rows);
        QCOMPARE(allRows(d), rows);
    }

    // The cells of a second table copied into the rows of a compact list through OtherStoreRows:
    // whole rows (into editors and as rows kept whole) and cell by cell (into builders), on one
    // thread and on the cores, one object to a range. The copies read as the source's cells; a
    // slot that holds no reference, and a reference to a text of a layer the target's store
    // holds, is copied as it is; any other text is stored once in the target's store, each copy
    // of it then taking that one slot.
    void otherStoreRowsCopied_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("threads");
        for (const int threads : {1, 0}) {
            const char *where = threads == 1 ? ", one thread" : ", on the cores";
            const std::pair<const char *, const char *> sources[] = {
                {"unrelated", "a table of another store"},
                {"parent", "a table of a parent of the target's store"},
                {"child", "a table of a child of the target's store, into the taken table's rows"},
                {"sibling", "a table of a child of the store the target's is layered on"},
                {"same", "the table the target is made of"},
                {"taken", "a table of another store, into a taken table's rows"},
            };
            for (const auto &source : sources)
                QTest::newRow(qPrintable(QString::fromLatin1(source.second) + QLatin1String(where))) << QString::fromLatin1(source.first) << threads;
        }
    }

    void otherStoreRowsCopied()
    {
        QFETCH(QString, source);
        QFETCH(int, threads);
        ThreadLimit limit(threads, 64);
        const int count = 3000;
        const QString longText(5000, QLatin1Char('w'));
        // Repeated and distinct texts, numbers and short texts in slots, an empty and a long text.
        QList<QStringList> otherRows;
        for (int r = 0; r < count; ++r) {
            otherRows.append({QStringLiteral("repeated name %1").arg(r % 23), QString::number(r * 7 - 50),
                              r % 4 == 0 ? QString() : QStringLiteral("é%1").arg(r % 3), r % 100 == 0 ? longText : QStringLiteral("distinct %1").arg(r)});
        }
        const Dataset base = table(4, manyRows(count));
        Dataset top;
        top.setColumnCount(4);
        {
            // A table made of base: its store a child of base's.
            RowList rows = RowList::madeFrom(base);
            RowBuilder builder(rows, 4);
            for (int r = 0; r < count; ++r) {
                builder.append(rowView(base, RowIndex(r)));
                builder.set(ColumnIndex(3), QStringLiteral("top's own %1").arg(r % 41));
                rows.append(builder.finish());
            }
            setRowList(top, std::move(rows));
        }
        Dataset other;
        QList<QStringList> expected;
        RowList target;
        Dataset taken;
        if (source == "unrelated") {
            other = table(4, otherRows);
            expected = otherRows;
            target = RowList::madeFrom(top);
        } else if (source == "parent") {
            other = base;
            expected = allRows(base);
            target = RowList::madeFrom(top);
        } else if (source == "same") {
            other = top;
            expected = allRows(top);
            target = RowList::madeFrom(top);
        } else if (source == "taken") {
            // The target is a table's own rows taken out of it (a store shared with nothing kept
            // gets no layer); the source an unrelated table.
            taken = table(4, manyRows(count));
            other = table(4, otherRows);
            expected = otherRows;
            target = takeRowList(taken);
        } else {
            // A table whose store is layered on the one the target's store is layered on: its
            // cells of that store are held, its own texts are not. "child": the target is the
            // table the source was made of, given a layer of its own once sealed.
            other.setColumnCount(4);
            RowList rows = RowList::madeFrom(top);
            RowBuilder builder(rows, 4);
            for (int r = 0; r < count; ++r) {
                builder.append(rowView(top, RowIndex(r)));
                builder.set(ColumnIndex(1), otherRows.at(r).at(3));
                rows.append(builder.finish());
            }
            setRowList(other, std::move(rows));
            expected = allRows(other);
            if (source == "child") {
                target = takeRowList(top);
            } else {
                target = RowList::madeFrom(top);
            }
        }
        const TableTexts *targetStore = target.texts();
        const int first = target.size();
        target.appendEmptyRows(3 * count);
        const RowPlaces places = target.places();
        Parallel::forRanges(count, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int) {
            OtherStoreRows cells(places, other);
            RowBuilder builder(target, 4);
            for (qint64 r = begin; r < end; ++r) {
                places.edit(first + r).appendRow(cells.row(int(r)));
                for (int c = 0; c < 4; ++c)
                    builder.append(cells.cell(int(r), c));
                places.set(first + count + r, builder.finish());
                places.set(first + 2 * count + r, cells.sharedRow(int(r)));
            }
        });
        const bool held = source == "parent" || source == "same";
        QCOMPARE(OtherStoreRows(target, other).maps(), !held);
        // Within a range each text the target's store does not hold has one slot.
        QHash<quint32, quint32> slotOfSource;
        const int ranges = Parallel::rangeCount(count, Parallel::minimumRowsPerRange);
        int range = 0;
        for (int r = 0; r < count; ++r) {
            if (r >= Parallel::rangeBegin(count, ranges, range + 1)) {
                ++range;
                slotOfSource.clear();
            }
            for (int copy = 0; copy < 3; ++copy) {
                const RowView row = target.view(first + copy * count + r);
                QCOMPARE(row.toList(), expected.at(r));
                const RowView from = rowView(other, RowIndex(r));
                for (int c = 0; c < 4; ++c) {
                    const quint32 was = from.at(ColumnIndex(c)).slot();
                    const quint32 now = row.at(ColumnIndex(c)).slot();
                    const bool heldText = !CompactSlot::isReference(was) || targetStore->holds(TableStorage::texts(other)->ownerOf(CompactSlot::id(was)));
                    if (heldText) {
                        QCOMPARE(now, was);
                        continue;
                    }
                    QVERIFY(CompactSlot::isReference(now));
                    QVERIFY(!TableStorage::texts(other)->holds(targetStore->ownerOf(CompactSlot::id(now))));
                    // The first copy of a text in the range sets the slot every other takes.
                    if (!slotOfSource.contains(was))
                        slotOfSource.insert(was, now);
                    QCOMPARE(now, slotOfSource.value(was));
                }
            }
        }
        if (source == "sibling" || source == "child") {
            // The rows kept from the common store by their slots.
            QCOMPARE(target.view(first).at(ColumnIndex(0)).slot(), rowView(other, RowIndex(0)).at(ColumnIndex(0)).slot());
        }
        Dataset out;
        out.setColumnCount(4);
        setRowList(out, std::move(target));
        QCOMPARE(out.rowCount(), first + 3 * count);
        QCOMPARE(allRows(other), expected);
    }

    // Texts handed to many rows through RecentTextSlots: a compact row takes the slot the same
    // QString took lately, rows of another store (one recent kept across two lists) take slots
    // of their own, and texts of equal characters but other storage, null and empty texts, numbers
    // and short texts read as given.
    void recentTextSlotsAppended()
    {
        const Dataset input = table(1, manyRows(200));
        const QString shared = QStringLiteral("a text many rows take");
        const QStringList texts{shared, QString(), QStringLiteral(""), QStringLiteral("42"), QStringLiteral("ab"),
                                QStringLiteral("a text many rows take"), QStringLiteral("another long text")};
        RecentTextSlots recent;
        QList<quint32> firstSlots;
        for (int list = 0; list < 2; ++list) {
            RowList rows = RowList::ofEmptyRows(200, input);
            const RowPlaces places = rows.places();
            for (int r = 0; r < 200; ++r)
                places.edit(r).appendText(texts.at(r % texts.size()), recent);
            for (int r = 0; r < 200; ++r) {
                const CellView cell = rows.view(r).at(ColumnIndex(0));
                QCOMPARE(cell.toString(), texts.at(r % texts.size()));
                if (r < texts.size()) {
                    if (list == 0)
                        firstSlots.append(cell.slot());
                    if (CompactSlot::isReference(cell.slot()))
                        QVERIFY(rows.texts()->owns(CompactSlot::id(cell.slot())));
                } else {
                    QCOMPARE(cell.slot(), rows.view(r % texts.size()).at(ColumnIndex(0)).slot());
                }
            }
            // The second list's store is another child of the input's: its texts are its own.
            if (list == 1)
                QVERIFY(rows.texts() != nullptr);
        }
        // Rows read, in the store they were read into, take the text as any list's rows do.
        RowList read = RowList::ofRead(QVector<CompactRow>(3), std::make_shared<TableTexts>());
        read.places().edit(0).appendText(shared, recent);
        QCOMPARE(read.view(0).toList(), QStringList{shared});
    }

    // A kind's new columns written on the cores through the rows' editors, into a list made of a
    // kept compact table (a store of its own layered on the table's): a column of a few repeated
    // texts, one of texts each new, one of nearly all new texts with a few repeats (its index
    // given up on the way), and a fourth set by a builder. The cells are those one thread makes,
    // the table's as they were, and a repeated text of a column that interns has one slot a
    // thread that wrote it (each thread's writer interns on its own): one on one thread, at most
    // one a part on the cores.
    void newColumnsWrittenOnTheCores()
    {
        const int count = 40000;
        auto cellOf = [](int r, int c) -> QString {
            if (c == 0)
                return QStringLiteral("group %1").arg(r % 13);
            if (c == 1)
                return QStringLiteral("result %1 of a row").arg(r);
            if (c == 2)
                return r % 50 == 0 ? QStringLiteral("rare repeat %1").arg(r % 7) : QStringLiteral("mostly new %1").arg(r * 7);
            return r % 3 ? QStringLiteral("built %1").arg(r % 5) : QString::number(r - 20000);
        };
        const QList<QStringList> rows = manyRows(count);
        QList<QStringList> expected = rows;
        for (int r = 0; r < count; ++r) {
            for (int c = 0; c < 4; ++c)
                expected[r].append(cellOf(r, c));
        }
        for (const int threads : {1, 0}) {
            ThreadLimit limit(threads, 512);
            const Dataset input = table(4, rows);
            RowList made = RowList::ofEmptyRows(count, input);
            const RowPlaces places = made.places();
            Parallel::forRanges(count, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int) {
                for (qint64 r = begin; r < end; ++r) {
                    RowEditor row = places.edit(r);
                    row.appendRow(rowView(input, RowIndex(int(r))), 4);
                    for (int c = 0; c < 3; ++c)
                        row.appendText(cellOf(int(r), c));
                    row.appendText(QString());
                }
            });
            // The last column set again through builders of rows on the cores.
            RowList built = RowList::ofEmptyRows(count, input);
            const RowPlaces builtPlaces = built.places();
            Parallel::forRanges(count, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int) {
                RowBuilder builder(made, 8);
                for (qint64 r = begin; r < end; ++r) {
                    builder.append(made.view(int(r)));
                    builder.set(ColumnIndex(7), cellOf(int(r), 3));
                    builtPlaces.set(r, builder.finish());
                }
            });
            std::vector<std::set<quint32>> groupSlots(13), builtSlots(5);
            for (int r = 0; r < count; ++r) {
                const RowView row = built.view(r);
                QCOMPARE(row.toList(), expected.at(r));
                const quint32 group = row.at(ColumnIndex(4)).slot();
                QVERIFY(CompactSlot::isReference(group));
                groupSlots[size_t(r % 13)].insert(group);
                if (r % 3)
                    builtSlots[size_t(r % 5)].insert(row.at(ColumnIndex(7)).slot());
            }
            const size_t writers = threads == 1 ? 1 : size_t(Parallel::rangeCount(count, Parallel::minimumRowsPerRange));
            for (const std::vector<std::set<quint32>> *slotsOf : {&groupSlots, &builtSlots}) {
                for (const std::set<quint32> &ofText : *slotsOf) {
                    QVERIFY(!ofText.empty());
                    QVERIFY2(ofText.size() <= writers, qPrintable(QStringLiteral("%1 slots").arg(ofText.size())));
                }
            }
            QCOMPARE(allRows(input), rows);
            Dataset output;
            output.setColumnCount(8);
            setRowList(output, std::move(built));
            QCOMPARE(allRows(output), expected);
        }
    }
};

MIROVANE_TEST_GUILESS_MAIN(TstTableForms)
#include "tst_tableforms.moc"
