#include "data/ColumnCellIndex.h"
#include "data/TextIndex.h"

#include "testmain.h"

#include <QStringList>

namespace {

// Every text in one slot chain: equality alone must tell texts apart.
struct OneSlotHash
{
    uint operator()(QStringView) const { return 7; }
};

// The texts added in order, and each one's number as the index gave it.
template <typename Index>
QList<int> addAll(Index &index, const QStringList &texts)
{
    QList<int> numbers;
    for (const QString &text : texts)
        numbers.append(index.insert(text));
    return numbers;
}

// The probe as a view of characters inside a longer text of its own storage.
template <typename Index>
int findInside(const Index &index, const QString &probe)
{
    const QString around = QStringLiteral("<<") + probe + QStringLiteral(">>");
    return index.find(QStringView(around).mid(2, probe.size()));
}

// A table of one column holding the texts, a row each.
Dataset columnOf(const QStringList &texts)
{
    Dataset table;
    table.setColumnCount(1);
    for (const QString &text : texts)
        table.appendRow({text});
    return table;
}

// The rows of the table indexed in order, and each one's number as the index gave it.
QList<int> addRows(ColumnCellIndex &index, int rows)
{
    QList<int> numbers;
    for (int row = 0; row < rows; ++row)
        numbers.append(index.insertRow(row));
    return numbers;
}

} // namespace

class TstTextIndex : public QObject
{
    Q_OBJECT

private slots:
    // A text is found by its characters, whatever holds them: a copy of its own storage, a view
    // into a longer text, a cell over another text. Null and empty texts are one text, as QString
    // compares them; case and trailing spaces tell texts apart. Every case also runs with all
    // texts in one slot chain, and over the same texts as the cells of a table's column.
    void findsByCharacters_data()
    {
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QString>("probe");
        QTest::addColumn<int>("expected");

        const QStringList words = {QStringLiteral("Bergica"), QStringLiteral("Dudorador"), QStringLiteral("bergica"),
                                   QStringLiteral("Bergica "), QStringLiteral("Chloé")};
        QTest::newRow("first") << words << QStringLiteral("Bergica") << 0;
        QTest::newRow("last, not latin-1") << words << QStringLiteral("Chlo\u00e9") << 4;
        QTest::newRow("case tells apart") << words << QStringLiteral("bergica") << 2;
        QTest::newRow("trailing space tells apart") << words << QStringLiteral("Bergica ") << 3;
        QTest::newRow("prefix of a text is absent") << words << QStringLiteral("Berg") << -1;
        QTest::newRow("longer than a text is absent") << words << QStringLiteral("Dudoradors") << -1;
        QTest::newRow("empty absent") << words << QString() << -1;
        QTest::newRow("null added, empty found") << QStringList{QStringLiteral("a"), QString()} << QStringLiteral("") << 1;
        QTest::newRow("empty added, null found") << QStringList{QStringLiteral(""), QStringLiteral("a")} << QString() << 0;
        QTest::newRow("repeats keep the first number")
            << QStringList{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("x"), QStringLiteral("z")}
            << QStringLiteral("z") << 2;
        QTest::newRow("eight characters and more")
            << QStringList{QStringLiteral("abcdefgh"), QStringLiteral("abcdefghi"), QStringLiteral("abcdefgi")}
            << QStringLiteral("abcdefghi") << 1;
        QTest::newRow("nothing added") << QStringList() << QStringLiteral("a") << -1;
    }
    void findsByCharacters()
    {
        QFETCH(QStringList, added);
        QFETCH(QString, probe);
        QFETCH(int, expected);

        TextIndex index;
        BasicTextIndex<OneSlotHash> oneChain;
        const QList<int> numbers = addAll(index, added);
        QCOMPARE(addAll(oneChain, added), numbers);
        const Dataset table = columnOf(added);
        ColumnCellIndex cells(table, ColumnIndex(0));
        QCOMPARE(addRows(cells, added.size()), numbers);

        // The probe's own storage, detached from the texts added.
        const QString copy(probe.constData(), probe.size());
        const QString cellText = copy;
        for (const int found : {index.find(copy), findInside(index, probe), index.find(CellView::of(cellText)),
                                oneChain.find(copy), findInside(oneChain, probe),
                                oneChain.find(CellView::of(cellText)), cells.find(copy), findInside(cells, probe),
                                cells.find(CellView::of(cellText))})
            QCOMPARE(found, expected);
        if (expected >= 0) {
            QCOMPARE(index.text(expected), added.at(numbers.indexOf(expected)));
            QCOMPARE(cells.cell(expected).toString(), added.at(numbers.indexOf(expected)));
        }
    }

    // Texts are numbered in the order first added, a repeat tells it was not added, and the
    // text kept is the first one's (shared with it, not copied); a cell is copied only when added.
    void numbersInOrderOfFirstAddition()
    {
        TextIndex index;
        bool added = false;
        const QString first = QStringLiteral("Olga").repeated(2);
        QCOMPARE(index.insert(first, &added), 0);
        QVERIFY(added);
        const QString again = QString::fromLatin1("OlgaOlga");
        QCOMPARE(index.insert(again, &added), 0);
        QVERIFY(!added);
        QCOMPARE(index.text(0).constData(), first.constData());

        const QString cellText = QStringLiteral("Kumar").repeated(2);
        QCOMPARE(index.insert(CellView::of(cellText), &added), 1);
        QVERIFY(added);
        QCOMPARE(index.text(1).constData(), cellText.constData());
        QCOMPARE(index.insert(CellView::of(again), &added), 0);
        QVERIFY(!added);
        QCOMPARE(index.size(), 2);
        QCOMPARE(index.texts().size(), size_t(2));
    }

    // Past the first slots the index grows: every text added keeps its number, with the real hash,
    // with every text in one chain and as the cells of a table's column.
    void keepsNumbersAsItGrows_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("reserved");
        QTest::newRow("grows") << 5000 << false;
        QTest::newRow("reserved") << 5000 << true;
    }
    void keepsNumbersAsItGrows()
    {
        QFETCH(int, count);
        QFETCH(bool, reserved);
        QStringList texts;
        for (int i = 0; i < count; ++i)
            texts.append(QStringLiteral("id-%1").arg(i));
        TextIndex index;
        BasicTextIndex<OneSlotHash> oneChain;
        if (reserved) {
            index.reserve(count);
            oneChain.reserve(300);
        }
        for (int i = 0; i < count; ++i)
            QCOMPARE(index.insert(texts.at(i)), i);
        for (int i = 0; i < 300; ++i)
            QCOMPARE(oneChain.insert(texts.at(i)), i);
        for (int i = 0; i < count; ++i)
            QCOMPARE(findInside(index, texts.at(i)), i);
        for (int i = 0; i < 300; ++i)
            QCOMPARE(findInside(oneChain, texts.at(i)), i);
        const Dataset table = columnOf(texts);
        ColumnCellIndex cells(table, ColumnIndex(0));
        if (reserved)
            cells.reserve(count);
        for (int i = 0; i < count; ++i)
            QCOMPARE(cells.insertRow(i), i);
        for (int i = 0; i < count; ++i)
            QCOMPARE(findInside(cells, texts.at(i)), i);
        QCOMPARE(cells.find(QStringLiteral("id-%1").arg(count)), -1);
        QCOMPARE(index.find(QStringLiteral("id-%1").arg(count)), -1);
        QCOMPARE(oneChain.find(QStringLiteral("id-300")), -1);
        QCOMPARE(index.size(), count);
    }
};

MIROVANE_TEST_GUILESS_MAIN(TstTextIndex)
#include "tst_textindex.moc"
