/*
 * Runs the Fill, Unfill and Slide transforms on small tables written as text and compares the
 * resulting rows, result message and warnings with expected ones. A test builds a table with
 * makeRows() or makeColumns(), puts it in a TableNode, creates the transform for that node, sets
 * its options and then calls runKind(). Options have to be set before the run, and key columns are
 * named by the id taken from the node's own dataset. The table-driven cases in moves_data() cover
 * the single rules, while the later tests cover a round trip, a key rule without a key, option
 * states and a long run.
 */
#include "TableRows.h"
#include "testmain.h"
#include "transforms/TransformTestSupport.h"
#include "transforms/format/TransformFillDown.h"
#include "transforms/format/TransformSlide.h"
#include "transforms/format/TransformUnfill.h"

namespace {

// Cells of a table given row by row as "a|b|c" lines ("" for an empty cell).
Dataset makeRows(const QStringList &lines)
{
    // The cells are regrouped by column because makeColumns() takes columns: "a|b" and "c|d"
    // become {a, c} and {b, d}.
    QList<QStringList> columns;
    for (int r = 0; r < lines.size(); ++r) {
        const QStringList cells = lines.at(r).split(QLatin1Char('|'));
        // A line with more cells than the lines before it opens new columns, which start with no
        // cells.
        while (columns.size() < cells.size())
            columns.append(QStringList());
        for (int c = 0; c < cells.size(); ++c) {
            // Pads a column that is behind, either new or skipped by shorter lines, so that the
            // cell appended next lands in row r and not higher up.
            while (columns[c].size() < r)
                columns[c].append(QString());
            columns[c].append(cells.at(c));
        }
    }
    return makeColumns(columns);
}

// Turns a table back into the notation of makeRows(). For lines of equal width the two are
// inverses, which is what lets moves() compare a dataset directly with the lines it was made from.
QStringList rowLines(const Dataset &dataset)
{
    QStringList lines;
    for (int r = 0; r < dataset.rowCount(); ++r)
        lines.append(rowTexts(dataset, r).join(QLatin1Char('|')));
    return lines;
}

// "0,2" gives {0, 2} and an empty text gives an empty list. toInt() yields 0 for text that is no
// number, so a mistyped position would select the first column.
QList<int> positions(const QString &text)
{
    QList<int> result;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        result.append(part.toInt());
    return result;
}

} // namespace

// Fill, Unfill and Slide: the kinds that share direction and key options.
class TstFormatFill : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test function, so the settings are redirected
    // before a transform is created.
    void initTestCase() { useScratchSettings(m_folder); }

    void moves_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("direction");
        QTest::addColumn<QString>("columns");  // selected 0-based positions
        QTest::addColumn<int>("key");          // key column position, -1 for all rows
        QTest::addColumn<QStringList>("rows"); // input rows
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("message");

        // Down copies a into rows 1 and 2 and b into row 4, so three cells change. Up copies b
        // into rows 1 and 2, but the last gap has nothing below it and stays.
        const QStringList gaps = {"a", "", "", "b", ""};
        QTest::newRow("fill down") << "Fill" << "Down" << "0" << -1 << gaps
                                   << QStringList{"a", "a", "a", "b", "b"} << "3 changed, 2 unchanged";
        QTest::newRow("fill up") << "Fill" << "Up" << "0" << -1 << gaps
                                 << QStringList{"a", "b", "b", "b", ""} << "2 changed, 3 unchanged";
        QTest::newRow("fill down top gap stays") << "Fill" << "Down" << "0" << -1
                                                 << QStringList{"", "a"} << QStringList{"", "a"}
                                                 << "No changes";
        // Row 1 shares K1 with the row above and takes its a; row 2 has another key and stays
        // empty. The counts cover the three cells of the selected column, not the key cells.
        QTest::newRow("fill down by key")
            << "Fill" << "Down" << "1" << 0 << QStringList{"K1|a", "K1|", "K2|"}
            << QStringList{"K1|a", "K1|a", "K2|"} << "1 changed, 2 unchanged";
        // The key is read from the input, so filling the key column itself changes no match.
        QTest::newRow("fill key column itself")
            << "Fill" << "Down" << "0" << 0 << QStringList{"a", "", ""}
            << QStringList{"a", "", ""} << "No changes";
        QTest::newRow("fill space is a value") << "Fill" << "Down" << "0" << -1
                                               << QStringList{" ", ""} << QStringList{" ", " "}
                                               << "1 changed, 1 unchanged";
        // The value may come from a column that is not selected: a in column 0 reaches columns 1
        // and 2. Column 0 itself is not counted, hence 0 unchanged.
        QTest::newRow("fill right from unselected") << "Fill" << "Right" << "1,2" << -1
                                                    << QStringList{"a||"} << QStringList{"a|a|a"}
                                                    << "2 changed, 0 unchanged";
        // The first column has no left neighbour to copy from, and the value on its right is not
        // used instead.
        QTest::newRow("fill right first column") << "Fill" << "Right" << "0" << -1
                                                 << QStringList{"|a"} << QStringList{"|a"}
                                                 << "No changes";
        QTest::newRow("fill left") << "Fill" << "Left" << "0,1" << -1 << QStringList{"||c"}
                                   << QStringList{"c|c|c"} << "2 changed, 0 unchanged";
        // The rows have different keys, yet both are filled, since a fill to the right takes its
        // value from the same row.
        QTest::newRow("fill right ignores key") << "Fill" << "Right" << "1" << 0
                                                << QStringList{"a|", "b|"} << QStringList{"a|a", "b|b"}
                                                << "2 changed, 0 unchanged";

        // Down keeps the first cell of a run of equal values and Up keeps the last. The runs of
        // two and three cells lose one and two of them, so three change either way.
        const QStringList runs = {"a", "a", "b", "b", "b"};
        QTest::newRow("unfill down") << "Unfill" << "Down" << "0" << -1 << runs
                                     << QStringList{"a", "", "b", "", ""} << "3 changed, 2 unchanged";
        QTest::newRow("unfill up") << "Unfill" << "Up" << "0" << -1 << runs
                                   << QStringList{"", "a", "", "", "b"} << "3 changed, 2 unchanged";
        // The second a has to stay: if it were cleared, a later fill could not tell it from the
        // gap that was there before.
        QTest::newRow("unfill gap breaks run") << "Unfill" << "Down" << "0" << -1
                                               << QStringList{"a", "", "a"}
                                               << QStringList{"a", "", "a"} << "No changes";
        // Case and trailing spaces make values different, so none of these cells repeats the one
        // above it.
        QTest::newRow("unfill exact compare") << "Unfill" << "Down" << "0" << -1
                                              << QStringList{"a", "A", "a "}
                                              << QStringList{"a", "A", "a "} << "No changes";
        QTest::newRow("unfill key differs") << "Unfill" << "Down" << "1" << 0
                                            << QStringList{"K1|a", "K2|a"}
                                            << QStringList{"K1|a", "K2|a"} << "No changes";
        // In the first row column 2 is cleared although column 1 is emptied too, so the comparison
        // is with the value of the run and not with an emptied cell. In the second row b differs
        // from a and stays, and the b after it goes.
        QTest::newRow("unfill right") << "Unfill" << "Right" << "1,2" << -1
                                      << QStringList{"a|a|a", "a|b|b"}
                                      << QStringList{"a||", "a|b|"} << "3 changed, 1 unchanged";
        QTest::newRow("unfill left") << "Unfill" << "Left" << "0,1" << -1 << QStringList{"c|c|c"}
                                     << QStringList{"||c"} << "2 changed, 0 unchanged";

        // Values are packed towards the chosen end and keep their order, the gaps collecting at
        // the other end. The message counts columns here, not cells as for Fill and Unfill.
        const QStringList spaced = {"a", "", "b", ""};
        QTest::newRow("slide down") << "Slide" << "Down" << "0" << -1 << spaced
                                    << QStringList{"", "", "a", "b"} << "1 column changed";
        QTest::newRow("slide up") << "Slide" << "Up" << "0" << -1 << spaced
                                  << QStringList{"a", "b", "", ""} << "1 column changed";
        QTest::newRow("slide packed") << "Slide" << "Down" << "0" << -1
                                      << QStringList{"", "a", "b"} << QStringList{"", "a", "b"}
                                      << "No changes";
        // A value stops at the end of its key run: a moves from row 0 to row 1 and b from row 2 to
        // row 3.
        QTest::newRow("slide down by key")
            << "Slide" << "Down" << "1" << 0 << QStringList{"K1|a", "K1|", "K2|b", "K2|"}
            << QStringList{"K1|", "K1|a", "K2|", "K2|b"} << "1 column changed";
        // A run is made of adjacent rows. The K1 in the last row comes after K2 and starts a run
        // of its own, so b does not join a at the top.
        QTest::newRow("slide up by key")
            << "Slide" << "Up" << "1" << 0 << QStringList{"K1|", "K1|a", "K2|", "K1|b"}
            << QStringList{"K1|a", "K1|", "K2|", "K1|b"} << "1 column changed";
        // Sideways moves are counted in rows, where moves up and down are counted in columns.
        QTest::newRow("slide left") << "Slide" << "Left" << "0,1,2,3" << -1
                                    << QStringList{"|a||b", "|c||d"}
                                    << QStringList{"a|b||", "c|d||"} << "2 rows changed";
        // The unselected x in column 2 splits the selection into columns 0 to 1 and 3 to 4. a and
        // b each move one place within their block, and the row counts once although both blocks
        // changed.
        QTest::newRow("slide right bounded") << "Slide" << "Right" << "0,1,3,4" << -1
                                             << QStringList{"a||x|b|"}
                                             << QStringList{"|a|x||b"} << "1 row changed";
        // An unselected column is a border even when its cell is empty, so c cannot jump over
        // column 1 to reach column 0.
        QTest::newRow("slide left keeps empty unselected")
            << "Slide" << "Left" << "0,2" << -1 << QStringList{"||c"} << QStringList{"||c"}
            << "No changes";
        QTest::newRow("slide two columns") << "Slide" << "Up" << "0,1" << -1
                                           << QStringList{"|", "a|b"} << QStringList{"a|b", "|"}
                                           << "2 columns changed";
    }

    // Runs one row of moves_data(): builds the input, creates the transform named by kind, sets
    // the options and compares table, message and warnings.
    void moves()
    {
        QFETCH(QString, kind);
        QFETCH(QString, direction);
        QFETCH(QString, columns);
        QFETCH(int, key);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, expected);
        QFETCH(QString, message);

        TableNode node(makeRows(rows));
        std::unique_ptr<Transform> transform;
        // A kind other than Fill or Unfill ends in the last branch and runs Slide, so a new kind
        // needs a branch of its own.
        if (kind == QLatin1String("Fill"))
            transform = makeKind<TransformFillDown>(node);
        else if (kind == QLatin1String("Unfill"))
            transform = makeKind<TransformUnfill>(node);
        else
            transform = makeKind<TransformSlide>(node);
        selectColumns(*transform, node, positions(columns));
        setValue(*transform, "Direction", direction);
        // With key -1 both key options keep their defaults. Otherwise the position is turned into
        // the column's id, which is what the option holds.
        if (key >= 0) {
            setValue(*transform, "For", QStringLiteral("Rows with same key value"));
            setValue(*transform, "Key_Column", node.dataset().columnId(key).toVariant());
        }
        const Dataset out = runKind(*transform, node);
        QCOMPARE(rowLines(out), expected);
        QCOMPARE(transform->resultMessage(), message);
        QVERIFY(!transform->hasWarnings());
        // The input its item keeps stays as it was.
        QCOMPARE(rowLines(node.dataset()), rows);
    }

    // Unfill and Fill Down with the same key must cancel out. Row 1 repeats a under key K and row
    // 4 repeats b under key L, so those two are cleared. Row 3 also holds b after b, but its key
    // changes from K to L, so it stays.
    void unfillThenFillRestores()
    {
        TableNode node(makeColumns({{"K", "K", "K", "L", "L"}, {"a", "a", "b", "b", "b"}}));
        auto unfill = makeKind<TransformUnfill>(node);
        selectColumns(*unfill, node, {1});
        setValue(*unfill, "For", QStringLiteral("Rows with same key value"));
        setValue(*unfill, "Key_Column", node.dataset().columnId(0).toVariant());
        // The output becomes the input of a second node, and the fill takes its columns and key id
        // from that node, not from the first.
        TableNode emptied(runKind(*unfill, node));
        QCOMPARE(columnTexts(emptied.dataset(), 1), (QStringList{"a", "", "b", "b", ""}));

        auto fill = makeKind<TransformFillDown>(emptied);
        selectColumns(*fill, emptied, {1});
        setValue(*fill, "For", QStringLiteral("Rows with same key value"));
        setValue(*fill, "Key_Column", emptied.dataset().columnId(0).toVariant());
        QCOMPARE(runKind(*fill, emptied), node.dataset());
    }

    void keyRuleWithoutKeyColumn()
    {
        // The key rule without a chosen key column fills every row and warns about the option.
        TableNode node(makeColumns({{"a", ""}, {"x", "y"}}));
        auto fill = makeKind<TransformFillDown>(node);
        selectColumns(*fill, node, {0});
        setValue(*fill, "For", QStringLiteral("Rows with same key value"));
        const Dataset out = runKind(*fill, node);
        // The other column holds x and y, so a rule that used it as the key would have left row 1
        // empty.
        QCOMPARE(columnTexts(out, 0), (QStringList{"a", "a"}));
        QVERIFY(fill->hasWarnings());
    }

    void enabledStates_data()
    {
        QTest::addColumn<QString>("direction");
        QTest::addColumn<QString>("forRows");
        QTest::addColumn<int>("forEnabled");
        QTest::addColumn<int>("keyEnabled");
        // "For" is enabled for Down and Up and disabled for Right and Left. "Key_Column" needs the
        // key rule as well, so it stays disabled in the "right key" case although that rule is
        // set.
        QTest::newRow("down all") << "Down" << "All rows" << 1 << 0;
        QTest::newRow("up key") << "Up" << "Rows with same key value" << 1 << 1;
        QTest::newRow("right key") << "Right" << "Rows with same key value" << 0 << 0;
        QTest::newRow("left") << "Left" << "All rows" << 0 << 0;
    }

    void enabledStates()
    {
        QFETCH(QString, direction);
        QFETCH(QString, forRows);
        QFETCH(int, forEnabled);
        QFETCH(int, keyEnabled);
        TableNode node(makeColumns({{"a"}}));
        auto slide = makeKind<TransformSlide>(node);
        setValue(*slide, "Direction", direction);
        setValue(*slide, "For", forRows);
        // The states follow from the option values alone, so no run comes first. The list is
        // checked by position: "For" and then "Key_Column".
        const QList<EnabledOption> states = slide->parameterEnabledStates();
        QCOMPARE(states.size(), 2);
        QCOMPARE(states.at(0).key, QStringLiteral("For"));
        QCOMPARE(states.at(0).enabled != 0, forEnabled != 0);
        QCOMPARE(states.at(1).key, QStringLiteral("Key_Column"));
        QCOMPARE(states.at(1).enabled != 0, keyEnabled != 0);
    }

    void slideLongKeyRun()
    {
        // One long run of equal keys with a value at its top: it must reach the bottom.
        const int rows = 20000;
        QStringList keys;
        QStringList values;
        for (int r = 0; r < rows; ++r) {
            keys.append(QStringLiteral("k"));
            values.append(r == 0 ? QStringLiteral("v") : QString());
        }
        TableNode node(makeColumns({keys, values}));
        auto slide = makeKind<TransformSlide>(node);
        selectColumns(*slide, node, {1});
        setValue(*slide, "For", QStringLiteral("Rows with same key value"));
        setValue(*slide, "Key_Column", node.dataset().columnId(0).toVariant());
        const Dataset out = runKind(*slide, node);
        QCOMPARE(cellCopy(out, rows - 1, 1), QStringLiteral("v"));
        // The top cell must be empty afterwards, which tells a move from a copy.
        QVERIFY(cellCopy(out, 0, 1).isEmpty());
    }

private:
    // A member, so that the folder outlives the test functions; QTemporaryDir removes it when the
    // object is destroyed.
    QTemporaryDir m_folder;
};

// The .moc include below is needed because a Q_OBJECT class is declared in a .cpp file; without it
// the class's meta-object code would be undefined when linking.
MIROVANE_TEST_GUILESS_MAIN(TstFormatFill)
#include "tst_formatfill.moc"
