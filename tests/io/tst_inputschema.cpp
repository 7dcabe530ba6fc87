/*
 * Checks how a schema reshapes or rejects an input table. The helpers build a small Dataset and an
 * InputSchema; apply() then changes the table in place and returns a failed flag, warnings and an
 * info listing. One data-driven test compares the flag, the warnings and the resulting table over
 * a mix of policies, and a second pins the whole listing for a single case.
 */
#include "data/Dataset.h"
#include "io/InputSchema.h"

#include "TableRows.h"
#include "testmain.h"

using Rows = QList<QStringList>;
// Lets a test data column hold an InputSchema, which QFETCH reads back by type. The macro has to
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(InputSchema)

namespace {

Dataset table(const QStringList &header, const Rows &rows)
{
    Dataset data;
    data.setColumnCount(header.size());
    for (const QStringList &row : rows)
        data.appendRow(row);
    // An empty first name stands for a table without a header: {"", ""} still gives two columns
    // but sets no names. The isEmpty() test comes first because first() must not be called on an
    // empty list.
    if (!header.isEmpty() && !header.first().isEmpty())
        data.setHeader(header);
    return data;
}

// Policy numbers as the rows below show them: missing 0 adds the column, 1 is an error; order 0
// moves it, 1 is an error; extra 0 keeps it at the end, 1 drops it, 2 is an error.
InputSchema schema(const QStringList &names, const QStringList &missing, int missingPolicy, int orderPolicy,
                   int extraPolicy)
{
    InputSchema s;
    s.inUse = true;
    s.columnNames = names;
    s.missingValues = missing;
    s.missingColumnsPolicy = missingPolicy;
    s.outOfOrderPolicy = orderPolicy;
    s.extraColumnsPolicy = extraPolicy;
    return s;
}

} // namespace

class TstInputSchema : public QObject
{
    Q_OBJECT

private slots:
    void check_data()
    {
        QTest::addColumn<QStringList>("inputHeader");
        QTest::addColumn<InputSchema>("schema");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<QStringList>("warnings");
        QTest::addColumn<QStringList>("resultHeader");
        QTest::addColumn<QStringList>("firstRow");

        QTest::newRow("matches") << QStringList{"A", "B"} << schema({"A", "B"}, {}, 0, 0, 0) << false << QStringList{}
                                 << QStringList{"A", "B"} << QStringList{"a", "b"};
        // Fill values pair with names by index: B is at index 1, so it takes 'x'. The input row is
        // a, b, so C carries its b to position 3.
        QTest::newRow("missing added and column moved")
            << QStringList{"A", "C"} << schema({"A", "B", "C"}, {"", "x"}, 0, 0, 0) << false
            << QStringList{"Schema change: Added missing column 'B' with values 'x' to position 2",
                           "Schema change: Moved column 'C' from position 2 to position 3"}
            << QStringList{"A", "B", "C"} << QStringList{"a", "x", "b"};
        QTest::newRow("extras added to end")
            << QStringList{"A", "B", "C", "D"} << schema({"A", "B"}, {}, 0, 0, 0) << false
            << QStringList{"Schema change: Added extra column 'C' from position 3 to position 3",
                           "Schema change: Added extra column 'D' from position 4 to position 4"}
            << QStringList{"A", "B", "C", "D"} << QStringList{"a", "b", "c", "d"};
        QTest::newRow("extras ignored") << QStringList{"A", "X"} << schema({"A"}, {}, 0, 0, 1) << false
                                        << QStringList{"Schema change: Ignored extra column 'X' at position 2"}
                                        << QStringList{"A"} << QStringList{"a"};
        // On failure the table stays as it came, B before A, though both columns are reported.
        QTest::newRow("order error") << QStringList{"B", "A"} << schema({"A", "B"}, {}, 0, 1, 0) << true
                                     << QStringList{"Schema error: Column 'A' at position 2 when 1 expected",
                                                    "Schema error: Column 'B' at position 1 when 2 expected",
                                                    "Schema validation failed"}
                                     << QStringList{"B", "A"} << QStringList{"a", "b"};
        // Errors are gathered rather than stopping at the first, and the closing line comes once,
        // after them.
        QTest::newRow("missing and extra errors")
            << QStringList{"A", "Z"} << schema({"A", "B"}, {}, 1, 0, 2) << true
            << QStringList{"Schema error: Missing column 'B'", "Schema error: Extra column 'Z' at position 2",
                           "Schema validation failed"}
            << QStringList{"A", "Z"} << QStringList{"a", "b"};
        QTest::newRow("duplicate names taken in turn")
            << QStringList{"A", "A"} << schema({"A", "A"}, {}, 0, 0, 0) << false << QStringList{}
            << QStringList{"A", "A"} << QStringList{"a", "b"};
        // Columns without a header go by their 1-based position, so asking for "2" then "1" swaps
        // the cells to b, a and the numbers become the names.
        QTest::newRow("headerless table matched by numbers")
            << QStringList{"", ""} << schema({"2", "1"}, {}, 0, 0, 0) << false
            << QStringList{"Schema change: Moved column '2' from position 2 to position 1",
                           "Schema change: Moved column '1' from position 1 to position 2"}
            << QStringList{"2", "1"} << QStringList{"b", "a"};
        QTest::newRow("empty schema treats all as extra")
            << QStringList{"A"} << schema({}, {}, 0, 0, 0) << false
            << QStringList{"Schema change: Added extra column 'A' from position 1 to position 1"} << QStringList{"A"}
            << QStringList{"a"};
    }

    void check()
    {
        QFETCH(QStringList, inputHeader);
        QFETCH(InputSchema, schema);
        QFETCH(bool, failed);
        QFETCH(QStringList, warnings);
        QFETCH(QStringList, resultHeader);
        QFETCH(QStringList, firstRow);
        // Cells follow position, not name, so firstRow shows where each column went. Four letters
        // are the limit: a wider inputHeader needs more of them here.
        const QStringList values = QStringList{"a", "b", "c", "d"}.mid(0, inputHeader.size());
        Dataset data = table(inputHeader, {values, values});
        // Here schema is the fetched value, which hides the helper function of the same name.
        const InputSchema::CheckResult result = schema.apply(data);
        QCOMPARE(result.failed, failed);
        QCOMPARE(result.warnings, warnings);
        QCOMPARE(data.columnNames(), resultHeader);
        QCOMPARE(data.rowCount(), 2);
        QCOMPARE(rowTexts(data, RowIndex(0)), firstRow);
    }

    void listing()
    {
        Dataset data = table({"A", "C"}, {{"a", "c"}});
        const InputSchema::CheckResult result = schema({"A", "B", "C"}, {"", "x"}, 0, 0, 0).apply(data);
        // The extra parentheses keep the macro from splitting the braced list at its commas.
        QCOMPARE(result.info, (QStringList{"Input does not match schema", "", "Before schema:",
                                           "Column position=1 name='A' [No change]",
                                           "Column position=2 name='C' [Out of order, moved to position 3]", "",
                                           "After schema:", "Column position=1 name='A' [No change]",
                                           "Column position=2 name='B' [Added missing]",
                                           "Column position=3 name='C' [Out of order, moved from position 2]"}));
        QVERIFY(data.hasHeader());
    }
};

MIROVANE_TEST_GUILESS_MAIN(TstInputSchema)
#include "tst_inputschema.moc"
