#include "TableRows.h"
#include "testmain.h"
#include "transform/Parameter.h"
#include "transform/Transform.h"
#include "transform/TransformRegistry.h"
#include "transforms/AllTransforms.h"
#include "transforms/TransformTestSupport.h"
#include "transforms/other/UnitTables.h"
#include "transforms/row/ThreadComparison.h"

#include <QSet>

#include <algorithm>

namespace {

// Rows that fall on every side of the small ranges and blocks the tests cut tables into: keys
// with several partners, with none, numbers that do not read, dates and empty cells.
Dataset people()
{
    static const char *const countries[] = {"Aland", "Bergica", "Cordo", " zz ", "aland", ""};
    QStringList lines{"Id,Name,Country,Amount,Joined"};
    for (int i = 0; i < 130; ++i) {
        const QString amount = i % 13 == 5 ? QStringLiteral("x%1").arg(i) : QString::number(i * 7 % 50);
        const QString joined = i > 90 && i % 11 == 3 ? QStringLiteral("soon") : QStringLiteral("2020-0%1-1%2").arg(i % 9 + 1).arg(i % 10);
        lines.append(QStringLiteral("%1,n%2,%3,%4,%5").arg(i).arg(i % 17).arg(QLatin1String(countries[i * 5 % 6]), amount, joined));
    }
    return makeTable(lines);
}

Dataset countries()
{
    return makeTable({"Country,Region,Pop", "Aland,North,10", "Cordo,South,30", "Bergica,East,20",
                      "Cordo,West,31", "Eden,Far,50"});
}

// Option values in their stored form; "@name" stands for the number of the column called name of
// the option's own input, "|" separates the elements of a list.
void applyOptions(Transform &kind, const QStringList &options)
{
    for (const QString &option : options) {
        const int equals = option.indexOf(QLatin1Char('='));
        Parameter *parameter = kind.parameter(option.left(equals));
        QVERIFY2(parameter, qPrintable(option));
        QString text = option.mid(equals + 1);
        text.replace(QLatin1Char('|'), QChar(0x1f));
        if (const DataNode *source = parameter->columnSource()) {
            QStringList names = source->dataset().columnNames();
            std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
            for (const QString &name : qAsConst(names))
                text.replace(QLatin1Char('@') + name, QString::number(source->dataset().columnNames().indexOf(name) + 1));
        }
        parameter->fromString(text, 83);
    }
}

// The people table with its rows made with room for that many more cells.
Dataset people(int room)
{
    Dataset table = people();
    for (int r = 0; r < table.rowCount(); ++r)
        editRow(table, RowIndex(r)).reserve(table.columnCount() + room);
    return table;
}

// A run of the kind on every core, in ranges of a few rows, on tables of its own: the top one
// offered or not, its rows made with room for `room` more cells.
struct TakenRun
{
    RunOutcome outcome;
    bool error = false;
    bool inputTaken = false;
};

TakenRun runOnce(const QString &typeName, const QStringList &options, bool offered, bool clearedAfter = true,
                 int room = 0)
{
    TakenRun run;
    TableNode top(people(room), 1);
    top.setRowRoom(room);
    TableNode bottom(countries(), 2, 50);
    std::unique_ptr<Transform> kind = transformRegistry().create(typeName);
    if (!kind)
        return run;
    QList<DataNode *> inputs{&top};
    if (kind->minInputs() >= 2)
        inputs.append(&bottom);
    kind->createParameters(inputs, false);
    applyOptions(*kind, options);
    top.setDatasetOffered(offered, clearedAfter);
    Dataset result;
    run.outcome = runOnThreads(*kind, inputs, 0, 4, &result);
    run.error = kind->hasError();
    run.inputTaken = !top.dataset().hasRows();
    return run;
}

} // namespace

// A kind given its input's table to change in place makes exactly the result, messages and
// progress it makes from a table it must copy.
class TstTakenInputs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        useScratchSettings(m_folder);
        buildUnitMap();
    }

    void sameResultFromATakenTable_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("takes");
        // Whether the run clears the table once the kind is done, or keeps it to its end.
        QTest::addColumn<bool>("clearedAfter");

        const QStringList byCountry{"Column_1=@Country", "Column_2=@Country"};
        QTest::newRow("join, inner") << "Join" << byCountry << true << true;
        QTest::newRow("join, left") << "Join" << (byCountry + QStringList{"Include_Non_Matching_1=1"}) << true << true;
        QTest::newRow("join, outer")
            << "Join" << (byCountry + QStringList{"Include_Non_Matching_1=1", "Include_Non_Matching_2=1"}) << true << true;
        QTest::newRow("join, any case") << "Join" << (byCountry + QStringList{"Case_Sensitive=0"}) << true << true;
        // The report reads the top table again once the rows are made.
        QTest::newRow("join, detailed report") << "Join" << (byCountry + QStringList{"Detailed_Report=1"}) << false << true;
        QTest::newRow("join by row number") << "Join" << QStringList{"By=Row number"} << true << true;
        // Where the run keeps the table to its end, the join copies its rows: moving each to a
        // wider list costs more than the copy. The kinds whose rows keep their place still take.
        QTest::newRow("join, table kept to the end") << "Join" << byCountry << false << false;
        QTest::newRow("calculate, table kept to the end")
            << "Calculate" << QStringList{"Operation=Length", "Column1=@Name"} << true << false;
        QTest::newRow("join by row number, left")
            << "Join" << QStringList{"By=Row number", "Include_Non_Matching_1=1", "Include_Non_Matching_2=1"} << true << true;

        QTest::newRow("calculate, by a constant")
            << "Calculate" << QStringList{"Operation=%2F Divide", "Column1=@Amount", "Type2=Constant", "Constant2=12"} << true << true;
        QTest::newRow("calculate, two columns, failures")
            << "Calculate" << QStringList{"Operation=%2B Add", "Column1=@Amount", "Column2=@Id"} << true << true;
        QTest::newRow("calculate, dates")
            << "Calculate" << QStringList{"Operation=Year", "Column1=@Joined"} << true << true;
        QTest::newRow("calculate, text")
            << "Calculate" << QStringList{"Operation=Length", "Column1=@Name"} << true << true;

        QTest::newRow("if") << "If" << QStringList{"If=*StartIf*|@Amount|4|20|*EndIf*|big $(Name)|small"} << true << true;
        QTest::newRow("concat") << "Concat" << QStringList{"Columns=@Name|@Country", "Delimiter=%20"} << true << true;
        QTest::newRow("concat, empty kept")
            << "Concat" << QStringList{"Columns=@Country|@Name", "Delimiter=-", "Keep_Empty=1"} << true << true;
        const QStringList lookup{"Top_Lookup_Column=@Country", "Bottom_Lookup_Column=@Country", "Bottom_Value_Column=@Region"};
        QTest::newRow("lookup") << "Lookup" << lookup << true << true;
        QTest::newRow("lookup, all values, no match named")
            << "Lookup" << (lookup + QStringList{"Bottom_Values_Used=All", "Non_Matching_Value=none $(Name)"}) << true << true;
        QTest::newRow("lookup, starts with, any case")
            << "Lookup" << (lookup + QStringList{"Match_Type=Bottom starts with top", "Case_Sensitive=0"}) << true << true;
        QTest::newRow("interpolate")
            << "Interpolate" << QStringList{"Top_Sample_Column=@Amount", "Bottom_Sample_Column=@Pop", "Bottom_Value_Column=@Pop"} << true << true;
        QTest::newRow("interpolate, piecewise")
            << "Interpolate" << QStringList{"Top_Sample_Column=@Amount", "Bottom_Sample_Column=@Pop", "Bottom_Value_Column=@Pop",
                                            "Interpolation_Type=Piecewise"} << true << true;
        QTest::newRow("interpolate, no pairs")
            << "Interpolate" << QStringList{"Top_Sample_Column=@Amount", "Bottom_Sample_Column=@Region", "Bottom_Value_Column=@Pop"}
            << true << true;
        QTest::newRow("compare columns")
            << "Compare_Cols" << QStringList{"Column1=@Amount", "Comparison=>   Greater than", "Column2=@Id"} << true << true;
        QTest::newRow("new column") << "New_Col" << QStringList{"New_Name=flag", "New_Value=1"} << true << true;
        QTest::newRow("pseudonym") << "Pseudonym" << QStringList{"Column=@Name", "Seed=7"} << true << true;
        QTest::newRow("random") << "Random" << QStringList{"Type=Integer", "Seed=42"} << true << true;
        QTest::newRow("row numbers") << "Row_Num" << QStringList{"Every=3"} << true << true;
        QTest::newRow("stats of rows") << "Stats" << QStringList{"Columns=@Amount|@Id", "On=Rows"} << true << true;
        QTest::newRow("stats of columns and rows")
            << "Stats" << QStringList{"Columns=@Amount|@Id", "On=Columns and rows", "Calculation=Median"} << true << true;
        // The row of statistics is added to the taken table's own list of rows.
        QTest::newRow("stats of columns")
            << "Stats" << QStringList{"Columns=@Amount|@Id", "Calculation=Median"} << true << true;
        // The numbers are read before any cell of the taken table changes.
        QTest::newRow("outliers, changed to the thresholds")
            << "Outliers" << QStringList{"Column=@Amount", "Threshold=0.2"} << true << true;
        QTest::newRow("outliers, rows removed, scores added")
            << "Outliers" << QStringList{"Column=@Amount", "Threshold=0.2", "Action=Remove outlier rows", "Add_Scores=1"}
            << true << true;
        QTest::newRow("outliers, value set by deviations")
            << "Outliers" << QStringList{"Column=@Amount", "Score_By=Standard Deviation", "Threshold=0.5", "Action=Set value",
                                         "New_Value=far"} << true << true;
        QTest::newRow("moving average") << "Moving" << QStringList{"Column=@Amount"} << true << true;
        QTest::newRow("moving median")
            << "Moving" << QStringList{"Column=@Amount", "Calculation=Median", "Incomplete=Calculate from available"} << true << true;
        // The totals are worked out before the first total is added to a taken row.
        QTest::newRow("total by country") << "Total" << QStringList{"Column=@Amount", "By=@Country"} << true << true;
        QTest::newRow("total, one running sum") << "Total" << QStringList{"Column=@Amount"} << true << true;
        QTest::newRow("total by name, table kept to the end")
            << "Total" << QStringList{"Column=@Id", "By=@Name"} << true << false;
        // Every top row is read by the rows made of it before it grows into the first of them.
        QTest::newRow("cross") << "Cross" << QStringList{} << true << true;
        QTest::newRow("cross, table kept to the end, no room") << "Cross" << QStringList{} << false << false;
        QTest::newRow("substitute") << "Substitute" << QStringList{"Script=$(Name) of $(Country)"} << true << true;
        QTest::newRow("copy") << "Copy" << QStringList{"Columns=@Name|@Amount", "Copies=2"} << true << true;
        QTest::newRow("split name") << "Split_Name" << QStringList{"Column=@Name"} << true << true;
        QTest::newRow("split at a text") << "Split" << QStringList{"Columns=@Joined", "Delimiter=-"} << true << true;
        QTest::newRow("split at a pattern, alphabetic")
            << "Split" << QStringList{"Columns=@Joined", "Delimiter_Type=Regex delimiter", "Delimiter=[-o]", "Order=Alphabetic"}
            << true << true;
        QTest::newRow("split by lengths")
            << "Split" << QStringList{"Columns=@Joined", "Delimiter_Type=Lengths", "Lengths=4,-1,*,1"} << true << true;
        // Rows without room would move as they grow: copied where the run keeps the table.
        QTest::newRow("split at a text, table kept to the end")
            << "Split" << QStringList{"Columns=@Joined", "Delimiter=-"} << false << false;
        QTest::newRow("split at a text, a fixed count of pieces")
            << "Split" << QStringList{"Columns=@Joined", "Delimiter=-", "Min_New_Cols=2", "Max_New_Cols=2"} << true << true;
        QTest::newRow("split at a look-ahead")
            << "Split" << QStringList{"Columns=@Joined", "Delimiter_Type=Regex delimiter", "Delimiter=-(?=0)"} << true << true;
        // Each cell of the taken table moves to its place among the new rows.
        QTest::newRow("reshape") << "Reshape" << QStringList{"New_Size=3"} << true << true;
        QTest::newRow("reshape, wider, table kept to the end") << "Reshape" << QStringList{"New_Size=7"} << true << false;
        QTest::newRow("split, nothing to split")
            << "Split" << QStringList{"Columns=@Id", "Delimiter=;"} << true << true;
        // Rows whose value gives no piece are left out.
        QTest::newRow("split into rows") << "Split" << QStringList{"Columns=@Country", "Delimiter=a", "Into=Rows"} << true << true;
        QTest::newRow("split into rows, empty pieces kept, padded, reversed")
            << "Split" << QStringList{"Columns=@Country", "Delimiter=a", "Into=Rows", "Keep_Empty=1", "Min_New_Cols=3", "Order=Reverse"}
            << true << true;
        QTest::newRow("split into rows, table kept to the end")
            << "Split" << QStringList{"Columns=@Joined", "Delimiter_Type=Regex delimiter", "Delimiter=-", "Into=Rows"} << true << false;
        QTest::newRow("split name, two parts")
            << "Split_Name" << QStringList{"Column=@Country", "Title=0", "Middle=0", "Suffix=0"} << true << true;
        // The first long row of a row is the row itself, the others take its gathered cells.
        QTest::newRow("gather two columns")
            << "Gather" << QStringList{"Columns=@Joined|@Name", "Key_Column=key", "Value_Column=value"} << true << true;
        QTest::newRow("gather three columns, table kept to the end")
            << "Gather" << QStringList{"Columns=@Id|@Country|@Joined", "Key_Column=key"} << true << false;
        QTest::newRow("gather every column") << "Gather" << QStringList{"Columns=@Id|@Name|@Country|@Amount|@Joined"} << true << true;
        QTest::newRow("gather one column") << "Gather" << QStringList{"Columns=@Amount"} << true << true;
        // That row would move as it grows: copied where the run keeps the table.
        QTest::newRow("gather one column, table kept to the end") << "Gather" << QStringList{"Columns=@Amount"} << false << false;
        // The first piece of a row is the row itself, the others take its cells.
        QTest::newRow("split rows") << "Split_Rows" << QStringList{"Split_Rows=2|2|2|@Name|0|"} << true << true;
        QTest::newRow("split rows, table kept to the end")
            << "Split_Rows" << QStringList{"Split_Rows=2|3|1|@Country|0|"} << true << false;
        // A sort moves the rows of a taken table where they are; with the table kept to the end
        // of the run too, as its rows stay the same lists.
        QTest::newRow("sort") << "Sort" << QStringList{"Columns=@Country|-@Amount"} << true << true;
        QTest::newRow("sort, table kept to the end") << "Sort" << QStringList{"Columns=-@Joined|@Name"} << true << false;
        QTest::newRow("sort, ranked within groups")
            << "Sort" << QStringList{"Columns=@Amount", "Rank_Add=1", "Rank_Types=Dense", "Rank_By=@Country"} << true << true;
        QTest::newRow("sort, rows in order already") << "Sort" << QStringList{"Columns=@Id"} << true << true;

        // A slice keeps the taken table's rows where they are and frees the others; where the run
        // keeps the table to its end it takes it only when most of its rows stay.
        const QStringList toId100{"From_Mode=Start", "To_Mode=Next row where", "To_Column=@Id", "To_Operation==   Equal to",
                                  "To_Value=100"};
        QTest::newRow("slice, keep") << "Slice" << toId100 << true << true;
        QTest::newRow("slice, keep most, table kept to the end") << "Slice" << toId100 << true << false;
        const QStringList cordoToId20{"From_Column=@Country", "From_Operation==   Equal to", "From_Value=Cordo",
                                      "To_Mode=Next row where", "To_Column=@Id", "To_Operation==   Equal to", "To_Value=20"};
        QTest::newRow("slice, keep few") << "Slice" << cordoToId20 << true << true;
        QTest::newRow("slice, keep few, table kept to the end") << "Slice" << cordoToId20 << false << false;
        QTest::newRow("slice, remove") << "Slice" << (cordoToId20 + QStringList{"Keep_Remove=Remove"}) << true << true;
        QTest::newRow("slice, nothing found") << "Slice" << QStringList{"From_Column=@Country", "From_Value=nowhere", "Keep_Remove=Remove"} << false << true;

        QTest::newRow("case") << "Case" << QStringList{"Columns=@Name|@Country", "Case=Upper case"} << true << true;
        QTest::newRow("chop") << "Chop" << QStringList{"Columns=@Joined", "Length=3", "From=End"} << true << true;
        QTest::newRow("date format") << "Date_Format" << QStringList{"Columns=@Joined", "Output=d MMMM yyyy"} << true << true;
        QTest::newRow("decode") << "Decode" << QStringList{"Columns=@Name", "Decode=To Base64 encoding"} << true << true;
        QTest::newRow("extract") << "Extract" << QStringList{"Columns=@Joined", "Length=4"} << true << true;
        QTest::newRow("number base") << "Num_Base" << QStringList{"Columns=@Amount", "From=10"} << true << true;
        QTest::newRow("number format")
            << "Num_Format" << QStringList{"Columns=@Amount", "Precision=2", "Group_Separator=1"} << true << true;
        QTest::newRow("pad") << "Pad" << QStringList{"Columns=@Id"} << true << true;
        QTest::newRow("scale") << "Scale" << QStringList{"Columns=@Amount", "By=Minimum & Maximum"} << true << true;
        QTest::newRow("units")
            << "Units" << QStringList{"Columns=@Amount", "Dimension=Mass", "UnitsFrom4=Pounds", "UnitsTo4=Kilograms"} << true << true;
        QTest::newRow("whitespace") << "Whitespace" << QStringList{"Columns=@Country"} << true << true;
        QTest::newRow("replace, regular expression")
            << "Replace_Multi" << QStringList{"Columns=@Name|@Country", "Replace=2|n(1)|N%5C1"} << true << true;
        QTest::newRow("replace, text, any case")
            << "Replace_Multi" << QStringList{"Columns=@Country", "Replace=0|ALAND|Isle", "Case_Sensitive=0"} << true << true;
        // Terms naming columns read the other cells of a row as they were before the run.
        QTest::newRow("replace, naming a column")
            << "Replace_Multi" << QStringList{"Columns=@Name|@Country", "Replace=0|%24(Country)|here"} << false << true;
        QTest::newRow("hash") << "Hash" << QStringList{"Columns=@Name|@Joined", "Hashing=SHA-256"} << true << true;
        QTest::newRow("hash, none chosen") << "Hash" << QStringList{"Columns=@Name"} << true << true;
        QTest::newRow("insert") << "Insert" << QStringList{"Columns=@Country|@Amount", "Insert=<", "With=End"} << true << true;
        QTest::newRow("insert, naming a column")
            << "Insert" << QStringList{"Columns=@Name|@Country", "Insert=%24(Country)-"} << false << true;
        // The rows read are those of the table before the run, whichever rows were rewritten first.
        QTest::newRow("offset down") << "Offset" << QStringList{"Columns=@Amount|@Country", "Offset_Amount=3"} << true << true;
        QTest::newRow("offset up, wrapped")
            << "Offset" << QStringList{"Columns=@Name", "Offset_Amount=40", "Offset_Direction=Up", "Wraparound=1"} << true << true;
        QTest::newRow("offset down, wrapped, by more than the rows")
            << "Offset" << QStringList{"Columns=@Joined|@Amount", "Offset_Amount=1000", "Wraparound=1"} << true << true;
        QTest::newRow("offset, new value")
            << "Offset" << QStringList{"Columns=@Country", "Offset_Amount=7", "New_Value=none"} << true << true;
    }

    void sameResultFromATakenTable()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, options);
        QFETCH(bool, takes);
        QFETCH(bool, clearedAfter);

        const TakenRun copied = runOnce(kind, options, false);
        const TakenRun taken = runOnce(kind, options, true, clearedAfter);
        QVERIFY(!copied.inputTaken);
        QCOMPARE(taken.inputTaken, takes);
        QVERIFY(!copied.outcome.rows.isEmpty());
        compareOutcomes(taken.outcome, copied.outcome);
        QCOMPARE(taken.error, copied.error);
    }

    // Where the run keeps the top table to its end, the join takes it only when its rows were
    // made with room for the bottom's cells: each then grows where it is, as the last result row
    // made of it. Rows short of room are copied, as are those the detailed report reads again.
    void joinGrowsTopRowsWithRoom_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("room");
        QTest::addColumn<bool>("takes");

        const QStringList byCountry{"Column_1=@Country", "Column_2=@Country"};
        const QStringList left = byCountry + QStringList{"Include_Non_Matching_1=1"};
        QTest::newRow("inner, room for the bottom's cells") << byCountry << 2 << true;
        QTest::newRow("left, room for the bottom's cells") << left << 2 << true;
        QTest::newRow("left, room to spare") << left << 5 << true;
        QTest::newRow("left, one cell short") << left << 1 << false;
        QTest::newRow("outer, room for the bottom's cells")
            << (left + QStringList{"Include_Non_Matching_2=1"}) << 2 << true;
        const QStringList byRow{"By=Row number", "Include_Non_Matching_1=1"};
        QTest::newRow("by row number, room for the bottom's row") << byRow << 3 << true;
        QTest::newRow("by row number, one cell short") << byRow << 2 << false;
        QTest::newRow("detailed report, room to spare")
            << (byCountry + QStringList{"Detailed_Report=1"}) << 5 << false;
    }

    void joinGrowsTopRowsWithRoom()
    {
        QFETCH(QStringList, options);
        QFETCH(int, room);
        QFETCH(bool, takes);

        const TakenRun copied = runOnce(QStringLiteral("Join"), options, false);
        const TakenRun taken = runOnce(QStringLiteral("Join"), options, true, false, room);
        QCOMPARE(taken.inputTaken, takes);
        compareOutcomes(taken.outcome, copied.outcome);
        QCOMPARE(taken.error, copied.error);
    }

    // A taken table's rows stay the result's rows where that costs no move: split into columns,
    // those made with room for every value's pieces (by lengths, or a fixed count of pieces) or
    // the table freed right after; split into rows, each row is the first made of it.
    void splitKeepsTakenRows_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("room");
        QTest::addColumn<bool>("clearedAfter");
        QTest::addColumn<bool>("takes");

        const QStringList byLengths{"Columns=@Joined", "Delimiter_Type=Lengths", "Lengths=4,-1,*"};
        QTest::newRow("lengths, room for the pieces") << byLengths << 2 << false << true;
        QTest::newRow("lengths, one cell short") << byLengths << 1 << false << false;
        QTest::newRow("lengths, no room, freed after") << byLengths << 0 << true << true;
        const QStringList threePieces{"Columns=@Joined", "Delimiter=-", "Min_New_Cols=3", "Max_New_Cols=3"};
        QTest::newRow("three pieces each, room for them") << threePieces << 3 << false << true;
        QTest::newRow("pieces without a fixed count, room to spare")
            << QStringList{"Columns=@Joined", "Delimiter=-"} << 5 << false << false;
        QTest::newRow("into rows, kept to the end")
            << QStringList{"Columns=@Joined", "Delimiter=-", "Into=Rows"} << 0 << false << true;
        // The rows of an empty country give no piece: 130 rows less the 22 of those.
        QTest::newRow("into rows, rows without pieces")
            << QStringList{"Columns=@Country", "Delimiter=a", "Into=Rows"} << 0 << true << true;
    }

    void splitKeepsTakenRows()
    {
        QFETCH(QStringList, options);
        QFETCH(int, room);
        QFETCH(bool, clearedAfter);
        QFETCH(bool, takes);

        compareTakenRun(QStringLiteral("Split"), options, room, clearedAfter, takes);
    }

    // Where the run keeps the top table to its end, the cross takes it only when its rows were
    // made with room for the bottom's cells: each then grows where it is into the first result
    // row made of it. Rows short of room are copied.
    void crossGrowsTopRowsWithRoom_data()
    {
        QTest::addColumn<int>("room");
        QTest::addColumn<bool>("clearedAfter");
        QTest::addColumn<bool>("takes");

        QTest::newRow("room for the bottom's cells") << 3 << false << true;
        QTest::newRow("room to spare") << 6 << false << true;
        QTest::newRow("one cell short") << 2 << false << false;
        QTest::newRow("no room, freed after") << 0 << true << true;
    }

    void crossGrowsTopRowsWithRoom()
    {
        QFETCH(int, room);
        QFETCH(bool, clearedAfter);
        QFETCH(bool, takes);

        compareTakenRun(QStringLiteral("Cross"), QStringList(), room, clearedAfter, takes);
    }

    // Offered its table, a grouping that combines cells makes each group's row of the group's
    // first row where it is, and changes its other cells there: the same result as from a copy.
    // A run that keeps the table to its end keeps its rows as they were read.
    void uniqueMakesGroupRowsOfTakenRows_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("room");
        QTest::addColumn<bool>("clearedAfter");
        QTest::addColumn<bool>("takes");

        // 17 names, 6 countries (5 in any case), 130 ids.
        const QStringList byName{"Column_Options=1|0|7|4|5", "Count=1"};
        QTest::newRow("by name: joined, largest, smallest date, count") << byName << 1 << true << true;
        QTest::newRow("by name, kept to the end") << byName << 1 << false << false;
        const QStringList byId{"Column_Options=0|1|1|4|1", "Count=1"};
        QTest::newRow("by id: every row stays") << byId << 1 << true << true;
        QTest::newRow("by id, kept to the end") << byId << 1 << false << false;
        QTest::newRow("by country in any case: distinct joined, sum, count, no room")
            << QStringList{"Column_Options=1|8|0|3|1", "Case_Sensitive=0", "Count=1"} << 0 << true << true;
        QTest::newRow("by country and name: average, last non-empty")
            << QStringList{"Column_Options=1|0|0|6|10"} << 0 << true << true;
        // Ids ascend, so each group's smallest id is in its first row; its largest amount is in
        // the first row of some groups and in a later row of others.
        QTest::newRow("by name and country: smallest id, largest amount, count")
            << QStringList{"Column_Options=5|0|0|4|1", "Count=1"} << 1 << true << true;
        QTest::newRow("by country alone: sum, count")
            << QStringList{"Column_Options=1|1|0|3|1", "Count=1"} << 1 << true << true;
        QTest::newRow("every other column the first row's")
            << QStringList{"Column_Options=1|0|1|1|1"} << 1 << true << false;
    }

    void uniqueMakesGroupRowsOfTakenRows()
    {
        QFETCH(QStringList, options);
        QFETCH(int, room);
        QFETCH(bool, clearedAfter);
        QFETCH(bool, takes);

        compareTakenRun(QStringLiteral("Unique"), options, room, clearedAfter, takes);
    }

private:
    // The kind's run on a taken table against its run on a copy: the same outcome, and the table
    // taken or not.
    static void compareTakenRun(const QString &kind, const QStringList &options, int room, bool clearedAfter,
                                bool takes)
    {
        const TakenRun copied = runOnce(kind, options, false);
        const TakenRun taken = runOnce(kind, options, true, clearedAfter, room);
        QCOMPARE(taken.inputTaken, takes);
        QVERIFY(!copied.outcome.rows.isEmpty());
        compareOutcomes(taken.outcome, copied.outcome);
        QCOMPARE(taken.error, copied.error);
    }

    QTemporaryDir m_folder;
};

MIROVANE_TEST_GUILESS_MAIN(TstTakenInputs)
#include "tst_takeninputs.moc"
