#include "data/TableAccess.h"
#include "data/DistinctTexts.h"
#include "data/KeyGroups.h"
#include "data/RowReads.h"
#include "data/RowView.h"

#include "testmain.h"

#include <QHash>

#include <vector>

namespace {

// The rows of a table of text cells; short rows lack their last cells.
using Rows = std::vector<QStringList>;

// The first row of each row's key by a plain lookup of the key's texts, one row after another.
std::vector<int> firstRowsByLookup(const std::vector<QStringList> &keys)
{
    QHash<QStringList, int> firstOf;
    std::vector<int> first;
    for (int r = 0; r < int(keys.size()); ++r)
        first.push_back(firstOf.insert(keys[size_t(r)], firstOf.value(keys[size_t(r)], r)).value());
    return first;
}

// expected: the groups told to KeyGroups before the rows, 0 for none.
template <typename Key, typename KeyOf>
std::vector<int> firstRowsByGroups(int rowCount, int block, KeyOf keyOf, int expected = 0)
{
    KeyGroups<Key> groups(rowCount);
    if (expected > 0)
        groups.expectGroups(expected);
    for (int begin = 0; begin < rowCount; begin += block)
        groups.addRows(begin, std::min(rowCount, begin + block), keyOf);
    std::vector<int> first;
    for (int r = 0; r < rowCount; ++r)
        first.push_back(groups.firstRow(r));
    return first;
}

// Texts that a careless comparison or hash would confuse: null and empty, the same characters in
// storages of their own, texts equal in their first eight bytes (a hashed word) and differing
// after, texts that are a prefix of one another, case.
QString textFor(int r, int variety)
{
    static const QStringList words = {"north", "North", "", "abcdefgh1", "abcdefgh2", "abcd", "abcdefgh",
                                      "a somewhat longer text of several words", "12", "x"};
    const int w = (r * 7 + r / 5) % std::min(variety, int(words.size()));
    if (w == 2 && r % 2 == 1)
        return QString();
    if (r % 3 == 1) {
        const QString &word = words.at(w);
        return QString(word.constData(), word.size());
    }
    return words.at(w);
}

Rows makeRows(int rowCount, int variety)
{
    Rows rows;
    for (int r = 0; r < rowCount; ++r) {
        QStringList row{textFor(r, variety), textFor(r / 3 + 1, variety), textFor(r * 5 + 2, variety)};
        // Short rows: a missing cell counts as an empty one.
        if (r % 11 == 4)
            row.removeLast();
        if (r % 13 == 6)
            row = QStringList{row.first()};
        rows.push_back(row);
    }
    return rows;
}

// The rows' first cells in a compact table of one column, a short row's missing cell an empty one:
// cells whose views carry the characters of numbers and short texts themselves.
Dataset compactFirstCells(const Rows &rows)
{
    Dataset table;
    table.setColumnCount(1);
    for (const QStringList &row : rows)
        table.appendRow(QStringList{row.isEmpty() ? QString() : row.first()});
    return table;
}

// The texts of the row again, each in a storage of its own.
QStringList copiedApart(const QStringList &row)
{
    QStringList copies;
    for (const QString &text : row)
        copies.append(QString(text.constData(), text.size()));
    return copies;
}

QStringList cellsOf(const QStringList &row, const std::vector<int> &cells)
{
    QStringList key;
    for (int cell : cells)
        key.append(cell < row.size() ? row.at(cell) : QString());
    return key;
}

} // namespace

class TstKeyGroups : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        Parallel::setThreadLimit(0);
        Parallel::setMinimumRangeOverride(0);
    }

    void firstRowOfEveryKey_data()
    {
        QTest::addColumn<int>("rowCount");
        QTest::addColumn<int>("variety");
        QTest::addColumn<int>("block");
        QTest::addColumn<int>("threads");
        QTest::addColumn<qint64>("minimumRange");
        QTest::newRow("one thread, one block") << 500 << 10 << 500 << 1 << qint64(0);
        QTest::newRow("every core, small ranges, small blocks") << 500 << 10 << 37 << 0 << qint64(3);
        QTest::newRow("every core, blocks of one row") << 60 << 10 << 1 << 0 << qint64(3);
        QTest::newRow("two values, many ranges") << 400 << 2 << 64 << 0 << qint64(2);
        QTest::newRow("one value") << 100 << 1 << 30 << 0 << qint64(3);
        QTest::newRow("no rows") << 0 << 10 << 10 << 0 << qint64(3);
        QTest::newRow("ranges of the program") << 40000 << 10 << 40000 << 0 << qint64(0);
    }

    // Texts by reference and built (folded) in scratch, lists of whole rows by reference and of
    // some cells built, and cells read in their rows: every row's group is the first row of its
    // key as a plain lookup finds it, whatever the threads, ranges and blocks.
    void firstRowOfEveryKey()
    {
        QFETCH(int, rowCount);
        QFETCH(int, variety);
        QFETCH(int, block);
        QFETCH(int, threads);
        QFETCH(qint64, minimumRange);
        Parallel::setThreadLimit(threads);
        Parallel::setMinimumRangeOverride(minimumRange);
        const Rows rows = makeRows(rowCount, variety);
        const std::vector<int> firstCell = {0};
        const std::vector<int> cells = {2, 0, 1};
        std::vector<QStringList> cellKeys;
        std::vector<QStringList> foldedKeys;
        std::vector<QStringList> rowKeys;
        std::vector<QStringList> listKeys;
        for (const QStringList &row : rows) {
            cellKeys.push_back(cellsOf(row, firstCell));
            foldedKeys.push_back({cellsOf(row, firstCell).first().toLower()});
            rowKeys.push_back(row);
            listKeys.push_back(cellsOf(row, cells));
        }

        const QString missing;
        auto cellOf = [&](int r) -> const QString & { return rows[size_t(r)].isEmpty() ? missing : rows[size_t(r)].first(); };
        QCOMPARE(firstRowsByGroups<QString>(rowCount, block, [&](int r, QString &) -> const QString & { return cellOf(r); }),
                 firstRowsByLookup(cellKeys));
        QCOMPARE(firstRowsByGroups<QString>(rowCount, block,
                                            [&](int r, QString &scratch) -> const QString & {
                                                scratch = cellOf(r).toLower();
                                                return scratch;
                                            }),
                 firstRowsByLookup(foldedKeys));
        // Room for a group per row told before, or for far fewer groups than come.
        for (int expected : {rowCount, 2})
            QCOMPARE(firstRowsByGroups<QString>(
                         rowCount, block, [&](int r, QString &) -> const QString & { return cellOf(r); }, expected),
                     firstRowsByLookup(cellKeys));
        // Some keys built in scratch and the others the table's, in every range.
        QCOMPARE(firstRowsByGroups<QString>(rowCount, block,
                                            [&](int r, QString &scratch) -> const QString & {
                                                if (r % 3 != 0)
                                                    return cellOf(r);
                                                scratch = QString(cellOf(r).constData(), cellOf(r).size());
                                                return scratch;
                                            }),
                 firstRowsByLookup(cellKeys));
        // Cells by their views, a short row's missing cell an empty one.
        auto viewOf = [&](int r) { return cellOrEmpty(RowView::of(rows[size_t(r)]), 0); };
        QCOMPARE(firstRowsByGroups<CellView>(rowCount, block, [&](int r, CellView &) { return viewOf(r); }),
                 firstRowsByLookup(cellKeys));
        // The same cells numbered by DistinctTexts (storages first, then characters): each text's
        // first position is the first row of its key.
        {
            DistinctTexts texts;
            std::vector<int> numberOf(static_cast<size_t>(rowCount));
            for (int begin = 0; begin < rowCount; begin += block)
                texts.add(begin, std::min(rowCount, begin + block), viewOf, numberOf.data() + begin);
            std::vector<int> first;
            for (int r = 0; r < rowCount; ++r)
                first.push_back(texts.texts()[size_t(numberOf[size_t(r)])].firstPosition);
            QCOMPARE(first, firstRowsByLookup(cellKeys));
            for (const DistinctTexts::Text &text : texts.texts())
                QCOMPARE(text.text, viewOf(text.firstPosition));
        }
        // The same cells held compactly: a number or a short text is in its cell's view, which a
        // group keeps rather than where the characters were when the row was read.
        {
            const Dataset compact = compactFirstCells(rows);
            auto compactOf = [&](int r) { return cellView(compact, RowIndex(r), ColumnIndex(0)); };
            QCOMPARE(firstRowsByGroups<CellView>(rowCount, block, [&](int r, CellView &) { return compactOf(r); }),
                     firstRowsByLookup(cellKeys));
            // Cells of either form in one grouping: equal texts held in different places are told
            // by their characters, read again from both rows.
            QCOMPARE(firstRowsByGroups<CellView>(rowCount, block,
                                                 [&](int r, CellView &) { return r % 2 == 0 ? viewOf(r) : compactOf(r); }),
                     firstRowsByLookup(cellKeys));
            BasicDistinctTexts<CellView> texts;
            std::vector<int> numberOf(static_cast<size_t>(rowCount));
            for (int begin = 0; begin < rowCount; begin += block)
                texts.add(begin, std::min(rowCount, begin + block), compactOf, numberOf.data() + begin);
            std::vector<int> first;
            for (int r = 0; r < rowCount; ++r)
                first.push_back(texts.texts()[size_t(numberOf[size_t(r)])].firstPosition);
            QCOMPARE(first, firstRowsByLookup(cellKeys));
            for (const BasicDistinctTexts<CellView>::Text &text : texts.texts())
                QCOMPARE(text.text.toString(), cellKeys[size_t(text.firstPosition)].first());
        }
        QCOMPARE(firstRowsByGroups<QStringList>(rowCount, block,
                                                [&](int r, QStringList &scratch) -> const QStringList & {
                                                    if (r % 2 == 0)
                                                        return rows[size_t(r)];
                                                    scratch = rows[size_t(r)];
                                                    scratch.detach();
                                                    return scratch;
                                                }),
                 firstRowsByLookup(rowKeys));
        QCOMPARE(firstRowsByGroups<QStringList>(rowCount, block,
                                                [&](int r, QStringList &) -> const QStringList & { return rows[size_t(r)]; }),
                 firstRowsByLookup(rowKeys));
        // Whole rows by their views, read again from the rows where a hash matches.
        QCOMPARE(firstRowsByGroups<RowView>(rowCount, block, [&](int r, RowView &) { return RowView::of(rows[size_t(r)]); }),
                 firstRowsByLookup(rowKeys));
        QCOMPARE(firstRowsByGroups<QStringList>(rowCount, block,
                                                [&](int r, QStringList &scratch) -> const QStringList & {
                                                    scratch = cellsOf(rows[size_t(r)], cells);
                                                    return scratch;
                                                }),
                 firstRowsByLookup(listKeys));
        QCOMPARE(firstRowsByGroups<RowCells>(rowCount, block,
                                             [&](int r, RowCells &scratch) -> const RowCells & {
                                                 scratch = RowCells{RowView::of(rows[size_t(r)]), cells.data(), int(cells.size())};
                                                 return scratch;
                                             }),
                 firstRowsByLookup(listKeys));
        // The same cells made one number per row: numbered column by column (by storage, then by
        // characters), equal numbers exactly for equal keys.
        std::vector<quint64> numbered(static_cast<size_t>(rowCount));
        QVERIFY(numberCellKeys(
            rowCount, int(cells.size()),
            [&](int r, int k) {
                return cellOrEmpty(RowView::of(rows[size_t(r)]), ColumnIndex(cells[size_t(k)]));
            },
            numbered.data()));
        QCOMPARE(firstRowsByGroups<NumberedKey>(
                     rowCount, block, [&](int r, NumberedKey &) { return NumberedKey{numbered[size_t(r)]}; }),
                 firstRowsByLookup(listKeys));
    }

    void cellKeysNumberedOnlyWhereTheyFit_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("sharedRows");
        QTest::addColumn<int>("rowCount");
        QTest::addColumn<bool>("numbered");
        // Rows past the shared ones hold texts of their own in every column, as ids do.
        QTest::newRow("few values in every column") << 3 << 20000 << 20000 << true;
        QTest::newRow("a column of texts apart from the start") << 3 << 0 << 20000 << false;
        // 3,619 texts in each of five columns fit in 64 bits, in six they do not: such a key
        // made one number would wrap and join keys that differ.
        QTest::newRow("many texts after shared ones, five columns") << 5 << 16384 << 20000 << true;
        QTest::newRow("many texts after shared ones, six columns") << 6 << 16384 << 20000 << false;
    }

    // Keys are made one number only where every column shares its texts in its first rows and
    // the numbers of all the columns fit; where they do, equal numbers are equal keys.
    void cellKeysNumberedOnlyWhereTheyFit()
    {
        QFETCH(int, columns);
        QFETCH(int, sharedRows);
        QFETCH(int, rowCount);
        QFETCH(bool, numbered);
        const QStringList shared = {"north", "south", "east"};
        Rows rows;
        std::vector<QStringList> keys;
        for (int r = 0; r < rowCount; ++r) {
            QStringList row;
            for (int c = 0; c < columns; ++c)
                row.append(r < sharedRows ? shared.at((r + c) % 3) : QStringLiteral("t%1.%2").arg(r).arg(c));
            rows.push_back(row);
            keys.push_back(row);
        }
        std::vector<quint64> numbers(static_cast<size_t>(rowCount));
        const bool made = numberCellKeys(
            rowCount, columns,
            [&](int r, int k) { return cellOrEmpty(RowView::of(rows[size_t(r)]), ColumnIndex(k)); },
            numbers.data());
        QCOMPARE(made, numbered);
        if (!made)
            return;
        QCOMPARE(
            firstRowsByGroups<NumberedKey>(
                rowCount, rowCount, [&](int r, NumberedKey &) { return NumberedKey{numbers[size_t(r)]}; }),
            firstRowsByLookup(keys));
    }

    // Keys of several cells are told apart where their cells' texts run into one another, and a
    // row too short for a cell matches one whose cell is empty, not one whose cell is missing
    // from another place; the same whether the repeats share their texts' storages or hold
    // copies of their own (then compared by their characters).
    void cellsKeptApart_data()
    {
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<QStringList>("second");
        QTest::addColumn<bool>("same");
        QTest::newRow("one row, the other its copy") << QStringList{"abc", "defghijklm"}
                                                     << QStringList{"abc", "defghijklm"} << true;
        QTest::newRow("one cell differing after a shared one")
            << QStringList{"abcdefghijklmnopq", "z"} << QStringList{"abcdefghijklmnopq", "y"} << false;
        QTest::newRow("text moved to the next cell") << QStringList{"ab", ""} << QStringList{"a", "b"} << false;
        QTest::newRow("cells swapped") << QStringList{"a", "b"} << QStringList{"b", "a"} << false;
        QTest::newRow("missing cell, empty cell") << QStringList{"a"} << QStringList{"a", ""} << true;
        QTest::newRow("null and empty") << QStringList{"a", QString()} << QStringList{"a", QLatin1String("")} << true;
        QTest::newRow("long texts differing in the last character")
            << QStringList{"abcdefghijklmnopq", "z"} << QStringList{"abcdefghijklmnopr", "z"} << false;
        QTest::newRow("case") << QStringList{"A", "b"} << QStringList{"a", "b"} << false;
    }

    void cellsKeptApart()
    {
        QFETCH(QStringList, first);
        QFETCH(QStringList, second);
        QFETCH(bool, same);
        const std::vector<int> cells = {0, 1};
        for (bool copies : {false, true}) {
            const Rows rows = {first, second, copies ? copiedApart(first) : first, copies ? copiedApart(second) : second};
            const std::vector<int> found = firstRowsByGroups<RowCells>(4, 4, [&](int r, RowCells &scratch) -> const RowCells & {
                scratch = RowCells{RowView::of(rows[size_t(r)]), cells.data(), int(cells.size())};
                return scratch;
            });
            QCOMPARE(found, (same ? std::vector<int>{0, 0, 0, 0} : std::vector<int>{0, 1, 0, 1}));
            // Each cell alone, by its view.
            for (int cell : cells) {
                QHash<QString, int> firstOf;
                std::vector<int> expected;
                for (int r = 0; r < 4; ++r) {
                    const QString text = cellOrEmpty(RowView::of(rows[size_t(r)]), cell).toString();
                    expected.push_back(firstOf.insert(text, firstOf.value(text, r)).value());
                }
                QCOMPARE(firstRowsByGroups<CellView>(4, 4, [&](int r, CellView &) {
                             return cellOrEmpty(RowView::of(rows[size_t(r)]), cell);
                         }),
                         expected);
            }
        }
    }
};

MIROVANE_TEST_GUILESS_MAIN(TstKeyGroups)
#include "tst_keygroups.moc"
