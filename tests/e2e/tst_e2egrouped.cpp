#include "e2e/CliRun.h"

#include "graph/GraphScene.h"
#include "graph/RunMode.h"
#include "graph/TransformNode.h"
#include "settings/Settings.h"
#include "transforms/AllTransforms.h"

#include "WrittenAheadRuns.h"
#include "testmain.h"

#include <QRegularExpression>

using ParameterText::encode;

// Kinds with their options as a document stores them.
using Kinds = QList<QPair<QString, Options>>;

// A document whose Unique or Pivot groups the rows of one input or of a stack of two, below kinds
// that make a row of each row and above kinds that work on the groups: run by the built program on
// the console, which groups the rows as they are read and never holds the table, it writes the
// bytes and reports the items as a run of the same document whose tables stay to be looked at,
// which holds every table.
class TstE2eGrouped : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    TransformRegistry m_registry;

    // people rows numbered from first: keys in two cases and with a group of empty cells (e) and
    // one of texts (f), ages that tie as numbers written otherwise, incomes with texts and empty
    // cells, dates of joining in day-first form (equal dates with and without leading zeros, an
    // invalid date and a text only far down) and a column of dates whose first cells lie far down.
    static QByteArray people(int rows, int first)
    {
        static const char *const countries[] = {"Norway", "norway", "Peru", "PERU", "Chile", "Empty", "Norway", "Texts"};
        static const char *const ages[] = {"41", "41.0", "7", "", "4.1e1", "19", "abc", "041", "-0", "0", "33"};
        QByteArray text = "id,country,age,income,joined,left\n";
        for (int i = 0; i < rows; ++i) {
            const int n = first + i;
            const int group = n % 8;
            QByteArrayList cells{QByteArray::number(n), countries[group]};
            if (group == 5)
                cells << "" << "" << "";
            else if (group == 7)
                cells << "n/a" << "none" << "later";
            else {
                cells << ages[(n * 3 + n / 8) % 11];
                cells << (n % 13 == 0 ? QByteArray("") : n % 17 == 0 ? QByteArray("?") : QByteArray::number(n * 37 % 9001 - 300));
                const QByteArray day = QByteArray::number(1 + n * 7 % 28);
                const QByteArray month = QByteArray::number(1 + n * 3 % 12);
                QByteArray joined = (n % 9 == 0 ? "0" + day.right(1) + "/0" + month.right(1) : day + "/" + month) + "/20"
                                    + QByteArray::number(10 + n % 5);
                if (n > 300 && n % 31 == 0)
                    joined = n % 2 ? "31/2/2019" : "soon";
                cells << joined;
            }
            // Dates only the month-first form reads, from the four hundredth row on.
            cells << (n >= 400 && n % 23 == 0 ? QByteArray::number(1 + n % 12) + "/" + QByteArray::number(13 + n % 15)
                                                    + "/2024"
                                              : QByteArray());
            text += cells.join(',') + '\n';
        }
        return text;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        Settings::setCurrent(new Settings(m_dir.filePath(QStringLiteral("grouped.ini"))));
        // Numbers are written in the locale of the preferences, as the program's start sets it.
        QLocale::setDefault(Settings::current()->locale());
        m_registry = allTransformKinds();
        // The one input large enough to be read in parts on every core; the stack's two read apart.
        QVERIFY(writeFile(m_dir.filePath(QStringLiteral("people.csv")), people(160000, 0)));
        QVERIFY(writeFile(m_dir.filePath(QStringLiteral("people1.csv")), people(1400, 0)));
        QVERIFY(writeFile(m_dir.filePath(QStringLiteral("people2.csv")), people(1600, 1400)));
    }

    void groupedOnTheConsole_data()
    {
        QTest::addColumn<bool>("stacked");
        // Kinds with their options as a document stores them, in the order the rows go through.
        QTest::addColumn<Kinds>("kinds");

        const QChar sep(0x1F);
        auto list = [sep](const QStringList &items) { return items.join(sep); };
        auto kind = [](const char *name, const Options &options) { return qMakePair(QString::fromLatin1(name), options); };
        auto o = [](const char *key, const QString &value) { return qMakePair(QString::fromLatin1(key), value); };
        const auto copyIncome = kind("Copy", {o("Columns", "4"), o("Copies", "1")});
        // After the copy: id country age income joined left income.
        const auto byCountry = kind("Unique", {o("Column_Options", list({"1", "0", "4", "3", "5", "4", "5"})),
                                               o("Count", "1")});
        const auto kept = kind("Remove", {o("Columns", list({"2", "3", "4", "5", "6", "7", "8"}))});
        const auto renamed =
            kind("Rename_Cols", {o("RenameColumns", list({"*NORENAME*", "max_age", "sum_income", "first_joined",
                                                           "last_left", "min_income", "count"}))});
        const auto sorted = kind("Sort", {o("Columns", "1")});
        QTest::newRow("one input, extremes and sums of the copies")
            << false << Kinds{copyIncome, byCountry, kept, renamed, sorted};
        QTest::newRow("stacked, extremes and sums of the copies")
            << true << Kinds{copyIncome, byCountry, kept, renamed, sorted};
        const auto anyCase = kind("Unique", {o("Column_Options", list({"10", "0", "5", "15", "4", "9", "2"})),
                                             o("Case_Sensitive", "0"), o("Count", "1")});
        QTest::newRow("stacked, in any case, last and first filled")
            << true << Kinds{copyIncome, anyCase, sorted};
        QTest::newRow("one input, counts and empties")
            << false
            << Kinds{kind("Unique", {o("Column_Options", list({"14", "0", "16", "6", "2", "15"}))}),
                                              sorted};
        const auto pivot = [&](const char *function, const char *totals) {
            return kind("Pivot", {o("Rows", "2"), o("Columns", "3"), o("Sum", "4"), o("Summarize_As", function),
                                  o("Totals", totals)});
        };
        QTest::newRow("one input, a pivot's smallest with totals")
            << false << Kinds{pivot("Minimum", "1")};
        QTest::newRow("stacked, a pivot's largest") << true << Kinds{pivot("Maximum", "0")};
        QTest::newRow("stacked, a pivot's counts with totals")
            << true << Kinds{copyIncome, pivot("Count", "1")};
    }

    void groupedOnTheConsole()
    {
        QFETCH(bool, stacked);
        QFETCH(Kinds, kinds);

        DocumentBuilder doc;
        QList<int> chain;
        if (stacked) {
            const int first = doc.input(QStringLiteral("people1"), QStringLiteral("people1.csv"), 0);
            const int second = doc.input(QStringLiteral("people2"), QStringLiteral("people2.csv"), 0);
            const int stack = doc.transform(QStringLiteral("Stack"), {{QStringLiteral("Align_Cols"), encode(QStringLiteral("Header name"))}});
            doc.connect(first, stack);
            doc.connect(second, stack);
            chain << stack;
        } else {
            chain << doc.input(QStringLiteral("people"), QStringLiteral("people.csv"));
        }
        for (const auto &kind : kinds)
            chain << doc.transform(kind.first, kind.second);
        chain << doc.output(QStringLiteral("out"), QStringLiteral("grouped.out.csv"));
        doc.chain(chain);
        const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression(QStringLiteral("\\W+")), QStringLiteral("_"));
        const QString docPath = m_dir.filePath(name + QStringLiteral(".transform"));
        QVERIFY(doc.save(docPath));
        const QString written = m_dir.filePath(QStringLiteral("grouped.out.csv"));

        // The run whose tables stay to be looked at: what it writes, and each transform's line.
        QFile::remove(written);
        QByteArray expected;
        QStringList lines;
        {
            GraphScene scene;
            QVERIFY(readDocumentInto(scene, docPath, m_registry));
            scene.setTablesUnseenAfterRun(false);
            scene.run(RunEverything, true);
            for (const TransformNode *transform : scene.transformNodes()) {
                QCOMPARE(transform->status(), NodeStatus::UpToDate);
                lines << QStringLiteral("Transform: '%1' (Id=%2), OK").arg(transform->displayName()).arg(transform->id());
                if (transform->hasWarnings())
                    lines << transform->warningsText(true, QStringLiteral("  Warning: "));
            }
            expected = readFile(written);
        }
        QVERIFY(expected.count('\n') > 3);

        QFile::remove(written);
        const CliResult result = runMirovane({QStringLiteral("-cli"), QStringLiteral("-verbose"), docPath}, m_dir.path(),
                                             m_dir.filePath(QStringLiteral("config")));
        QVERIFY(result.finished);
        QCOMPARE(result.exitCode, 0);
        for (const QString &line : qAsConst(lines))
            QVERIFY2(result.err.contains(line.toUtf8()), qPrintable(line + QLatin1Char('\n') + QString::fromUtf8(result.err)));
        QCOMPARE(readFile(written), expected);
    }
};

MIROVANE_TEST_MAIN(TstE2eGrouped)
#include "tst_e2egrouped.moc"
