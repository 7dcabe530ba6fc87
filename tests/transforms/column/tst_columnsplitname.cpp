/*
 * Checks the transform that splits a column of personal names into Honorific, First, Middle, Last
 * and Suffix columns, together with the word tests it is used alongside. Most tests build a
 * one-column table, wrap it in a TableNode, create the transform on that node, set options by key
 * and run it. They then compare the output cells, the header and the messages the transform holds
 * after the run. Two tests also run larger tables with different thread arguments and require
 * identical results.
 */
#include "transforms/column/NameWords.h"
#include "transforms/column/TransformSplitName.h"

#include "TableRows.h"
#include "testmain.h"
#include "transforms/TransformTestSupport.h"
#include "transforms/row/ThreadComparison.h"

#include <QLocale>

// Qt Test runs the private slots as tests, while helpers in the plain private section stay out of
// the run. A slot ending in _data supplies the rows for the slot of the same name, which is called
// once per row.
class TstColumnSplitName : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

private:
    // Each value goes in as a single cell with no parsing, so a name such as "Smith, John" keeps
    // its comma. The makeTable calls further down pass comma-separated text instead.
    static Dataset names(const QStringList &values)
    {
        Dataset table;
        table.setColumnCount(1);
        table.setHeader({"Name"});
        for (const QString &value : values)
            table.appendRow({value});
        return table;
    }

    // The transform is built on a node the caller owns. Callers declare the node first, so the
    // transform is destroyed before it.
    static std::unique_ptr<TransformSplitName> nameSplitter(TableNode &node)
    {
        auto kind = makeKind<TransformSplitName>(node);
        return kind;
    }

private slots:
    void initTestCase()
    {
        // Fixing the default locale keeps locale-dependent behaviour the same on every machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // The folder is a class member so that it lasts for the whole run; QTemporaryDir removes
        // it on destruction.
        useScratchSettings(m_folder);
    }

    void wordLists_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("particle");
        QTest::addColumn<bool>("postNominal");
        QTest::addColumn<bool>("honorific");

        QTest::newRow("Van") << "Van" << true << false << false;
        // Particles do not tolerate a trailing dot, whereas "Mr." below is accepted as an
        // honorific with one.
        QTest::newRow("van.") << "van." << false << false << false;
        QTest::newRow("Ph.D.") << "Ph.D." << false << true << false;
        QTest::newRow("(Hons.)") << "(Hons.)" << false << true << false;
        QTest::newRow("hons") << "hons" << false << true << false;
        QTest::newRow("M.B.A.") << "M.B.A." << false << true << false;
        QTest::newRow("V") << "V" << false << true << false;
        QTest::newRow("Mr.") << "Mr." << false << false << true;
        // Only one trailing dot is forgiven: "Mr." matches but "Dr.." does not.
        QTest::newRow("Dr..") << "Dr.." << false << false << false;
        QTest::newRow("Sig.ra.") << "Sig.ra." << false << false << true;
        // The capital Ñ checks that case is ignored beyond ASCII; fromUtf8 decodes the literal's
        // bytes explicitly.
        QTest::newRow("DOÑA") << QString::fromUtf8("DOÑA") << false << false << true;
        // A word may be in two lists at once, so position in the name has to settle its role.
        QTest::newRow("lt") << "Lt" << false << true << true;
        QTest::newRow("superintendant") << "superintendant" << false << false << true;
        QTest::newRow("empty") << "" << false << false << false;
    }

    void wordLists()
    {
        QFETCH(QString, word);
        QFETCH(bool, particle);
        QFETCH(bool, postNominal);
        QFETCH(bool, honorific);

        QCOMPARE(isSurnameParticle(word), particle);
        QCOMPARE(isPostNominal(word), postNominal);
        QCOMPARE(isHonorific(word), honorific);
        // A run of mixed spaces, commas and tabs counts as one separator, so no empty word appears
        // between "a" and "b".
        QCOMPARE(QString("a ,\tb").split(nameSeparatorExpression()), (QStringList{"a", "b"}));
    }

    void splitsNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("numberLast");
        QTest::addColumn<QStringList>("parts");

        QTest::newRow("full") << "Mr. John Adam Smith Jr." << 1
                              << QStringList{"Mr.", "John", "Adam", "Smith", "Jr."};
        // Num_Last is 1, yet the last name is "de la Cruz": particles directly before the counted
        // word are drawn into it, leaving "Maria" as the middle name.
        QTest::newRow("particles") << "Dr Anna Maria de la Cruz PhD" << 1
                                   << QStringList{"Dr", "Anna", "Maria", "de la Cruz", "PhD"};
        QTest::newRow("two last names") << "Juan Garcia Lopez" << 2
                                        << QStringList{"", "Juan", "", "Garcia Lopez", ""};
        // A comma only separates words. "Smith" comes first and so lands in First, even though the
        // name is written surname first.
        QTest::newRow("comma not reordered") << "Smith, John" << 1
                                             << QStringList{"", "Smith", "", "John", ""};
        // The particle joins the last name even when that leaves no first name.
        QTest::newRow("particle first") << "Van Smit" << 1 << QStringList{"", "", "", "Van Smit", ""};
        QTest::newRow("don") << "Don Smith" << 1 << QStringList{"Don", "", "", "Smith", ""};
        // Consecutive suffixes at the end are gathered into one cell, joined by a space.
        QTest::newRow("two suffixes") << "John Smith Jr. PhD" << 1
                                      << QStringList{"", "John", "", "Smith", "Jr. PhD"};
        QTest::newRow("initials") << "J. R. Smith" << 1 << QStringList{"", "J.", "R.", "Smith", ""};
        QTest::newRow("numeral suffix") << "John Smith V" << 1
                                        << QStringList{"", "John", "", "Smith", "V"};
        QTest::newRow("empty") << "" << 1 << QStringList{"", "", "", "", ""};
        // Leading, trailing and repeated separators yield no empty words, so "Ada" is still the
        // first name.
        QTest::newRow("runs of separators") << "  Ms ,, Ada   Lovelace " << 1
                                            << QStringList{"Ms", "Ada", "", "Lovelace", ""};
    }

    void splitsNames()
    {
        QFETCH(QString, name);
        QFETCH(int, numberLast);
        QFETCH(QStringList, parts);

        TableNode node(names({name}));
        auto kind = nameSplitter(node);
        // No test row sets the column, so the transform must already have picked one when it was
        // created.
        QVERIFY(!kind->parameter(QStringLiteral("Column"))->columnId().isNull());
        setValue(*kind, "Num_Last", numberLast);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(out.header(), (QStringList{"Name", "Honorific", "First", "Middle", "Last", "Suffix"}));
        // Dropping cell 0 leaves the five parts in header order; the source cell is checked
        // separately to be unchanged.
        QCOMPARE(rowTexts(out, 0).mid(1), parts);
        QCOMPARE(cellCopy(out, 0, 0), name);
        QCOMPARE(kind->resultMessage(), QStringLiteral("5 cols added"));
        QVERIFY(kind->warnings().isEmpty());
    }

    void repeatedNamesGiveTheirOwnParts()
    {
        // Each range splits a name once and hands its parts to the name's later rows: every row
        // must still get the parts of its own name, and the empty parts count once per row.
        const QStringList samples{"Mr. John Adam Smith Jr.", "Juan Garcia", "", "Ann Lee", "Dr Anna de la Cruz",
                                  "Zed"};
        QStringList values;
        for (int r = 0; r < 600; ++r)
            values << samples.at((r * r + 3 * r) % samples.size());
        // Expected results come from running each sample alone in a one-row table, where no
        // earlier row could supply its parts.
        QHash<QString, QString> rowOf;
        QHash<QString, bool> middleEmpty;
        for (const QString &sample : samples) {
            TableNode alone(names({sample}));
            auto single = nameSplitter(alone);
            const Dataset expected = runKind(*single, alone);
            rowOf.insert(sample, rowTexts(expected).at(0));
            // Column 3 is Middle: Name is 0, Honorific 1 and First 2.
            middleEmpty.insert(sample, cellCopy(expected, 0, 3).isEmpty());
        }
        TableNode node(names(values));
        auto kind = nameSplitter(node);
        for (const int threads : {1, 0}) {
            const RunOutcome outcome = runOnThreads(*kind, node, threads);
            QCOMPARE(outcome.rows.size(), values.size());
            // The count restarts for each thread setting because each run reports its own totals.
            qint64 emptyMiddles = 0;
            for (int r = 0; r < values.size(); ++r) {
                QCOMPARE(outcome.rows.at(r), rowOf.value(values.at(r)));
                emptyMiddles += middleEmpty.value(values.at(r)) ? 1 : 0;
            }
            QVERIFY(outcome.information.contains(QStringLiteral("%1 empty Middle value(s)").arg(emptyMiddles)));
        }
    }

    void partsSwitchedOff_data()
    {
        QTest::addColumn<QStringList>("off");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<QStringList>("parts");

        // With Middle off, its words are not lost: "Adam" moves into First, giving "John Adam".
        // With First off as well, the next row puts all three words in Last.
        QTest::newRow("no middle") << QStringList{"Middle"} << "John Adam Smith"
                                   << QStringList{"Honorific", "First", "Last", "Suffix"}
                                   << QStringList{"", "John Adam", "Smith", ""};
        QTest::newRow("no middle or first") << QStringList{"Middle", "First"} << "John Adam Smith"
                                            << QStringList{"Honorific", "Last", "Suffix"}
                                            << QStringList{"", "John Adam Smith", ""};
        QTest::newRow("only honorific") << QStringList{"Middle", "First", "Last", "Suffix"}
                                        << "Dr John Smith" << QStringList{"Honorific"}
                                        << QStringList{"Dr"};
        // With Suffix off, "Jr" is treated as an ordinary word. It becomes the last name and
        // pushes "Smith" into Middle.
        QTest::newRow("no suffix") << QStringList{"Suffix"} << "John Smith Jr"
                                   << QStringList{"Honorific", "First", "Middle", "Last"}
                                   << QStringList{"", "John", "Smith", "Jr"};
    }

    void partsSwitchedOff()
    {
        QFETCH(QStringList, off);
        QFETCH(QString, name);
        QFETCH(QStringList, header);
        QFETCH(QStringList, parts);

        TableNode node(names({name}));
        auto kind = nameSplitter(node);
        for (const QString &key : off)
            setValue(*kind, qPrintable(key), false);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(out.header().mid(1), header);
        QCOMPARE(rowTexts(out, 0).mid(1), parts);
    }

    void customWordsIgnoreCase()
    {
        // Custom words match without regard to case, but dots count: "Mx" does not match "Mx.", so
        // that word becomes the first name and "Kim" the middle one. "ESQ." is recognised without
        // being in the custom list, so custom words add to the built-in ones.
        TableNode node(names({"MX Kim Lee", "mx Kim Lee", "Mx. Kim Lee", "Kim Lee ESQ.", "Kim Lee CPT"}));
        auto kind = nameSplitter(node);
        setValue(*kind, "Custom_Title", "Mx, Capt.");
        setValue(*kind, "Custom_Suffix", "cpt");
        const Dataset out = runKind(*kind, node);
        QCOMPARE(columnTexts(out, 1), (QStringList{"MX", "mx", "", "", ""}));
        QCOMPARE(columnTexts(out, 2), (QStringList{"Kim", "Kim", "Mx.", "Kim", "Kim"}));
        QCOMPARE(columnTexts(out, 5), (QStringList{"", "", "", "ESQ.", "CPT"}));
    }

    void emptyCountsAndHeaderless()
    {
        TableNode node(names({"Ann Lee", "Bob Ray", "", "Cy Dee Fox"}));
        auto kind = nameSplitter(node);
        runKind(*kind, node);
        // The blank name counts as empty in all five parts. Middle reaches 3 because "Ann Lee" and
        // "Bob Ray" have none either, while "Cy Dee Fox" does.
        QCOMPARE(kind->infoMessages(),
                 (QStringList{"4 empty Honorific value(s)", "1 empty First value(s)",
                              "3 empty Middle value(s)", "1 empty Last value(s)",
                              "4 empty Suffix value(s)"}));

        TableNode headerless(makeTable({"x,Ann Lee"}, false));
        auto onHeaderless = makeKind<TransformSplitName>(headerless);
        // The table has no header names, so the column is chosen by the id of index 1, the cell
        // holding "Ann Lee". Existing columns then appear as "1" and "2" in the output.
        setValue(*onHeaderless, "Column", headerless.dataset().columnId(1).toVariant());
        const Dataset out = runKind(*onHeaderless, headerless);
        QCOMPARE(out.header(), (QStringList{"1", "2", "Honorific", "First", "Middle", "Last", "Suffix"}));
        QCOMPARE(onHeaderless->resultMessage(), QStringLiteral("5 cols added"));
    }

    void parallelMatchesOneThread()
    {
        // 2,500 names over many ranges: titles, particles, suffixes, commas and empty names.
        const QStringList samples{"Dr. Ann van der Berg", "Lee, Bob", "", "Cy Dee Fox Jr.",
                                  "Mx Kim  Lee", "Ms. Eve O'Neil PhD", "Zed"};
        QStringList values;
        for (int r = 0; r < 2500; ++r)
            values << samples.at((r * 5) % samples.size()) + (r % 3 == 0 ? QString() : QStringLiteral(" X%1").arg(r));
        TableNode node(names(values));
        auto kind = nameSplitter(node);
        setValue(*kind, "Custom_Title", "Mx");
        const RunOutcome single = runOnThreads(*kind, node, 1);
        const RunOutcome parallel = runOnThreads(*kind, node, 0);
        // One message per part is expected, which confirms there is something to compare before
        // the two runs are matched.
        QCOMPARE(single.information.size(), 5);
        compareOutcomes(parallel, single);
    }

    void nothingToDo()
    {
        TableNode node(makeTable({"A,B", "Ann Lee,x"}));
        auto kind = makeKind<TransformSplitName>(node);
        Dataset out = runKind(*kind, node);
        QCOMPARE(out.columnCount(), 2);
        QCOMPARE(kind->resultMessage(), QStringLiteral("No changes"));
        // Without a chosen column the run leaves the table as it is and reports the unset option
        // as a warning.
        QCOMPARE(kind->warnings(), QStringList{"1 option not set ('Column')"});

        setColumn(*kind, "Column", node, "A");
        // The Honorific column is switched by the key "Title"; the other four keys equal their
        // column names.
        for (const char *key : {"Title", "First", "Middle", "Last", "Suffix"})
            setValue(*kind, key, false);
        out = runKind(*kind, node);
        QCOMPARE(out.columnCount(), 2);
        QCOMPARE(kind->resultMessage(), QStringLiteral("No changes"));

        // With all five parts off, the three options that report an enabled state must all be
        // disabled.
        QCOMPARE(kind->parameterEnabledStates().size(), 3);
        for (const EnabledOption &state : kind->parameterEnabledStates())
            QCOMPARE(state.enabled, 0);
    }
};

// Because the Q_OBJECT class is defined in this source file, the moc output has to be included
// after it.
MIROVANE_TEST_GUILESS_MAIN(TstColumnSplitName)
#include "tst_columnsplitname.moc"
