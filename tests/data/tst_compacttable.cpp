#include "data/CompactTable.h"

#include "CompactRows.h"
#include "ThreadLimit.h"
#include "data/Parallel.h"
#include "testmain.h"

#include <QStringList>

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

} // namespace


class TstCompactTable : public QObject
{
    Q_OBJECT

private slots:
    // Every text reads back exactly as it was given, through a builder and through an editor, in
    // the one form it has.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Form>("form");
        QTest::newRow("empty") << QString() << Empty;
        QTest::newRow("zero") << QStringLiteral("0") << Number;
        QTest::newRow("digit") << QStringLiteral("7") << Number;
        QTest::newRow("negative") << QStringLiteral("-1") << Number;
        QTest::newRow("largest") << QStringLiteral("536870911") << Number;
        QTest::newRow("past the largest") << QStringLiteral("536870912") << Reference;
        QTest::newRow("smallest") << QStringLiteral("-536870912") << Number;
        QTest::newRow("past the smallest") << QStringLiteral("-536870913") << Reference;
        QTest::newRow("beyond int") << QStringLiteral("2147483648") << Reference;
        QTest::newRow("eleven digits") << QStringLiteral("99999999999") << Reference;
        QTest::newRow("leading zero") << QStringLiteral("0123") << Inline;
        QTest::newRow("two zeros") << QStringLiteral("00") << Inline;
        QTest::newRow("long leading zero") << QStringLiteral("000123456") << Reference;
        QTest::newRow("minus zero") << QStringLiteral("-0") << Inline;
        QTest::newRow("minus alone") << QStringLiteral("-") << Inline;
        QTest::newRow("two minus") << QStringLiteral("--5") << Inline;
        QTest::newRow("plus") << QStringLiteral("+5") << Inline;
        QTest::newRow("exponent") << QStringLiteral("1e3") << Inline;
        QTest::newRow("decimal") << QStringLiteral("1.50") << Inline;
        QTest::newRow("long decimal") << QStringLiteral("12345.678") << Reference;
        QTest::newRow("space before") << QStringLiteral(" 7") << Inline;
        QTest::newRow("space after") << QStringLiteral("7 ") << Inline;
        QTest::newRow("space") << QStringLiteral(" ") << Inline;
        QTest::newRow("four letters") << QStringLiteral("abcd") << Inline;
        QTest::newRow("five letters") << QStringLiteral("abcde") << Reference;
        QTest::newRow("control character") << QStringLiteral("\t\x7f") << Inline;
        QTest::newRow("nul character") << QString(QChar(0)) << Reference;
        QTest::newRow("latin-1") << QStringLiteral("\u00e9") << Reference;
        QTest::newRow("arabic-indic digits") << QStringLiteral("\u0661\u0662") << Reference;
        QTest::newRow("non latin-1") << QStringLiteral("\u4e2d\u6587") << Reference;
        QTest::newRow("surrogate pair") << QString::fromUtf8("\xf0\x9f\x98\x80") << Reference;
        QTest::newRow("lone surrogate") << QString(QChar(0xd800)) << Reference;
        QTest::newRow("odd length") << QStringLiteral("abcdefg") << Reference;
        QTest::newRow("very long") << QString(300000, QLatin1Char('x')) + QStringLiteral("y") << Reference;
        QTest::newRow("longer than a chunk") << QString(700001, QChar(0x4e2d)) << Reference;
    }
    void roundTrip()
    {
        QFETCH(QString, text);
        QFETCH(Form, form);
        CompactTable table(3);
        // Between other cells, so that a slot spilling into its neighbours shows.
        table.appendRow(rowOf(table, {QStringLiteral("left text"), text, QStringLiteral("-42")}));
        table.appendRow(rowOf(table, {QStringLiteral("x"), QStringLiteral("filler"), QStringLiteral("y")}));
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
        CompactTable first(1), second(1);
        for (const QString &text : texts) {
            first.appendRow(rowOf(first, {text}));
            second.appendRow(rowOf(second, {text}));
        }
        for (int i = 0; i < texts.size(); ++i) {
            for (int j = 0; j < texts.size(); ++j) {
                const QString &a = texts.at(i), &b = texts.at(j);
                for (const CompactTable *other : {&first, &second}) {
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
        CompactTable table(1);
        for (int i = 0; i < 3; ++i)
            table.appendRow(rowOf(table, {QStringLiteral("repeated text")}));
        QCOMPARE(table.cell(0, 0).storageKey(), table.cell(2, 0).storageKey());
        QCOMPARE(table.memory().distinctTexts, size_t(1));

        table.releaseIndexes();
        table.appendRow(rowOf(table, {QStringLiteral("repeated text")}));
        QVERIFY(table.cell(3, 0).storageKey() != table.cell(0, 0).storageKey());
        QCOMPARE(table.cell(3, 0), table.cell(0, 0));
        QCOMPARE(table.memory().distinctTexts, size_t(2));

        CompactTable unique(1);
        const int count = 40000;
        for (int i = 0; i < count; ++i)
            unique.appendRow(rowOf(unique, {QStringLiteral("unique-%1").arg(i)}));
        QVERIFY(!unique.texts()->interning(0));
        QCOMPARE(unique.memory().indexes, size_t(0));
        // Past the chunks that double, a column leaves at most its last chunk of 1 MiB unused.
        QVERIFY(unique.memory().textsUnused < (size_t(1) << 20));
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
        CompactTable kept(3);
        kept.appendRow(rowOf(kept, original));
        // Stores for the cells appended
        kept.appendColumn();
        kept.appendColumn();
        CompactTable changed = kept;
        // A cell inserted or removed moves the cells after it to the next or the previous column:
        // the table's columns move with them.
        if (change == 2)
            changed.insertColumn(0);
        if (change == 3)
            changed.removeColumn(1);
        auto apply = [change](CompactRowEditor editor) {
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
        QVERIFY(!changed.sharedRow(0).sharesWith(kept.sharedRow(0)));

        // The row is the table's own now: the same change again is made in its block.
        const void *own = changed.sharedRow(0).blockKey();
        changed.editRow(0).setText(0, QStringLiteral("in place"));
        QCOMPARE(changed.sharedRow(0).blockKey(), own);
        QCOMPARE(changed.text(0, 0), QStringLiteral("in place"));
        QCOMPARE(textsOf(kept.row(0)), original);
    }

    // Room made for cells a later kind appends takes them without a new block; the room's count,
    // kept in the first free slot, never shows as a cell.
    void roomTakesAppendedCells()
    {
        CompactTable table(2);
        table.appendRow(rowOf(table, {QStringLiteral("a long text"), QStringLiteral("5")}, 2));
        // Stores for the cells appended
        table.appendColumn();
        table.appendColumn();
        table.appendColumn();
        QCOMPARE(table.sharedRow(0).capacity(), 4);
        const void *block = table.sharedRow(0).blockKey();
        CompactRowEditor editor = table.editRow(0);
        editor.appendText(QStringLiteral("third text"));
        QCOMPARE(editor.size(), 3);
        editor.appendText(QString());
        QCOMPARE(table.sharedRow(0).blockKey(), block);
        QCOMPARE(table.sharedRow(0).capacity(), 4);
        editor.appendText(QStringLiteral("9"));
        QCOMPARE(textsOf(table.row(0)), QStringList({QStringLiteral("a long text"), QStringLiteral("5"),
                                                      QStringLiteral("third text"), QString(), QStringLiteral("9")}));
        editor.removeText(4);
        // The column goes from the table and its cell from the row together.
        table.removeColumn(0);
        table.editRow(0).removeText(0);
        QCOMPARE(textsOf(table.row(0)), QStringList({QStringLiteral("5"), QStringLiteral("third text"), QString()}));
    }

    // Two tables made from one another share their columns' stores and both add texts to them:
    // each reads its own, and views taken before stay valid while the stores grow.
    void sharedStoresTakeTextsFromBoth()
    {
        CompactTable first(1);
        first.appendRow(rowOf(first, {QStringLiteral("before both")}));
        CompactTable second = first;
        QCOMPARE(first.texts().get(), second.texts().get());
        const CellView before = first.cell(0, 0);
        const QStringView beforeChars = before.chars();

        const int count = 20000;
        for (int i = 0; i < count; ++i) {
            first.appendRow(rowOf(first, {QStringLiteral("first %1").arg(i)}));
            second.appendRow(rowOf(second, {QStringLiteral("second %1").arg(i)}));
        }
        second.editRow(0).setText(0, QStringLiteral("first 7"));
        for (int i = 0; i < count; ++i) {
            QCOMPARE(first.text(i + 1, 0), QStringLiteral("first %1").arg(i));
            QCOMPARE(second.text(i + 1, 0), QStringLiteral("second %1").arg(i));
        }
        QCOMPARE(first.text(0, 0), QStringLiteral("before both"));
        QCOMPARE(second.cell(0, 0), first.cell(8, 0));
        QCOMPARE(beforeChars, QStringView(u"before both"));
        // Texts nearly all new: the store stopped interning, so the text set last is stored again.
        QVERIFY(!first.texts()->interning(0));
        QCOMPARE(first.memory().distinctTexts, size_t(2 * count + 2));
        // A builder a row, each appending in a run of its own: what one leaves is taken by the next.
        QVERIFY(first.memory().textsUnused < first.memory().texts);
    }

    // A row made from other cells takes a reference as it is where the table's store holds the
    // text (its own store, shared by a copy, or a layer under a child store), in whichever column
    // of the table it was; a text of an unrelated store or a QString's is stored anew.
    void cellsTakenBySlotWhereTheStoreHoldsThem_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<bool>("bySlot");
        QTest::newRow("same table, same column") << 0 << true;
        QTest::newRow("same table, another column") << 1 << true;
        QTest::newRow("a copy of the table") << 2 << true;
        QTest::newRow("the table a child store was made of") << 3 << true;
        QTest::newRow("an unrelated table") << 4 << false;
        QTest::newRow("a child store's own text, into an unrelated table") << 5 << false;
        QTest::newRow("a QString") << 6 << false;
    }
    void cellsTakenBySlotWhereTheStoreHoldsThem()
    {
        QFETCH(int, source);
        QFETCH(bool, bySlot);
        const QString text = QStringLiteral("a text to take");
        CompactTable input(2);
        input.appendRow(rowOf(input, {QStringLiteral("first column"), text}));
        CompactTable unrelated(2);
        unrelated.appendRow(rowOf(unrelated, {text, text}));
        CompactTable copy = input;
        // Made only where used: making a child store seals the input's.
        std::unique_ptr<CompactTable> layered;
        if (source == 3 || source == 5) {
            layered = std::make_unique<CompactTable>(2, TableTexts::child(input.texts()));
            layered->appendRow(rowOf(*layered, {text, QStringLiteral("the child's own")}));
        }

        // The table the row is made for, and the cell it is given (in its column 0).
        CompactTable *target = &input;
        CellView cell;
        switch (source) {
        case 0:
            input.editRow(0).setText(0, text);
            cell = input.cell(0, 0);
            break;
        case 1:
        case 4:
            cell = (source == 1 ? input : unrelated).cell(0, 1);
            break;
        case 2:
            target = &copy;
            cell = input.cell(0, 1);
            break;
        case 3:
            target = layered.get();
            cell = input.cell(0, 1);
            break;
        case 5:
            target = &unrelated;
            cell = layered->cell(0, 1);
            break;
        default:
            cell = CellView::of(text);
            break;
        }
        const size_t before = target->memory().distinctTexts;
        CompactRowBuilder builder(*target);
        builder.append(cell);
        target->appendRow(builder.finish());
        const CellView made = target->cell(target->rowCount() - 1, 0);
        QCOMPARE(made, cell);
        QCOMPARE(made.toString(), source == 5 ? QStringLiteral("the child's own") : text);
        QCOMPARE(made.texts(), target->texts().get());
        QCOMPARE(made.storageKey() == cell.storageKey(), bySlot);
        if (bySlot)
            QCOMPARE(made.slot(), cell.slot());
        // Stored anew only where not taken by slot.
        QCOMPARE(target->memory().distinctTexts, before + (bySlot ? 0 : 1));
    }

    // A row made from another table's cells takes the slots as they are where the stores are the
    // same, and stores the texts anew where they are not.
    void rowsFromAnotherTable()
    {
        CompactTable input(3);
        input.appendRow(rowOf(input, {QStringLiteral("shared text"), QStringLiteral("77"), QStringLiteral("ab")}));
        CompactTable output = input;
        output.resizeRows(0);
        CompactTable other(3);

        CompactRowBuilder same(output), foreign(other);
        same.append(input.row(0));
        foreign.append(input.row(0));
        output.appendRow(same.finish());
        other.appendRow(foreign.finish());
        QCOMPARE(output.cell(0, 0).slot(), input.cell(0, 0).slot());
        QCOMPARE(input.memory().distinctTexts, size_t(1));
        QVERIFY(other.cell(0, 0).storageKey() != input.cell(0, 0).storageKey());
        QCOMPARE(other.row(0), input.row(0));
        QCOMPARE(textsOf(other.row(0)), textsOf(input.row(0)));
        // Cut or filled to the column count.
        CompactRowBuilder wide(other);
        for (int c = 0; c < 5; ++c)
            wide.append(QStringLiteral("cell text %1").arg(c));
        other.appendRow(wide.finish());
        CompactRowBuilder narrow(other);
        narrow.append(QStringLiteral("only"));
        other.appendRow(narrow.finish());
        QCOMPARE(textsOf(other.row(1)),
                 QStringList({QStringLiteral("cell text 0"), QStringLiteral("cell text 1"), QStringLiteral("cell text 2")}));
        QCOMPARE(textsOf(other.row(2)), QStringList({QStringLiteral("only"), QString(), QString()}));
        QVERIFY(other.row(2) != other.row(1));
    }

    // Rows made in their places on several threads, adding to the same stores at once, read as
    // those made on one thread.
    void threadsMakeTheSameCells()
    {
        const int rows = 30000, columns = 4;
        auto build = [&](int threads) {
            ThreadLimit limit(threads, 64);
            CompactTable table(columns);
            table.resizeRows(rows);
            Parallel::forRanges(rows, 64, [&](qint64 begin, qint64 end, int) {
                CompactRowBuilder builder(table);
                for (qint64 r = begin; r < end; ++r) {
                    for (int c = 0; c < columns; ++c)
                        builder.append(generated(int(r), c));
                    table.setRow(int(r), builder.finish());
                }
            });
            return table;
        };
        const CompactTable one = build(1), several = build(4);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                QCOMPARE(several.text(r, c), generated(r, c));
                QCOMPARE(several.cell(r, c), one.cell(r, c));
            }
        }
        // The repeated texts are stored once however many threads met them (the numbers and the
        // short texts need no store, and the names are all different).
        QCOMPARE(several.memory().distinctTexts, size_t(37 + rows));
        QCOMPARE(one.memory().distinctTexts, size_t(37 + rows));
    }

    // Threads adding the same texts to one store at once get one id for each text.
    void concurrentAddsIntern()
    {
        TableTexts texts;
        const int threads = 4, count = 2000;
        std::vector<std::vector<quint32>> ids(threads);
        std::vector<std::thread> running;
        for (int t = 0; t < threads; ++t) {
            running.emplace_back([&, t] {
                for (int i = 0; i < count; ++i)
                    ids[size_t(t)].push_back(texts.add(0, QStringLiteral("text number %1").arg((i * (t + 1)) % count)));
            });
        }
        for (std::thread &thread : running)
            thread.join();
        QCOMPARE(texts.memory().texts, size_t(count));
        for (int t = 0; t < threads; ++t) {
            for (int i = 0; i < count; ++i)
                QCOMPARE(texts.text(ids[size_t(t)][size_t(i)]).toString(),
                         QStringLiteral("text number %1").arg((i * (t + 1)) % count));
        }
    }

    // The bytes held, part by part, counted exactly: blocks shared by rows once.
    void memoryIsCounted()
    {
        CompactTable table(3);
        table.reserveRows(4);
        for (int r = 0; r < 3; ++r)
            table.appendRow(rowOf(table, {QStringLiteral("hello world"), QString::number(r), QString()}, 1));
        table.appendRow(table.sharedRow(0));
        const CompactTable::Memory memory = table.memory();
        QCOMPARE(memory.rowList, size_t(4 * sizeof(CompactRow)));
        QCOMPARE(memory.rowBlocks, size_t(3 * (8 + 4 * 4)));
        QCOMPARE(memory.rowSpare, size_t(3 * 4));
        // One text of 11 characters: a unit of its length and six of characters.
        QCOMPARE(memory.texts, size_t(7 * 4));
        QCOMPARE(memory.textsUnused, size_t(256 - 28));
        QCOMPARE(memory.distinctTexts, size_t(1));
    }
};

MIROVANE_TEST_GUILESS_MAIN(TstCompactTable)
#include "tst_compacttable.moc"
