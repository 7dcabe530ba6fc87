/*
 * Checks the identifiers of columns, pairs of an id and a serial, and how they are turned into
 * text and QVariant and back, singly and in lists. Malformed input is expected to give the null
 * ColumnId, not a partly filled one. orderLike, which arranges one list of ids after another, is
 * tested on its own, and a last test covers the row and column indexes and the cell keys.
 */
#include "data/CellKey.h"
#include "data/ColumnId.h"

#include "testmain.h"

// QTest::addColumn and QFETCH carry their values through the meta-type system, which has to know
// this list type.
Q_DECLARE_METATYPE(QList<ColumnId>)

class TstColumnId : public QObject
{
    Q_OBJECT

private slots:
    void textForm_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("id");
        QTest::addColumn<uint>("serial");
        QTest::addColumn<bool>("isNull");
        QTest::newRow("pair") << "12*3" << 12 << 3u << false;
        QTest::newRow("zero serial is not null") << "3*0" << 3 << 0u << false;
        QTest::newRow("negative id") << "-1*5" << -1 << 5u << false;
        // Only the first two parts are read, so this text is accepted but cannot be written back
        // the same.
        QTest::newRow("extra parts ignored") << "4*2*9" << 4 << 2u << false;
        QTest::newRow("one part") << "4" << -1 << 0u << true;
        QTest::newRow("bad serial") << "4*x" << -1 << 0u << true;
        // The serial is unsigned, so a minus sign makes the whole text invalid and the id 4 is
        // dropped with it.
        QTest::newRow("negative serial") << "4*-2" << -1 << 0u << true;
        QTest::newRow("star alone") << "*" << -1 << 0u << true;
        QTest::newRow("empty") << "" << -1 << 0u << true;
    }

    void textForm()
    {
        QFETCH(QString, text);
        QFETCH(int, id);
        QFETCH(uint, serial);
        QFETCH(bool, isNull);
        const ColumnId parsed = ColumnId::fromString(text);
        QCOMPARE(parsed.isNull(), isNull);
        QCOMPARE(parsed, ColumnId(id, serial));
        // The round trip is checked only for texts with exactly one star; "4*2*9" would come back
        // as "4*2".
        if (!isNull && text.count('*') == 1)
            QCOMPARE(parsed.toString(), text);
    }

    void nullAndEquality()
    {
        QVERIFY(ColumnId().isNull());
        // Neither an id of -1 nor a serial of 0 makes a null by itself; the null value has both.
        QVERIFY(!ColumnId(-1, 5).isNull());
        QVERIFY(!ColumnId(7, 0).isNull());
        QCOMPARE(ColumnId().toString(), QString());
        QCOMPARE(ColumnId(-1, 5).toString(), QString("-1*5"));
        QVERIFY(ColumnId(1, 2) != ColumnId(2, 1));
    }

    void listTextForm_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<ColumnId>>("ids");
        // An empty text is read as one empty part, hence a list of one null and not an empty list.
        QTest::newRow("empty gives one null") << "" << QList<ColumnId>{ColumnId()};
        QTest::newRow("unit separator")
            << QString("1*2") + QChar(0x1F) + "3*4" << QList<ColumnId>{ColumnId(1, 2), ColumnId(3, 4)};
        QTest::newRow("caret") << "1*2^3*4" << QList<ColumnId>{ColumnId(1, 2), ColumnId(3, 4)};
        QTest::newRow("single") << "1*2" << QList<ColumnId>{ColumnId(1, 2)};
    }

    void listTextForm()
    {
        QFETCH(QString, text);
        QFETCH(QList<ColumnId>, ids);
        QCOMPARE(ColumnId::listFromString(text), ids);
    }

    void listToString()
    {
        QCOMPARE(ColumnId::listToString({}), QString());
        // A list of one null is written just like an empty list, so reading the text back cannot
        // tell the two apart.
        QCOMPARE(ColumnId::listToString({ColumnId()}), QString());
        // The null in the middle must survive as an empty part, or the ids after it would move up.
        const QList<ColumnId> ids{ColumnId(1, 2), ColumnId(), ColumnId(3, 4)};
        QCOMPARE(ColumnId::listFromString(ColumnId::listToString(ids)), ids);
    }

    void variantForm_data()
    {
        QTest::addColumn<QVariant>("variant");
        QTest::addColumn<int>("id");
        QTest::addColumn<uint>("serial");
        QTest::newRow("null") << QVariant() << -1 << 0u;
        QTest::newRow("pair") << QVariant(QVariantList{5, 6u}) << 5 << 6u;
        // A list of two is taken as a pair whatever it holds: texts that are no numbers convert to
        // 0, and the result is not null.
        QTest::newRow("texts give zeros") << QVariant(QVariantList{"a", "b"}) << 0 << 0u;
        QTest::newRow("one element") << QVariant(QVariantList{5}) << -1 << 0u;
        QTest::newRow("three elements") << QVariant(QVariantList{5, 6, 7}) << -1 << 0u;
    }

    void variantForm()
    {
        QFETCH(QVariant, variant);
        QFETCH(int, id);
        QFETCH(uint, serial);
        QCOMPARE(ColumnId::fromVariant(variant), ColumnId(id, serial));
    }

    void variantRoundTrip()
    {
        QVERIFY(!ColumnId().toVariant().isValid());
        const QList<ColumnId> ids{ColumnId(1, 2), ColumnId(), ColumnId(-1, 9)};
        QCOMPARE(ColumnId::listFromVariant(ColumnId::listToVariant(ids)), ids);
    }

    void orderLike_data()
    {
        const ColumnId a(1, 1), b(1, 2), c(1, 3), d(1, 4), x(9, 9);
        QTest::addColumn<QList<ColumnId>>("ids");
        QTest::addColumn<QList<ColumnId>>("order");
        QTest::addColumn<QList<ColumnId>>("expected");
        // c comes first, x is skipped as it is not in ids, then a; b and d, which the order does
        // not name, follow in their own sequence.
        QTest::newRow("missing skipped")
            << QList<ColumnId>{a, b, c, d} << QList<ColumnId>{c, x, a} << QList<ColumnId>{c, a, b, d};
        QTest::newRow("duplicate in ids placed once")
            << QList<ColumnId>{a, a, b} << QList<ColumnId>{a} << QList<ColumnId>{a, b};
        // Each mention in the order places the id again, so the result can be longer than ids.
        QTest::newRow("duplicate in order repeated")
            << QList<ColumnId>{a, b} << QList<ColumnId>{b, b} << QList<ColumnId>{b, b, a};
        QTest::newRow("empty order") << QList<ColumnId>{a, b} << QList<ColumnId>{} << QList<ColumnId>{a, b};
    }

    void orderLike()
    {
        QFETCH(QList<ColumnId>, ids);
        QFETCH(QList<ColumnId>, order);
        QFETCH(QList<ColumnId>, expected);
        QCOMPARE(ColumnId::orderLike(ids, order), expected);
    }

    void indexes()
    {
        QVERIFY(!RowIndex().isValid());
        QVERIFY(RowIndex(0).isValid());
        QVERIFY(!RowIndex(0).previous().isValid());
        QCOMPARE(ColumnIndex(4).next().value(), 5);
        // Swapped coordinates must not compare equal, even with -1 among them.
        QVERIFY(CellKey(1, -1) != CellKey(-1, 1));
        // The row decides before the column: row 0 comes first although its column is larger.
        QVERIFY(CellKey(0, 5) < CellKey(1, 0));
        QSet<CellKey> keys{CellKey(1, 2), CellKey(2, 1), CellKey(1, 2)};
        QCOMPARE(keys.size(), 2);
    }
};

MIROVANE_TEST_GUILESS_MAIN(TstColumnId)
#include "tst_columnid.moc"
