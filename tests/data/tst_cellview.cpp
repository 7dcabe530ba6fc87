#include "data/CellView.h"
#include "data/RowBuilder.h"
#include "data/TableAccess.h"
#include "data/TableStorage.h"
#include "data/RowEditor.h"
#include "data/RowView.h"
#include "data/TableRow.h"
#include "data/TextIdentityCache.h"

#include "CompactRows.h"
#include "testmain.h"

#include <QStringList>

#include <memory>
#include <vector>

// One view type sees a cell however it is held: a QString held elsewhere (CellView::of, a row of
// texts) or a compact cell (a number or a short text in its slot, a text in its column's store).
// A view's text, equality, order, hash and storage key must not depend on the form.

namespace {

// A one-column compact table holding the texts, one a row.
std::unique_ptr<Dataset> tableOf(const QStringList &texts)
{
    auto table = std::make_unique<Dataset>();
    table->setColumnCount(1);
    for (const QString &text : texts)
        table->appendRow({text});
    return table;
}

CellView cellOf(const Dataset &table, int row, int column)
{
    return cellView(table, RowIndex(row), ColumnIndex(column));
}

// Texts of every form: numbers at and past the slot's limits, short texts held inline, texts in
// the store, the empty text.
const QStringList &textsOfEveryForm()
{
    static const QStringList texts = {QString(),
                                      QStringLiteral("0"),
                                      QStringLiteral("12"),
                                      QStringLiteral("-12"),
                                      QStringLiteral("536870911"),
                                      QStringLiteral("-536870912"),
                                      QStringLiteral("536870912"),
                                      QStringLiteral("012"),
                                      QStringLiteral("-0"),
                                      QStringLiteral("abcd"),
                                      QStringLiteral("abcde"),
                                      QStringLiteral("ABCDE"),
                                      QStringLiteral("a"),
                                      QStringLiteral("\u00e9"),
                                      QStringLiteral("\u00e9t\u00e9 long text")};
    return texts;
}

} // namespace


class TstCellView : public QObject
{
    Q_OBJECT

private slots:
    // A QString's view and a compact cell of the same text read, compare, hash and give back the
    // same text; each form's storage key follows its rule.
    void oneTextEveryForm_data()
    {
        addSlotFormRows();
    }
    void oneTextEveryForm()
    {
        QFETCH(QString, text);
        QFETCH(Form, form);
        const std::unique_ptr<Dataset> table = tableOf({text});
        const QStringList list{text};
        const CellView compact = cellOf(*table, 0, 0);
        const CellView held = CellView::of(text);
        const CellView inRow = RowView::of(list).at(0);
        QCOMPARE(formOf(compact.slot()), form);
        QCOMPARE(held.slot(), CellView::heldElsewhere);

        for (const CellView *view : {&compact, &held, &inRow}) {
            QCOMPARE(view->size(), text.size());
            QCOMPARE(view->isEmpty(), text.isEmpty());
            QCOMPARE(view->chars(), QStringView(text));
            QCOMPARE(view->toString(), text);
            QCOMPARE(view->withText([](const QString &given) { return given; }), text);
            QCOMPARE(qHash(*view), qHash(text));
            QCOMPARE(qHash(*view, 0x5eed), qHash(text, 0x5eed));
            QVERIFY(*view == text);
            QVERIFY(text == *view);
            QVERIFY(!(*view != text));
            for (const CellView *other : {&compact, &held, &inRow}) {
                QVERIFY(*view == *other);
                QVERIFY(!(*view != *other));
                QVERIFY(!(*view < *other));
                QCOMPARE(view->compare(*other), 0);
            }
        }

        // A QString is keyed by its data, so the view and a copy of its text share a key, and the
        // text handed on is the QString itself (shared, no copy made).
        QCOMPARE(held.storageKey(), static_cast<const void *>(const_cast<QString &>(text).data_ptr()));
        QCOMPARE(inRow.storageKey(), static_cast<const void *>(const_cast<QString &>(list.at(0)).data_ptr()));
        QVERIFY(held.toString().isSharedWith(text));
        QCOMPARE(held.withText([](const QString &given) { return &given; }), &text);
        QString made = QStringLiteral("untouched");
        QCOMPARE(&held.textIn(made), &text);
        QCOMPARE(made, QStringLiteral("untouched"));

        // A compact cell held in its slot is keyed by the slot (odd, never an address), a stored
        // text by its place in the store; either way a text made for a call reads the same.
        quint32 slot = 0;
        if (form == Reference) {
            QCOMPARE(compact.storageKey(), static_cast<const void *>(compact.chars().data()));
            QVERIFY(!CompactSlot::ofStorageKey(compact.storageKey(), slot));
            QCOMPARE(compact.texts(), TableStorage::texts(*table).get());
        } else {
            QCOMPARE(compact.storageKey(), CompactSlot::storageKey(compact.slot()));
            QVERIFY(CompactSlot::ofStorageKey(compact.storageKey(), slot));
            QCOMPARE(slot, compact.slot());
            QCOMPARE(compact.texts(), nullptr);
        }
        QVERIFY(held.storageKey() != compact.storageKey());
        QCOMPARE(&compact.textIn(made), &made);
        QCOMPARE(made, text);
        // An empty cell's text is a null QString, as the empty view's is.
        if (form == Empty) {
            QVERIFY(compact.toString().isNull());
            QVERIFY(CellView().toString().isNull());
            QVERIFY(CellView() == compact);
        }
    }

    // Equality and order between views of different texts are those of the texts, whichever forms
    // the two views are in: a QString's against a compact cell's, and compact cells of two stores.
    void comparisonsAcrossForms_data()
    {
        QTest::addColumn<bool>("leftHeld");
        QTest::addColumn<bool>("rightHeld");
        QTest::newRow("QString, compact") << true << false;
        QTest::newRow("compact, QString") << false << true;
        QTest::newRow("compact, compact of another store") << false << false;
        QTest::newRow("QString, QString") << true << true;
    }
    void comparisonsAcrossForms()
    {
        QFETCH(bool, leftHeld);
        QFETCH(bool, rightHeld);
        const QStringList &texts = textsOfEveryForm();
        const std::unique_ptr<Dataset> left = tableOf(texts), right = tableOf(texts);
        auto viewOf = [&texts](bool held, const Dataset &table, int i) {
            return held ? CellView::of(texts.at(i)) : cellOf(table, i, 0);
        };
        for (int i = 0; i < texts.size(); ++i) {
            for (int j = 0; j < texts.size(); ++j) {
                const QString &a = texts.at(i), &b = texts.at(j);
                const CellView x = viewOf(leftHeld, *left, i), y = viewOf(rightHeld, *right, j);
                QCOMPARE(x == y, a == b);
                QCOMPARE(x != y, a != b);
                QCOMPARE(x < y, a < b);
                QCOMPARE(x.compare(y) < 0, a.compare(b) < 0);
                QCOMPARE(x.compare(y) == 0, a.compare(b) == 0);
                QCOMPARE(x.compare(y, Qt::CaseInsensitive) == 0, a.compare(b, Qt::CaseInsensitive) == 0);
                QCOMPARE(x.startsWith(b), a.startsWith(b));
                QCOMPARE(x.endsWith(b), a.endsWith(b));
                QCOMPARE(x.contains(b), a.contains(b));
            }
        }
    }

    // A row of texts and a compact row are viewed alike: cells, iteration, equality across the
    // two, the texts handed on, and a row of texts made from a compact one.
    void rowsOfEitherForm()
    {
        const QStringList texts = {QStringLiteral("12"), QStringLiteral("abc"), QStringLiteral("a stored text"),
                                   QString(), QStringLiteral("-536870912")};
        Dataset table = compactTable(texts.size(), {texts, QStringList()});
        const RowView compact = rowView(table, RowIndex(0));
        const RowView held = RowView::of(texts);

        for (const RowView &row : {compact, held}) {
            QCOMPARE(row.size(), texts.size());
            QCOMPARE(row.toList(), texts);
            QVERIFY(!row.hasOnlyEmptyCells());
            QCOMPARE(int(row.end() - row.begin()), texts.size());
            int c = 0;
            for (const CellView cell : row) {
                QCOMPARE(cell, CellView::of(texts.at(c)));
                QCOMPARE(row.text(c), texts.at(c));
                QCOMPARE(row.begin()[c], row.at(c));
                ++c;
            }
            QCOMPARE(c, texts.size());
        }
        QVERIFY(compact == held);
        QVERIFY(held == compact);
        QVERIFY(rowView(table, RowIndex(1)).hasOnlyEmptyCells());
        QVERIFY(rowView(table, RowIndex(1)) != held);

        // A row of a list of its own store made of a compact row's cells, whole or one by one.
        RowList made = RowList::ofEmptyRows(2);
        made.places().edit(0).appendRow(compact);
        for (const CellView cell : compact)
            made.places().edit(1).appendText(cell);
        QCOMPARE(made.view(0).toList(), texts);
        QCOMPARE(made.view(1).toList(), texts);

        // Back into a compact table: a QString's cell is stored anew as its text's one form.
        RowBuilder builder(table);
        builder.append(held);
        appendTableRow(table, builder.finish());
        QCOMPARE(rowView(table, RowIndex(2)), held);
        for (int c = 0; c < texts.size(); ++c)
            QCOMPARE(cellOf(table, 2, c).slot(), cellOf(table, 0, c).slot());
    }

    // A cache keyed by where texts are held keeps a compact table's store while an entry names
    // a text in it, so that the store is not freed and its addresses reused for other texts; a
    // store it cannot hold is not keyed into at all. A text read through a child store is keyed
    // by its one place, and the entry keeps the layers under the child.
    void identityCacheHoldsTheStore()
    {
        TextIdentityCache<int> cache;
        std::weak_ptr<TableTexts> store;
        CellView stored, number;
        {
            const std::unique_ptr<Dataset> table = tableOf({QStringLiteral("a stored text"), QStringLiteral("77")});
            store = TableStorage::texts(*table);
            stored = cellOf(*table, 0, 0);
            number = cellOf(*table, 1, 0);
            cache.insert(stored, 1);
            cache.insert(number, 2);
        }
        QVERIFY(!store.expired());
        QCOMPARE(cache.size(), 2);
        QCOMPARE(stored.toString(), QStringLiteral("a stored text"));
        QVERIFY(cache.find(stored) && *cache.find(stored) == 1);
        // A number held in its slot is keyed by its slot: any table's cell of it finds the entry.
        const std::unique_ptr<Dataset> other = tableOf({QStringLiteral("77")});
        QVERIFY(cache.find(cellOf(*other, 0, 0)) && *cache.find(cellOf(*other, 0, 0)) == 2);
        cache.clear();
        QVERIFY(store.expired());

        TableTexts own;
        const CellView ownCell(&own, CompactSlot::ofId(own.add(0, QStringLiteral("not shared"))));
        cache.insert(ownCell, 3);
        QCOMPARE(cache.size(), 0);
        QVERIFY(!cache.find(ownCell));

        std::weak_ptr<TableTexts> parent;
        CellView throughChild;
        {
            auto base = std::make_shared<TableTexts>();
            const quint32 id = base->add(3, QStringLiteral("in the parent"));
            const std::shared_ptr<TableTexts> child = TableTexts::child(base);
            parent = base;
            const CellView throughParent(base.get(), CompactSlot::ofId(id));
            throughChild = CellView(child.get(), CompactSlot::ofId(id));
            QCOMPARE(throughChild.storageKey(), throughParent.storageKey());
            cache.insert(throughChild, 4);
            QVERIFY(cache.find(throughParent) && *cache.find(throughParent) == 4);
        }
        QVERIFY(!parent.expired());
        QCOMPARE(throughChild.toString(), QStringLiteral("in the parent"));
        cache.clear();
        QVERIFY(parent.expired());
    }
};

MIROVANE_TEST_GUILESS_MAIN(TstCellView)
#include "tst_cellview.moc"
