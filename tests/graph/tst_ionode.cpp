/*
 * Tests the behaviour that IONode gives to inputs and outputs alike, through a subclass whose
 * overrides return fixed values or do nothing. Each test builds an item from a medium, file type,
 * path and sheet, then compares the warnings, names, property list or file type answers it gives.
 * Header warnings and display names are driven by data tables. The other two tests change one item
 * step by step, so their checks depend on the calls before them. The paths are plain strings, and
 * no test creates a file for them.
 */
#include "graph/IONode.h"

#include "testmain.h"

#include <QDir>

#include <algorithm>

namespace {

// The least file item: the shared settings of inputs and outputs, nothing of its own.
class FileItem : public IONode
{
public:
    FileItem(int medium, int fileType, const QString &path, const QString &sheet, int delimiter = 1,
             QChar custom = QLatin1Char(';'))
        : IONode(medium, -1, fileType, QString(), QStringLiteral("alias"), path, sheet, delimiter, custom,
                 QStringLiteral("UTF-8"))
    {
    }

    int type() const override { return InputType; }
    // Returns null, so a test that needs a copy of an item cannot use this class as it stands.
    Node *clone() const override { return nullptr; }
    QString defaultName() const override { return QStringLiteral("Clipboard"); }
    QColor borderColor(bool) const override { return Qt::black; }
    QColor boxColor(bool) const override { return Qt::white; }
    QColor textColor(bool) const override { return Qt::black; }
    bool isReady() const override { return true; }
    int maxInputs() const override { return 0; }
    int maxOutputs() const override { return 2147483647; }
    void process(bool, bool) override {}
    QString description() const override { return QString(); }
    QString helpTopic() const override { return QString(); }
    void inputsChanged() override {}
    void updateColumnReferences(const QHash<int, int> &) override {}
    SummaryRows infoTable(bool, bool) const override { return {}; }
    SummaryRows optionList() const override { return {}; }
    QString statusText() const override { return QString(); }
    using IONode::setMedium;
};

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills a table, and the slot of
// the same name without the suffix then runs once for each row.
class TstIONode : public QObject
{
    Q_OBJECT

private slots:
    void duplicateHeaders_data();
    void duplicateHeaders();
    void displayNames_data();
    void displayNames();
    void properties();
    void fileTypeQuestions();
};

void TstIONode::duplicateHeaders_data()
{
    // QFETCH finds a column by this name and type, so a change here must be repeated in the test
    // function.
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QStringList>("warnings");

    // 'a' stands at positions 0, 2 and 5, which gives 3, and 'b' at 1 and 4, which gives 2. 'B' is
    // a name of its own that occurs once, so it gets no line.
    QTest::newRow("repeats, case counts") << QStringList{"a", "b", "a", "B", "b", "a"}
                                          << QStringList{"Duplicate column header names:", "'a' occurs 3 times",
                                                         "'b' occurs 2 times"};
    // 'Z' is code unit 90 and 'z' is 122, so 'Z' is reported first although 'z' comes first in the
    // header.
    QTest::newRow("code-unit order") << QStringList{"z", "Z", "z", "Z"}
                                     << QStringList{"Duplicate column header names:", "'Z' occurs 2 times",
                                                    "'z' occurs 2 times"};
    // Without a repeated name the heading line is left out as well.
    QTest::newRow("all distinct") << QStringList{"a", "A", "b"} << QStringList{};
    // Enough names for the table of names to grow far and its probes to cross repeated names.
    QStringList many;
    for (int i = 0; i < 60000; ++i)
        many << QStringLiteral("n%1").arg(i % 50000);
    many << QStringLiteral("n7") << QStringLiteral("n49999");
    // Names 0 to 9,999 twice, n7 three times, n49999 twice, in code-unit order.
    QStringList repeatedNames;
    for (int i = 0; i < 10000; ++i)
        repeatedNames << QStringLiteral("n%1").arg(i);
    repeatedNames << QStringLiteral("n49999");
    // The loop built the names in numeric order, but as strings n10 sorts before n2. The lists are
    // compared entry by entry, so the order counts.
    std::sort(repeatedNames.begin(), repeatedNames.end());
    QStringList manyLines{"Duplicate column header names:"};
    for (const QString &name : qAsConst(repeatedNames))
        manyLines << QStringLiteral("'%1' occurs %2 times").arg(name).arg(name == QLatin1String("n7") ? 3 : 2);
    QTest::newRow("many names") << many << manyLines;
    QTest::newRow("no header") << QStringList{} << QStringList{};
}

void TstIONode::duplicateHeaders()
{
    QFETCH(QStringList, header);
    QFETCH(QStringList, warnings);

    FileItem item(0, 0, QStringLiteral("/data/a.csv"), QString());
    // An empty header still gets one column, so that row checks a data set that has a column but
    // was never given names.
    item.dataset().setColumnCount(std::max(1, int(header.size())));
    if (!header.isEmpty())
        item.dataset().setHeader(header);
    item.dataset().appendRow(QStringList(), true);

    item.checkDuplicateHeaders();

    QCOMPARE(item.warnings(), warnings);
}

void TstIONode::displayNames_data()
{
    QTest::addColumn<int>("medium");
    QTest::addColumn<int>("fileType");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("displayName");
    QTest::addColumn<QString>("pathWithoutSheet");

    // The native form has backslashes on Windows, so the expected text is derived with the same
    // call instead of being written out.
    const QString xlsx = QDir::toNativeSeparators(QStringLiteral("/data/x.xlsx"));
    QTest::newRow("excel with sheet") << 0 << 1 << "/data/x.xlsx" << "Q1" << xlsx + "[Q1]" << xlsx;
    QTest::newRow("excel without sheet") << 0 << 2 << "/data/x.xlsx" << "" << xlsx << xlsx;
    QTest::newRow("csv ignores sheet") << 0 << 0 << "/data/x.csv" << "Q1" << QDir::toNativeSeparators("/data/x.csv")
                                       << QDir::toNativeSeparators("/data/x.csv");
    // With medium 1 the display name is what defaultName() returns, while displayPath() still
    // gives the path.
    QTest::newRow("clipboard shows its name") << 1 << 0 << "/data/x.csv" << "" << "Clipboard"
                                              << QDir::toNativeSeparators("/data/x.csv");
}

void TstIONode::displayNames()
{
    QFETCH(int, medium);
    QFETCH(int, fileType);
    QFETCH(QString, path);
    QFETCH(QString, sheet);
    QFETCH(QString, displayName);
    QFETCH(QString, pathWithoutSheet);

    FileItem item(medium, fileType, path, sheet);
    QCOMPARE(item.displayName(), displayName);
    QCOMPARE(item.displayPath(false), pathWithoutSheet);
    QCOMPARE(item.isClipboard(), medium == 1);
}

void TstIONode::properties()
{
    // Delimiter 8 selects the custom character, so entry 7 of the property list is '#' itself and
    // not the number 8.
    FileItem item(0, 0, QStringLiteral("/a.csv"), QString(), 8, QLatin1Char('#'));
    const QVariantList before = item.properties();
    QCOMPARE(before.mid(4), QVariantList({0, QStringLiteral("/a.csv"), QString(), QVariant(QChar('#')), QStringLiteral("UTF-8")}));

    // The medium is not part of an item's undo identity.
    item.setMedium(1);
    QCOMPARE(item.properties(), before);

    // With a delimiter other than the custom one, entry 7 holds its number, here 4.
    item.setDelimiter(4);
    QCOMPARE(item.properties().at(7), QVariant(4));
    item.setPathAndSheet(QStringLiteral("/b.xlsx"), QStringLiteral("S"));
    QCOMPARE(item.path(), QStringLiteral("/b.xlsx"));
    QCOMPARE(item.worksheet(), QStringLiteral("S"));
}

void TstIONode::fileTypeQuestions()
{
    // The capitals and the trailing space are deliberate: the suffix must come back trimmed and in
    // lower case.
    FileItem item(0, 0, QStringLiteral("/data/Report.CSV "), QString());
    QCOMPARE(item.fileSuffix(), QStringLiteral("csv"));
    QVERIFY(item.isDelimitedText());
    QVERIFY(item.supportsHeader());
    QVERIFY(!item.isExcel());
    // The path keeps its CSV suffix from here on, so the answers below follow the file type that
    // was set and not the name.
    item.setFileType(4);
    QVERIFY(!item.supportsHeader());
    item.setFileType(8);
    QVERIFY(item.isMarkupFormat());
    QVERIFY(item.supportsHeader());
    // A number well above 8 must also count as a markup format with a header.
    item.setFileType(42);
    QVERIFY(item.isMarkupFormat());
    QVERIFY(item.supportsHeader());
}

MIROVANE_TEST_MAIN(TstIONode)
#include "tst_ionode.moc"
