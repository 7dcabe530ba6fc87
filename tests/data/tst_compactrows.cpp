#include "CompactRows.h"
#include "ThreadLimit.h"
#include "data/Parallel.h"
#include "data/RowBuilder.h"
#include "data/TableAccess.h"
#include "data/TableStorage.h"
#include "data/TableTexts.h"
#include "testmain.h"

#include <QStringList>

#include <memory>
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
        QTest::newRow("insert") << 2 << QStringList({QStringLiteral("first!!"), a, b, c});
        QTest::newRow("remove") << 3 << QStringList({a, c});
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
            case 2:
                editor.insertText(0, QStringLiteral("first!!"));
                break;
            case 3:
                editor.removeText(1);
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
        editor.removeText(4);
        table.editRow(0).removeText(0);
        QCOMPARE(textsOf(table.row(0)), QStringList({QStringLiteral("5"), QStringLiteral("third text"), QString()}));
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
};

MIROVANE_TEST_GUILESS_MAIN(TstCompactRows)
#include "tst_compactrows.moc"
