/*
 * Checks how TransformJavascript runs a user's script once per table row and puts the results in a
 * new last column. The tests cover the way $(...) references find and type their columns, how
 * conversion errors, exceptions, syntax errors and endless loops are reported, and what the script
 * engine keeps between runs. Most of them get a transform from scriptKind(), run it on a TableNode
 * and compare the new column and the messages. The default locale and the script time limit are
 * shared by the whole process, so cleanup() restores both after each test.
 */
#include "transforms/other/TransformJavascript.h"

#include "TableRows.h"
#include "testmain.h"
#include "transforms/TransformTestSupport.h"

#include <QElapsedTimer>
#include <QLocale>

namespace {

// Makes a transform for the node with only its script set. The caller owns it and can change other
// options, such as "Type_As", before the run.
std::unique_ptr<TransformJavascript> scriptKind(TableNode &node, const QString &script)
{
    auto kind = makeKind<TransformJavascript>(node);
    setValue(*kind, "Script", script);
    return kind;
}

} // namespace

class TstOtherJavascript : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        useScratchSettings(m_folder);
    }

    // Qt Test calls this after each test function and each data row, also after a failure. A
    // failed check leaves its test early, so a reset at the end of the test itself could be
    // skipped and the German locale or the short limit would reach later tests.
    void cleanup()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        TransformJavascript::setTimeLimit(10000);
    }

    void defaultScript()
    {
        TableNode node(makeTable({"A", "1", "2", "3"}));
        auto kind = makeKind<TransformJavascript>(node);
        QCOMPARE(kind->typeId(), 28);
        QVERIFY(kind->keywords().contains(QStringLiteral("numberic")));
        const Dataset out = runKind(*kind, node);
        // The default script adds a column named Javascript. It refers to no column, so there is
        // no message about how one was passed.
        QCOMPARE(out.header(), (QStringList{"A", "Javascript"}));
        QCOMPARE(columnTexts(out, 1), (QStringList{"Hello world!", "Hello world!", "Hello world!"}));
        QVERIFY(kind->infoMessages().isEmpty());
        QVERIFY(kind->warnings().isEmpty());
        QCOMPARE(kind->resultMessage(), QStringLiteral("3 evaluated, 0 Javascript errors"));
    }

    // How columns are typed and passed, and the type errors of values that do not convert.
    void typing_data()
    {
        // Each row gives the cells of column V, the "Type_As" choice and the script, then the
        // expected new column, type messages and type errors.
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("typeAs");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("results");
        QTest::addColumn<QStringList>("info");
        QTest::addColumn<QStringList>("warnings");

        const QString numberInfo = QStringLiteral("Column 'V' passed as Javascript Number type");
        // The empty cell does not stop the column from being typed as Number. It cannot be
        // converted itself, but its row is still evaluated, and the multiplication gives NaN.
        QTest::newRow("numbers, an empty cell is a type error")
            << QStringList{"1", "2.5", ""} << "Number/Boolean/String" << "return $(V) * 2;"
            << QStringList{"2", "5", "NaN"} << QStringList{numberInfo}
            << QStringList{"1 type error(s):", "Cannot convert value '' in column 'V' row 3 to Number"};
        // Choosing the type and converting the values follow different rules: TRUE and FALSE are
        // enough to make the column Boolean, but only the exact text true converts here. The other
        // two reach the script as undefined.
        QTest::newRow("booleans typed ignoring case convert only exactly")
            << QStringList{"TRUE", "FALSE", "true"} << "Number/Boolean/String" << "return typeof $(V);"
            << QStringList{"undefined", "undefined", "boolean"}
            << QStringList{"Column 'V' passed as Javascript Boolean type"}
            << QStringList{"2 type error(s):", "Cannot convert value 'TRUE' in column 'V' row 1 to Boolean",
                           "Cannot convert value 'FALSE' in column 'V' row 2 to Boolean"};
        // As strings even the empty cell is valid, so the data that gave a type error as numbers
        // gives none.
        QTest::newRow("all as strings") << QStringList{"1", "2.5", ""} << "String" << "return typeof $(V);"
                                        << QStringList{"string", "string", "string"}
                                        << QStringList{"Column 'V' passed as Javascript String type"}
                                        << QStringList{};
        // $(1) refers to the column by its position, counted from 1, and the message still uses
        // its name V.
        QTest::newRow("text") << QStringList{"a", "b"} << "Number/Boolean/String" << "return $(1) + '!';"
                              << QStringList{"a!", "b!"}
                              << QStringList{"Column 'V' passed as Javascript String type"} << QStringList{};
        QTest::newRow("no column named, one call per row")
            << QStringList{"a", "b"} << "Number/Boolean/String" << "return 6 * 7;" << QStringList{"42", "42"}
            << QStringList{} << QStringList{};
    }

    void typing()
    {
        QFETCH(QStringList, values);
        QFETCH(QString, typeAs);
        QFETCH(QString, script);
        QFETCH(QStringList, results);
        QFETCH(QStringList, info);
        QFETCH(QStringList, warnings);
        TableNode node(makeTable(QStringList{"V"} + values));
        auto kind = scriptKind(node, script);
        setValue(*kind, "Type_As", typeAs);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(columnTexts(out, 1), results);
        QCOMPARE(kind->infoMessages(), info);
        QCOMPARE(kind->warnings(), warnings);
    }

    void typeErrorsAreCapped()
    {
        TableNode node(makeTable({"V", "1", "", "", "", "", "", ""}));
        auto kind = scriptKind(node, QStringLiteral("return $(V);"));
        runKind(*kind, node);
        const QStringList warnings = kind->warnings();
        // The heading carries the full count of 6, five errors are written out and "..." stands
        // for the rest: 1 + 5 + 1 = 7. Row 1 converts, so the errors start at row 2 and the fifth
        // belongs to row 6.
        QCOMPARE(warnings.size(), 7);
        QCOMPARE(warnings.first(), QStringLiteral("6 type error(s):"));
        QCOMPARE(warnings.at(5), QStringLiteral("Cannot convert value '' in column 'V' row 6 to Number"));
        QCOMPARE(warnings.last(), QStringLiteral("..."));
    }

    // Numbers are read as the column was typed: in the default locale.
    void decimalCommaLocale()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        Dataset data = makeTable({"V", "1"});
        // makeTable splits its rows at commas, so a value containing one has to be added as a
        // ready list of cells.
        data.prependRow({QStringLiteral("2,5")});
        TableNode node(data);
        auto kind = scriptKind(node, QStringLiteral("return $(V) * 2;"));
        const Dataset out = runKind(*kind, node);
        // Read with the German decimal comma, 2,5 is two and a half and doubles to 5. The result
        // has no decimal part, so the check does not depend on how fractions are written.
        QCOMPARE(columnTexts(out, 1), (QStringList{"5", "2"}));
        QVERIFY(kind->warnings().isEmpty());
    }

    void throwingRows()
    {
        Dataset data = makeTable({"N"});
        for (int i = 1; i <= 8; ++i)
            data.appendRow({QString::number(i)});
        TableNode node(data);
        // The throw stands on the second line of the script, and the warnings must give that line
        // as the user typed it, whatever the transform puts around the script.
        auto kind = scriptKind(node, QStringLiteral("if ($(N) == 8) return 'fine';\n"
                                                    "throw new Error('bad ' + $(N));"));
        const Dataset out = runKind(*kind, node);
        // The count covers all 7 failures, but only the first five are listed before "...".
        QCOMPARE(kind->warnings(),
                 (QStringList{"7 Javascript error(s)", "Error: bad 1 at script line 2 for dataset row 1",
                              "Error: bad 2 at script line 2 for dataset row 2",
                              "Error: bad 3 at script line 2 for dataset row 3",
                              "Error: bad 4 at script line 2 for dataset row 4",
                              "Error: bad 5 at script line 2 for dataset row 5", "..."}));
        // The cell holds just the error text; the script line and dataset row appear only in the
        // warning. A failing row does not stop the later ones, so row 8 still returns its value.
        QCOMPARE(cellCopy(out, 0, 1), QStringLiteral("Error: bad 1"));
        QCOMPARE(cellCopy(out, 7, 1), QStringLiteral("fine"));
        QCOMPARE(kind->resultMessage(), QStringLiteral("1 evaluated, 7 Javascript errors"));
    }

    void columnReferences()
    {
        // A column named 3 takes $(3) before the third column can; $(2) is the second column.
        TableNode node(makeTable({"3,b,c,b", "x,y,z,w"}));
        // With the cells x, y, z, w, $(3) gives x by name, $(2) gives y by position, $(b) gives y
        // from the first column of that name and $(4) gives w, together xyyw.
        auto kind = scriptKind(node, QStringLiteral("return $(3) + $(2) + $(b) + $(4);"));
        const Dataset out = runKind(*kind, node);
        QCOMPARE(cellCopy(out, 0, 4), QStringLiteral("xyyw"));
        QCOMPARE(kind->warnings(),
                 QStringList{"Ambiguous column name(s): $(b), first column with name used"});
        // Four references reach three different columns, since $(2) and $(b) are the same one, and
        // each column passed is reported once.
        QCOMPARE(kind->infoMessages().size(), 3);
    }

    void emptyNameLeavesColumnUnnamed()
    {
        TableNode node(makeTable({"A", "1"}));
        auto kind = makeKind<TransformJavascript>(node);
        setValue(*kind, "New_Name", QString());
        const Dataset out = runKind(*kind, node);
        QCOMPARE(out.columnCount(), 2);
        // A column without a name is reported by its position counted from 1, so the second column
        // answers with 2.
        QCOMPARE(out.columnName(1), QStringLiteral("2"));
    }

    void trailingLineComment()
    {
        TableNode node(makeTable({"A", "1"}));
        // The line comment runs to the end of the script. Any closing code added after the script
        // has to start on a new line, or the comment would swallow it and the script would not
        // compile. The 1 in A is passed as a number, so the sum is 2 and not the text 11.
        auto kind = scriptKind(node, QStringLiteral("return $(A) + 1; // add one"));
        const Dataset out = runKind(*kind, node);
        QCOMPARE(cellCopy(out, 0, 1), QStringLiteral("2"));
        QCOMPARE(kind->resultMessage(), QStringLiteral("1 evaluated, 0 Javascript errors"));
    }

    // A script that does not compile is an error on every row, not a column of "undefined".
    void scriptThatDoesNotCompile()
    {
        TableNode node(makeTable({"A", "1", "2"}));
        auto kind = scriptKind(node, QStringLiteral("var x = 1;\nreturn (;"));
        const Dataset out = runKind(*kind, node);
        // Both rows count as errors, but the cause is the same for each, so it is listed once,
        // with a script line and no dataset row.
        QCOMPARE(kind->warnings().size(), 2);
        QCOMPARE(kind->warnings().first(), QStringLiteral("2 Javascript error(s)"));
        QVERIFY2(kind->warnings().at(1).startsWith(QStringLiteral("SyntaxError")), qPrintable(kind->warnings().at(1)));
        QVERIFY2(kind->warnings().at(1).endsWith(QStringLiteral(" at script line 2")), qPrintable(kind->warnings().at(1)));
        QVERIFY(cellCopy(out, 0, 1).startsWith(QStringLiteral("SyntaxError")));
        QCOMPARE(kind->resultMessage(), QStringLiteral("0 evaluated, 2 Javascript errors"));
    }

    // An endless loop is interrupted after the time limit; the engine is usable afterwards.
    void endlessLoopIsInterrupted_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("warnings");
        QTest::addColumn<QStringList>("cells");
        // Row 1 keeps its result, row 2 is interrupted and row 3 is left empty: an interruption
        // ends the run, unlike a thrown error, so one bad script cannot cost the time limit once
        // per row.
        QTest::newRow("in a call") << "if ($(A) == 2) { while (true) {} } return 'ok';"
                                   << QStringList{"1 Javascript error(s)",
                                                  "Script interrupted after 0.3 s for dataset row 2"}
                                   << QStringList{"ok", "Script interrupted after 0.3 s", ""};
        // The text closes the function around the script early, so the loop runs while the script
        // is being set up and not in a call for a row. Each row then gets the message, and the
        // warning names no row.
        QTest::newRow("while compiling") << "}); while (true) {} (function() {"
                                         << QStringList{"3 Javascript error(s)", "Script interrupted after 0.3 s"}
                                         << QStringList{"Script interrupted after 0.3 s",
                                                        "Script interrupted after 0.3 s",
                                                        "Script interrupted after 0.3 s"};
        // Allocates all the time, so the interruption also has to work while memory is in heavy
        // use. Dropping the array after a million items keeps the test's own memory bounded.
        QTest::newRow("growing memory") << "var a = []; while (true) { a.push('x'); if (a.length > 1000000) a = []; }"
                                        << QStringList{"1 Javascript error(s)",
                                                       "Script interrupted after 0.3 s for dataset row 1"}
                                        << QStringList{"Script interrupted after 0.3 s", "", ""};
    }

    void endlessLoopIsInterrupted()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, warnings);
        QFETCH(QStringList, cells);
        // The limit is in milliseconds; 300 appears in the messages as 0.3 s.
        TransformJavascript::setTimeLimit(300);
        TableNode node(makeTable({"A", "1", "2", "3"}));
        auto kind = scriptKind(node, script);
        QElapsedTimer timer;
        timer.start();
        Dataset out = runKind(*kind, node);
        // Far above the 0.3 s limit, to leave room for a slow machine while still showing that the
        // run was cut short.
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(kind->warnings(), warnings);
        QCOMPARE(columnTexts(out, 1), cells);

        // Uses the same transform again, so the interruption must not leave its engine in a
        // stopped state or keep the old warnings.
        setValue(*kind, "Script", QStringLiteral("return $(A) * 10;"));
        out = runKind(*kind, node);
        QCOMPARE(columnTexts(out, 1), (QStringList{"10", "20", "30"}));
        QVERIFY(kind->warnings().isEmpty());
    }

    // The engine offers the language alone: nothing reaches files, processes or the network.
    void noHostObjects()
    {
        TableNode node(makeTable({"A", "1"}));
        // typeof gives "undefined" for a name that does not exist instead of throwing, so all six
        // names can be tested in one call and joined with commas.
        auto kind = scriptKind(node, QStringLiteral(
                                         "return [typeof console, typeof print, typeof Qt, typeof "
                                         "XMLHttpRequest, typeof require, typeof qsTr].join();"));
        const Dataset out = runKind(*kind, node);
        QCOMPARE(cellCopy(out, 0, 1), QStringLiteral("undefined,undefined,undefined,undefined,undefined,undefined"));
    }

    // Globals persist within one item's engine, across rows and runs; a clone starts afresh.
    void globalsPersistPerItem()
    {
        TableNode node(makeTable({"A", "a", "b"}));
        // n is assigned without var, which makes it a global of the engine and not a local of one
        // call. It counts the calls: 1 and 2 in the first run, then 3 and 4 in the second.
        auto kind = scriptKind(node, QStringLiteral("n = (typeof n == 'undefined') ? 1 : n + 1; return n;"));
        QCOMPARE(columnTexts(runKind(*kind, node), 1), (QStringList{"1", "2"}));
        QCOMPARE(columnTexts(runKind(*kind, node), 1), (QStringList{"3", "4"}));
        std::unique_ptr<Transform> copy = kind->clone();
        // The clone is made when the original has counted to 4, yet it starts again at 1, so the
        // engine's state is not copied with the options.
        QCOMPARE(columnTexts(runKind(*copy, node), 1), (QStringList{"1", "2"}));
    }
};

MIROVANE_TEST_GUILESS_MAIN(TstOtherJavascript)
#include "tst_otherjavascript.moc"
