/*
 * Runs many kinds over one table of 2,500 rows, first on one thread and then with 0 as the thread
 * count, and compares the two outcomes. A data row names the kind and lists its options as
 * strings; the slot makes the kind through allTransformKinds, sets the options pair by pair and
 * runs it twice on the same node. Another kind can thus be added as a data row, while options that
 * do not fit a string, as with Replace_Multi, are set in the slot itself.
 */
#include "testmain.h"
#include "transform/ReplaceTerm.h"
#include "transforms/AllTransforms.h"
#include "transforms/TransformTestSupport.h"
#include "transforms/row/ThreadComparison.h"

// The kinds that rewrite cells in place, or add columns to each row, run ranges of rows
// on the cores: every core must give the table, messages and progress of one thread, on a table
// split into many ranges and steps.
class TstFormatThreads : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useScratchSettings(m_folder); }

    void parallelMatchesOneThread_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("options"); // key, value, key, value...

        QTest::newRow("chop") << "Chop" << QStringList{"Length", "2", "From", "End"};
        QTest::newRow("pad") << "Pad" << QStringList{"Length", "6"};
        QTest::newRow("extract text") << "Extract" << QStringList{"Length", "3", "Offset", "1"};
        QTest::newRow("extract regex") << "Extract" << QStringList{"Using", "Regex", "Matching", "[0-9]+"};
        QTest::newRow("hash") << "Hash" << QStringList{"Hashing", "SHA-256"};
        QTest::newRow("hash with a secret") << "Hash" << QStringList{"Hashing", "HMAC-MD5", "Secret", "k"};
        QTest::newRow("decode url") << "Decode" << QStringList{"Decode", "To URL encoding"};
        QTest::newRow("decode base64") << "Decode" << QStringList{"Decode", "From Base64 encoding"};
        QTest::newRow("whitespace") << "Whitespace" << QStringList{};
        QTest::newRow("case, cached") << "Case" << QStringList{"Case", "Title case"};
        QTest::newRow("replace") << "Replace_Multi" << QStringList{"Case_Sensitive", "false"};
        QTest::newRow("insert") << "Insert" << QStringList{"Insert", "<", "With", "End"};
        QTest::newRow("insert a reference") << "Insert" << QStringList{"Insert", "$(B)|"};
        QTest::newRow("concat") << "Concat" << QStringList{"Delimiter", "-"};
        QTest::newRow("concat keeping empty values") << "Concat" << QStringList{"Delimiter", "-", "Keep_Empty", "true"};
        QTest::newRow("substitute") << "Substitute" << QStringList{"Script", "$(A) and $(2)"};
        QTest::newRow("copy") << "Copy" << QStringList{"Copies", "2"};
        QTest::newRow("new column") << "New_Col" << QStringList{"New_Name", "flag", "New_Value", "on"};
    }

    void parallelMatchesOneThread()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, options);
        // 2,500 rows: several progress reports, repeated and unchanged texts, texts that only
        // some rows change.
        QStringList a;
        QStringList b;
        for (int r = 0; r < 2500; ++r) {
            // Apart from the null cells, column A repeats every 311 rows: rows 1 and 312 hold the
            // same text. The outer and double spaces give the Whitespace kind something to work
            // on.
            a.append(r % 7 == 0 ? QString() : QStringLiteral(" row %1  x ").arg(r % 311));
            b.append(r % 3 == 0 ? QStringLiteral("ab") : QStringLiteral("a b/%1?").arg(r));
        }
        TableNode node(makeColumns({a, b}));
        std::unique_ptr<Transform> transform = allTransformKinds().create(kind);
        QVERIFY(transform);
        transform->createParameters({&node}, false);
        // For a kind without a 'Columns' option this is null, and the kind runs without a
        // selection.
        if (transform->parameter("Columns"))
            selectColumns(*transform, node, {0, 1});
        // Testing i + 1 keeps a key without a value from reading past the end. An empty list, as
        // for Whitespace, sets nothing.
        for (int i = 0; i + 1 < options.size(); i += 2)
            setValue(*transform, qPrintable(options.at(i)), options.at(i + 1));
        // Each search text has something to meet in the table: digits in both columns, 'ROW' that
        // differs from 'row' only in case, 'ab' that is the whole of every third B cell, and the
        // empty text for the null cells of A.
        if (kind == QStringLiteral("Replace_Multi"))
            setValue(*transform, "Replace",
                     replaceTermsToVariant({ReplaceTerm(2, QStringLiteral("[0-9]+"), QStringLiteral("#")),
                                            ReplaceTerm(0, QStringLiteral("ROW"), QStringLiteral("r")),
                                            ReplaceTerm(1, QStringLiteral("ab"), QStringLiteral("exact")),
                                            ReplaceTerm(3, QString(), QStringLiteral("empty"))}));

        const QStringList before = rowTexts(node.dataset());
        const RunOutcome single = runOnThreads(*transform, node, 1);
        const RunOutcome parallel = runOnThreads(*transform, node, 0);
        // The input's item keeps its table: the kind copies what it changes.
        QCOMPARE(rowTexts(node.dataset()), before);
        // Two runs that do nothing would agree as well, so the comparison means something only if
        // the kind changed the table.
        QVERIFY(single.result != QStringLiteral("No changes"));
        QCOMPARE(single.progress.size(), 3);
        compareOutcomes(parallel, single);
    }

private:
    QTemporaryDir m_folder;
};

MIROVANE_TEST_GUILESS_MAIN(TstFormatThreads)
#include "tst_formatthreads.moc"
