#include "data/Dataset.h"
#include "data/Parallel.h"
#include "data/TableStorage.h"
#include "document/DocumentWriter.h"
#include "graph/GraphScene.h"
#include "graph/NodeLinks.h"
#include "graph/RunMode.h"
#include "graph/TransformNode.h"
#include "io/DelimitedReader.h"
#include "io/InputNode.h"
#include "io/OutputNode.h"
#include "io/TextSource.h"
#include "settings/FileType.h"
#include "settings/IoOptions.h"
#include "settings/Settings.h"
#include "transform/FilterOperator.h"
#include "transform/MadeWhileRead.h"
#include "transform/Parameter.h"
#include "transform/ParameterValues.h"
#include "transform/Transform.h"
#include "transforms/AllTransforms.h"
#include "transforms/other/UnitTables.h"

#include "app/ExampleDocuments.h"
#include "ThreadLimit.h"
#include "WrittenAheadRuns.h"
#include "TableRows.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>

// A run whose tables nobody looks at afterwards (a console run, a batch run) takes shortcuts: an
// input reads only the columns the items below it say they read, and the last item to read a
// table may take it over and change it in place. Every kind, in the shapes of graph where those
// shortcuts meet, must end such a run exactly as a run whose tables stay to be looked at.

namespace {

// The first table: a header, a quoted field holding the delimiter and one holding a line break,
// empty cells, numbers, dates in two forms, keys repeated and distinct.
const QByteArray kPeople = "id,name,city,date,amount,key\n"
                           "1,Ann,\"Oslo, NO\",2024-01-05,10.5,a\n"
                           "2,Bob,\"Rome\nIT\",2023-12-31,,b\n"
                           "3,,Lima,,7,a\n"
                           "4,dan  smith,Oslo,05/02/2024,-3,c\n"
                           "5,Eve,,2024-02-29,1000,b\n"
                           "6,Ann,Lima,2024-03-01,0,a\n";
// The second table, for kinds that read two: some keys of the first, one of its own, one twice.
const QByteArray kKeys = "key,value,amount\n"
                         "a,alpha,1\n"
                         "b,beta,2\n"
                         "d,delta,4\n"
                         "a,again,5\n";

// Where the kind under test stands.
enum Shape
{
    Alone,       // input -> kind
    ThenRemove,  // input -> kind -> Remove (a few columns kept)
    KeepNew,     // input -> kind -> Remove keeping the first column and those after the input's
    ThenUnique,  // input -> kind -> Unique
    ThenSort,    // input -> kind -> Sort -> Remove, so that the sort hands on what is used
    FirstOfTwo,  // input -> kind, and input -> Case beside it (run after the kind)
    SecondOfTwo, // input -> Case, and input -> kind beside it (run after Case)
    ThenTaker,   // input -> kind -> Pad, which rewrites a taken table in place
    AfterTaker,  // input -> Whitespace, which rewrites in place -> kind
    SharedTaker, // input -> Whitespace -> kind, and Whitespace -> Pad beside it (run after the kind)
    ThenAdder,   // input -> kind -> Calculate, which adds a column in place
    AfterAdder,  // input -> New_Col, which adds a column in place -> kind
    BottomFirst, // the second input left of the first, so that a run reads it first
    ShapeCount
};

const char *const kShapeNames[] = {"alone",
                                   "then Remove",
                                   "then Remove of new columns",
                                   "then Unique",
                                   "then Sort",
                                   "first of two",
                                   "second of two",
                                   "then a taker",
                                   "after a taker",
                                   "sharing a taker's table",
                                   "then an adder",
                                   "after an adder",
                                   "bottom read first"};

// What a run leaves to be seen: every item's status and messages, and the tables of the items
// nothing is below (the ones that no run lets go).
struct RunResult
{
    QStringList messages;
    QList<QStringList> tables;
};

// A table as lines of cells, header first. Identifiers made at random differ from run to run
// whatever the run: only their place is compared.
QStringList rowsOf(const Dataset &data)
{
    static const QRegularExpression randomId(QStringLiteral("\\{[0-9a-f]{8}-[0-9a-f-]{27}\\}"));
    QStringList rows;
    rows.append(data.hasHeader() ? data.header().join(QLatin1Char('|')) : QStringLiteral("<no header>"));
    for (int r = 0; r < data.rowCount(); ++r)
        rows.append(rowTexts(data, RowIndex(r)).join(QLatin1Char('|')).replace(randomId, QStringLiteral("<id>")));
    return rows;
}

RunResult runScene(GraphScene &scene, Run kind)
{
    scene.setTablesUnseenAfterRun(kind == Console);
    scene.run(kind == Batch ? RunBatch : RunEverything, true);
    RunResult result;
    QList<Node *> nodes = scene.nodes();
    std::sort(nodes.begin(), nodes.end(), [](const Node *a, const Node *b) { return a->id() < b->id(); });
    for (const Node *node : nodes) {
        result.messages.append(
            QStringLiteral("%1 status %2").arg(node->displayName()).arg(int(node->status())));
        result.messages.append(node->warningsText(false, QStringLiteral("warning: ")));
        result.messages.append(node->infoText(false));
        if (node->type() == Node::TransformType)
            result.messages.append(static_cast<const TransformNode *>(node)->transform()->resultMessage());
        if (outputsOf(node, false).isEmpty() && node->type() != Node::NoteType)
            result.tables.append(rowsOf(node->dataset()));
    }
    return result;
}

// The options of a kind as documents store them, with every option that names one column given
// `column` and every option naming several given `columns`; the texts wait until the input is read.
Options columnOptions(const Transform &prototype, const QString &column, const QString &columns)
{
    std::unique_ptr<Transform> made = prototype.clone();
    made->createParameters({}, false);
    Options options;
    for (const Parameter *parameter : made->parameters()) {
        switch (parameter->kind()) {
        case ParameterKind::Column:
            options.append({parameter->name(), column});
            break;
        case ParameterKind::Columns:
        case ParameterKind::ColumnsToKeep:
            options.append({parameter->name(), columns});
            break;
        default:
            break;
        }
    }
    return options;
}

// Option sets of the kinds with modes, as a user would pick them, on the people table (columns
// 1 id, 2 name, 3 city, 4 date, 5 amount, 6 key) and, for a second input, the keys table
// (1 key, 2 value, 3 amount).
QHash<QString, QList<QPair<QString, Options>>> optionSetsUsersPick()
{
    auto set = [](const char *name, const Options &options) {
        return qMakePair(QString::fromLatin1(name), options);
    };
    auto o = [](const char *key, const char *value) {
        return qMakePair(QString::fromLatin1(key), QString::fromLatin1(value));
    };
    QHash<QString, QList<QPair<QString, Options>>> modes;
    modes[QStringLiteral("Join")] = {
        set("by key", {o("By", "Key"), o("Column_1", "6"), o("Column_2", "1")}),
        set("by key, all rows", {o("By", "Key"), o("Column_1", "6"), o("Column_2", "1"),
                                 o("Include_Non_Matching_1", "1"), o("Include_Non_Matching_2", "1")}),
        set("by row numbers", {o("By", "Row%20numbers")}),
    };
    modes[QStringLiteral("Lookup")] = {
        set("keys",
            {o("Top_Lookup_Column", "6"), o("Bottom_Lookup_Column", "1"), o("Bottom_Value_Column", "2")}),
        set("all values",
            {o("Top_Lookup_Column", "6"), o("Bottom_Lookup_Column", "1"), o("Bottom_Value_Column", "3"),
             o("Bottom_Values_Used", "All"), o("Non_Matching_Value", "none")}),
    };
    modes[QStringLiteral("Interpolate")] = {
        set("amounts",
            {o("Top_Sample_Column", "5"), o("Bottom_Sample_Column", "3"), o("Bottom_Value_Column", "2")}),
    };
    const Options keyed{o("Column_1", "6"), o("Column_2", "1")};
    modes[QStringLiteral("Intersect")] = {set("keys", keyed)};
    modes[QStringLiteral("Subtract")] = {set("keys", keyed)};
    modes[QStringLiteral("Difference")] = {
        set("keys",
            {o("By", "Key"), o("Top_Key_Column", "6"), o("Bottom_Key_Column", "1"), o("Sort_by_Key", "1")}),
    };
    modes[QStringLiteral("Calculate")] = {
        set("column plus constant", {o("Column1", "5"), o("Type2", "Constant"), o("Constant2", "2")}),
        set("two columns", {o("Operation", "%2A%20Multiply"), o("Column1", "5"), o("Column2", "1")}),
    };
    modes[QStringLiteral("Compare_Cols")] = {set("two columns", {o("Column1", "1"), o("Column2", "5")})};
    modes[QStringLiteral("New_Col")] = {set("named", {o("New_Name", "flag"), o("New_Value", "x")})};
    modes[QStringLiteral("Stats")] = {
        set("on rows", {o("Columns", "5^1"), o("On", "Rows")}),
        set("average of columns", {o("Columns", "5^1"), o("Calculation", "Average")}),
    };
    modes[QStringLiteral("Moving")] = {
        set("sum of two", {o("Column", "5"), o("Calculation", "Sum"), o("Interval", "2")}),
    };
    modes[QStringLiteral("Substitute")] = {
        set("two columns", {o("Script", "%24%28name%29%20in%20%24%28city%29")}),
    };
    modes[QStringLiteral("Case")] = {set("upper", {o("Columns", "2^3"), o("Case", "Upper%20case")})};
    modes[QStringLiteral("Chop")] = {set("end", {o("Columns", "2^6"), o("From", "End"), o("Length", "2")})};
    modes[QStringLiteral("Date_Format")] = {
        set("iso dates", {o("Columns", "4"), o("Input", "yyyy-MM-dd"), o("Output", "dd.MM.yyyy")}),
    };
    modes[QStringLiteral("Num_Format")] = {set("one place", {o("Columns", "5"), o("Precision", "1")})};
    modes[QStringLiteral("Num_Base")] = {
        set("decimal", {o("Columns", "1^5"), o("From", "10"), o("To", "2")})};
    modes[QStringLiteral("Extract")] = {
        set("end", {o("Columns", "2^3"), o("Length", "3"), o("From", "End")}),
    };
    modes[QStringLiteral("Unique")] = {
        set("grouped and counted", {o("Column_Options", "1^1^1^0^6"), o("Count", "1")}),
    };
    modes[QStringLiteral("Remove")] = {set("two kept", {o("Columns", "2^5")})};
    modes[QStringLiteral("Sort")] = {set("descending", {o("Columns", "-2")}),
                                     set("numbers", {o("Columns", "5")})};
    modes[QStringLiteral("Rename_Cols")] = {
        set("one renamed", {o("RenameColumns", "*NORENAME*^*NORENAME*^town")}),
    };
    modes[QStringLiteral("Pivot")] = {
        set("by key and city", {o("Rows", "6"), o("Columns", "3"), o("Sum", "5")})};
    modes[QStringLiteral("Count")] = {set("city", {o("Column", "3"), o("Drilldown", "1")})};
    modes[QStringLiteral("Filter")] = {
        set("a term", {o("Columns", "1^0^5^0^1")}),
        set("a term naming a column", {o("Columns", "0^0^4^0^%24%28city%29")}),
        set("any column", {o("Columns", "1^0^9^0^Bob")}),
    };
    return modes;
}

// For a Filter alone below its input: numbers, texts in both cases, dates, an empty name, a value
// that only the full cleaning trims (a no-break space), non-ASCII texts, quoted values with a
// delimiter, a line break and doubled quotes, rows of five and of seven values, an empty row of
// delimiters and an empty line, a name equal to its city. The header fails most tests a row can
// fail.
const QByteArray kFiltered = "id,name,city,age,joined,note\n"
                             "1,Ann,Oslo,41,2024-01-05,x\n"
                             "2,bob,Sala,39,2023-12-31,\n"
                             "3,,Stockholm,52,,\"two\nlines\"\n"
                             "4,Sue,san jose,40,05/02/2024,y\n"
                             "5,Eve,,61,2024-02-29,z\n"
                             "6,Sam, Seoul ,45.5,2024-03-01\n"
                             "7,Tom,Sofia,abc,2024-03-02,w,extra\n"
                             ",,,,,\n"
                             "\n"
                             "8,Ola,\"S, quoted\",70,2024-03-03,v\n"
                             "9,Ida,SALA,1e2,2024-03-04,\"say \"\"hi\"\"\"\n"
                             "10,\xc3\x85sa,\xc3\x9ast\xc3\xad,44,2024-03-05,\xc3\xbc\n"
                             "11,Liv,\xc2\xa0Sion,48,2024-03-06,u\n"
                             "12,Sala,Sala,42,2024-03-07,t\n";

// Dates in one form, and a value that is none: the column as a whole has no date format, the
// rows after the first two have one.
const QByteArray kDates = "id,when\n"
                          "1,-\n"
                          "2,2/1/2024\n"
                          "3,15/03/2024\n"
                          "4,05/02/2024\n";

// The same mix over thousands of rows, to be read in blocks on several threads.
QByteArray manyFilteredRows()
{
    static const char *const names[] = {"Ann", "bob", "", "Sue", "\xc3\x85sa"};
    static const char *const cities[] = {"Oslo", "Sala", "\"S, quoted\"", " Seoul ", "\"Sofia\nBG\"", "SALA",
                                         "\"So \"\"called\"\"\""};
    QByteArray text = "id,name,city,age,joined,note\n";
    for (int i = 0; i < 3000; ++i) {
        text += QByteArray::number(i) + ',' + names[i % 5] + ',' + cities[i % 7] + ',';
        text += i % 17 == 0 ? QByteArray("abc") : QByteArray::number(20 + i % 50);
        text += ",2024-03-" + QByteArray::number(1 + i % 28);
        if (i % 37 != 0)
            text += i % 41 == 0 ? ",x,extra" : (i % 3 == 0 ? ",\"say \"\"hi\"\"\"" : ",x");
        text += '\n';
        if (i % 53 == 0)
            text += i % 2 == 0 ? ",,,,,\n" : "\n";
    }
    return text;
}

// A Filter's terms as a document stores them: keep (or remove), any (or all) of them, then
// column number, operator and text of each.
struct Term
{
    int column;
    FilterOperator op;
    const char *text;
};

Options filterOptions(bool keep, bool any, const QList<Term> &terms, bool caseSensitive = true,
                      bool disabled = false)
{
    QStringList elements{keep ? QStringLiteral("1") : QStringLiteral("0"),
                         any ? QStringLiteral("1") : QStringLiteral("0")};
    for (const Term &term : terms) {
        elements << QString::number(term.column) << QString::number(int(term.op))
                 << ParameterText::encode(QString::fromUtf8(term.text));
    }
    return {{QStringLiteral("Columns"), elements.join(QLatin1Char('^'))},
            {QStringLiteral("Case_Sensitive"), caseSensitive ? QStringLiteral("1") : QStringLiteral("0")},
            {QStringLiteral("Disable"), disabled ? QStringLiteral("1") : QStringLiteral("0")}};
}

// An If's branches as a document stores them: each branch's tests (column number, 0 for any, operator
// and text) and its result, then the ELSE text.
struct Branch
{
    QList<Term> tests;
    const char *result;
};

Options ifOptions(const char *name, const QList<Branch> &branches, const char *elseText, bool caseSensitive = true)
{
    QStringList elements;
    for (const Branch &branch : branches) {
        elements << QStringLiteral("*StartIf*");
        for (const Term &test : branch.tests) {
            elements << QString::number(test.column) << QString::number(int(test.op))
                     << ParameterText::encode(QString::fromUtf8(test.text));
        }
        elements << QStringLiteral("*EndIf*") << ParameterText::encode(QString::fromUtf8(branch.result));
    }
    elements << ParameterText::encode(QString::fromUtf8(elseText));
    return {{QStringLiteral("New_Name"), ParameterText::encode(QString::fromUtf8(name))},
            {QStringLiteral("If"), elements.join(QChar(0x1F))},
            {QStringLiteral("Case_Sensitive"), caseSensitive ? QStringLiteral("1") : QStringLiteral("0")}};
}

// A Verify rule as a document stores it: kind, value, severity (0 information, 1 warning, 2 error).
struct Rule
{
    int kind;
    const char *value;
    int severity;
};

// The rules of a column: its number, type (4: Date) and rules.
struct RuleColumn
{
    int column;
    int type;
    QList<Rule> rules;
};

// A Verify's options as a document stores them: its enabled dataset rules, the columns' rules, and
// which rows it keeps (0 every row, 1 those with, 2 all but those with: no fail, information,
// warning, error fails).
Options verifyOptions(const QList<Rule> &datasetRules, const QList<RuleColumn> &columns, int filter = 0,
                      const char *groups = "1111")
{
    auto record = [](QStringList &elements, const Rule &rule) {
        elements << QStringLiteral("4") << QString::number(rule.kind) << QString::fromUtf8(rule.value)
                 << QString::number(rule.severity) << QStringLiteral("1");
    };
    QStringList elements{QString::number(datasetRules.size())};
    for (const Rule &rule : datasetRules)
        record(elements, rule);
    for (const RuleColumn &column : columns) {
        elements << QString::number(column.column) << QString::number(column.type)
                 << QString::number(column.rules.size());
        for (const Rule &rule : column.rules)
            record(elements, rule);
    }
    QStringList encoded;
    for (const QString &element : qAsConst(elements))
        encoded << ParameterText::encode(element);
    static const char *const filters[] = {"Keep all rows", "Keep rows with:", "Remove rows with:"};
    auto box = [&](const char *key, int at) {
        return qMakePair(QString::fromLatin1(key), QString(QLatin1Char(groups[at])));
    };
    return {{QStringLiteral("Rules"), encoded.join(QChar(0x1F))},
            {QStringLiteral("Keep_Remove_rows"), ParameterText::encode(QString::fromLatin1(filters[filter]))},
            box("No_Fail", 0), box("No_Info", 1), box("No_Warning", 2), box("No_Error", 3)};
}

// How the input of the filtered table reads it.
enum InputSetup
{
    Usual = 0,
    NoHeader = 1,
    GuessedHeader = 2,
    EmptyRowsKept = 4,
    NotTrimmed = 8,
    Latin1 = 16, // decoded to UTF-16 before it is parsed
    EmptyColumnsIgnored = 32,
    RowsCounted = 64, // a last row of meta information holding the count of rows
    SkippedRows = 128 // the first rows of the text skipped
};

// A delimited input of the people table, reading it as setup says, placed on the scene.
InputNode *addSetUpInput(GraphScene &scene, const QString &path, int setup)
{
    InputNode::setAutoRunAtCreation((setup & GuessedHeader) != 0);
    auto *input = new InputNode(int(FileType::DelimitedText), path, QString(), QStringLiteral("people"));
    InputNode::setAutoRunAtCreation(false);
    if ((setup & GuessedHeader) == 0)
        input->setHeader((setup & NoHeader) == 0);
    input->setIgnoreEmptyRows((setup & EmptyRowsKept) == 0);
    input->setTrimWhitespace((setup & NotTrimmed) == 0);
    if (setup & SkippedRows)
        input->setIgnoredRows(2);
    if (setup & Latin1)
        input->setEncoding(QStringLiteral("ISO-8859-1"));
    input->setIgnoreEmptyCols((setup & EmptyColumnsIgnored) != 0);
    if (setup & RowsCounted)
        input->setMetaInfo(int(MetaInfoPlacement::AtEnd), QStringLiteral("$(DataRows)"), QString());
    scene.addNode(input);
    return input;
}

// The shapes of the thousands of rows an output writes while its input reads them in blocks.
enum WrittenRows
{
    Even = 0,
    ShortStretches = 1, // stretches of rows a value short, whole blocks of them
    WideLate = 2,       // one row a value wider, far down: after rows were written
    WideEarly = 4,      // one row a value wider among the first
    EmptyRows = 8,      // rows of empty values and empty lines
    LongFirstRow = 16,  // a header longer than a block, which is then a block of its own
    EmptyStart = 32,    // a first block of empty lines only
    NumbersFirst = 64,  // a first row of numbers, which a guess takes for no header
    SameWidths = 128,   // every row as wide as the first, the first row having empty names
    LongRowLate = 256,  // far down, a row longer than sixteen blocks: the rest is read on one thread
    WideLongRow = 512,  // that row a value wider too
    LateNotes = 1024,   // the first few hundred rows without a note
    Fractions = 2048    // amounts with fractions, of every size, whose sums depend on their order
};

QByteArray writtenRows(int shape)
{
    static const char *const names[] = {"Ann", "bob", "", "Sue", "\xc3\x85sa", "\xe6\x9d\xb1 \xf0\x9f\x99\x82"};
    static const char *const cities[] = {"Oslo", "\"S, quoted\"", "\"Sofia\nBG\"", "\"So \"\"called\"\"\"", " Seoul ",
                                         "Rome;IT", "\"tab\there\""};
    QByteArray text;
    if (shape & EmptyStart)
        text += QByteArray(600, '\n');
    if (shape & NumbersFirst)
        text += "1,2,3,4,5,6\n";
    else if (shape & LongFirstRow)
        text += "id,name,city,amount,when," + QByteArray(700, 'n') + "\n";
    else if (shape & SameWidths)
        text += "id,,city,amount,,note\n";
    else
        text += "id,name,city,amount,when,note\n";
    bool longRow = false;
    const int rows = (shape & (LongRowLate | WideLongRow)) ? 40000 : 3000;
    for (int i = 0; i < rows; ++i) {
        text += QByteArray::number(i) + ',' + names[i % 6] + ',' + cities[i % 7] + ',';
        static const char *const fractions[] = {"0.1", "-2.75", "1e15", "0.3", "4503599627370497", "12345678.9",
                                                "-0.1", "1e-7"};
        text += i % 17 == 0         ? QByteArray("abc")
                : shape & Fractions ? QByteArray(fractions[i % 8])
                                    : QByteArray::number(20 + i % 50);
        text += ",2024-03-" + QByteArray::number(1 + i % 28);
        if ((shape & LateNotes) && i < 300)
            text += ",";
        else if (!(shape & ShortStretches) || (i / 400) % 2 == 0)
            text += i % 3 == 0 ? ",\"say \"\"hi\"\"\"" : ",x";
        if (((shape & WideLate) && i == 2500) || ((shape & WideEarly) && i == 2))
            text += ",extra";
        // Past the first piece the text is read in, which is cut into blocks as a whole.
        if ((shape & (LongRowLate | WideLongRow)) && !longRow && text.size() > TextSource::chunkBytes + 1000) {
            text += (shape & WideLongRow) ? ",long," + QByteArray(20000, 'l') : QByteArray(20000, 'l');
            longRow = true;
        }
        text += '\n';
        if ((shape & EmptyRows) && i % 53 == 0)
            text += i % 2 == 0 ? ",,,,,\n" : "\n";
    }
    return text;
}

// A table for one of a stack's inputs: columns of the people rows (0 id, 1 name, 2 city, 3 amount
// with fractions, 4 when, 5 note, 6 region) in the order given, under the names given (no header
// line where there are none), `rows` rows numbered from `first`; one row a value wider far down
// where wideLate.
QByteArray stackedTable(const QList<int> &columns, const QStringList &names, int rows, int first,
                        bool wideLate = false)
{
    static const char *const people[] = {"Ann", "bob", "", "Sue", "\xc3\x85sa", "ANN"};
    static const char *const cities[] = {"Oslo", "\"S, quoted\"", "\"Sofia\nBG\"", "oslo", " Seoul ", "Rome;IT", "Lima"};
    static const char *const fractions[] = {"0.1", "-2.75", "1e15", "0.3", "4503599627370497", "12345678.9",
                                            "-0.1", "1e-7"};
    QByteArray text;
    if (!names.isEmpty())
        text += names.join(QLatin1Char(',')).toUtf8() + '\n';
    for (int i = 0; i < rows; ++i) {
        const int n = first + i;
        QByteArrayList cells;
        for (int column : columns) {
            switch (column) {
            case 0: cells << QByteArray::number(n); break;
            case 1: cells << people[n % 6]; break;
            case 2: cells << cities[(n / 3) % 7]; break;
            case 3: cells << (n % 17 == 0 ? QByteArray("abc") : QByteArray(fractions[n % 8])); break;
            case 4: cells << "2024-03-" + QByteArray::number(1 + n % 28); break;
            case 5: cells << (n % 3 == 0 ? QByteArray("\"say \"\"hi\"\"\"") : QByteArray("x")); break;
            default: cells << "r" + QByteArray::number(n % 5); break;
            }
        }
        text += cells.join(',');
        if (wideLate && i == rows - 100)
            text += ",extra";
        text += '\n';
    }
    return text;
}

// A date as d/M/yyyy writes it, or with leading zeros (which read as the same date).
QByteArray dayFirst(int day, int month, int year, bool zeros = false)
{
    auto part = [zeros](int number) { return (zeros && number < 10 ? "0" : "") + QByteArray::number(number); };
    return part(day) + '/' + part(month) + '/' + QByteArray::number(year);
}

// A table for the cells a grouping keeps of a column, `rows` rows numbered from `first` (a header
// where header): 0 id; 1 key, in two cases, with a group of empty cells (e) and one of texts (f);
// 2 amount, numbers that tie written otherwise ("10", "1e1", "10.0"; "-0", "0"), texts, empty
// cells; 3 when, dates day first, equal ones with and without leading zeros, an invalid date and a
// text only past the rows that type the column; 4 note, now and then empty; 5 sparse, dates that
// only M/d/yyyy reads, the first at row 407 (so that many blocks are grouped before the column is
// typed), one that M/d/yyyy does not read far down; 6 few, ten dates year first (typed by every
// cell); 7 numbers first, dates after the rows that type it; 8 dates first, numbers after.
QByteArray extremesTable(int rows, int first = 0, bool header = true)
{
    static const char *const keys[] = {"a", "A", "b", "B", "c", "e", "a", "f"};
    static const char *const amounts[] = {"1.0", "1", "10.0", "-0", "0", "1e1", "abc", "", "10", "-3.5", "-3.50", " 2"};
    QByteArray text;
    if (header)
        text += "id,key,amount,when,note,sparse,few,numbers first,dates first\n";
    for (int i = 0; i < rows; ++i) {
        const int n = first + i;
        const bool emptyGroup = n % 8 == 5;
        QByteArrayList cells{QByteArray::number(n), keys[n % 8]};
        cells << (emptyGroup ? QByteArray() : n % 8 == 7 ? QByteArray("n/a") : QByteArray(amounts[(n * 5 + n / 8) % 12]));
        QByteArray when;
        if (!emptyGroup && n % 11 != 0)
            when = dayFirst(1 + n * 7 % 28, 1 + n * 3 % 12, 2020 + n % 5, n % 9 == 0);
        if (!when.isEmpty() && n > 200 && n % 13 == 0)
            when = n % 2 ? "31/2/2024" : "soon";
        cells << when << (n % 4 == 0 ? QByteArray() : "n" + QByteArray::number(n % 5));
        QByteArray sparse;
        if (n >= 400 && n % 37 == 0)
            sparse = QByteArray::number(1 + n % 12) + '/' + QByteArray::number(13 + n % 15) + "/2024";
        else if (n >= 2600 && n % 41 == 0)
            sparse = "25/12/2024";
        cells << sparse;
        cells << (n % 300 == 150 ? "202" + QByteArray::number(n % 7) + '-' + QByteArray::number(1 + n % 12) + '-'
                                       + QByteArray::number(1 + n % 28)
                                 : QByteArray());
        cells << (n < 150 ? QByteArray::number(n * 3 % 17) : n % 5 == 0 ? QByteArray("12") : dayFirst(3, 4, 2024));
        cells << (n < 150 ? dayFirst(1 + n % 28, 1 + n % 12, 2023) : QByteArray::number(n % 999));
        text += cells.join(',') + '\n';
    }
    return text;
}

// Where a stack's input stands, beside its InputSetup: left of the others, so that a run reads it
// first; read by a transform besides the stack.
enum StackedInputSetup
{
    StackReadFirst = 1 << 12,
    StackAlsoRead = 1 << 13
};

// How the output of the written rows writes them.
enum OutputSetup
{
    AsUsual = 0,
    QuotedAlways = 1,
    QuotedNever = 2, // delimiters and line breaks in values replaced, and a warning
    CrLf = 4,
    WithBom = 8,
    NoHeaderWritten = 16,
    Semicolons = 32,
    Latin1Out = 64,
    Appended = 128,
    NewFile = 256,
    NewFileThere = 512, // the file is there already: nothing is written
    Disabled = 1024,
    OneFilePerValue = 2048,
    Placeholder = 4096, // the path names the input's alias
    AlsoTransformed = 8192, // the input read by a transform too
    NoFolder = 16384, // the folder of the file is missing
    StepReadTwice = 32768 // the first of the transforms above the output read by another too
};

// How the join of the written rows joins them to the small table of keys.
enum JoinSetup
{
    JoinedByName = 0,
    AnyCase = 1,
    ByNote = 2,          // by the last column, which short rows lack
    KeyPastRows = 4,     // by a column no row has
    BottomNoHeader = 8,  // the keys without a header
    BottomLeft = 16,     // the keys left of the top: read first by every run
    KeepTop = 32,
    KeepBottom = 64,
    Detailed = 128,
    ByRowNumber = 256,
    BottomRewritten = 512 // an output read between the two inputs writes the keys' file
};

// The steps of chains of kinds that make each row of one row, on the written rows (1 id, 2 name,
// 3 city, 4 amount, 5 when, 6 note) and, for a lookup, the keys (1 key, 2 city, 3 more): the kind
// and its options as a document stores them.
QPair<QString, Options> chainStep(const QString &step)
{
    auto o = [](const char *key, const char *value) {
        return qMakePair(QString::fromLatin1(key), QString::fromLatin1(value));
    };
    const QString calculate = QStringLiteral("Calculate");
    const QString concat = QStringLiteral("Concat");
    const QString lookup = QStringLiteral("Lookup");
    const Options keyed{o("Top_Lookup_Column", "2"), o("Bottom_Lookup_Column", "1"), o("Bottom_Value_Column", "2")};
    const QString replace = QStringLiteral("Replace_Multi");
    // Replace terms as a document stores them: match type, find and replace text of each.
    auto terms = [](std::initializer_list<const char *> texts) {
        QStringList elements;
        for (const char *text : texts)
            elements << ParameterText::encode(QString::fromUtf8(text));
        return qMakePair(QStringLiteral("Replace"), elements.join(QChar(0x1F)));
    };
    // An option whose text is encoded as a document stores it.
    auto e = [](const char *key, const char *text) {
        return qMakePair(QString::fromLatin1(key), ParameterText::encode(QString::fromUtf8(text)));
    };
    static const QHash<QString, QPair<QString, Options>> steps{
        {QStringLiteral("replace vowels"),
         {replace, {o("Columns", "2^3"), terms({"2", "([aeiou])", "<\\1>"}), o("Case_Sensitive", "0")}}},
        {QStringLiteral("replace texts"),
         {replace, {o("Columns", "3^2^3^6"),
                    terms({"0", "o", "0", "1", "bob", "Bob", "5", "", "#", "10", "", "_", "2", "^S", "s", "6", "", "!"})}}},
        {QStringLiteral("replace empty names"), {replace, {o("Columns", "2"), terms({"3", "", "nobody", "0", "A", "a"})}}},
        {QStringLiteral("replace nothing"), {replace, {o("Columns", "2^3"), terms({"0", "Ann", "Ann", "2", "", "x"})}}},
        {QStringLiteral("replace past the rows"), {replace, {o("Columns", "9"), terms({"0", "a", "b"})}}},
        {QStringLiteral("replace by an invalid pattern"), {replace, {o("Columns", "3"), terms({"2", "(", "x", "0", "S", "z"})}}},
        {QStringLiteral("replace the new column"), {replace, {o("Columns", "7"), terms({"2", "\\.[0-9]+", ""})}}},
        {QStringLiteral("upper case"), {QStringLiteral("Case"), {o("Columns", "2^3"), o("Case", "Upper%20case")}}},
        {QStringLiteral("title case"), {QStringLiteral("Case"), {o("Columns", "7^2"), o("Case", "Title%20case")}}},
        {QStringLiteral("tidy"), {QStringLiteral("Whitespace"), {o("Columns", "3^2")}}},
        {QStringLiteral("tidy only tabs"),
         {QStringLiteral("Whitespace"), {o("Columns", "3"), o("Trim", "0"), o("Line_Feed", "0"), o("Consecutive_Spaces", "0")}}},
        {QStringLiteral("new flag"), {QStringLiteral("New_Col"), {o("New_Name", "flag"), o("New_Value", "x")}}},
        {QStringLiteral("new unnamed"), {QStringLiteral("New_Col"), {o("New_Name", ""), o("New_Value", "y, z")}}},
        {QStringLiteral("keep some"), {QStringLiteral("Remove"), {o("Columns", "1^3^4^5")}}},
        {QStringLiteral("keep all"), {QStringLiteral("Remove"), {o("Columns", "6^5^4^3^2^1^6")}}},
        {QStringLiteral("reorder"), {QStringLiteral("Reorder"), {o("Columns", "3^1^3")}}},
        {QStringLiteral("reorder nothing"), {QStringLiteral("Reorder"), {o("Columns", "1^2")}}},
        // Made otherwise.
        {QStringLiteral("replace naming a column"), {replace, {o("Columns", "3"), terms({"0", "o", "$(name)"})}}},
        {QStringLiteral("divide"), {calculate, {o("Operation", "%2F%20Divide"), o("Column1", "4"), o("Column2", "1")}}},
        {QStringLiteral("plus two"), {calculate, {o("Column1", "4"), o("Type2", "Constant"), o("Constant2", "2")}}},
        {QStringLiteral("next day"), {calculate, {o("Operation", "Increment"), o("Column1", "5")}}},
        {QStringLiteral("length unnamed"),
         {calculate, {o("Operation", "Length"), o("Column1", "6"), o("Auto_New_Name", "0"), o("New_Name", "")}}},
        {QStringLiteral("length of the last"), {calculate, {o("Operation", "Length"), o("Column1", "8")}}},
        {QStringLiteral("concat"), {concat, {o("Columns", "3^2"), o("Delimiter", "%20")}}},
        {QStringLiteral("concat kept empty"),
         {concat, {o("Columns", "6^2^9"), o("Delimiter", "-"), o("Keep_Empty", "1"), o("Auto_New_Name", "0"),
                   o("New_Name", "joined")}}},
        {QStringLiteral("concat made"), {concat, {o("Columns", "7^8")}}},
        {QStringLiteral("lookup"), {lookup, keyed}},
        {QStringLiteral("lookup any case"),
         {lookup, keyed + Options{o("Case_Sensitive", "0"), o("Bottom_Values_Used", "All"), o("Delim", "%3B"),
                                  o("Non_Matching_Value", "none"), o("Auto_New_Name", "0"), o("New_Name", "found")}}},
        {QStringLiteral("lookup unchanged"), {lookup, keyed + Options{o("If_No_Match", "Leave%20unchanged")}}},
        {QStringLiteral("lookup city"),
         {lookup, {o("Top_Lookup_Column", "3"), o("Bottom_Lookup_Column", "2"), o("Bottom_Value_Column", "3"),
                   o("Bottom_Values_Used", "All"), o("Empty_Values", "1")}}},
        // Made otherwise.
        {QStringLiteral("lookup fuzzy"), {lookup, keyed + Options{o("Match_Type", "Fuzzy")}}},
        {QStringLiteral("lookup naming the row"), {lookup, keyed + Options{o("Non_Matching_Value", "%24%28id%29")}}},
        {QStringLiteral("divide past the rows"), {calculate, {o("Operation", "%2F%20Divide"), o("Column1", "9"), o("Column2", "1")}}},
        {QStringLiteral("concat past the rows"), {concat, {o("Columns", "9^10")}}},
        {QStringLiteral("next day of notes"), {calculate, {o("Operation", "Increment"), o("Column1", "6")}}},
        {QStringLiteral("sort"), {QStringLiteral("Sort"), {o("Columns", "-2")}}},
        // Kinds that rewrite cells, add columns, rename or leave rows out, each of a row alone.
        {QStringLiteral("pad"), {QStringLiteral("Pad"), {o("Columns", "1^4"), o("Length", "6")}}},
        {QStringLiteral("pad nothing"), {QStringLiteral("Pad"), {o("Columns", "2"), o("Length", "0")}}},
        {QStringLiteral("chop ends"), {QStringLiteral("Chop"), {o("Columns", "2^3"), o("From", "End"), o("Length", "2")}}},
        // Cuts the smiley of a name in two: half of its pair of surrogates stays.
        {QStringLiteral("chop a unit"), {QStringLiteral("Chop"), {o("Columns", "2"), o("From", "End"), o("Length", "1")}}},
        {QStringLiteral("extract ends"),
         {QStringLiteral("Extract"), {o("Columns", "3"), o("Length", "3"), o("From", "End"), o("Offset", "1")}}},
        {QStringLiteral("extract a pattern"),
         {QStringLiteral("Extract"),
          {o("Columns", "2^3"), o("Using", "Regex"), e("Matching", "[a-z]([a-z])"), o("Case_Sensitive", "0")}}},
        {QStringLiteral("insert"), {QStringLiteral("Insert"), {o("Columns", "2^6"), e("Insert", "<>"), o("With", "End")}}},
        {QStringLiteral("url encode"), {QStringLiteral("Decode"), {o("Columns", "3^2"), e("Decode", "To URL encoding")}}},
        {QStringLiteral("escape html"), {QStringLiteral("Decode"), {o("Columns", "6"), e("Decode", "To escaped HTML")}}},
        {QStringLiteral("hash"), {QStringLiteral("Hash"), {o("Columns", "2^6"), o("Hashing", "SHA-256")}}},
        {QStringLiteral("keyed hash"),
         {QStringLiteral("Hash"), {o("Columns", "3"), o("Hashing", "HMAC-MD5"), o("Secret", "s3")}}},
        {QStringLiteral("split dates"),
         {QStringLiteral("Split"), {o("Columns", "5"), o("Delimiter", "-"), o("Min_New_Cols", "3"), o("Max_New_Cols", "3")}}},
        {QStringLiteral("split names padded"),
         {QStringLiteral("Split"), {o("Columns", "2"), e("Delimiter", " "), o("Min_New_Cols", "2"), o("Max_New_Cols", "1")}}},
        {QStringLiteral("split by lengths"),
         {QStringLiteral("Split"), {o("Columns", "3"), e("Delimiter_Type", "Lengths"), e("Lengths", "2,x,1,*")}}},
        {QStringLiteral("rename"),
         {QStringLiteral("Rename_Cols"), {e("RenameColumns", "*NORENAME*^person^*NORENAME*^cash")}}},
        {QStringLiteral("rename a piece"),
         {QStringLiteral("Rename_Cols"),
          {e("RenameColumns", "*NORENAME*^*NORENAME*^*NORENAME*^*NORENAME*^*NORENAME*^*NORENAME*^year")}}},
        {QStringLiteral("copy"), {QStringLiteral("Copy"), {o("Columns", "2^4"), o("Copies", "2")}}},
        {QStringLiteral("copy amounts and dates"), {QStringLiteral("Copy"), {o("Columns", "3^4"), o("Copies", "1")}}},
        {QStringLiteral("uuid"), {QStringLiteral("UUID"), {o("New_Name", "uid")}}},
        // Numbers that depend on each row's place among all rows.
        {QStringLiteral("number"), {QStringLiteral("Row_Num"), {}}},
        {QStringLiteral("number down by threes"),
         {QStringLiteral("Row_Num"), {o("New_Name", "n"), o("Start_At", "10"), o("Increment", "-2"), o("Every", "3")}}},
        {QStringLiteral("dates"),
         {QStringLiteral("Date_Format"), {o("Columns", "5^4"), e("Input", "yyyy-MM-dd"), e("Output", "dd.MM.yyyy")}}},
        {QStringLiteral("dates, others emptied"),
         {QStringLiteral("Date_Format"),
          {o("Columns", "4"), e("Input", "yyyy-MM-dd"), e("Output", "d/M/yy"), e("Non_Date", "Change to empty")}}},
        {QStringLiteral("keep names with n"),
         {QStringLiteral("Filter"), filterOptions(true, false, {{2, FilterOperator::Contains, "n"}})}},
        {QStringLiteral("keep rows with notes"),
         {QStringLiteral("Filter"), filterOptions(true, false, {{5, FilterOperator::Contains, "n"}})}},
        {QStringLiteral("remove small amounts or sevens"),
         {QStringLiteral("Filter"), filterOptions(false, true, {{4, FilterOperator::LessThan, "30"},
                                                                {1, FilterOperator::EndsWith, "7"}})}},
        {QStringLiteral("filter disabled"),
         {QStringLiteral("Filter"), filterOptions(true, false, {{2, FilterOperator::Contains, "x"}}, true, true)}},
        {QStringLiteral("substitute"),
         {QStringLiteral("Substitute"), {e("Script", "$(name) in $(city), $(2)"), o("New_Name", "where")}}},
        {QStringLiteral("substitute a copied name"),
         {QStringLiteral("Substitute"), {e("Script", "[$(name)] $(7)"), o("New_Name", "")}}},
        {QStringLiteral("pounds to kilograms"),
         {QStringLiteral("Units"),
          {o("Columns", "4^1"), o("Dimension", "Mass"), o("UnitsFrom4", "Pounds"), o("UnitsTo4", "Kilograms")}}},
        {QStringLiteral("numbers to two places"),
         {QStringLiteral("Num_Format"),
          {o("Columns", "6^4"), e("Decimal_From", "US/UK . (dot)"), o("Format", "f"), o("Precision", "2")}}},
        {QStringLiteral("numbers grouped in German, others zero"),
         {QStringLiteral("Num_Format"),
          {o("Columns", "4^1"), e("Decimal_From", "European , (comma)"), o("Format", "f"), o("Precision", "1"),
           o("Output_Locale", "de-DE"), o("Group_Separator", "1"), e("Non_Numeric", "Change to 0")}}},
        {QStringLiteral("numbers in exponents of a chosen locale"),
         {QStringLiteral("Num_Format"),
          {o("Columns", "4^9"), e("Decimal_From", "Selected locale"), o("Input_Locale", "en-US"), o("Format", "e"),
           o("Precision", "2000"), e("Non_Numeric", "Change to empty")}}},
        {QStringLiteral("whole numbers"),
         {QStringLiteral("Num_Format"), {o("Columns", "4"), e("Decimal_From", "US/UK . (dot)"), o("Format", "f"),
                                         o("Precision", "0")}}},
        {QStringLiteral("numbers of unnamed columns"),
         {QStringLiteral("Num_Format"), {o("Columns", "5^2"), e("Decimal_From", "US/UK . (dot)"), o("Format", "g")}}},
        {QStringLiteral("bases of unnamed columns"),
         {QStringLiteral("Num_Base"), {o("Columns", "2^5^1"), o("From", "8"), o("To", "36")}}},
        {QStringLiteral("decimal to hexadecimal"),
         {QStringLiteral("Num_Base"), {o("Columns", "4^1"), o("From", "10"), o("To", "16")}}},
        {QStringLiteral("hexadecimal to binary, others emptied"),
         {QStringLiteral("Num_Base"),
          {o("Columns", "6^4"), o("From", "16"), o("To", "2"), e("Non_Numeric", "Change to empty")}}},
        {QStringLiteral("decimal to decimal"), {QStringLiteral("Num_Base"), {o("Columns", "1"), o("From", "10"), o("To", "10")}}},
        {QStringLiteral("split truncated to nothing"),
         {QStringLiteral("Split"), {o("Columns", "3"), e("Delimiter", " "), o("Min_New_Cols", "0"), o("Max_New_Cols", "0")}}},
        {QStringLiteral("split by lengths all left out"),
         {QStringLiteral("Split"), {o("Columns", "2"), e("Delimiter_Type", "Lengths"), e("Lengths", "-2,-*")}}},
        {QStringLiteral("split at an invalid pattern"),
         {QStringLiteral("Split"), {o("Columns", "3"), e("Delimiter_Type", "Regex delimiter"), e("Delimiter", "(")}}},
        // Made otherwise.
        {QStringLiteral("split varying"), {QStringLiteral("Split"), {o("Columns", "3"), e("Delimiter", " ")}}},
        {QStringLiteral("split at an invalid pattern, padded"),
         {QStringLiteral("Split"), {o("Columns", "3"), e("Delimiter_Type", "Regex delimiter"), e("Delimiter", "("),
                                    o("Min_New_Cols", "2")}}},
        {QStringLiteral("numbers guessed"), {QStringLiteral("Num_Format"), {o("Columns", "4")}}},
        {QStringLiteral("bases guessed"), {QStringLiteral("Num_Base"), {o("Columns", "4"), o("From", "1")}}},
        {QStringLiteral("insert naming a column"),
         {QStringLiteral("Insert"), {o("Columns", "2"), e("Insert", "$(city)")}}},
        {QStringLiteral("rich text"), {QStringLiteral("Decode"), {o("Columns", "6"), e("Decode", "From escaped HTML")}}},
        {QStringLiteral("filter naming a column"),
         {QStringLiteral("Filter"), filterOptions(true, false, {{2, FilterOperator::Contains, "$(name)"}})}},
        // Conditions, checks and names, each of a row alone.
        {QStringLiteral("if amounts"),
         {QStringLiteral("If"),
          ifOptions("size",
                    {{{{4, FilterOperator::GreaterThan, "40"}}, "big"},
                     {{{2, FilterOperator::Contains, "n"}, {3, FilterOperator::StartsWith, "S"}}, "$(name) in $(city)"},
                     {{{0, FilterOperator::EqualTo, "x"}}, "an x"}},
                    "$(id)")}},
        {QStringLiteral("if dates"),
         {QStringLiteral("If"),
          ifOptions("", {{{{5, FilterOperator::LessThan, "2024-03-10"}, {4, FilterOperator::NotEqualTo, "abc"}}, "early"},
                         {{{5, FilterOperator::GreaterThanOrEqual, "$(when)"}, {1, FilterOperator::MatchesRegex, "5$"}},
                          "fives"}},
                    "late", false)}},
        {QStringLiteral("if naming columns"),
         {QStringLiteral("If"),
          ifOptions("compared",
                    {{{{4, FilterOperator::GreaterThan, "$(id)"}}, "$(amount) > $(id)"},
                     {{{7, FilterOperator::EqualTo, "$(1)"}}, "same"},
                     {{{6, FilterOperator::IsEmpty, ""}}, "no note"}},
                    "")}},
        {QStringLiteral("if nothing"), {QStringLiteral("If"), ifOptions("nothing", {}, "")}},
        {QStringLiteral("verify"),
         {QStringLiteral("Verify"),
          verifyOptions({{0, "", 1}, {1, "7", 0}, {2, "9", 1}, {3, "10", 0}, {4, "100", 1}, {5, "", 1}},
                        {{2, 0, {{7, "", 1}, {16, "3", 0}, {24, "", 0}, {16, "2", 1}}},
                         {3, 0, {{0, "town", 1}, {38, "", 0}, {41, "", 1}, {20, "^S", 0}, {34, "", 0}}},
                         {4, 3, {{2, "NaN", 1}, {11, "25", 0}, {12, "60", 1}}},
                         {5, 4, {{3, "", 1}, {13, "2024-03-05", 0}, {14, "2024-03-20", 1}}},
                         {9, 0, {{7, "", 1}}}})}},
        {QStringLiteral("verify keeping rows without fails"),
         {QStringLiteral("Verify"),
          verifyOptions({{5, "", 1}}, {{2, 0, {{7, "", 1}}}, {4, 3, {{11, "30", 0}}}}, 1, "1000")}},
        {QStringLiteral("verify removing warned rows"),
         {QStringLiteral("Verify"),
          verifyOptions({{5, "", 1}, {3, "5000", 0}},
                        {{6, 0, {{23, "x", 1}, {15, "2", 0}}}, {5, 0, {{3, "yyyy-MM-dd", 0}, {21, "2024", 1}}}}, 2,
                        "0010")}},
        {QStringLiteral("split names"), {QStringLiteral("Split_Name"), {o("Column", "3")}}},
        {QStringLiteral("split names in part"),
         {QStringLiteral("Split_Name"),
          {o("Column", "2"), o("Title", "0"), o("Middle", "0"), o("Num_Last", "2"), e("Custom_Suffix", "bob, Sue")}}},
        {QStringLiteral("split names of custom honorifics"),
         {QStringLiteral("Split_Name"), {o("Column", "3"), o("First", "0"), e("Custom_Title", "so, Rome;IT")}}},
        // Made otherwise.
        {QStringLiteral("if notes on dates"),
         {QStringLiteral("If"), ifOptions("n", {{{{6, FilterOperator::LessThan, "$(when)"}}, "before"}}, "after")}},
        {QStringLiteral("verify duplicates"),
         {QStringLiteral("Verify"), verifyOptions({}, {{2, 0, {{7, "", 1}, {4, "", 0}}}})}},
        {QStringLiteral("verify notes as dates"),
         {QStringLiteral("Verify"), verifyOptions({}, {{6, 4, {{7, "", 1}}}})}},
        {QStringLiteral("split names past the rows"), {QStringLiteral("Split_Name"), {o("Column", "9")}}},
    };
    return steps.value(step);
}

// A delimited output of the target writing as setup says (quoting never or as needed, line ends,
// byte-order mark, header, semicolons, appending).
OutputNode *setUpOutput(const QString &target, int setup)
{
    auto *output = new OutputNode(FileType::DelimitedText, target, QString(), QStringLiteral("out"));
    output->setQuoting((setup & QuotedAlways)  ? OutputQuoting::Always
                       : (setup & QuotedNever) ? OutputQuoting::Never
                                               : OutputQuoting::AsNeeded);
    output->setLineEndings((setup & CrLf) ? LineEnding::Windows : LineEnding::Unix);
    output->setBom((setup & WithBom) != 0);
    output->setWriteHeader((setup & NoHeaderWritten) == 0, false);
    if (setup & Semicolons)
        output->setDelimiter(int(Delimiter::Semicolon));
    if (setup & Appended)
        output->setWriteMode(WriteMode::Append);
    return output;
}

// Work on the cores cut into ranges of at least this many rows while it lives.
class SmallRanges
{
public:
    explicit SmallRanges(qint64 rows) { Parallel::setMinimumRangeOverride(rows); }
    ~SmallRanges() { Parallel::setMinimumRangeOverride(0); }
    SmallRanges(const SmallRanges &) = delete;
    SmallRanges &operator=(const SmallRanges &) = delete;
};

} // namespace

Q_DECLARE_METATYPE(Options)

class TstUnseenTablesRun : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QTemporaryDir m_store{QStringLiteral("/dev/shm/unseentablesrun-XXXXXX")};
    TransformRegistry m_registry;
    QString m_people;
    QString m_keys;

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return QString();
        return path;
    }

    static InputNode *addInput(GraphScene &scene, const QString &path, const QString &alias, QPointF position)
    {
        auto *input = new InputNode(int(FileType::DelimitedText), path, QString(), alias);
        input->setHeader(true);
        scene.addNode(input);
        input->setPos(position);
        return input;
    }

    TransformNode *addKind(GraphScene &scene, const QString &typeName, const Options &options,
                           QPointF position, const QList<Node *> &inputs)
    {
        return addKindAsRead(scene, m_registry, typeName, inputs, options, position);
    }

    // The items a graph of written rows is checked by: the output, the item right above it, and
    // the items that must have run in a run whose tables stay to be looked at.
    struct WrittenItems
    {
        Node *above = nullptr;
        OutputNode *output = nullptr;
        QList<Node *> ran;
    };

    // Builds the graph for a run whose tables stay to be looked at, then for a console and a
    // batch run, each after prepare(): every item's status and messages, the folder's files and
    // the size texts of the output (and, in a console run, of the item above it, whose table a
    // batch run lets go) must be those of the first, and the output's file written while the
    // input reads in the runs that say so, its table then empty.
    void compareWrittenAhead(const std::function<bool(GraphScene &, WrittenItems &)> &build,
                             const std::function<bool()> &prepare, const QDir &dir, bool consoleAhead,
                             bool batchAhead)
    {
        auto sizes = [](const WrittenItems &items, bool above) {
            QStringList texts{items.output->sizeText(), items.output->shortSizeText()};
            if (above)
                texts << items.above->sizeText() << items.above->shortSizeText();
            return texts;
        };
        auto processed = []() { return Settings::current()->totalRowsProcessed(); };
        QVERIFY(prepare());
        GraphScene shown;
        WrittenItems shownItems;
        QVERIFY(build(shown, shownItems));
        const quint64 shownBefore = processed();
        const RunResult expected = runScene(shown, Shown);
        const quint64 shownProcessed = processed() - shownBefore;
        const QStringList expectedFiles = filesOf(dir);
        QVERIFY(expectedFiles.size() >= 2);
        QVERIFY(shownItems.output->rowCount() > 0);
        for (const Node *item : qAsConst(shownItems.ran))
            QCOMPARE(int(item->status()), int(NodeStatus::UpToDate));

        for (Run run : {Console, Batch}) {
            QVERIFY(prepare());
            GraphScene fresh;
            WrittenItems items;
            QVERIFY(build(fresh, items));
            const quint64 processedBefore = processed();
            const RunResult result = runScene(fresh, run);
            QCOMPARE(result.messages, expected.messages);
            QCOMPARE(filesOf(dir), expectedFiles);
            QCOMPARE(sizes(items, run == Console), sizes(shownItems, run == Console));
            const bool ahead = run == Console ? consoleAhead : batchAhead;
            QCOMPARE(items.output->dataset().rowCount() < items.output->rowCount(), ahead);
            if (run == Console)
                QCOMPARE(items.above->dataset().rowCount() < items.above->rowCount(), ahead);
            if (ahead)
                QCOMPARE(items.output->dataset().rowCount(), 0);
            // Each item counts the rows it made among the rows processed: a kind before one that
            // leaves rows out made more than were written.
            QCOMPARE(processed() - processedBefore, shownProcessed);
        }
    }

    // The graph of one row: the kind under test in the given shape, a second input for kinds that
    // read two tables.
    bool build(GraphScene &scene, const QString &typeName, const Options &options, Shape shape)
    {
        const Transform *prototype = m_registry.find(typeName);
        if (!prototype)
            return false;
        InputNode *people = addInput(scene, m_people, QStringLiteral("people"), {0, 0});
        // The line break inside the quoted field stays in its cell.
        people->setSimplifyWhitespace(false);
        QList<Node *> inputs{people};
        if (shape == SecondOfTwo)
            addKind(scene, QStringLiteral("Case"), {{QStringLiteral("Columns"), QStringLiteral("2^3")}},
                    {100, 0}, {people});
        if (shape == AfterTaker || shape == SharedTaker) {
            inputs = {addKind(scene, QStringLiteral("Whitespace"),
                              {{QStringLiteral("Columns"), QStringLiteral("2^3")}}, {100, 0}, {people})};
        }
        if (shape == SharedTaker)
            addKind(scene, QStringLiteral("Pad"), {{QStringLiteral("Columns"), QStringLiteral("1^3")}},
                    {300, 0}, {inputs.first()});
        if (shape == AfterAdder) {
            inputs = {addKind(scene, QStringLiteral("New_Col"),
                              {{QStringLiteral("New_Name"), QStringLiteral("flag")},
                               {QStringLiteral("New_Value"), QStringLiteral("x")}},
                              {100, 0}, {people})};
        }
        if (prototype->maxInputs() > 1 || prototype->minInputs() > 1) {
            inputs.append(addInput(scene, m_keys, QStringLiteral("keys"),
                                   shape == BottomFirst ? QPointF(-200, 300) : QPointF(0, 300)));
        }
        TransformNode *kind = addKind(scene, typeName, options, {200, 0}, inputs);
        if (!kind)
            return false;
        switch (shape) {
        case ThenRemove:
            addKind(scene, QStringLiteral("Remove"), {{QStringLiteral("Columns"), QStringLiteral("1^3^5")}},
                    {400, 0}, {kind});
            break;
        case ThenUnique:
            addKind(scene, QStringLiteral("Unique"),
                    {{QStringLiteral("Column_Options"), QStringLiteral("1^1^1^0^2")}}, {400, 0}, {kind});
            break;
        case KeepNew:
            addKind(scene, QStringLiteral("Remove"), {{QStringLiteral("Columns"), QStringLiteral("1^7^8^9")}},
                    {400, 0}, {kind});
            break;
        case ThenSort: {
            TransformNode *sort =
                addKind(scene, QStringLiteral("Sort"), {{QStringLiteral("Columns"), QStringLiteral("-2")}},
                        {400, 0}, {kind});
            addKind(scene, QStringLiteral("Remove"), {{QStringLiteral("Columns"), QStringLiteral("1^3")}},
                    {600, 0}, {sort});
            break;
        }
        case FirstOfTwo:
            addKind(scene, QStringLiteral("Case"), {{QStringLiteral("Columns"), QStringLiteral("2^3")}},
                    {300, 0}, {people});
            break;
        case ThenTaker:
            addKind(scene, QStringLiteral("Pad"), {{QStringLiteral("Columns"), QStringLiteral("1^2")}},
                    {400, 0}, {kind});
            break;
        case ThenAdder:
            addKind(scene, QStringLiteral("Calculate"),
                    {{QStringLiteral("Column1"), QStringLiteral("1")}, {QStringLiteral("Type2"), QStringLiteral("Constant")},
                     {QStringLiteral("Constant2"), QStringLiteral("2")}},
                    {400, 0}, {kind});
            break;
        default:
            break;
        }
        return true;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Every run writes the count of rows processed to the store, which syncs it to disk: a
        // store in memory, where the system has one, spares thousands of runs the wait.
        const QDir store(m_store.isValid() ? m_store.path() : m_dir.path());
        Settings::setCurrent(new Settings(store.filePath(QStringLiteral("unseen.ini"))));
        InputNode::setAutoRunAtCreation(false);
        m_registry = allTransformKinds();
        // The units the program knows once it starts.
        buildUnitMap();
        m_people = writeFile(QStringLiteral("people.csv"), kPeople);
        m_keys = writeFile(QStringLiteral("keys.csv"), kKeys);
        QVERIFY(!m_people.isEmpty() && !m_keys.isEmpty());
    }

    void everyKindInEveryShape_data()
    {
        QTest::addColumn<QString>("typeName");
        QTest::addColumn<Options>("options");
        QTest::addColumn<int>("shape");

        const QHash<QString, QList<QPair<QString, Options>>> modes = optionSetsUsersPick();
        for (const auto &prototype : m_registry.prototypes()) {
            const QString name = prototype->typeName();
            QList<QPair<QString, Options>> sets{
                {QStringLiteral("defaults"), Options()},
                {QStringLiteral("on text"),
                 columnOptions(*prototype, QStringLiteral("2"), QStringLiteral("2^3"))},
                {QStringLiteral("on numbers"),
                 columnOptions(*prototype, QStringLiteral("5"), QStringLiteral("5^1"))},
                {QStringLiteral("on dates and keys"),
                 columnOptions(*prototype, QStringLiteral("4"), QStringLiteral("6^4"))},
            };
            // A kind without options naming columns runs the same graph in each of the sets.
            if (sets.at(1).second.isEmpty())
                sets = sets.mid(0, 1);
            sets += modes.value(name);
            for (auto &set : sets) {
                // A stamp of the time of the run would differ between any two runs.
                if (name == QLatin1String("Stamp"))
                    set.second.append({QStringLiteral("Format"), QStringLiteral("'stamped'")});
                for (int shape = 0; shape < ShapeCount; ++shape) {
                    // With one input, that shape is the kind alone.
                    if (shape == BottomFirst && prototype->maxInputs() < 2)
                        continue;
                    QTest::addRow("%s, %s, %s", qPrintable(name), qPrintable(set.first), kShapeNames[shape])
                        << name << set.second << shape;
                }
            }
        }
    }

    void everyKindInEveryShape()
    {
        QFETCH(QString, typeName);
        QFETCH(Options, options);
        QFETCH(int, shape);

        GraphScene shown;
        QVERIFY(build(shown, typeName, options, Shape(shape)));
        const RunResult expected = runScene(shown, Shown);
        for (Run run : {Console, Batch}) {
            GraphScene unseen;
            QVERIFY(build(unseen, typeName, options, Shape(shape)));
            const RunResult result = runScene(unseen, run);
            QCOMPARE(result.messages, expected.messages);
            QCOMPARE(result.tables, expected.tables);
        }
    }

    // The rows an input reads in a run whose tables nobody looks at afterwards have room for the
    // cells that a chain of sole readers below adds in place, and no more; a run that keeps its
    // tables reads them as ever.
    void roomForTheKindsBelow_data()
    {
        QTest::addColumn<QStringList>("chain");
        QTest::addColumn<bool>("unseen");
        QTest::addColumn<int>("room");

        // The kinds below the people input, one below the other; "join" takes it as its top
        // input and the keys table (3 columns) as its bottom one, "join after people" the people
        // table again as its bottom one, read first (6 columns), "join below" as its bottom input.
        const QStringList calculate{"Calculate"};
        QTest::newRow("one adder") << calculate << true << 1;
        QTest::newRow("one adder, tables kept") << calculate << false << 0;
        QTest::newRow("two adders") << QStringList{"Calculate", "Concat"} << true << 2;
        QTest::newRow("two adders, tables kept") << QStringList{"Calculate", "Concat"} << false << 0;
        QTest::newRow("a changer between two adders") << QStringList{"Calculate", "Case", "Concat"} << true << 2;
        QTest::newRow("an adder, then a sort") << QStringList{"Calculate", "Sort"} << true << 1;
        QTest::newRow("a sort, then an adder") << QStringList{"Sort", "Calculate"} << true << 0;
        QTest::newRow("two readers") << QStringList{"Calculate", "+Concat"} << true << 0;
        QTest::newRow("join, bottom not read yet") << QStringList{"Join"} << true << 2;
        QTest::newRow("join, bottom read first") << QStringList{"Join after people"} << true << 5;
        QTest::newRow("join below") << QStringList{"Join below"} << true << 0;
        QTest::newRow("join with a detailed report") << QStringList{"Join reported"} << true << 0;
        QTest::newRow("an adder, then a join") << QStringList{"Calculate", "Join"} << true << 3;
        QTest::newRow("join, tables kept") << QStringList{"Join"} << false << 0;
    }

    void roomForTheKindsBelow()
    {
        QFETCH(QStringList, chain);
        QFETCH(bool, unseen);
        QFETCH(int, room);

        GraphScene scene;
        InputNode *people = addInput(scene, m_people, QStringLiteral("people"), {0, 0});
        Node *above = people;
        double x = 200;
        for (const QString &link : chain) {
            Node *reader = link.startsWith(QLatin1Char('+')) ? people : above;
            const QString kind = link.section(QLatin1Char(' '), 0, 0).remove(QLatin1Char('+'));
            Options options;
            QList<Node *> inputs{reader};
            if (link == QLatin1String("Join after people")) {
                InputNode *bottom = addInput(scene, m_people, QStringLiteral("again"), {-200, 300});
                bottom->process(false, false);
                QCOMPARE(bottom->status(), NodeStatus::UpToDate);
                inputs.append(bottom);
            } else if (link == QLatin1String("Join below")) {
                people->setPos(0, 300);
                inputs.prepend(addInput(scene, m_keys, QStringLiteral("keys"), {0, 0}));
            } else if (kind == QLatin1String("Join")) {
                inputs.append(addInput(scene, m_keys, QStringLiteral("keys"), {0, 300}));
            }
            if (link == QLatin1String("Join reported"))
                options.append({QStringLiteral("Detailed_Report"), QStringLiteral("1")});
            above = addKind(scene, kind, options, {x, 0}, inputs);
            QVERIFY(above);
            x += 200;
        }
        scene.setTablesUnseenAfterRun(unseen);
        people->process(false, false);
        QCOMPARE(people->status(), NodeStatus::UpToDate);
        QCOMPARE(people->rowRoom(), room);
        // The room is real: the rows take that many more cells where they are.
        QVERIFY(people->dataset().hasRows());
        const RowIndex last(people->dataset().rowCount() - 1);
        // A row's block records the room past its cells.
        const CompactRow &row = TableStorage::compactRows(people->dataset()).at(last.value());
        QVERIFY2(row.capacity() >= row.size() + room, qPrintable(QStringLiteral("%1 of %2 cells").arg(row.size()).arg(row.capacity())));
    }

    // Where a row's cells are held: a row kept where it was read (and grown there) is found at
    // the same place.
    static const void *rowPlace(const Dataset &table, int row)
    {
        return TableStorage::compactRows(table).at(row).slotData();
    }

    // Each kind of a chain of sole readers takes the table over and grows the rows of the read
    // where they are, down to the last; a run that keeps its tables copies them. The join grows the
    // top row into the last result row made of it, here after Calculate has used a cell of the
    // room read for both.
    void rowsGrowWhereTheyWereRead_data()
    {
        QTest::addColumn<bool>("unseen");
        QTest::addColumn<QString>("second");
        // The second kind's result: its width and how many of its rows are rows of the read.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("inPlace");
        QTest::newRow("console, then Concat") << true << "Concat" << 8 << 6;
        QTest::newRow("tables kept, then Concat") << false << "Concat" << 8 << 0;
        // Keys a (two partners), b, b, a, a: five top rows, eight result rows; c has none.
        QTest::newRow("console, then Join") << true << "Join" << 9 << 5;
        QTest::newRow("tables kept, then Join") << false << "Join" << 9 << 0;
    }

    void rowsGrowWhereTheyWereRead()
    {
        QFETCH(bool, unseen);
        QFETCH(QString, second);
        QFETCH(int, width);
        QFETCH(int, inPlace);

        GraphScene scene;
        InputNode *people = addInput(scene, m_people, QStringLiteral("people"), {0, 0});
        TransformNode *calculate =
            addKind(scene, QStringLiteral("Calculate"),
                    {{QStringLiteral("Column1"), QStringLiteral("5")}, {QStringLiteral("Type2"), QStringLiteral("Constant")},
                     {QStringLiteral("Constant2"), QStringLiteral("2")}},
                    {200, 0}, {people});
        QList<Node *> inputs{calculate};
        Options options{{QStringLiteral("Columns"), QStringLiteral("2^3")}};
        InputNode *keys = nullptr;
        if (second == QLatin1String("Join")) {
            keys = addInput(scene, m_keys, QStringLiteral("keys"), {0, 300});
            inputs.append(keys);
            options = {{QStringLiteral("Column_1"), QStringLiteral("6")}, {QStringLiteral("Column_2"), QStringLiteral("1")}};
        }
        TransformNode *last = addKind(scene, second, options, {400, 0}, inputs);
        QVERIFY(calculate && last);
        scene.setTablesUnseenAfterRun(unseen);
        people->process(false, false);
        if (keys)
            keys->process(false, false);
        QSet<const void *> read;
        for (int r = 0; r < people->dataset().rowCount(); ++r)
            read.insert(rowPlace(people->dataset(), r));
        QCOMPARE(read.size(), 6);
        auto rowsInPlace = [&read](const Node *node) {
            int count = 0;
            for (int r = 0; r < node->dataset().rowCount(); ++r)
                count += read.contains(rowPlace(node->dataset(), r)) ? 1 : 0;
            return count;
        };
        calculate->process(false, false);
        QCOMPARE(calculate->status(), NodeStatus::UpToDate);
        QCOMPARE(rowsInPlace(calculate), unseen ? 6 : 0);
        last->process(false, false);
        QCOMPARE(last->status(), NodeStatus::UpToDate);
        QCOMPARE(rowsInPlace(last), inPlace);
        QCOMPARE(calculate->dataset().hasRows(), !unseen);
        QCOMPARE(last->dataset().columnCount(), width);
        QCOMPARE(last->rowRoom(), 0);
    }

    // A Filter alone below an input, in a run whose tables nobody looks at afterwards, has its
    // terms tested on each row as it is read where the row's own values decide them; the input
    // and the Filter must still say and keep exactly what they do when every row is read, from
    // options still pending as from bound ones.
    void filterTestedWhileRead_data()
    {
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<Options>("options");
        QTest::addColumn<int>("setup");
        QTest::addColumn<int>("blockBytes");
        QTest::addColumn<bool>("tested");

        using Op = FilterOperator;
        auto row = [](const char *name, const Options &options, int setup = Usual, bool tested = true) {
            QTest::newRow(name) << kFiltered << options << setup << 0 << tested;
        };
        row("a number above", filterOptions(true, true, {{4, Op::GreaterThan, "40"}}));
        row("a number and a text start", filterOptions(true, false, {{4, Op::GreaterThan, "40"}, {3, Op::StartsWith, "S"}}));
        row("a text start in any case", filterOptions(true, true, {{3, Op::StartsWith, "s"}}, false));
        row("a text start in its case", filterOptions(true, true, {{3, Op::StartsWith, "s"}}, true));
        row("any of two texts", filterOptions(true, true, {{2, Op::Contains, "a"}, {3, Op::EndsWith, "o"}}));
        row("matching rows removed", filterOptions(false, true, {{3, Op::StartsWith, "S"}}));
        row("all of two, rows removed", filterOptions(false, false, {{2, Op::DoesntContain, "o"}, {4, Op::LessThanOrEqual, "45"}}));
        row("a regular expression", filterOptions(true, true, {{3, Op::MatchesRegex, "^S.*a$"}}, false));
        row("an invalid regular expression", filterOptions(true, true, {{3, Op::MatchesRegex, "(S"}}));
        row("empty cells", filterOptions(true, true, {{2, Op::IsEmpty, ""}}));
        row("equal to an empty text", filterOptions(true, true, {{6, Op::EqualTo, ""}}));
        row("a text among numbers", filterOptions(true, true, {{4, Op::NotEqualTo, "abc"}}));
        row("a number below, a text among them", filterOptions(true, true, {{4, Op::LessThan, "50"}}));
        row("a fuzzy match", filterOptions(true, true, {{2, Op::Fuzzy80, "Anne"}}));
        row("dates as text", filterOptions(true, true, {{5, Op::StartsWith, "2024-03"}}));
        row("a column of the last row only", filterOptions(true, true, {{6, Op::IsNotEmpty, ""}}));
        row("no header row", filterOptions(true, true, {{3, Op::StartsWith, "S"}}), NoHeader);
        row("a guessed header, every row left out", filterOptions(true, true, {{1, Op::EqualTo, "nobody"}}),
            GuessedHeader);
        row("empty rows kept", filterOptions(true, true, {{2, Op::IsEmpty, ""}}), EmptyRowsKept);
        row("values not trimmed", filterOptions(true, true, {{3, Op::StartsWith, "S"}}), NotTrimmed);
        // Where a row's own values do not decide, every row is read.
        row("dates compared", filterOptions(true, true, {{5, Op::GreaterThanOrEqual, "2024-02-01"}}), Usual, false);
        row("a column named in the text", filterOptions(true, true, {{3, Op::EqualTo, "$(name)"}}), Usual, false);
        row("any column", filterOptions(true, true, {{0, Op::Contains, "S"}}), Usual, false);
        row("a column past the header's", filterOptions(true, true, {{7, Op::IsNotEmpty, ""}}), Usual, false);
        row("a column past every row's", filterOptions(true, true, {{8, Op::IsNotEmpty, ""}}), Usual, false);
        row("filtering disabled", filterOptions(true, true, {{4, Op::GreaterThan, "40"}}, true, true), Usual, false);
        row("no term takes part", filterOptions(true, true, {{3, Op::Contains, ""}}), Usual, false);
        // The input's own rules that see every row: a column empty but in rows the filter drops,
        // the meta information counting the rows (in a row that the filter keeps).
        row("empty columns ignored", filterOptions(true, true, {{2, Op::DoesntContain, "T"}}), EmptyColumnsIgnored,
            false);
        row("rows counted", filterOptions(true, true, {{3, Op::DoesntStartWith, "S"}}), RowsCounted, false);
        // Only values read as UTF-8 are held for the test.
        row("a text decoded first", filterOptions(true, true, {{3, Op::StartsWith, "S"}}), Latin1 | EmptyRowsKept, false);

        QTest::newRow("dates compared in one form")
            << kDates << filterOptions(true, true, {{2, Op::GreaterThan, "1/3/2024"}}) << int(Usual) << 0 << false;
        const Options w3 = filterOptions(true, false, {{4, Op::GreaterThan, "40"}, {3, Op::StartsWith, "S"}});
        QTest::newRow("read in blocks") << manyFilteredRows() << w3 << int(Usual) << 256 << true;
        QTest::newRow("read in blocks, empty rows kept, no header")
            << manyFilteredRows() << filterOptions(false, true, {{3, Op::StartsWith, "S"}})
            << int(NoHeader | EmptyRowsKept) << 256 << true;
    }

    void filterTestedWhileRead()
    {
        QFETCH(QByteArray, table);
        QFETCH(Options, options);
        QFETCH(int, setup);
        QFETCH(int, blockBytes);
        QFETCH(bool, tested);

        const QString path = writeFile(QStringLiteral("filtered.csv"), table);
        QVERIFY(!path.isEmpty());
        const BlockSize blocks(blockBytes);
        auto build = [&](GraphScene &scene, InputNode *&input, TransformNode *&filter) {
            input = addSetUpInput(scene, path, setup);
            filter = addKind(scene, QStringLiteral("Filter"), options, {200, 0}, {input});
            return filter != nullptr;
        };

        GraphScene shown;
        InputNode *shownInput = nullptr;
        TransformNode *shownFilter = nullptr;
        QVERIFY(build(shown, shownInput, shownFilter));
        const RunResult expected = runScene(shown, Shown);
        const QString inputSize = shownInput->sizeText();
        const int rowsRead = shownInput->dataset().rowCount();
        QCOMPARE(shownFilter->madeWhileRead().rowsLeftOutAbove, 0);

        // Each unseen run from a document's options (still pending when the input reads), then
        // again on the scene already run (bound options).
        for (bool bound : {false, true}) {
            for (Run run : {Console, Batch}) {
                GraphScene fresh;
                InputNode *input = shownInput;
                TransformNode *filter = shownFilter;
                if (!bound)
                    QVERIFY(build(fresh, input, filter));
                const RunResult result = runScene(bound ? shown : fresh, run);
                QCOMPARE(result.messages, expected.messages);
                QCOMPARE(result.tables, expected.tables);
                QCOMPARE(filter->madeWhileRead().rowsLeftOutAbove > 0, tested);
                if (run == Console) {
                    // The input counts the rows left out among those it read.
                    QCOMPARE(input->sizeText(), inputSize);
                    QCOMPARE(input->dataset().rowCount() < rowsRead, tested);
                }
            }
        }
    }

    // An output alone below a delimited input, in a run whose tables nobody looks at afterwards,
    // writes its file while the input reads it in blocks, and the rows go once written: the file,
    // the messages of both and their sizes must be those of a run that holds the whole table.
    void outputWrittenWhileRead_data()
    {
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<int>("inputSetup");
        QTest::addColumn<int>("outputSetup");
        QTest::addColumn<bool>("writtenAhead");

        auto row = [](const char *name, int shape, int input, int output, bool ahead) {
            QTest::newRow(name) << writtenRows(shape) << input << output << ahead;
        };
        row("even rows", Even, Usual, AsUsual, true);
        row("no header", Even, NoHeader, AsUsual, true);
        row("a guessed header", Even, GuessedHeader, AsUsual, true);
        row("a guessed first row of numbers", NumbersFirst, GuessedHeader, AsUsual, true);
        row("empty header names", SameWidths, Usual, AsUsual, true);
        row("stretches of short rows", ShortStretches, Usual, AsUsual, true);
        row("short rows, no header", ShortStretches, NoHeader, AsUsual, true);
        row("a wide row among the first", WideEarly, Usual, AsUsual, true);
        row("a wide row far down", WideLate, Usual, AsUsual, false);
        row("a wide row far down, short rows", WideLate | ShortStretches, NoHeader, AsUsual, false);
        row("empty rows ignored", EmptyRows, Usual, AsUsual, true);
        row("empty rows kept", EmptyRows, EmptyRowsKept, AsUsual, true);
        row("a header of its own block", LongFirstRow, Usual, AsUsual, true);
        row("a first block of empty lines", EmptyStart, GuessedHeader, AsUsual, true);
        // Kept, the empty lines are the first rows, a value wide.
        row("a first block of empty lines kept", EmptyStart | ShortStretches, EmptyRowsKept, AsUsual, false);
        row("values not trimmed", Even, NotTrimmed, AsUsual, true);
        row("a long row far down", LongRowLate | ShortStretches, Usual, AsUsual, true);
        row("a long wide row far down", WideLongRow, Usual, AsUsual, false);
        row("quoted always", Even, Usual, QuotedAlways, true);
        row("quoted never", EmptyRows, Usual, QuotedNever, true);
        row("quoted never, no header", ShortStretches, NoHeader, QuotedNever, true);
        row("CR LF and a byte-order mark", Even, Usual, CrLf | WithBom, true);
        row("no header written", Even, Usual, NoHeaderWritten, true);
        row("no header written nor read", ShortStretches, NoHeader, NoHeaderWritten | Semicolons, true);
        row("semicolons", Even, Usual, Semicolons, true);
        row("a new file", Even, Usual, NewFile, true);
        // Where the output writes otherwise, or not at all, or the table has other readers.
        row("rows skipped", Even, SkippedRows, AsUsual, false);
        row("empty columns ignored", EmptyRows, EmptyColumnsIgnored | EmptyRowsKept, AsUsual, false);
        row("rows counted", Even, RowsCounted, AsUsual, false);
        row("a text decoded first", Even, Latin1, AsUsual, false);
        row("written as Latin-1", Even, Usual, Latin1Out, false);
        row("appended", Even, Usual, Appended, false);
        row("a new file already there", Even, Usual, NewFileThere, false);
        row("disabled", Even, Usual, Disabled, false);
        row("a file per value", Even, Usual, OneFilePerValue, false);
        row("a placeholder in the path", Even, Usual, Placeholder, false);
        row("read by a transform too", Even, Usual, AlsoTransformed, false);
        row("no folder", Even, Usual, NoFolder, false);
    }

    void outputWrittenWhileRead()
    {
        QFETCH(QByteArray, table);
        QFETCH(int, inputSetup);
        QFETCH(int, outputSetup);
        QFETCH(bool, writtenAhead);

        const QString path = writeFile(QStringLiteral("written.csv"), table);
        QVERIFY(!path.isEmpty());
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QDir dir(folder.path());
        const QString target = (outputSetup & NoFolder) ? dir.filePath(QStringLiteral("none/out.csv"))
                                                        : dir.filePath(QStringLiteral("out.csv"));
        const BlockSize blocks(256);
        auto build = [&](GraphScene &scene, InputNode *&input, OutputNode *&output) {
            input = addSetUpInput(scene, path, inputSetup);
            input->setSimplifyWhitespace(false);
            const QString outputPath =
                (outputSetup & Placeholder) ? dir.filePath(QStringLiteral("out_{people}.csv")) : target;
            output = setUpOutput(outputPath, outputSetup);
            if (outputSetup & Latin1Out)
                output->setEncoding(QStringLiteral("ISO-8859-1"));
            if (outputSetup & (NewFile | NewFileThere))
                output->setWriteMode(WriteMode::New);
            if (outputSetup & Disabled)
                output->setWriteMode(WriteMode::Disabled);
            if (outputSetup & OneFilePerValue) {
                output->setSingleOrMulti(OutputFilesMode::MultipleFiles);
                output->setMultiFileColumn(ColumnId(1, 2));
            }
            scene.addNode(output);
            output->setPos({200, 0});
            scene.addConnection(input, output);
            if (outputSetup & AlsoTransformed)
                addKind(scene, QStringLiteral("Case"), {{QStringLiteral("Columns"), QStringLiteral("2")}}, {200, 200},
                        {input});
        };
        // Each run starts from the same folder: empty, or with the file to append to or to keep.
        auto prepareFolder = [&]() {
            for (const QString &name : dir.entryList(QDir::Files))
                QFile::remove(dir.filePath(name));
            if (outputSetup & (Appended | NewFileThere)) {
                QFile file(target);
                return file.open(QIODevice::WriteOnly) && file.write("earlier,text\n") == 13;
            }
            return true;
        };
        // Every file the run left in the folder, with its bytes.
        auto folderFiles = [&]() {
            QStringList files;
            for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
                QFile file(dir.filePath(name));
                files << name << (file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll().toHex()) : QString());
            }
            return files;
        };

        QVERIFY(prepareFolder());
        GraphScene shown;
        InputNode *shownInput = nullptr;
        OutputNode *shownOutput = nullptr;
        build(shown, shownInput, shownOutput);
        const RunResult expected = runScene(shown, Shown);
        const QStringList expectedFiles = folderFiles();
        QVERIFY(!writtenAhead || expectedFiles.size() == 2);
        const QStringList inputSize{shownInput->sizeText(), shownInput->shortSizeText()};
        const QStringList outputSize{shownOutput->sizeText(), shownOutput->shortSizeText()};
        QCOMPARE(shownOutput->dataset().rowCount(), shownOutput->rowCount());

        for (Run run : {Console, Batch}) {
            QVERIFY(prepareFolder());
            GraphScene fresh;
            InputNode *input = nullptr;
            OutputNode *output = nullptr;
            build(fresh, input, output);
            const RunResult result = runScene(fresh, run);
            QCOMPARE(result.messages, expected.messages);
            QCOMPARE(folderFiles(), expectedFiles);
            QCOMPARE(QStringList({output->sizeText(), output->shortSizeText()}), outputSize);
            // (The transform beside the output takes the input's table.)
            if (run == Console && !(outputSetup & AlsoTransformed))
                QCOMPARE(QStringList({input->sizeText(), input->shortSizeText()}), inputSize);
            // Written ahead, the output holds no more rows than the input: the header or the first.
            QCOMPARE(output->dataset().rowCount() < output->rowCount(), writtenAhead);
            if (writtenAhead)
                QVERIFY(output->dataset().rowCount() <= 1);
        }
    }

    // A join of a table read in blocks (its top) to a small table, its output alone below it, in a
    // run whose tables nobody looks at afterwards: the output's file is written as the top reads,
    // each row joined on its own, the bottom read first where the run's order allows. The file,
    // every item's messages and their sizes must be those of a run that holds the tables.
    void joinWrittenWhileTopRead_data()
    {
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<int>("inputSetup");
        QTest::addColumn<int>("joinSetup");
        QTest::addColumn<int>("outputSetup");
        QTest::addColumn<bool>("consoleAhead");
        QTest::addColumn<bool>("batchAhead");

        auto row = [](const char *name, int shape, int input, int join, int output, bool console, bool batch) {
            QTest::newRow(name) << writtenRows(shape) << input << join << output << console << batch;
        };
        // The bottom is read after the top: a console run reads it first, a batch run cannot.
        row("by name", Even, Usual, JoinedByName, AsUsual, true, false);
        row("by name, any case", Even, Usual, AnyCase, AsUsual, true, false);
        row("no header", Even, NoHeader, JoinedByName, AsUsual, true, false);
        row("no header either side", Even, NoHeader, BottomNoHeader, AsUsual, true, false);
        row("a guessed header", Even, GuessedHeader, JoinedByName, AsUsual, true, false);
        row("a guessed first row of numbers", NumbersFirst, GuessedHeader, JoinedByName, AsUsual, true, false);
        row("empty header names", SameWidths, Usual, JoinedByName, AsUsual, true, false);
        row("a key past short rows", ShortStretches, Usual, ByNote, AsUsual, true, false);
        row("a key past short rows, any case", ShortStretches, NoHeader, ByNote | AnyCase, AsUsual, true, false);
        row("a wide row among the first", WideEarly, Usual, JoinedByName, AsUsual, true, false);
        row("empty rows kept", EmptyRows, EmptyRowsKept, JoinedByName, AsUsual, true, false);
        row("a long row far down", LongRowLate | ShortStretches, Usual, ByNote, AsUsual, true, false);
        row("quoted never", EmptyRows, Usual, JoinedByName, QuotedNever, true, false);
        row("no header written", Even, Usual, JoinedByName, NoHeaderWritten | Semicolons, true, false);
        row("bottom read first", Even, Usual, BottomLeft, AsUsual, true, true);
        row("bottom read first, no header", ShortStretches, NoHeader, BottomLeft | ByNote, CrLf | WithBom, true, true);
        // Read again as usual, or never written ahead.
        row("a wide row far down", WideLate, Usual, JoinedByName, AsUsual, false, false);
        row("a key past every row", Even, Usual, KeyPastRows, AsUsual, false, false);
        row("top rows without a match kept", Even, Usual, KeepTop, AsUsual, false, false);
        row("bottom rows without a match kept", Even, Usual, KeepBottom, AsUsual, false, false);
        row("a detailed report", Even, Usual, Detailed, AsUsual, false, false);
        row("by row number", Even, Usual, ByRowNumber, AsUsual, false, false);
        row("the bottom's file written before its turn", Even, Usual, BottomRewritten, AsUsual, false, false);
        row("the top read by a transform too", Even, Usual, JoinedByName, AlsoTransformed, false, false);
        row("appended", Even, Usual, JoinedByName, Appended, false, false);
    }

    void joinWrittenWhileTopRead()
    {
        QFETCH(QByteArray, table);
        QFETCH(int, inputSetup);
        QFETCH(int, joinSetup);
        QFETCH(int, outputSetup);
        QFETCH(bool, consoleAhead);
        QFETCH(bool, batchAhead);

        const QString topPath = writeFile(QStringLiteral("top.csv"), table);
        // Keys of the top's names and notes: one twice, one in two cases, an empty one, one of
        // none, the names of the top's first row (joined where it is no header); column names the
        // top has too.
        const QByteArray bottomText = QByteArray((joinSetup & BottomNoHeader) ? "" : "key,city,more\n")
                                      + "Ann,a1,m1\n"
                                        "bob,b1,\n"
                                        ",empty,e\n"
                                        "ann,lower,l\n"
                                        "\xc3\x85sa,s1,s\n"
                                        "x,ex,\n"
                                        "none,n,n\n"
                                        "name,first,f\n"
                                        "note,first,\n"
                                        "\xc3\x85sa,s2,\"t, u\"\n";
        const QString bottomPath = writeFile(QStringLiteral("bottom.csv"), bottomText);
        const QString otherPath = writeFile(QStringLiteral("other.csv"), "key,city,more\nbob,other,o\n");
        QVERIFY(!topPath.isEmpty() && !bottomPath.isEmpty() && !otherPath.isEmpty());
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QDir dir(folder.path());
        const QString target = dir.filePath(QStringLiteral("out.csv"));
        const BlockSize blocks(256);
        auto build = [&](GraphScene &scene, WrittenItems &items) {
            InputNode *top = addSetUpInput(scene, topPath, inputSetup);
            InputNode *bottom =
                addInput(scene, bottomPath, QStringLiteral("keys"), (joinSetup & BottomLeft) ? QPointF(-100, 100) : QPointF(0, 100));
            bottom->setHeader((joinSetup & BottomNoHeader) == 0);
            const QString key = (joinSetup & KeyPastRows) ? QStringLiteral("9")
                                : (joinSetup & ByNote)    ? QStringLiteral("6")
                                                          : QStringLiteral("2");
            auto flag = [&](int setup) { return (joinSetup & setup) ? QStringLiteral("1") : QStringLiteral("0"); };
            TransformNode *join =
                addKind(scene, QStringLiteral("Join"),
                        {{QStringLiteral("By"), (joinSetup & ByRowNumber) ? QStringLiteral("Row number") : QStringLiteral("Key")},
                         {QStringLiteral("Column_1"), key},
                         {QStringLiteral("Column_2"), QStringLiteral("1")},
                         {QStringLiteral("Include_Non_Matching_1"), flag(KeepTop)},
                         {QStringLiteral("Include_Non_Matching_2"), flag(KeepBottom)},
                         {QStringLiteral("Case_Sensitive"), (joinSetup & AnyCase) ? QStringLiteral("0") : QStringLiteral("1")},
                         {QStringLiteral("Detailed_Report"), flag(Detailed)}},
                        {200, 50}, {top, bottom});
            if (!join)
                return false;
            items.above = join;
            items.output = setUpOutput(target, outputSetup);
            scene.addNode(items.output);
            items.output->setPos({400, 50});
            scene.addConnection(join, items.output);
            if (outputSetup & AlsoTransformed)
                addKind(scene, QStringLiteral("Case"), {{QStringLiteral("Columns"), QStringLiteral("2")}}, {200, 200},
                        {top});
            if (joinSetup & BottomRewritten) {
                // Read between the top and the bottom, it writes the bottom's file anew.
                InputNode *other = addInput(scene, otherPath, QStringLiteral("other"), {0, 50});
                auto *copy = new OutputNode(FileType::DelimitedText, bottomPath, QString(), QStringLiteral("copy"));
                scene.addNode(copy);
                copy->setPos({100, 50});
                scene.addConnection(other, copy);
            }
            return true;
        };
        auto prepare = [&]() {
            QFile bottomFile(bottomPath);
            if (!bottomFile.open(QIODevice::WriteOnly | QIODevice::Truncate) || bottomFile.write(bottomText) != bottomText.size())
                return false;
            return clearFolder(dir, target, outputSetup & Appended);
        };
        // (The join takes the top's table in either run: the top's messages tell its rows.)
        compareWrittenAhead(build, prepare, dir, consoleAhead, batchAhead);
    }

    // A chain of kinds that each make a row of one row (Calculate, Concat, a Lookup of a small
    // table read before), down to an output alone below the last, in a run whose tables nobody
    // looks at afterwards: the output's file is written as the input reads, every row made by
    // the whole chain on the read's threads. The file, every item's messages (counts, failures
    // and misses listed with their rows) and their sizes must be those of a run that holds the
    // tables; a chain a step of which cannot make its rows so is run as usual.
    void chainWrittenWhileRead_data()
    {
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<int>("inputSetup");
        QTest::addColumn<QStringList>("stepNames");
        QTest::addColumn<int>("outputSetup");
        QTest::addColumn<bool>("bottomLeft");
        QTest::addColumn<bool>("consoleAhead");
        QTest::addColumn<bool>("batchAhead");

        auto row = [](const char *name, int shape, int input, const char *steps, int output, bool left, bool console,
                      bool batch) {
            QTest::newRow(name) << writtenRows(shape) << input << QString::fromLatin1(steps).split(QLatin1Char('|'))
                                << output << left << console << batch;
        };
        row("a division with failures", Even, Usual, "divide", AsUsual, false, true, true);
        row("a column plus a constant", EmptyRows, Usual, "plus two", AsUsual, false, true, true);
        row("dates a day on", Even, Usual, "next day", AsUsual, false, true, true);
        row("an unnamed length, short rows", ShortStretches, Usual, "length unnamed", QuotedNever, false, true, true);
        row("a division then a concatenation", Even, Usual, "divide|concat", AsUsual, false, true, true);
        row("concatenations of columns made", Even, NotTrimmed, "plus two|concat|concat made|length of the last",
            CrLf | WithBom, false, true, true);
        row("empty values kept, a column past the rows", ShortStretches, Usual, "concat kept empty", AsUsual, false,
            true, true);
        row("a guessed header", Even, GuessedHeader, "divide|concat", AsUsual, false, true, true);
        row("empty header names", SameWidths, Usual, "concat|plus two", NoHeaderWritten | Semicolons, false, true, true);
        row("a wide row among the first", WideEarly, Usual, "divide|concat", AsUsual, false, true, true);
        row("a long row far down", LongRowLate | ShortStretches, Usual, "concat|plus two|concat made", AsUsual, false,
            true, true);
        row("a lookup", Even, Usual, "lookup", AsUsual, false, true, false);
        row("a lookup read first", Even, Usual, "lookup", AsUsual, true, true, true);
        row("a lookup of any case", EmptyRows, EmptyRowsKept, "lookup any case", AsUsual, true, true, true);
        row("a lookup leaving misses", Even, Usual, "lookup unchanged|concat made", AsUsual, true, true, true);
        row("a lookup of padded keys", Even, NotTrimmed, "lookup city", AsUsual, true, true, true);
        row("a lookup naming the row", Even, Usual, "lookup naming the row", AsUsual, true, true, true);
        row("a lookup between", Even, Usual, "divide|lookup|concat made", QuotedAlways, true, true, true);
        row("replacements by a pattern", Even, Usual, "replace vowels", AsUsual, false, true, true);
        row("replacements of every type, then a concatenation", ShortStretches, NotTrimmed, "replace texts|concat",
            CrLf, false, true, true);
        row("empty names replaced", EmptyRows, EmptyRowsKept, "replace empty names|divide", AsUsual, false, true,
            true);
        row("replacements that change nothing", Even, Usual, "replace nothing|concat", AsUsual, false, true, true);
        row("a replacement past the rows", Even, Usual, "replace past the rows", AsUsual, false, true, true);
        row("a replacement by an invalid pattern", Even, Usual, "divide|replace by an invalid pattern", AsUsual, false,
            true, true);
        row("a replacement in a column made", WideEarly, Usual, "divide|replace the new column|concat", QuotedNever,
            false, true, true);
        row("a replacement after a lookup", Even, Usual, "lookup|replace vowels", AsUsual, true, true, true);
        row("cases changed, then whitespace tidied", Even, NotTrimmed, "upper case|tidy|tidy only tabs", AsUsual, false,
            true, true);
        row("a column added, columns kept and reordered", ShortStretches, Usual,
            "new flag|keep some|reorder|title case|concat", AsUsual, false, true, true);
        row("every column kept and in place", Even, Usual, "keep all|reorder nothing|new unnamed", QuotedAlways, false,
            true, true);
        row("unnamed columns kept in place", SameWidths, Usual, "keep all|new unnamed|reorder nothing", AsUsual, false,
            true, true);
        row("cells padded, chopped and extracted", ShortStretches, NotTrimmed,
            "pad|pad nothing|chop ends|extract ends|extract a pattern", AsUsual, false, true, true);
        row("half a character left", Even, Usual, "chop a unit", AsUsual, false, true, true);
        row("half a character left, in Latin-1", Even, Usual, "chop a unit|concat", Latin1Out, false, true, true);
        row("texts inserted, encoded and hashed", EmptyRows, EmptyRowsKept,
            "insert|url encode|escape html|hash|keyed hash", QuotedAlways, false, true, true);
        row("dates split, a piece renamed, then dates formatted", Even, Usual,
            "split dates|rename a piece|rename|dates", AsUsual, false, true, true);
        row("values split padded and by lengths", ShortStretches, NotTrimmed,
            "split names padded|split by lengths|concat made", CrLf, false, true, true);
        row("columns copied, an identifier left out", WideEarly, Usual, "copy|uuid|keep some", AsUsual, false, true,
            true);
        row("rows left out, then dates formatted", Even, Usual, "keep names with n|dates, others emptied|concat",
            AsUsual, false, true, true);
        row("rows left out twice, a lookup between", EmptyRows, EmptyRowsKept,
            "remove small amounts or sevens|lookup|keep names with n", AsUsual, true, true, true);
        row("filtering disabled", Even, Usual, "filter disabled|copy", AsUsual, false, true, true);
        row("values substituted, names copied and ambiguous", ShortStretches, NotTrimmed,
            "substitute|copy|substitute a copied name", AsUsual, false, true, true);
        row("units converted after rows left out", Even, Usual, "remove small amounts or sevens|pounds to kilograms",
            AsUsual, false, true, true);
        row("conditions on amounts, names and dates", Even, Usual, "if amounts|if dates", AsUsual, false, true, true);
        row("conditions naming columns after rows left out", EmptyRows, EmptyRowsKept,
            "remove small amounts or sevens|divide|if naming columns|if nothing", AsUsual, false, true, true);
        row("conditions on short rows", ShortStretches, NotTrimmed, "if amounts|if naming columns", CrLf, false, true,
            true);
        row("values verified, every row kept", ShortStretches, NotTrimmed, "verify|if amounts", AsUsual, false, true,
            true);
        row("values verified, empty rows kept", EmptyRows, EmptyRowsKept, "verify", AsUsual, false, true, true);
        row("rows kept by their fails, then names split", Even, Usual,
            "verify keeping rows without fails|split names", AsUsual, false, true, true);
        row("rows removed by their fails after rows left out", EmptyRows, EmptyRowsKept,
            "remove small amounts or sevens|verify removing warned rows|pad", AsUsual, false, true, true);
        row("names split", ShortStretches, NotTrimmed, "split names|split names in part|split names of custom honorifics",
            QuotedAlways, false, true, true);
        row("names split, verified and compared", Fractions, Usual, "split names in part|verify|if amounts", AsUsual,
            false, true, true);
        row("numbers written again, others listed by column", Even, Usual, "numbers to two places", AsUsual, false,
            true, true);
        row("numbers of every size grouped, then in exponents", Fractions | EmptyRows, EmptyRowsKept,
            "numbers grouped in German, others zero|numbers in exponents of a chosen locale", AsUsual, false, true,
            true);
        row("whole numbers to hexadecimal and binary", Fractions, Usual,
            "whole numbers|decimal to hexadecimal|hexadecimal to binary, others emptied", AsUsual, false, true, true);
        row("a base to itself after rows left out", Even, Usual, "remove small amounts or sevens|decimal to decimal",
            AsUsual, false, true, true);
        row("numbers and bases of unnamed columns", SameWidths, Usual,
            "numbers of unnamed columns|bases of unnamed columns", AsUsual, false, true, true);
        row("values split into none", ShortStretches, NotTrimmed,
            "split truncated to nothing|split by lengths all left out|split at an invalid pattern|concat", AsUsual,
            false, true, true);
        // Each row numbered by its place among all rows, once the parts before it are counted.
        row("rows numbered", EmptyRows, EmptyRowsKept, "number", AsUsual, false, true, true);
        row("rows left out, then numbered every third", Even, Usual,
            "remove small amounts or sevens|number down by threes|concat", AsUsual, false, true, true);
        row("rows numbered, then left out and numbered again", ShortStretches, NotTrimmed,
            "pad|number|keep names with n|number down by threes", CrLf, false, true, true);
        // Split into as many columns as the most pieces of a value, learnt in a first pass.
        row("values split into as many as they give", Even, Usual, "split varying", AsUsual, false, true, true);
        row("values split at an invalid pattern, padded to a minimum", Even, Usual,
            "split at an invalid pattern, padded", AsUsual, false, true, true);
        // Bases and separators guessed from the first rows the chain starts on.
        row("a decimal separator guessed", Even, Usual, "numbers guessed", AsUsual, false, true, true);
        row("a base guessed", Even, Usual, "bases guessed", AsUsual, false, true, true);
        // Dates too few in the first rows to tell their format, found in a first pass.
        row("conditions on notes too few to tell their dates", LateNotes, Usual, "if notes on dates", AsUsual, false,
            true, true);
        row("notes too few to tell their dates", LateNotes, Usual, "next day of notes", AsUsual, false, true, true);
        row("notes too few to tell their dates verified", LateNotes, Usual, "verify notes as dates", AsUsual, false,
            true, true);
        // Read again as usual, or never written ahead.
        row("an insert naming a column", Even, Usual, "pad|insert naming a column", AsUsual, false, false, false);
        row("rich text read", Even, Usual, "rich text", AsUsual, false, false, false);
        row("a filter naming a column", Even, Usual, "keep names with n|filter naming a column", AsUsual, false,
            false, false);
        row("values verified against other rows", Even, Usual, "verify duplicates", AsUsual, false, false, false);
        row("names split past the rows", Even, Usual, "split names past the rows", AsUsual, false, false, false);
        row("unnamed columns moved", SameWidths, Usual, "keep some", AsUsual, false, false, false);
        row("unnamed columns reordered", SameWidths, Usual, "new flag|reorder", AsUsual, false, false, false);
        row("a replacement naming a column", Even, Usual, "replace naming a column", AsUsual, false, false, false);
        row("a replacement, a wide row far down", WideLate, Usual, "replace vowels", AsUsual, false, false, false);
        row("no header", Even, NoHeader, "divide|concat", AsUsual, false, false, false);
        row("a guessed first row of numbers", NumbersFirst, GuessedHeader, "divide", AsUsual, false, false, false);
        row("a wide row far down", WideLate, Usual, "divide|concat", AsUsual, false, false, false);
        row("a division past the rows", Even, Usual, "divide past the rows", AsUsual, false, false, false);
        row("a concatenation past the rows", Even, Usual, "concat past the rows", AsUsual, false, false, false);
        row("a fuzzy lookup", Even, Usual, "lookup fuzzy", AsUsual, true, false, false);
        row("a sort between", Even, Usual, "divide|sort|concat", AsUsual, false, false, false);
        row("the input read by a transform too", Even, Usual, "divide|concat", AlsoTransformed, false, false, false);
        row("a step read by two", Even, Usual, "divide|concat", StepReadTwice, false, false, false);
        row("appended", Even, Usual, "divide", Appended, false, false, false);
    }

    void chainWrittenWhileRead()
    {
        QFETCH(QByteArray, table);
        QFETCH(int, inputSetup);
        QFETCH(QStringList, stepNames);
        QFETCH(int, outputSetup);
        QFETCH(bool, bottomLeft);
        QFETCH(bool, consoleAhead);
        QFETCH(bool, batchAhead);

        const QString topPath = writeFile(QStringLiteral("chained.csv"), table);
        const QString bottomPath = writeFile(QStringLiteral("chainkeys.csv"), "key,city,more\n"
                                                                               "Ann,Oslo,m1\n"
                                                                               "bob,b1,\n"
                                                                               ",empty,e\n"
                                                                               "ann,lower,l\n"
                                                                               "\xc3\x85sa,Seoul,s\n"
                                                                               "x,Oslo,\n"
                                                                               "name,first,f\n"
                                                                               "\xc3\x85sa,s2,\"t, u\"\n");
        QVERIFY(!topPath.isEmpty() && !bottomPath.isEmpty());
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QDir dir(folder.path());
        const QString target = dir.filePath(QStringLiteral("out.csv"));
        const BlockSize blocks(256);
        // Small ranges of rows on the cores, so that the rows seen before the first are made
        // are made on several threads too, as are the kinds' in a run that holds the tables.
        const SmallRanges ranges(64);
        auto build = [&](GraphScene &scene, WrittenItems &items) {
            InputNode *top = addSetUpInput(scene, topPath, inputSetup);
            top->setSimplifyWhitespace(false);
            InputNode *bottom = nullptr;
            Node *above = top;
            QList<TransformNode *> steps;
            qreal x = 200;
            for (const QString &name : stepNames) {
                const QPair<QString, Options> step = chainStep(name);
                QList<Node *> inputs{above};
                if (step.first == QLatin1String("Lookup")) {
                    if (!bottom)
                        bottom = addInput(scene, bottomPath, QStringLiteral("keys"),
                                          bottomLeft ? QPointF(-100, 100) : QPointF(0, 100));
                    inputs.append(bottom);
                }
                TransformNode *node = addKind(scene, step.first, step.second, {x, 0}, inputs);
                if (!node)
                    return false;
                steps.append(node);
                items.ran.append(node);
                above = node;
                x += 200;
            }
            items.above = above;
            items.output = setUpOutput(target, outputSetup);
            scene.addNode(items.output);
            items.output->setPos({x, 0});
            scene.addConnection(above, items.output);
            if (outputSetup & AlsoTransformed)
                addKind(scene, QStringLiteral("Case"), {{QStringLiteral("Columns"), QStringLiteral("2")}}, {200, 200},
                        {top});
            if (outputSetup & StepReadTwice)
                addKind(scene, QStringLiteral("Case"), {{QStringLiteral("Columns"), QStringLiteral("2")}}, {400, 200},
                        {steps.first()});
            return true;
        };
        auto prepare = [&]() { return clearFolder(dir, target, outputSetup & Appended); };
        compareWrittenAhead(build, prepare, dir, consoleAhead, batchAhead);
        // Half a character alone is written as U+FFFD, in each name cut (every sixth row's).
        if (stepNames.contains(QStringLiteral("chop a unit")) && !(outputSetup & Latin1Out)) {
            QFile written(target);
            QVERIFY(written.open(QIODevice::ReadOnly));
            QCOMPARE(written.readAll().count("\xE6\x9D\xB1 \xEF\xBF\xBD"), 500);
        }
    }

    // A kind that groups rows (Count, Unique) alone below a delimited input, in a run whose tables
    // nobody looks at afterwards, groups each block of the read on its thread as it comes, and the
    // rows go: every item's status and messages, the tables, the file written below the kind and
    // the sizes must be those of a run that holds the whole table, on every core or on one.
    void groupedWhileRead_data()
    {
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<int>("inputSetup");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<Options>("options");
        QTest::addColumn<bool>("alsoTransformed");
        // 0: grouped as usual, 1: grouped as the input reads, 2: so on one core alone (where the
        // whole width is known before the rows are made).
        QTest::addColumn<int>("groupedAhead");
        QTest::addColumn<QStringList>("steps");

        auto o = [](const char *key, const char *value) {
            return qMakePair(QString::fromLatin1(key), QString::fromLatin1(value));
        };
        auto row = [](const char *name, int shape, int input, const char *kind, const Options &options, int ahead,
                      bool alsoTransformed = false) {
            QTest::newRow(name) << writtenRows(shape) << input << QString::fromLatin1(kind) << options
                                << alsoTransformed << ahead << QStringList();
        };
        // Below a chain of kinds that make each row of one row (see chainStep), the columns named
        // those of the rows the last makes.
        auto below = [](const char *name, int shape, int input, const char *steps, const char *kind,
                        const Options &options, int ahead) {
            QTest::newRow(name) << writtenRows(shape) << input << QString::fromLatin1(kind) << options << false
                                << ahead << QString::fromLatin1(steps).split(QLatin1Char('|'));
        };
        below("Count below a replacement", Even, Usual, "replace vowels", "Count", {o("Column", "3")}, true);
        below("Count of a quotient, in any case, by text", Even, Usual, "divide|replace the new column", "Count",
              {o("Column", "7"), o("Case_Sensitive", "0"), o("Sort", "Text")}, true);
        below("Count below a chain, a guessed header", Even, GuessedHeader, "replace texts|concat", "Count",
              {o("Column", "7")}, true);
        below("Count below a chain, empty rows kept", EmptyRows, EmptyRowsKept, "replace empty names", "Count",
              {o("Column", "2")}, true);
        below("Count below a chain, a long row far down", LongRowLate | ShortStretches, Usual, "concat", "Count",
              {o("Column", "7"), o("Case_Sensitive", "0")}, true);
        below("Count below a chain, a wide row among the first", WideEarly, Usual, "plus two", "Count",
              {o("Column", "7")}, true);
        below("Unique below a chain, summed and averaged", Fractions, Usual, "divide|replace vowels", "Unique",
              {o("Column_Options", "1^1^0^3^1^1^6"), o("Count", "1")}, true);
        below("Unique below a chain, two keys in any case", Fractions | ShortStretches, NotTrimmed, "replace texts",
              "Unique", {o("Column_Options", "1^0^0^6^1^1"), o("Case_Sensitive", "0")}, true);
        below("Count below columns reordered and kept", ShortStretches, Usual, "reorder|keep some", "Count",
              {o("Column", "1")}, true);
        below("Unique below a case change and a column added", Even, NotTrimmed, "upper case|tidy|new flag", "Unique",
              {o("Column_Options", "1^1^0^3^1^1^0"), o("Count", "1")}, true);
        below("Count below rows left out, dates split and formatted", EmptyRows, EmptyRowsKept,
              "copy|keep names with n|split dates|dates", "Count", {o("Column", "9")}, true);
        below("Count of rows numbered every third after rows left out", Even, Usual,
              "keep names with n|number down by threes", "Count", {o("Column", "7")}, true);
        // Grouped as usual.
        below("Count below a sort", Even, Usual, "sort", "Count", {o("Column", "3")}, false);
        below("Count below a replacement naming a column", Even, Usual, "replace naming a column", "Count",
              {o("Column", "3")}, false);
        below("Count below a chain, no header", Even, NoHeader, "replace vowels", "Count", {o("Column", "3")}, false);
        below("Count below a chain, a wide row far down", WideLate, Usual, "replace vowels", "Count",
              {o("Column", "3")}, 2);
        below("Count below a chain, a long wide row far down", WideLongRow, Usual, "divide", "Count",
              {o("Column", "7")}, 2);
        below("Count of a column past the rows made", Even, Usual, "divide", "Count", {o("Column", "9")}, false);
        below("Count below a chain with drilldown", Even, Usual, "replace vowels", "Count",
              {o("Column", "3"), o("Drilldown", "1")}, false);
        below("Count below a chain, distinct values", LongRowLate, Usual, "plus two", "Count", {o("Column", "1")},
              false);
        below("Unique below a chain, a column concatenated", Even, Usual, "replace vowels", "Unique",
              {o("Column_Options", "1^7^0")}, false);
        row("Count by city", Even, Usual, "Count", {o("Column", "3")}, true);
        row("Count by name, any case, by text", Even, NoHeader, "Count",
            {o("Column", "2"), o("Case_Sensitive", "0"), o("Sort", "Text"), o("Order", "Ascending")}, true);
        row("Count, a guessed first row of numbers", NumbersFirst, GuessedHeader, "Count", {o("Column", "2")}, true);
        row("Count, a guessed header", Even, GuessedHeader, "Count", {o("Column", "4")}, true);
        row("Count of a column past short rows", ShortStretches, Usual, "Count", {o("Column", "6")}, true);
        row("Count, a wide row far down", WideLate, NoHeader, "Count", {o("Column", "7")}, true);
        row("Count, empty rows kept", EmptyRows, EmptyRowsKept, "Count", {o("Column", "6")}, true);
        row("Count, a header of its own block", LongFirstRow, Usual, "Count", {o("Column", "6")}, true);
        row("Count, a long row far down", LongRowLate | ShortStretches, Usual, "Count", {o("Column", "2")}, true);
        row("Unique, summed and counted", Even, Usual, "Unique", {o("Column_Options", "1^1^0^3"), o("Count", "1")},
            true);
        row("Unique, fractions summed and averaged", Fractions, Usual, "Unique",
            {o("Column_Options", "6^1^0^3"), o("Count", "1")}, true);
        row("Unique, two keys in any case, no header", Fractions | ShortStretches, NoHeader, "Unique",
            {o("Column_Options", "1^0^1^6^1^0"), o("Case_Sensitive", "0")}, true);
        row("Unique, keys alone", Even, Usual, "Unique", {o("Column_Options", "1^0")}, true);
        row("Unique, a key past short rows", ShortStretches, Usual, "Unique",
            {o("Column_Options", "1^1^1^3^1^0"), o("Count", "1")}, true);
        row("Unique, a wide row far down", WideLate | Fractions, Usual, "Unique",
            {o("Column_Options", "1^1^0^3"), o("Count", "1")}, true);
        row("Unique, empty rows kept, guessed header", EmptyRows, EmptyRowsKept | GuessedHeader, "Unique",
            {o("Column_Options", "1^0^1^3")}, true);
        row("Unique, a long row far down", LongRowLate | ShortStretches | Fractions, Usual, "Unique",
            {o("Column_Options", "3^1^0")}, true);
        row("Unique, values not trimmed", Even, NotTrimmed, "Unique", {o("Column_Options", "1^1^0^6")}, true);
        // A pivot's cells: names down, cities across (values of other texts warned of, with their
        // rows; empty ones left out, and keys met only beside them).
        auto pivot = [&](const char *rows, const char *columns, const char *values, const char *function) {
            return Options{o("Rows", columns), o("Columns", rows), o("Sum", values), o("Summarize_As", function),
                           o("Totals", "0")};
        };
        row("Pivot, amounts summed", Even, Usual, "Pivot", pivot("2", "3", "4", "Sum"), true);
        row("Pivot, fractions summed by two keys down", Fractions, Usual, "Pivot", pivot("2^5", "3", "4", "Sum"), true);
        row("Pivot, fractions averaged, keys in reverse", Fractions | ShortStretches, Usual, "Pivot",
            pivot("-5", "-2", "4", "Average"), true);
        row("Pivot, notes counted, no header", ShortStretches, NoHeader, "Pivot", pivot("3", "2", "6", "Count"), true);
        row("Pivot, empty rows kept", EmptyRows, EmptyRowsKept, "Pivot", pivot("2", "3", "4", "Sum"), true);
        row("Pivot, a wide row far down", WideLate | Fractions, Usual, "Pivot", pivot("3", "5^2", "4", "Average"),
            true);
        row("Pivot, notes of a guessed header", LateNotes, GuessedHeader, "Pivot", pivot("5", "3", "6", "Sum"), true);
        row("Pivot by distinct ids, a long row far down", LongRowLate, Usual, "Pivot", pivot("1", "3", "4", "Count"),
            true);
        below("Pivot below a chain", Fractions, Usual, "divide|replace vowels", "Pivot", pivot("3", "2", "7", "Sum"),
              true);
        // Counts, smallest and largest numbers: totals made of the cells'.
        auto totals = [&](const char *rows, const char *columns, const char *values, const char *function,
                          const char *totalType) {
            return Options{o("Rows", columns), o("Columns", rows), o("Sum", values), o("Summarize_As", function),
                           o("Totals", "1"), o("Total_Type", totalType)};
        };
        row("Pivot, smallest amounts with totals", Even, Usual, "Pivot",
            totals("2", "3", "4", "Minimum", "Rows%20and%20columns"), true);
        row("Pivot, largest fractions with totals by rows", Fractions | ShortStretches, Usual, "Pivot",
            totals("3", "2^5", "4", "Maximum", "Rows"), true);
        row("Pivot, notes counted with totals by columns, no header", ShortStretches, NoHeader, "Pivot",
            totals("3", "2", "6", "Count", "Columns"), true);
        row("Pivot, smallest amounts, no pivot columns", Fractions, Usual, "Pivot",
            {o("Columns", "3"), o("Sum", "4"), o("Summarize_As", "Minimum"), o("Totals", "1")}, true);
        // Pivots made as usual: totals add across cells, lists of values, rows kept for drilldown,
        // a key past every row.
        row("Pivot with totals", Even, Usual, "Pivot",
            {o("Rows", "3"), o("Columns", "2"), o("Sum", "4"), o("Summarize_As", "Sum"), o("Totals", "1")}, false);
        row("Pivot, medians", Fractions, Usual, "Pivot", pivot("2", "3", "4", "Median"), false);
        row("Pivot, largest amounts", Even, Usual, "Pivot", pivot("2", "3", "4", "Maximum"), true);
        row("Pivot with drilldown", Even, Usual, "Pivot",
            {o("Rows", "3"), o("Columns", "2"), o("Sum", "4"), o("Totals", "0"), o("Drilldown", "1")}, false);
        row("Pivot, a key past every row", Even, Usual, "Pivot", pivot("2", "9", "4", "Sum"), false);
        row("Pivot, values past every row", Even, Usual, "Pivot", pivot("2", "3", "9", "Sum"), false);
        // The cells kept per group: the held rule of ties (the first of equal numbers or dates,
        // whatever their texts), texts and invalid dates skipped, groups of empty cells and of
        // texts, keys in any case, and columns typed as dates or numbers by their first cells as
        // the whole table's would be (typed many blocks down, or by every cell at the end).
        auto kept = [&](const char *name, int input, const char *kind, const Options &options, bool ahead,
                        const char *steps = "") {
            QTest::newRow(name) << extremesTable(3000) << input << QString::fromLatin1(kind) << options << false
                                << (ahead ? 1 : 0) << (*steps ? QString::fromLatin1(steps).split(QLatin1Char('|')) : QStringList());
        };
        kept("Unique, largest, smallest, last and first filled", Usual, "Unique",
             {o("Column_Options", "2^0^4^5^9^4^5^4^5"), o("Count", "1")}, true);
        kept("Unique in any case, the other way round, empty cells counted", Usual, "Unique",
             {o("Column_Options", "10^0^5^4^14^5^4^5^4"), o("Case_Sensitive", "0")}, true);
        kept("Unique, cells counted, set empty, summed and kept, not trimmed", NotTrimmed, "Unique",
             {o("Column_Options", "15^0^16^3^10^6^1^2^9"), o("Count", "1")}, true);
        kept("Unique by two keys, no header", NoHeader, "Unique", {o("Column_Options", "1^0^4^5^0^4^5^4^5")}, true);
        kept("Unique, extremes of a guessed header", GuessedHeader, "Unique",
             {o("Column_Options", "1^0^5^4^1^5^4^4^5"), o("Case_Sensitive", "0")}, true);
        kept("Unique below copies, rows left out", Usual, "Unique",
             {o("Column_Options", "1^0^4^5^1^1^1^1^1^5^4"), o("Count", "1")}, true,
             "copy amounts and dates|keep rows with notes");
        kept("Pivot of the extremes, largest with totals", Usual, "Pivot",
             {o("Rows", "5"), o("Columns", "2"), o("Sum", "3"), o("Summarize_As", "Maximum"), o("Totals", "1")}, true);
        kept("Unique, extremes and a concatenation", Usual, "Unique", {o("Column_Options", "2^0^4^5^7")}, false);
        // Read on one thread, rows skipped: grouped once the read is done.
        row("Count, rows skipped", Even, SkippedRows, "Count", {o("Column", "3")}, true);
        // Grouped as usual: the table is read whole.
        row("Count of a column past every row", Even, Usual, "Count", {o("Column", "9")}, false);
        row("Count with drilldown", Even, Usual, "Count", {o("Column", "3"), o("Drilldown", "1")}, false);
        row("Count, read by a transform too", Even, Usual, "Count", {o("Column", "3")}, false, true);
        row("Unique with drilldown", Even, Usual, "Unique", {o("Column_Options", "1^1^0^3"), o("Drilldown", "1")},
            false);
        row("Unique, a column concatenated", Even, Usual, "Unique", {o("Column_Options", "1^7^0")}, false);
        row("Unique, largest amounts", Even, Usual, "Unique", {o("Column_Options", "1^1^0^4")}, true);
        row("Unique, distinct values counted", Even, Usual, "Unique", {o("Column_Options", "1^0^11")}, false);
        row("Unique without a key", Even, Usual, "Unique", {o("Column_Options", "1^1^1")}, false);
        row("Unique, a sum past every row", Even, Usual, "Unique", {o("Column_Options", "1^0^1^1^1^1^1^1^3")},
            false);
        row("Unique, empty columns ignored", EmptyRows, EmptyColumnsIgnored, "Unique",
            {o("Column_Options", "1^1^0^3")}, false);
        row("Unique, rows counted", Even, RowsCounted, "Unique", {o("Column_Options", "1^1^0^3")}, false);
        // Keys of distinct values: the read is made again, as usual, once the first rows show it.
        row("Count of distinct values", LongRowLate, Usual, "Count", {o("Column", "1")}, false);
        row("Unique by a key of distinct values", LongRowLate | ShortStretches, Usual, "Unique",
            {o("Column_Options", "0^1^1^3"), o("Count", "1")}, false);
    }

    void groupedWhileRead()
    {
        QFETCH(QByteArray, table);
        QFETCH(int, inputSetup);
        QFETCH(QString, kind);
        QFETCH(Options, options);
        QFETCH(bool, alsoTransformed);
        QFETCH(int, groupedAhead);
        QFETCH(QStringList, steps);

        const QString path = writeFile(QStringLiteral("grouped.csv"), table);
        QVERIFY(!path.isEmpty());
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QDir dir(folder.path());
        const BlockSize blocks(256);
        struct Items
        {
            InputNode *input = nullptr;
            QList<TransformNode *> steps;
            TransformNode *kind = nullptr;
            OutputNode *output = nullptr;
        };
        auto build = [&](GraphScene &scene, Items &items) {
            items.input = addSetUpInput(scene, path, inputSetup);
            items.input->setSimplifyWhitespace(false);
            Node *above = items.input;
            for (const QString &name : steps) {
                const QPair<QString, Options> step = chainStep(name);
                TransformNode *node = addKind(scene, step.first, step.second, {100.0 + items.steps.size(), 0}, {above});
                if (!node)
                    return false;
                items.steps.append(node);
                above = node;
            }
            items.kind = addKind(scene, kind, options, {200, 0}, {above});
            items.output = new OutputNode(FileType::DelimitedText, dir.filePath(QStringLiteral("out.csv")), QString(),
                                          QStringLiteral("out"));
            scene.addNode(items.output);
            items.output->setPos({400, 0});
            scene.addConnection(items.kind, items.output);
            if (alsoTransformed)
                addKind(scene, QStringLiteral("Case"), {{QStringLiteral("Columns"), QStringLiteral("2")}}, {200, 200},
                        {items.input});
            return items.kind != nullptr;
        };
        // The files written, which go for the next run.
        auto folderFiles = [&]() {
            const QStringList files = filesOf(dir);
            clearFolder(dir, QString(), false);
            return files;
        };
        // (The output takes the kind's table over in a run nobody looks at afterwards.)
        auto sizes = [](const Items &items, bool input) {
            QStringList texts{items.output->sizeText(), items.output->shortSizeText()};
            if (input) {
                const Node *above = items.steps.isEmpty() ? static_cast<Node *>(items.input) : items.steps.last();
                texts << above->sizeText() << above->shortSizeText();
            }
            return texts;
        };

        GraphScene shown;
        Items shownItems;
        QVERIFY(build(shown, shownItems));
        const RunResult expected = runScene(shown, Shown);
        const QStringList expectedFiles = folderFiles();
        QCOMPARE(expectedFiles.size(), 2);
        QCOMPARE(shownItems.kind->status(), NodeStatus::UpToDate);

        // Every run on every core, and a console run on one core.
        for (int pass = 0; pass < 3; ++pass) {
            const Run run = pass == 1 ? Batch : Console;
            const ThreadLimit threads(pass == 2 ? 1 : 0, 0);
            GraphScene fresh;
            Items items;
            QVERIFY(build(fresh, items));
            const RunResult result = runScene(fresh, run);
            QCOMPARE(result.messages, expected.messages);
            QCOMPARE(result.tables, expected.tables);
            QCOMPARE(folderFiles(), expectedFiles);
            // A batch run lets the input's table go; a transform beside the kind takes it. The
            // last step of a chain keeps its table (the first takes the input's).
            const bool inputKept = run == Console && !alsoTransformed;
            QCOMPARE(sizes(items, inputKept), sizes(shownItems, inputKept));
            if (inputKept) {
                // Grouped ahead, the input (or the last step) holds its header (or its first row)
                // alone.
                const Node *above = items.steps.isEmpty() ? static_cast<Node *>(items.input) : items.steps.last();
                const bool ahead = groupedAhead == 1 || (groupedAhead == 2 && pass == 2);
                QCOMPARE(above->dataset().rowCount() < above->rowCount(), ahead);
                QVERIFY(!ahead || above->dataset().rowCount() <= 1);
            }
        }
    }

    // A sort whose one reader samples its top rows keeps, in a run nobody looks at afterwards,
    // only those rows (and the first rows, which type its keys) as the input reads: the rows, the
    // order of equal keys and every message are those of sorting the whole table.
    void selectedWhileRead_data()
    {
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<int>("inputSetup");
        QTest::addColumn<Options>("sort");
        QTest::addColumn<Options>("sample");
        QTest::addColumn<bool>("selectedAhead");

        auto o = [](const char *key, const char *value) {
            return qMakePair(QString::fromLatin1(key), QString::fromLatin1(value));
        };
        auto top = [&](const char *rows) { return Options{o("Rows", rows), o("Spread", "Top")}; };
        auto row = [](const char *name, int shape, int input, const Options &sort, const Options &sample,
                      bool ahead) { QTest::newRow(name) << writtenRows(shape) << input << sort << sample << ahead; };
        row("ids, largest first", Even, Usual, {o("Columns", "-1")}, top("25"), true);
        row("names, ties in the order read", Even, Usual, {o("Columns", "2")}, top("700"), true);
        // Fewer rows kept than a part of the read holds: each part's own first rows, ties too.
        row("names, the first of equal ones", Even, Usual, {o("Columns", "2")}, top("1"), true);
        row("names descending, the first three of equal ones", Even, Usual, {o("Columns", "-2")}, top("3"), true);
        row("names in any case, then ids descending", Even, NotTrimmed,
            {o("Columns", "-2^-1"), o("Case_Sensitive", "0")}, top("40"), true);
        row("dates, latest first, then amounts as text", Even, Usual, {o("Columns", "-5^4")}, top("90"), true);
        row("cities as text alone", Even, Usual, {o("Columns", "3"), o("Intelligent_Sort", "0")}, top("33"), true);
        row("amounts as numbers, fractions", Fractions, Usual, {o("Columns", "1^-4")}, top("12"), true);
        row("notes missing in stretches, descending", ShortStretches, Usual, {o("Columns", "-6^2")}, top("300"), true);
        row("notes missing at first", LateNotes, Usual, {o("Columns", "6")}, top("10"), true);
        row("ids in order already", Even, Usual, {o("Columns", "1")}, top("5"), true);
        row("a wide row far down", WideLate, Usual, {o("Columns", "-1")}, top("20"), true);
        row("a wide row among the first", WideEarly, Usual, {o("Columns", "-2")}, top("20"), true);
        row("empty rows kept", EmptyRows, EmptyRowsKept, {o("Columns", "-2^1")}, top("50"), true);
        row("a guessed header", Even, GuessedHeader, {o("Columns", "-4")}, top("15"), true);
        row("a long row far down", LongRowLate, Usual, {o("Columns", "-2^-1")}, top("60"), true);
        row("none kept", Even, Usual, {o("Columns", "-1")}, top("0"), true);
        // Keys typed as numbers and dates by their first rows, with texts and empty cells further
        // down, which come after the values (and empty cells first ascending, last descending).
        auto mixed = [](const char *name, const Options &sort, const Options &sample) {
            QByteArray text = "id,value,when,name\n";
            for (int i = 0; i < 4000; ++i) {
                QByteArray value = QByteArray::number((i * 7919) % 1000 - 500) + (i % 3 == 0 ? ".5" : "");
                if (i >= 150 && i % 10 == 0)
                    value = QByteArray();
                else if (i >= 150 && i % 5 == 0)
                    value = "n/a " + QByteArray(1, char('a' + i % 26));
                QByteArray when = "2023-" + QByteArray::number(1 + i % 12) + '-' + QByteArray::number(1 + i % 28);
                if (i >= 200 && i % 11 == 0)
                    when = i % 2 == 0 ? QByteArray("someday") : QByteArray();
                text += QByteArray::number(i) + ',' + value + ',' + when + ",N" + QByteArray::number(i % 7) + '\n';
            }
            QTest::newRow(name) << text << int(Usual) << sort << sample << true;
        };
        mixed("numbers, largest first, texts after", {o("Columns", "-2")}, top("700"));
        // A run of equal keys far down, all of them first in the order: those read first are kept.
        QByteArray run = "id,value\n";
        for (int i = 0; i < 3000; ++i)
            run += QByteArray::number(i) + ',' + QByteArray::number(i >= 2500 && i < 2540 ? 99999 : i % 700) + '\n';
        QTest::newRow("a run of equal keys first, far down") << run << int(Usual) << Options{o("Columns", "-2")}
                                                            << top("3") << true;
        mixed("numbers, empty cells first", {o("Columns", "2^-1")}, top("500"));
        mixed("dates, then numbers descending", {o("Columns", "3^-2")}, top("3700"));
        mixed("dates descending, texts before empty cells", {o("Columns", "-3^4")}, top("200"));
        // Kept as usual: every row sampled, other samples, a rank, the locale's order, no header,
        // a key past every row.
        row("more rows sampled than read", Even, Usual, {o("Columns", "-1")}, top("5000"), false);
        row("sampled evenly", Even, Usual, {o("Columns", "-1")}, {o("Rows", "25"), o("Spread", "Evenly")}, false);
        row("sampling disabled", Even, Usual, {o("Columns", "-1")},
            {o("Rows", "25"), o("Spread", "Top"), o("Disable", "1")}, false);
        row("a rank added", Even, Usual, {o("Columns", "-1"), o("Rank_Add", "1")}, top("25"), false);
        row("in the locale's order", Even, Usual, {o("Columns", "2"), o("Locale_Aware_Sort", "1")}, top("25"), false);
        row("no header", Even, NoHeader, {o("Columns", "-1")}, top("25"), false);
        row("a key past every row", Even, Usual, {o("Columns", "-9")}, top("25"), false);
    }

    void selectedWhileRead()
    {
        QFETCH(QByteArray, table);
        QFETCH(int, inputSetup);
        QFETCH(Options, sort);
        QFETCH(Options, sample);
        QFETCH(bool, selectedAhead);

        const QString path = writeFile(QStringLiteral("selected.csv"), table);
        QVERIFY(!path.isEmpty());
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QDir dir(folder.path());
        const BlockSize blocks(256);
        struct Items
        {
            InputNode *input = nullptr;
            TransformNode *sort = nullptr;
            OutputNode *output = nullptr;
        };
        auto build = [&](GraphScene &scene, Items &items) {
            items.input = addSetUpInput(scene, path, inputSetup);
            items.input->setSimplifyWhitespace(false);
            items.sort = addKind(scene, QStringLiteral("Sort"), sort, {100, 0}, {items.input});
            TransformNode *sampled = addKind(scene, QStringLiteral("Sample"), sample, {200, 0}, {items.sort});
            if (!items.sort || !sampled)
                return false;
            items.output = new OutputNode(FileType::DelimitedText, dir.filePath(QStringLiteral("out.csv")), QString(),
                                          QStringLiteral("out"));
            scene.addNode(items.output);
            items.output->setPos({400, 0});
            scene.addConnection(sampled, items.output);
            return true;
        };
        auto folderFiles = [&]() {
            const QStringList files = filesOf(dir);
            clearFolder(dir, QString(), false);
            return files;
        };

        GraphScene shown;
        Items shownItems;
        QVERIFY(build(shown, shownItems));
        const RunResult expected = runScene(shown, Shown);
        const QStringList expectedFiles = folderFiles();
        QCOMPARE(expectedFiles.size(), 2);
        QCOMPARE(shownItems.sort->status(), NodeStatus::UpToDate);

        // Every run on every core, and a console run on one core.
        for (int pass = 0; pass < 3; ++pass) {
            const Run run = pass == 1 ? Batch : Console;
            const ThreadLimit threads(pass == 2 ? 1 : 0, 0);
            GraphScene fresh;
            Items items;
            QVERIFY(build(fresh, items));
            const RunResult result = runScene(fresh, run);
            QCOMPARE(result.messages, expected.messages);
            QCOMPARE(result.tables, expected.tables);
            QCOMPARE(folderFiles(), expectedFiles);
            // The sort took over the input's table, which held the rows selected alone (a batch
            // run lets its table go).
            if (run == Console)
                QCOMPARE(items.sort->dataset().rowCount() < shownItems.sort->dataset().rowCount(), selectedAhead);
        }
    }

    // The inputs of a stack, each read by it alone, whose rows go through kinds that make a row of
    // each row into a kind that groups: in a run nobody looks at afterwards, each input's rows are
    // placed as the stack places them and grouped as they are read, the stacked table never held.
    // Every message, table, file and size is that of stacking the tables read whole; where an
    // input cannot take part, before or after the rows of those above went to the groups, the run
    // is as usual.
    void stackedGroupedWhileRead_data()
    {
        QTest::addColumn<QByteArrayList>("tables");
        // By input: its InputSetup, and where it stands or who else reads it (below).
        QTest::addColumn<QList<int>>("setups");
        QTest::addColumn<Options>("stack");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<Options>("options");
        QTest::addColumn<bool>("groupedAhead");

        auto o = [](const char *key, const char *value) {
            return qMakePair(QString::fromLatin1(key), QString::fromLatin1(value));
        };
        const QList<int> all{0, 1, 2, 3, 4, 5};
        const QStringList usual{"id", "name", "city", "amount", "when", "note"};
        const QByteArray top = stackedTable(all, usual, 3000, 0);
        const QByteArray second = stackedTable(all, usual, 2500, 3000);
        const Options byName{o("Align_Cols", "Header%20name")};
        const Options byNameFirstOnly{o("Align_Cols", "Header%20name"), o("Only_First_Cols", "1")};
        const Options byPosition{o("Align_Cols", "Column%20number")};
        const Options byPositionFirstOnly{o("Align_Cols", "Column%20number"), o("Only_First_Cols", "1")};
        const Options unique{o("Column_Options", "1^1^0^3^1^1"), o("Count", "1")};
        const Options count{o("Column", "3")};
        auto row = [](const char *name, const QByteArrayList &tables, const QList<int> &setups, const Options &stack,
                      const char *steps, const char *kind, const Options &options, bool ahead) {
            QTest::newRow(name) << tables << setups << stack
                                << (*steps ? QString::fromLatin1(steps).split(QLatin1Char('|')) : QStringList())
                                << QString::fromLatin1(kind) << options << ahead;
        };
        row("Unique by city, the same columns", {top, second}, {Usual, Usual}, byName, "", "Unique", unique, true);
        row("Count by city, by position", {top, second}, {Usual, Usual}, byPosition, "", "Count", count, true);
        row("Unique by name averaged, columns in another order",
            {top, stackedTable({5, 4, 3, 2, 1, 0}, {"note", "when", "amount", "city", "name", "id"}, 2500, 3000)},
            {Usual, Usual}, byName, "", "Unique", {o("Column_Options", "1^0^1^6^1^1")}, true);
        row("Unique, names in other cases and blanks",
            {top, stackedTable(all, {" ID", "Name ", "CITY", " amount", "when", "Note"}, 2500, 3000)},
            {NotTrimmed, NotTrimmed}, byName, "", "Unique", unique, true);
        row("Unique, a column missing below",
            {top, stackedTable({0, 1, 2, 3, 5}, {"id", "name", "city", "amount", "note"}, 2500, 3000)},
            {Usual, Usual}, byName, "", "Unique", unique, true);
        row("Count, by position, headers differing",
            {top, stackedTable(all, {"a", "b", "c", "d", "e", "f"}, 2500, 3000)}, {Usual, Usual}, byPosition, "",
            "Count", count, true);
        row("Unique, by position, narrower below", {top, stackedTable({0, 1, 2, 3}, {"id", "name", "city", "amount"},
                                                                        2500, 3000)},
            {Usual, Usual}, byPosition, "", "Unique", unique, true);
        row("Unique, by position, wider below and left out",
            {top, stackedTable({0, 1, 2, 3, 4, 5, 6}, usual + QStringList{"region"}, 2500, 3000)}, {Usual, Usual},
            byPositionFirstOnly, "", "Unique", unique, true);
        row("Unique, a column of its own below, left out",
            {top, stackedTable({6, 0, 1, 2, 3, 4, 5}, QStringList{"region"} + usual, 2500, 3000)}, {Usual, Usual},
            byNameFirstOnly, "", "Unique", unique, true);
        row("Count, the second input a header alone", {top, stackedTable(all, usual, 0, 0)}, {Usual, Usual}, byName,
            "", "Count", count, true);
        row("Count, the second input an empty file", {top, QByteArray()}, {Usual, Usual}, byName, "", "Count", count,
            true);
        row("Count, three inputs, guessed headers",
            {top, second, stackedTable({2, 0, 1, 3, 5}, {"city", "id", "name", "amount", "note"}, 1000, 7000)},
            {GuessedHeader, GuessedHeader, GuessedHeader}, byName, "", "Count", count, true);
        row("Unique below a division and rows left out", {top, second}, {Usual, Usual}, byName,
            "divide|keep names with n", "Unique", {o("Column_Options", "1^1^0^3^1^1^6"), o("Count", "1")}, true);
        row("Count of rows numbered across the inputs", {top, second}, {Usual, Usual}, byName,
            "number down by threes", "Count", {o("Column", "7")}, true);
        row("Count below columns reordered, by position", {top, stackedTable({0, 1, 2, 3}, {"a", "b", "c", "d"},
                                                                             2500, 3000)},
            {Usual, Usual}, byPosition, "reorder", "Count", {o("Column", "1")}, true);
        row("Pivot below copies", {top, second}, {Usual, Usual}, byName, "copy", "Pivot",
            {o("Rows", "3"), o("Columns", "2"), o("Sum", "4"), o("Summarize_As", "Sum"), o("Totals", "0")}, true);
        // Cells kept per group across the inputs: columns typed by the first rows of the first,
        // typed only as the second reads, or typed at the end by every cell of both.
        const QByteArray firstKept = extremesTable(1400, 0);
        const QByteArray secondKept = extremesTable(1600, 1400);
        row("Unique, extremes and cells kept across the inputs", {firstKept, secondKept}, {Usual, Usual}, byName, "",
            "Unique", {o("Column_Options", "2^0^4^5^9^4^5^4^5"), o("Count", "1")}, true);
        row("Unique in any case below copies, extremes kept", {firstKept, secondKept}, {Usual, Usual}, byName,
            "copy amounts and dates", "Unique",
            {o("Column_Options", "10^0^5^4^14^5^4^5^4^4^5"), o("Case_Sensitive", "0")}, true);
        row("Pivot of the extremes, smallest with totals", {firstKept, secondKept}, {Usual, Usual}, byName, "",
            "Pivot", {o("Rows", "5"), o("Columns", "2"), o("Sum", "3"), o("Summarize_As", "Minimum"), o("Totals", "1")},
            true);
        // Stacked as usual, the rows of the inputs above read again where they went to the groups.
        row("Unique, a column of its own below", {top, stackedTable({6, 0, 1, 2, 3, 4, 5}, QStringList{"region"} + usual,
                                                                    2500, 3000)},
            {Usual, Usual}, byName, "", "Unique", unique, false);
        row("Unique, by position, wider below",
            {top, stackedTable({0, 1, 2, 3, 4, 5, 6}, usual + QStringList{"region"}, 2500, 3000)}, {Usual, Usual},
            byPosition, "", "Unique", unique, false);
        row("Count, a wide row far down the second", {top, stackedTable(all, usual, 2500, 3000, true)},
            {Usual, Usual}, byName, "", "Count", count, false);
        row("Count, the second without a header", {top, stackedTable(all, {}, 2500, 3000)}, {Usual, NoHeader},
            byPosition, "", "Count", count, false);
        row("Count, the second rows counted", {top, second}, {Usual, RowsCounted}, byName, "", "Count", count, false);
        row("Count, the first input a header alone", {stackedTable(all, usual, 0, 0), second}, {Usual, Usual},
            byName, "", "Count", count, false);
        row("Count, separator rows", {top, second}, {Usual, Usual},
            {o("Align_Cols", "Header%20name"), o("Add_Separators", "1")}, "", "Count", count, false);
        row("Count, the second read first", {top, second}, {Usual, Usual | StackReadFirst}, byName, "", "Count",
            count, false);
        row("Count, the second read by a transform too", {top, second}, {Usual, Usual | StackAlsoRead}, byName, "",
            "Count", count, false);
        row("Count below a sort", {top, second}, {Usual, Usual}, byName, "sort", "Count", count, false);
        row("Unique with drilldown", {top, second}, {Usual, Usual}, byName, "", "Unique",
            unique + Options{o("Drilldown", "1")}, false);
    }

    void stackedGroupedWhileRead()
    {
        QFETCH(QByteArrayList, tables);
        QFETCH(QList<int>, setups);
        QFETCH(Options, stack);
        QFETCH(QStringList, steps);
        QFETCH(QString, kind);
        QFETCH(Options, options);
        QFETCH(bool, groupedAhead);

        QStringList paths;
        for (int k = 0; k < tables.size(); ++k) {
            paths << writeFile(QStringLiteral("stacked%1.csv").arg(k), tables.at(k));
            QVERIFY(!paths.last().isEmpty());
        }
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QDir dir(folder.path());
        const BlockSize blocks(256);
        struct Items
        {
            QList<InputNode *> inputs;
            Node *aboveKind = nullptr;
            OutputNode *output = nullptr;
        };
        auto build = [&](GraphScene &scene, Items &items) {
            QList<Node *> inputs;
            for (int k = 0; k < paths.size(); ++k) {
                const int setup = setups.at(k);
                InputNode *input = addSetUpInput(scene, paths.at(k), setup & ~(StackReadFirst | StackAlsoRead));
                input->setAlias(QStringLiteral("people%1").arg(k + 1));
                input->setSimplifyWhitespace(false);
                input->setPos((setup & StackReadFirst) ? -100.0 : 0.0, 100.0 * k);
                if ((setup & StackAlsoRead)
                    && !addKind(scene, QStringLiteral("Case"), {{QStringLiteral("Columns"), QStringLiteral("2")}},
                                {100, 400}, {input}))
                    return false;
                items.inputs.append(input);
                inputs.append(input);
            }
            Node *above = addKind(scene, QStringLiteral("Stack"), stack, {100, 0}, inputs);
            for (int k = 0; above && k < steps.size(); ++k) {
                const QPair<QString, Options> step = chainStep(steps.at(k));
                above = addKind(scene, step.first, step.second, {200.0 + k, 0}, {above});
            }
            items.aboveKind = above;
            TransformNode *grouping = above ? addKind(scene, kind, options, {300, 0}, {above}) : nullptr;
            if (!grouping)
                return false;
            items.output = new OutputNode(FileType::DelimitedText, dir.filePath(QStringLiteral("out.csv")), QString(),
                                          QStringLiteral("out"));
            scene.addNode(items.output);
            items.output->setPos({400, 0});
            scene.addConnection(grouping, items.output);
            return true;
        };
        // The run's summary, without its times: how many items it processed and how they ended.
        auto summaryOf = [](GraphScene &scene, QStringList &lines) {
            connect(&scene, &GraphScene::showLogMessage, &scene, [&lines](const QString &line) {
                if (!line.startsWith(QLatin1String("Started run")) && !line.startsWith(QLatin1String("Ended run")))
                    lines << line.section(QLatin1String(" in "), 0, 0);
            });
        };
        auto folderFiles = [&]() {
            const QStringList files = filesOf(dir);
            clearFolder(dir, QString(), false);
            return files;
        };
        // (A transform besides the stack takes its input's table over.)
        auto sizes = [&](const Items &items) {
            QStringList texts{items.output->sizeText(), items.aboveKind->sizeText()};
            for (int k = 0; k < items.inputs.size(); ++k) {
                if (!(setups.at(k) & StackAlsoRead))
                    texts << items.inputs.at(k)->sizeText() << items.inputs.at(k)->shortSizeText();
            }
            return texts;
        };

        GraphScene shown;
        Items shownItems;
        QVERIFY(build(shown, shownItems));
        QStringList expectedSummary;
        summaryOf(shown, expectedSummary);
        const RunResult expected = runScene(shown, Shown);
        const QStringList expectedFiles = folderFiles();
        QCOMPARE(expectedFiles.size(), 2);
        QVERIFY(!expectedSummary.isEmpty());

        // A console and a batch run on every core, and a console run on one.
        for (int pass = 0; pass < 3; ++pass) {
            const Run run = pass == 1 ? Batch : Console;
            const ThreadLimit threads(pass == 2 ? 1 : 0, 0);
            GraphScene fresh;
            Items items;
            QVERIFY(build(fresh, items));
            QStringList summary;
            summaryOf(fresh, summary);
            const RunResult result = runScene(fresh, run);
            QCOMPARE(result.messages, expected.messages);
            QCOMPARE(result.tables, expected.tables);
            QCOMPARE(folderFiles(), expectedFiles);
            QCOMPARE(summary, expectedSummary);
            if (run != Console)
                continue;
            QCOMPARE(sizes(items), sizes(shownItems));
            // Grouped ahead, the first input holds its header alone; else every row it read.
            const InputNode *first = items.inputs.first();
            QCOMPARE(first->dataset().rowCount() < first->rowCount(), groupedAhead);
        }
    }

    // The inputs of a stack read, in a run nobody looks at afterwards, only the columns the items
    // below use: the first its own columns of those, and the others, where their columns go under
    // the stacked table's by position, the same; by name, those their headers place under them,
    // told once each header is read in a stacked stream. Copy Cols reads the columns it copies only
    // where its copies are used. Every message, table and file is that of the run that reads every
    // column, whatever the columns left out hold; in a console run, which keeps the tables, the
    // columns left out are empty in the table the kind below made of the stacked rows. A batch run
    // of the shown scene, whose options then name identities, ends the same.
    void stackReadsColumnsUsed_data()
    {
        QTest::addColumn<QByteArrayList>("tables");
        QTest::addColumn<QList<int>>("setups");
        QTest::addColumn<Options>("stack");
        QTest::addColumn<Options>("copy");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<Options>("options");
        QTest::addColumn<QString>("kept");
        // The columns of the kind's table a console run leaves empty.
        QTest::addColumn<QList<int>>("leftOut");

        auto o = [](const char *key, const char *value) {
            return qMakePair(QString::fromLatin1(key), QString::fromLatin1(value));
        };
        const QList<int> all{0, 1, 2, 3, 4, 5};
        const QStringList usual{"id", "name", "city", "amount", "when", "note"};
        const QByteArray top = stackedTable(all, usual, 3000, 0);
        // A city of the second input's own, whose groups' first rows are that input's.
        auto below = [](QList<int> columns, const QStringList &names, int rows = 2500, int first = 3000) {
            return stackedTable(columns, names, rows, first).replace("Oslo", "Bergen");
        };
        const QByteArray second = below(all, usual);
        const QByteArray reordered = below({3, 5, 0, 2, 4, 1}, {"amount", "note", "id", "city", "when", "name"});
        const Options byName{o("Align_Cols", "Header%20name")};
        const Options byNameFirstOnly{o("Align_Cols", "Header%20name"), o("Only_First_Cols", "1")};
        const Options byPosition{o("Align_Cols", "Column%20number")};
        const Options byPositionFirstOnly{o("Align_Cols", "Column%20number"), o("Only_First_Cols", "1")};
        // The amounts copied; by city, the sum of the amounts, the smallest copy and the count; the
        // city, the sum, the smallest and the count kept.
        const Options copyAmounts{o("Columns", "4"), o("Copies", "1")};
        const Options smallestCopy{o("Column_Options", "1^1^0^3^1^1^5"), o("Count", "1")};
        const char *const smallestKept = "3^4^7^8";
        const QList<int> unusedLeftOut{1, 2, 5, 6};
        auto row = [](const char *name, const QByteArrayList &tables, const QList<int> &setups, const Options &stack,
                      const Options &copy, const char *kind, const Options &options, const char *kept,
                      const QList<int> &leftOut) {
            QTest::newRow(name) << tables << setups << stack << copy << QString::fromLatin1(kind) << options
                                << QString::fromLatin1(kept) << leftOut;
        };
        row("by name, the copy used", {top, second}, {Usual, Usual}, byName, copyAmounts, "Unique", smallestCopy,
            smallestKept, unusedLeftOut);
        // Two copies of the dates, neither used: the dates are not read. (A used column past the
        // copied one, a count, may be a copy of it for all the plan knows of the widths.)
        row("by name, the copies unused", {top, second}, {Usual, Usual}, byName, {o("Columns", "5"), o("Copies", "2")},
            "Unique", {o("Column_Options", "1^1^0^3^1^1^1^1")}, "3^4", {1, 2, 5, 6, 7, 8});
        // The notes read for their copy alone.
        row("by name, a copy of a column not kept", {top, second}, {Usual, Usual}, byName,
            {o("Columns", "6"), o("Copies", "1")}, "Unique", {o("Column_Options", "1^1^0^3^1^1^9"), o("Count", "1")},
            "3^4^7^8", {1, 2, 5});
        row("by name, no copy", {top, second}, {Usual, Usual}, byName, {}, "Unique",
            {o("Column_Options", "1^1^0^3^1^6"), o("Count", "1")}, "3^4^7", {1, 2, 5});
        row("by name, columns in another order below",
            {top, reordered}, {Usual, Usual}, byName,
            copyAmounts, "Unique", smallestCopy, smallestKept, unusedLeftOut);
        row("by name, names in other cases and blanks",
            {top, below(all, {" ID", "Name ", "CITY", " amount", "when", "Note"})}, {NotTrimmed, NotTrimmed}, byName,
            copyAmounts, "Unique", smallestCopy, smallestKept, unusedLeftOut);
        row("by name, a column missing below",
            {top, below({0, 1, 2, 3, 5}, {"id", "name", "city", "amount", "note"})}, {Usual, Usual}, byName,
            copyAmounts, "Unique", smallestCopy, smallestKept, unusedLeftOut);
        row("by name, a column of its own below left out",
            {top, below({6, 0, 1, 2, 3, 4, 5}, QStringList{"region"} + usual)}, {Usual, Usual}, byNameFirstOnly,
            copyAmounts, "Unique", smallestCopy, smallestKept, unusedLeftOut);
        // Rows of four values in the middle of the second.
        row("by name, short rows below",
            {top, below(all, usual, 1000) + below({0, 1, 2, 3}, {}, 500, 4000) + below(all, {}, 1000, 4500)},
            {Usual, Usual}, byName, copyAmounts, "Unique", smallestCopy, smallestKept, unusedLeftOut);
        row("by name, three inputs",
            {top, reordered,
             below({2, 0, 1, 3, 5}, {"city", "id", "name", "amount", "note"}, 1000, 7000)},
            {Usual, Usual, Usual}, byName, copyAmounts, "Unique", smallestCopy, smallestKept, unusedLeftOut);
        // The first names its last column by its number alone; the second has no name for it, its
        // rows a value wider than its header: that value goes under the column of that number.
        row("by name, a column named by its number",
            {stackedTable({0, 1, 2, 3, 4, 5, 6}, usual + QStringList{""}, 3000, 0),
             below({0, 1, 2, 3, 4, 5, 6}, usual)},
            {Usual, Usual}, byNameFirstOnly, {}, "Unique", {o("Column_Options", "1^1^0^3^1^1^1"), o("Count", "1")},
            "3^4^7^8", {1, 2, 5, 6});
        row("by position, headers differing", {top, below(all, {"a", "b", "c", "d", "e", "f"})}, {Usual, Usual},
            byPosition, copyAmounts, "Unique", smallestCopy, smallestKept, unusedLeftOut);
        row("by position, wider below and left out", {top, below({0, 1, 2, 3, 4, 5, 6}, usual + QStringList{"region"})},
            {Usual, Usual}, byPositionFirstOnly, copyAmounts, "Unique", smallestCopy, smallestKept, unusedLeftOut);
        row("by position, narrower below", {top, below({0, 1, 2, 3}, {"id", "name", "city", "amount"})},
            {Usual, Usual}, byPosition, copyAmounts, "Unique", smallestCopy, smallestKept, unusedLeftOut);
        // Stacked as usual: a wider row far down abandons the stacked stream and the second is read
        // again whole; a column of its own below adds a column; separator rows are the stack's.
        row("by name, a wide row far down below",
            {top, stackedTable(all, usual, 2500, 3000, true).replace("Oslo", "Bergen")}, {Usual, Usual}, byName,
            copyAmounts, "Unique", smallestCopy, smallestKept, {});
        row("by name, a column of its own below", {top, below({6, 0, 1, 2, 3, 4, 5}, QStringList{"region"} + usual)},
            {Usual, Usual}, byName, copyAmounts, "Unique", smallestCopy, smallestKept, {});
        row("by position, separator rows", {top, second}, {Usual, Usual},
            byPosition + Options{o("Add_Separators", "1"), o("User_Defined_Row_Value", "Oslo")}, copyAmounts,
            "Unique", smallestCopy, smallestKept, unusedLeftOut);
        row("by name, headers guessed", {top, second}, {GuessedHeader, GuessedHeader}, byNameFirstOnly, copyAmounts,
            "Unique", smallestCopy, smallestKept, unusedLeftOut);
        // The second's first row guessed no header: its rows are no stacked stream's, and none of
        // its columns, named by their numbers, goes under the first's.
        row("by name, the second guessed without a header", {top, below(all, {})}, {GuessedHeader, GuessedHeader},
            byNameFirstOnly, copyAmounts, "Unique", smallestCopy, smallestKept, unusedLeftOut);
        row("by name, the second read by a transform too", {top, second}, {Usual, Usual | StackAlsoRead}, byName,
            copyAmounts, "Unique", smallestCopy, smallestKept, {});
        // Held whole, sorted: every input reads by position the columns used.
        row("by position, sorted", {top, below(all, {"a", "b", "c", "d", "e", "f"})}, {Usual, Usual}, byPosition,
            copyAmounts, "Sort", {o("Columns", "3")}, "3^4^7", {1, 2, 5, 6});
        row("by name, sorted", {top, reordered},
            {Usual, Usual}, byName, copyAmounts, "Sort", {o("Columns", "-3")}, "3^4^7", {});
    }

    void stackReadsColumnsUsed()
    {
        QFETCH(QByteArrayList, tables);
        QFETCH(QList<int>, setups);
        QFETCH(Options, stack);
        QFETCH(Options, copy);
        QFETCH(QString, kind);
        QFETCH(Options, options);
        QFETCH(QString, kept);
        QFETCH(QList<int>, leftOut);

        QStringList paths;
        for (int k = 0; k < tables.size(); ++k) {
            paths << writeFile(QStringLiteral("stackedcolumns%1.csv").arg(k), tables.at(k));
            QVERIFY(!paths.last().isEmpty());
        }
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QDir dir(folder.path());
        // Inputs -> Stack -> Copy Cols -> the kind -> Remove -> output, and the kind -> Count of the
        // cities below it, run last, which leaves the kind its table.
        auto build = [&](GraphScene &scene, TransformNode *&grouping) {
            QList<Node *> inputs;
            for (int k = 0; k < paths.size(); ++k) {
                InputNode *input = addSetUpInput(scene, paths.at(k), setups.at(k) & ~StackAlsoRead);
                input->setAlias(QStringLiteral("people%1").arg(k + 1));
                input->setSimplifyWhitespace(false);
                input->setPos(0, 100.0 * k);
                if ((setups.at(k) & StackAlsoRead)
                    && !addKind(scene, QStringLiteral("Case"), {{QStringLiteral("Columns"), QStringLiteral("2")}},
                                {100, 400}, {input}))
                    return false;
                inputs.append(input);
            }
            Node *above = addKind(scene, QStringLiteral("Stack"), stack, {100, 0}, inputs);
            if (above && !copy.isEmpty())
                above = addKind(scene, QStringLiteral("Copy"), copy, {200, 0}, {above});
            grouping = above ? addKind(scene, kind, options, {300, 0}, {above}) : nullptr;
            const Options keep{{QStringLiteral("Columns"), kept}};
            TransformNode *written = grouping ? addKind(scene, QStringLiteral("Remove"), keep, {400, 0}, {grouping}) : nullptr;
            if (!written
                || !addKind(scene, QStringLiteral("Count"), {{QStringLiteral("Column"), QStringLiteral("3")}}, {400, 100},
                            {grouping}))
                return false;
            auto *output = new OutputNode(FileType::DelimitedText, dir.filePath(QStringLiteral("out.csv")), QString(),
                                          QStringLiteral("out"));
            scene.addNode(output);
            output->setPos({500, 0});
            scene.addConnection(written, output);
            return true;
        };
        auto folderFiles = [&]() {
            const QStringList files = filesOf(dir);
            clearFolder(dir, QString(), false);
            return files;
        };
        auto emptyColumns = [](const Dataset &table) {
            QList<int> empty;
            for (int c = 0; c < table.columnCount(); ++c) {
                const QStringList texts = columnTexts(table, c);
                if (std::all_of(texts.cbegin(), texts.cend(), [](const QString &text) { return text.isEmpty(); }))
                    empty.append(c + 1);
            }
            return empty;
        };

        GraphScene shown;
        TransformNode *shownKind = nullptr;
        QVERIFY(build(shown, shownKind));
        const RunResult expected = runScene(shown, Shown);
        const QStringList expectedFiles = folderFiles();
        QCOMPARE(expectedFiles.size(), 2);
        QVERIFY(shownKind->dataset().rowCount() > 1);
        // Every column left out holds text where it is read.
        const QList<int> emptyWhenRead = emptyColumns(shownKind->dataset());
        for (int column : leftOut)
            QVERIFY2(!emptyWhenRead.contains(column), qPrintable(QString::number(column)));

        // A console run of texts read in one piece, whose rows past the header are all read alike;
        // then a console and a batch run of texts read in blocks on the cores, each block's first
        // row read whole, the blocks begun before a header was read reading the columns they
        // would have without it.
        for (int pass = 0; pass < 3; ++pass) {
            const BlockSize blocks(pass == 0 ? 0 : 256);
            GraphScene fresh;
            TransformNode *freshKind = nullptr;
            QVERIFY(build(fresh, freshKind));
            const RunResult result = runScene(fresh, pass == 2 ? Batch : Console);
            QCOMPARE(result.messages, expected.messages);
            QCOMPARE(result.tables, expected.tables);
            QCOMPARE(folderFiles(), expectedFiles);
            if (pass > 0)
                continue;
            QList<int> empty = emptyColumns(freshKind->dataset());
            for (int column : emptyWhenRead)
                empty.removeOne(column);
            QCOMPARE(empty, leftOut);
        }
        const BlockSize blocks(256);
        const RunResult bound = runScene(shown, Batch);
        QCOMPARE(bound.messages, expected.messages);
        QCOMPARE(bound.tables, expected.tables);
        QCOMPARE(folderFiles(), expectedFiles);
    }

    // Stopped while the input reads, a run that writes ahead, or groups ahead, leaves no file, as
    // any other.
    void stoppedRunWritesNothing_data()
    {
        QTest::addColumn<bool>("joined");
        QTest::addColumn<bool>("chained");
        QTest::addColumn<bool>("grouped");
        // 0: one input; 1, 2: two stacked, stopped while the first or the second reads.
        QTest::addColumn<int>("stacked");
        QTest::newRow("the output alone") << false << false << false << 0;
        QTest::newRow("through a join") << true << false << false << 0;
        QTest::newRow("through a chain") << false << true << false << 0;
        QTest::newRow("through a grouping") << false << false << true << 0;
        QTest::newRow("through a chain and a grouping") << false << true << true << 0;
        QTest::newRow("through a stack and a grouping, the first read") << false << false << true << 1;
        QTest::newRow("through a stack and a grouping, the second read") << false << false << true << 2;
    }

    void stoppedRunWritesNothing()
    {
        QFETCH(bool, joined);
        QFETCH(bool, chained);
        QFETCH(bool, grouped);
        QFETCH(int, stacked);
        const QString path = writeFile(QStringLiteral("stopped.csv"), writtenRows(Even));
        const QString keysPath = writeFile(QStringLiteral("stoppedkeys.csv"), "key,more\nAnn,a\nbob,b\n");
        QVERIFY(!path.isEmpty() && !keysPath.isEmpty());
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const BlockSize blocks(256);
        for (Run run : {Shown, Console, Batch}) {
            GraphScene scene;
            auto *input = new InputNode(int(FileType::DelimitedText), path, QString(), QStringLiteral("people"));
            input->setHeader(true);
            scene.addNode(input);
            // The input whose first progress asks for the stop.
            Node *stopped = input;
            auto *output = new OutputNode(FileType::DelimitedText, QDir(folder.path()).filePath(QStringLiteral("out.csv")),
                                          QString(), QStringLiteral("out"));
            scene.addNode(output);
            output->setPos({400, 0});
            if (joined) {
                // The keys below the top: a console run reads them first.
                InputNode *keys = addInput(scene, keysPath, QStringLiteral("keys"), {0, 100});
                TransformNode *join = addKind(scene, QStringLiteral("Join"),
                                              {{QStringLiteral("Column_1"), QStringLiteral("2")},
                                               {QStringLiteral("Column_2"), QStringLiteral("1")}},
                                              {200, 50}, {input, keys});
                QVERIFY(join);
                scene.addConnection(join, output);
            } else if (chained) {
                Node *above = input;
                for (const QString &name : {QStringLiteral("divide"), QStringLiteral("concat")}) {
                    const QPair<QString, Options> step = chainStep(name);
                    above = addKind(scene, step.first, step.second, {200, 0}, {above});
                    QVERIFY(above);
                }
                if (grouped) {
                    above = addKind(scene, QStringLiteral("Count"), {{QStringLiteral("Column"), QStringLiteral("7")}},
                                    {300, 0}, {above});
                    QVERIFY(above);
                }
                scene.addConnection(above, output);
            } else if (grouped) {
                Node *above = input;
                if (stacked > 0) {
                    // Two files stacked: stopped as the first reads, or as the second does once
                    // the first's rows went to the groups.
                    InputNode *second = addInput(scene, path, QStringLiteral("more"), {0, 100});
                    above = addKind(scene, QStringLiteral("Stack"), {}, {100, 0}, {input, second});
                    QVERIFY(above);
                    if (stacked == 2)
                        stopped = second;
                }
                TransformNode *unique = addKind(scene, QStringLiteral("Unique"),
                                                {{QStringLiteral("Column_Options"), QStringLiteral("1^1^0^3")},
                                                 {QStringLiteral("Count"), QStringLiteral("1")}},
                                                {200, 0}, {above});
                QVERIFY(unique);
                scene.addConnection(unique, output);
            } else {
                scene.addConnection(input, output);
            }
            bool asked = false;
            connect(stopped, &Node::processed, &scene, [&]() {
                if (!asked)
                    scene.requestStop();
                asked = true;
            });
            runScene(scene, run);
            QVERIFY(asked);
            QCOMPARE(output->status(), NodeStatus::NeedsUpdating);
            QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        }
    }

    // The documents shipped as examples, their outputs written beside copies of them.
    void examples_data()
    {
        QTest::addColumn<QString>("document");
        for (const QString &name : exampleDocuments())
            QTest::newRow(qPrintable(name)) << name;
    }

    void examples()
    {
        QFETCH(QString, document);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QDir dir(folder.path());
        // Each run starts from the copies alone, so that it creates the files it writes, and
        // what it wrote is compared too.
        auto runDocument = [&](Run run, RunResult *result) {
            for (const QString &name : dir.entryList(QDir::Files))
                QFile::remove(dir.filePath(name));
            if (!copyExamples(folder.path()))
                return false;
            const QStringList copies = dir.entryList(QDir::Files);
            GraphScene scene;
            if (!readDocumentInto(scene, dir.filePath(document), m_registry))
                return false;
            *result = runScene(scene, run);
            for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
                QFile written(dir.filePath(name));
                if (!copies.contains(name) && written.open(QIODevice::ReadOnly))
                    result->tables.append({name, QString::fromUtf8(written.readAll())});
            }
            return true;
        };
        RunResult expected;
        QVERIFY(runDocument(Shown, &expected));
        QVERIFY(!expected.tables.isEmpty());
        for (Run run : {Console, Batch}) {
            RunResult result;
            QVERIFY(runDocument(run, &result));
            QCOMPARE(result.messages, expected.messages);
            QCOMPARE(result.tables, expected.tables);
        }
    }
};

MIROVANE_TEST_MAIN(TstUnseenTablesRun)

#include "tst_unseentablesrun.moc"
