/*
 * Runs the clustering transform on small in-memory tables and compares the whole outcome: the two
 * appended columns, the info and warning lists and the result message. Most tests build a
 * one-text-per-row table, configure a kind through the shared helper and run it against the same
 * node. Given terms are checked against closeness figures worked out by hand, while the searching
 * modes are checked for repeatability and for rules that hold whichever terms are found. Time is
 * injected as a clock function, so no test depends on how fast the machine is.
 */
#include "transforms/analysis/TransformCluster.h"

#include "TableRows.h"
#include "testmain.h"
#include "transforms/TransformTestSupport.h"

#include <QLocale>

// Qt Test calls the private slots by name, and a slot ending in _data feeds rows to the slot it is
// named after. The temporary folder is a member so that it outlives all tests, and it is deleted
// with the object.
class TstAnalysisCluster : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

    static Dataset textTable(const QStringList &texts)
    {
        // Texts go in as ready-made cells instead of comma-joined lines, so blanks and commas in a
        // text reach the table unchanged. Ids count from 1, so texts.at(0) has Id 1.
        Dataset data = makeTable({"Id,Text"});
        for (int i = 0; i < texts.size(); ++i)
            data.appendRow({QString::number(i + 1), texts.at(i)});
        return data;
    }

    // The column is looked up by name in the given node, so the kind should be run on that same
    // node. A test that needs moving time calls setClock again afterwards, as timeLimits() does.
    static std::unique_ptr<TransformCluster> makeCluster(TableNode &node, const QString &mode, int fuzziness)
    {
        auto kind = makeKind<TransformCluster>(node);
        setColumn(*kind, "Column", node, "Text");
        setValue(*kind, "Clustering", mode);
        setValue(*kind, "Fuzziness", fuzziness);
        // A clock that never moves: the searches end by their iteration limit only.
        kind->setClock([] { return qint64(0); });
        return kind;
    }

    static const QStringList &fruit()
    {
        // The list mixes case changes, plurals, swapped word order and near misses, so that a
        // search has several plausible groupings. The empty and the two-space entries must stay
        // unassigned in every mode.
        static const QStringList texts = {"red apple",  "Red apples", "green pear", "green pears", "pear green",
                                          "apple red",  "banana",     "Bananas",    "",            "banana split",
                                          "red grapes", "grape",      "apple pie",  "pear",        "  "};
        return texts;
    }

private slots:
    void initTestCase()
    {
        // A fixed default locale keeps locale-aware formatting the same on every machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        useScratchSettings(m_folder);
    }

    void manualTerms()
    {
        TableNode node(textTable({"apple", "aple", "banana", "   ", "zzz", ""}));
        auto kind = makeCluster(node, "Manual", 50);
        // Terms are split by line and trimmed, and the blank line is dropped. "cherry" matches no
        // row, so the messages report 2 terms, not 3.
        setValue(*kind, "Terms", " Apple \n\nbanana\ncherry\n");
        const Dataset out = runKind(*kind, node);
        QCOMPARE(out.header(), QStringList({"Id", "Text", "Cluster", "Closeness"}));
        QCOMPARE(columnTexts(out, 2), QStringList({"Apple", "Apple", "banana", "<None>", "<None>", "<None>"}));
        // Closeness is a percentage of matching length. Ignoring case, "apple" equals "Apple" and
        // gives 100, while "aple" lacks one letter of five and gives 80. Rows without a cluster
        // have an empty closeness, not 0.
        QCOMPARE(columnTexts(out, 3), QStringList({"100", "80", "100", "", "", ""}));
        QCOMPARE(kind->infoMessages(),
                 QStringList({"2 clustering term(s)", "Clustering term(s) alphabetically:", "Apple", "banana",
                              "Clustering term(s) by count:", "2  - Apple", "1  - banana"}));
        QCOMPARE(kind->warnings(), QStringList({"Values not clustered:", "''", "'   '", "'zzz'",
                                                "3 row(s) not assigned a cluster"}));
        QCOMPARE(kind->resultMessage(), QStringLiteral("3 clustered from 6 row(s)"));

        // With the case kept, "apple" is one edit from "Apple".
        setValue(*kind, "Case_Sensitive", true);
        // "aple" now needs two edits to become "Apple", the capital and the missing letter, so it
        // drops from 80 to 60. That is still above the fuzziness of 50, so the row stays
        // clustered.
        QCOMPARE(columnTexts(runKind(*kind, node), 3), QStringList({"80", "60", "100", "", "", ""}));
    }

    void zeroClosenessAssignsEveryText()
    {
        TableNode node(textTable({"apple", "zzz", " ", "qqqqqqqq"}));
        auto kind = makeCluster(node, "Manual", 0);
        setValue(*kind, "Terms", "apple\nzz");
        const Dataset out = runKind(*kind, node);
        // At fuzziness 0 even a text with nothing in common gets a term: "qqqqqqqq" scores 0
        // against both and falls to the first, "apple". "zzz" is one edit in three from "zz", and
        // 66.67 is cut to 66. The blank row is still left out.
        QCOMPARE(columnTexts(out, 2), QStringList({"apple", "zz", "<None>", "apple"}));
        QCOMPARE(columnTexts(out, 3), QStringList({"100", "66", "", "0"}));
        QCOMPARE(kind->resultMessage(), QStringLiteral("3 clustered from 4 row(s)"));
    }

    void nothingToAssign()
    {
        {
            // No terms: the new columns stay empty and are not tallied as a term.
            TableNode node(textTable({"a", "b"}));
            auto kind = makeCluster(node, "Manual", 50);
            const Dataset out = runKind(*kind, node);
            QCOMPARE(columnTexts(out, 2), QStringList({"", ""}));
            QVERIFY(kind->infoMessages().isEmpty());
            QCOMPARE(kind->warnings().mid(0, 2),
                     QStringList({"No terms to cluster on", "2 row(s) not assigned a cluster"}));
            QCOMPARE(kind->resultMessage(), QStringLiteral("0 clustered from 2 row(s)"));
        }
        {
            TableNode node(textTable({"", "  "}));
            auto kind = makeCluster(node, "Automatic", 50);
            const Dataset out = runKind(*kind, node);
            // When no clustering takes place the cells are empty. "<None>" is kept for rows that
            // were compared with terms and matched none.
            QCOMPARE(columnTexts(out, 2), QStringList({"", ""}));
            QCOMPARE(kind->warnings(),
                     QStringList({"Insufficient data for clustering", "2 row(s) not assigned a cluster"}));
        }
        {
            // The table has no header row and no column is chosen. The output names its input
            // columns by number and still gains the two new ones, so later steps see a stable
            // layout.
            TableNode node(makeTable({"x,y", "z,w"}, false));
            auto kind = makeKind<TransformCluster>(node);
            const Dataset out = runKind(*kind, node);
            QCOMPARE(out.header(), QStringList({"1", "2", "Cluster", "Closeness"}));
            QCOMPARE(columnTexts(out, 2), QStringList({"", ""}));
            QCOMPARE(kind->warnings().first(), QStringLiteral("2 row(s) not assigned a cluster"));
            QCOMPARE(kind->resultMessage(), QStringLiteral("0 clustered from 2 row(s)"));
        }
        {
            TableNode node(textTable({}));
            auto kind = makeCluster(node, "Automatic", 50);
            const Dataset out = runKind(*kind, node);
            QCOMPARE(out.rowCount(), 0);
            QVERIFY(kind->warnings().isEmpty());
            QCOMPARE(kind->resultMessage(), QStringLiteral("0 clustered from 0 row(s)"));
        }
    }

    void automaticRepeats_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("fuzziness");
        QTest::newRow("automatic") << "Automatic" << 50;
        QTest::newRow("automatic any closeness") << "Automatic" << 0;
        // Guided mode starts from the terms typed in below, while the automatic rows set them too
        // but must not depend on them to satisfy the checks.
        QTest::newRow("guided") << "Guided" << 40;
    }

    void automaticRepeats()
    {
        QFETCH(QString, mode);
        QFETCH(int, fuzziness);
        TableNode node(textTable(fruit()));
        auto first = makeCluster(node, mode, fuzziness);
        setValue(*first, "Max_Auto_Clusters", 3);
        setValue(*first, "Terms", "Banana\nPEAR\nkiwi\nplum");
        const Dataset out = runKind(*first, node);

        auto second = first->clone();
        // The clone gets its own stopped clock, so it also ends by the iteration limit and must
        // arrive at the same table. Messages are cleared first because execute() is called
        // directly, and the info lists could not be compared if older lines were still there.
        static_cast<TransformCluster *>(second.get())->setClock([] { return qint64(0); });
        second->clearMessages();
        QCOMPARE(second->execute({&node}), out);
        QCOMPARE(second->infoMessages(), first->infoMessages());

        QVERIFY(first->infoMessages().first().startsWith("Tried "));
        QSet<QString> terms;
        for (int r = 0; r < out.rowCount(); ++r) {
            const QString cluster = cellCopy(out, r, 2);
            // Terms are lower-cased without case sensitivity; blank rows are never assigned.
            QCOMPARE(cluster, cluster == "<None>" ? cluster : cluster.toLower());
            if (cellCopy(out, r, 1).trimmed().isEmpty())
                QCOMPARE(cluster, QStringLiteral("<None>"));
            else if (fuzziness == 0)
                QVERIFY(cluster != "<None>");
            if (cluster != "<None>")
                terms.insert(cluster);
        }
        QVERIFY(!terms.isEmpty());
        // Four terms are typed in but Max_Auto_Clusters is 3, so the limit must hold in guided
        // mode as well. The set holds the terms actually used by rows, and the message must report
        // that same number.
        QVERIFY(terms.size() <= 3);
        QVERIFY(first->infoMessages().contains(QStringLiteral("%1 clustering term(s)").arg(terms.size())));
    }

    void timeLimits()
    {
        TableNode node(textTable(fruit()));
        auto kind = makeCluster(node, "Automatic", 50);
        qint64 now = 0;
        // Time advances by 6000 at every reading and never in between, so the limit is reached
        // after a fixed number of readings. One combination is tried before the search gives up.
        kind->setClock([&now] { return now += 6000; });
        setValue(*kind, "Max_Auto_Time", 10);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(kind->infoMessages().mid(0, 2),
                 QStringList({"Exited when max time reached", "Tried 1 different combinations of clustering terms"}));
        QVERIFY(kind->warnings().contains("Set 'Max_Auto_Time' longer for better results"));
        // A search cut short must still assign its best result: row 0 has to hold a term or
        // "<None>", since an empty cell would mean that nothing was assigned.
        QVERIFY(cellCopy(out, 0, 2) != QString());
    }

    void enabledOptions()
    {
        TableNode node(textTable({"a"}));
        auto kind = makeKind<TransformCluster>(node);
        // Collects the keys of the enabled options in the order in which the kind reports them, so
        // the comparisons below check that order too.
        auto states = [&kind] {
            QStringList enabled;
            for (const EnabledOption &state : kind->parameterEnabledStates()) {
                if (state.enabled)
                    enabled.append(state.key);
            }
            return enabled;
        };
        // No mode has been set yet, so this also pins the default: just the typed terms are in
        // use. Guided then needs both the terms and the search limits.
        QCOMPARE(states(), QStringList({"Terms"}));
        setValue(*kind, "Clustering", "Guided");
        QCOMPARE(states(), QStringList({"Max_Auto_Clusters", "Max_Auto_Time", "Terms"}));
        setValue(*kind, "Clustering", "Automatic");
        QCOMPARE(states(), QStringList({"Max_Auto_Clusters", "Max_Auto_Time"}));
    }
};

// The class with Q_OBJECT is defined in a .cpp, so the generated .moc has to be included after it.
// Without that the meta-object code is missing and the program does not link.
MIROVANE_TEST_GUILESS_MAIN(TstAnalysisCluster)
#include "tst_analysiscluster.moc"
