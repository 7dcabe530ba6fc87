#include "data/Dataset.h"
#include "data/Parallel.h"
#include "data/ProcessMemory.h"
#include "document/DocumentWriter.h"
#include "graph/GraphScene.h"
#include "graph/MaxMemoryException.h"
#include "graph/RunMode.h"
#include "graph/TransformNode.h"
#include "io/DelimitedReader.h"
#include "io/InputNode.h"
#include "io/OutputNode.h"
#include "settings/FileType.h"
#include "settings/IoOptions.h"
#include "settings/Prompter.h"
#include "settings/Settings.h"
#include "transform/FilterOperator.h"
#include "transform/Parameter.h"
#include "transform/ParameterValues.h"
#include "transform/Transform.h"
#include "transform/VerifyRules.h"
#include "transforms/AllTransforms.h"
#include "transforms/ColumnsOfInput.h"

#include "WrittenAheadRuns.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>

// A console or batch run writes a delimited output's file while its one input reads the rows, where a
// run whose tables stay to be looked at writes it from the whole table. On delimited texts and options
// made at random from a seed (ragged rows, empty rows, quotes, line breaks of every kind, byte-order
// marks, long values crossing the read's blocks, an open quote at the end...), with a join to a small
// table between them or not, every run must leave the same file, byte for byte, and the same messages.
// MIROVANE_WRITTEN_SEED and MIROVANE_WRITTEN_CASES set the first seed and the number of cases.

namespace {

struct InputSetup
{
    int header = 0; // 0 yes, 1 no, 2 guessed
    bool trim = true;
    bool simplify = false;
    bool ignoreEmptyRows = true;
    bool ignoreRepeated = false;
    int delimiter = int(Delimiter::Automatic);
    QChar customDelimiter = QLatin1Char('*');
    int quoting = int(InputQuoting::Automatic);
    int ignoredRows = 0;
    QString encoding = QStringLiteral("Automatic");
};

struct OutputSetup
{
    OutputQuoting quoting = OutputQuoting::AsNeeded;
    LineEnding lineEnding = LineEnding::Unix;
    bool bom = false;
    bool header = true;
    int delimiter = int(Delimiter::Comma);
    QChar customDelimiter = QLatin1Char('*');
    QString encoding = QStringLiteral("UTF-8");
    WriteMode mode = WriteMode::Overwrite;
    bool earlierFile = false; // a file is there before the run
    bool sameAsInput = false; // the output overwrites its own input
};

// A join between the input (top) and the output, of a small table of keys (bottom).
struct JoinSetup
{
    bool used = false;
    QByteArray bottom;
    bool bottomHeader = true;
    bool bottomLeft = false; // read before the top in every run
    bool bottomTrimmed = true; // its cells' whitespace trimmed as read
    Options options;
};

// Kinds that make each row of one row (Calculate, Concat, Lookup of the small table of keys)
// one below the other between the input and the output, each with its options.
struct ChainSetup
{
    QList<QPair<QString, Options>> steps;
    JoinSetup keys; // the bottom of the lookups
};

// A kind that groups the rows (Count or Unique) between the input and the output.
struct GroupSetup
{
    bool used = false;
    QString kind;
    Options options;
};

struct Case
{
    QByteArray text;
    InputSetup input;
    OutputSetup output;
    JoinSetup join;
    ChainSetup chain;
    GroupSetup group;
    int blockBytes = 256;
};

// The delimiters of the texts made, and the input's option that names each.
struct FileDelimiter
{
    char character;
    Delimiter option;
};
const FileDelimiter kDelimiters[] = {{',', Delimiter::Comma},
                                     {';', Delimiter::Semicolon},
                                     {'\t', Delimiter::Tab},
                                     {'|', Delimiter::Pipe},
                                     {' ', Delimiter::Space},
                                     {'^', Delimiter::Caret},
                                     {'\x1f', Delimiter::UnitSeparator}};

// Texts and options made from one seed.
class Maker
{
public:
    explicit Maker(quint32 seed) : m_random(seed) {}

    Case make()
    {
        Case made;
        made.blockBytes = pick({64, 97, 128, 256, 512});
        // Mostly the four common ones.
        m_delimiter = kDelimiters[chance(90) ? below(4) : 4 + below(3)];
        m_lineEnds = below(5); // LF, CR LF, both, a lone CR among them now and then, CR LF
        m_quoted = chance(70);
        m_repeated = chance(10);
        m_oddBytes = chance(5);
        m_trailing = chance(80) ? 0 : (chance(70) ? 1 : 2);
        m_long = chance(15) ? made.blockBytes * (chance(30) ? 20 : 2) : 0;
        // A chain sees its first few hundred rows before it makes any: mostly longer texts.
        const int kind = below(100);
        m_minRows = kind >= 40 && kind < 70 && chance(70) ? 300 : 0;
        made.text = text();
        made.input = inputSetup();
        made.output = outputSetup();
        if (kind < 40)
            made.join = joinSetup();
        else if (kind < 70) {
            made.chain = chainSetup();
            // Or its rows grouped rather than written.
            if (chance(60))
                made.group = groupSetup();
        } else if (kind < 85)
            made.group = groupSetup();
        return made;
    }

private:
    int below(int n) { return int(m_random.bounded(quint32(n))); }
    bool chance(int percent) { return below(100) < percent; }
    int pick(std::initializer_list<int> values) { return *(values.begin() + below(int(values.size()))); }

    QByteArray lineEnd()
    {
        switch (m_lineEnds) {
        case 0:
            return "\n";
        case 1:
            return "\r\n";
        case 2:
            return chance(50) ? "\n" : "\r\n";
        case 3:
            return chance(10) ? "\r" : (chance(50) ? "\n" : "\r\n");
        default:
            return "\r\n";
        }
    }

    QByteArray plainValue()
    {
        static const char *const words[] = {"Ann",
                                            "bob",
                                            "Oslo",
                                            "x",
                                            "2024-01-05",
                                            "05/02/2024",
                                            "10.5",
                                            "-3",
                                            "1e2",
                                            "0",
                                            "\xc3\x85sa",
                                            "\xe2\x82\xac",
                                            "\xf0\x9f\x99\x82",
                                            "abc",
                                            "san jose",
                                            "Z\xc3\xbcrich",
                                            "1,000",
                                            "true",
                                            "id",
                                            "name"};
        QByteArray value = words[below(20)];
        if (chance(10))
            value = " " + value + "  ";
        if (chance(5))
            value = value + "  \t " + value;
        if (chance(3))
            value = "\xf0\x9d\x84\x9e" + value; // a character beyond the basic plane
        if (chance(3))
            value += "\xc2\xa0";
        return value;
    }

    QByteArray value()
    {
        const int kind = below(100);
        if (kind < 12)
            return QByteArray();
        if (kind < 15)
            return "  ";
        if (m_long > 0 && kind < 16)
            return QByteArray(m_long + below(m_long), 'L');
        if (!m_quoted || kind < 70) {
            QByteArray plain = plainValue();
            // Unquoted, a quote may stand within a value.
            if (chance(2))
                plain += "\"q";
            // Bytes that are no UTF-8, and a zero byte.
            if (m_oddBytes && chance(5))
                plain += chance(50) ? QByteArray("\xff\xc3(") : QByteArray(1, '\0');
            // Without quotes to hold it, the delimiter itself would split the value.
            plain.replace(m_delimiter.character, ' ');
            if (!m_quoted)
                plain.replace('"', '\'');
            return plain;
        }
        QByteArray inner = plainValue();
        switch (below(7)) {
        case 0:
            inner += m_delimiter.character;
            inner += "b";
            break;
        case 1:
            inner = "say \"\"" + inner + "\"\"";
            break;
        case 2:
            inner += "\nnext";
            break;
        case 3:
            inner += "\r\nnext";
            break;
        case 4:
            inner += "\rnext";
            break;
        case 5:
            inner = "\"\"";
            break;
        default:
            break;
        }
        QByteArray quoted = "\"" + inner + "\"";
        if (chance(3))
            quoted = " " + quoted; // a space before the quote
        return quoted;
    }

    QByteArray row(int width)
    {
        QByteArray line;
        for (int c = 0; c < width; ++c) {
            if (c > 0) {
                line += m_delimiter.character;
                if (m_repeated && chance(2))
                    line += m_delimiter.character;
            }
            line += value();
        }
        if (m_trailing == 1 || (m_trailing == 2 && chance(2)))
            line += m_delimiter.character;
        return line;
    }

    QByteArray text()
    {
        QByteArray text;
        if (chance(10))
            text += "\xef\xbb\xbf";
        const int sizeKind = below(100);
        const int rows = std::max(m_minRows, sizeKind < 5    ? below(3)
                                             : sizeKind < 15 ? 2 + below(4)
                                             : sizeKind < 80 ? 20 + below(200)
                                                             : 300 + below(1500));
        const int width = chance(3) ? 250 + below(60) : 1 + below(7);
        const int ragged = pick({0, 0, 0, 1, 5, 30});
        // Rows narrower than the first are read ahead; a wider one, far down, ends that.
        const bool widerToo = chance(20);
        const int wideAt = chance(15) ? (chance(50) ? below(3) : below(rows + 1)) : -1;
        const int emptyRows = pick({0, 0, 2, 10});
        const int emptyStart = chance(5) ? 1 + below(40) : 0;
        for (int i = 0; i < emptyStart; ++i)
            text += lineEnd();
        for (int r = 0; r < rows; ++r) {
            int w = width;
            if (r == 0 && chance(50)) {
                // A header of names, or of numbers that do not read as one.
                QByteArray header;
                for (int c = 0; c < w; ++c) {
                    if (c > 0)
                        header += m_delimiter.character;
                    header += chance(15)   ? QByteArray()
                              : chance(20) ? QByteArray::number(c)
                              : chance(10) ? QByteArray("same")
                                           : "col" + QByteArray::number(c);
                }
                text += header + lineEnd();
                continue;
            }
            if (ragged > 0 && below(100) < ragged)
                w = std::max(1, w + (widerToo ? below(5) - 2 : -below(3)));
            if (r == wideAt)
                w += 1 + below(4);
            if (emptyRows > 0 && below(100) < emptyRows) {
                text +=
                    (chance(50) ? QByteArray() : QByteArray(below(w + 1), m_delimiter.character)) + lineEnd();
                continue;
            }
            text += row(w);
            if (r + 1 < rows || chance(70))
                text += lineEnd();
        }
        if (chance(3))
            text += "\"open quote at the end" + lineEnd() + "more";
        if (chance(2)) {
            // The same text as UTF-16 with its byte-order mark: decoded before it is read.
            const QString decoded = QString::fromUtf8(text);
            text = QByteArray("\xff\xfe") +
                   QByteArray(reinterpret_cast<const char *>(decoded.utf16()), decoded.size() * 2);
        }
        return text;
    }

    InputSetup inputSetup()
    {
        InputSetup setup;
        setup.header = below(3);
        setup.trim = chance(70);
        setup.simplify = chance(20);
        setup.ignoreEmptyRows = chance(60);
        setup.ignoreRepeated = chance(8);
        if (chance(50)) {
            setup.delimiter = int(m_delimiter.option);
        } else if (chance(10)) {
            setup.delimiter = int(Delimiter::Custom);
            setup.customDelimiter = QLatin1Char(m_delimiter.character);
        }
        // Quotes read as text mostly widen the rows far down: the rows are then read again.
        if (m_quoted && chance(85))
            setup.quoting = m_delimiter.character != '\t' && chance(50) ? int(InputQuoting::Automatic)
                                                                        : int(InputQuoting::Quoted);
        else
            setup.quoting =
                pick({int(InputQuoting::Automatic), int(InputQuoting::Quoted), int(InputQuoting::Unquoted)});
        if (chance(4))
            setup.ignoredRows = 1 + below(3);
        if (chance(10))
            setup.encoding = QStringLiteral("UTF-8");
        else if (chance(3))
            setup.encoding = QStringLiteral("ISO-8859-1");
        return setup;
    }

    OutputSetup outputSetup()
    {
        OutputSetup setup;
        setup.quoting = OutputQuoting(below(3));
        setup.lineEnding = LineEnding(below(5));
        setup.bom = chance(30);
        setup.header = chance(80);
        setup.delimiter =
            pick({int(Delimiter::Comma), int(Delimiter::Comma), int(Delimiter::Semicolon),
                  int(Delimiter::Colon), int(Delimiter::Tab), int(Delimiter::Pipe), int(Delimiter::Caret),
                  int(Delimiter::Space), int(Delimiter::Custom), int(Delimiter::UnitSeparator)});
        static const char16_t customs[] = {u'#', u'"', u'\u00e9', u'\u20ac', u'a', u' ', u'\n', u'\r'};
        setup.customDelimiter = QChar(customs[below(8)]);
        if (chance(5))
            setup.encoding = pick({0, 1}) ? QStringLiteral("UTF-16") : QStringLiteral("ISO-8859-1");
        else if (chance(5))
            setup.encoding = QStringLiteral("utf8");
        if (chance(10))
            setup.mode = WriteMode::New;
        setup.earlierFile = chance(30);
        setup.sameAsInput = chance(3);
        return setup;
    }

    // A small table of keys of the values the texts hold, its key column key of width columns.
    JoinSetup bottomTable(int width, int key)
    {
        JoinSetup join;
        join.used = true;
        join.bottomHeader = chance(70);
        join.bottomLeft = chance(30);
        static const char *const keys[] = {
            "Ann",   "ann",        "ANN",        "bob",  "Oslo", "x",    "10.5", "",
            " Ann ", "\xc3\x85sa", "\xc3\xa5sa", "col0", "1",    "name", "id",   "\xf0\x9f\x99\x82",
            "-3",    "abc"};
        QByteArray text;
        if (join.bottomHeader) {
            for (int c = 0; c < width; ++c)
                text += (c > 0 ? "," : "") + (chance(20) ? QByteArray("col0") : "b" + QByteArray::number(c));
            text += "\n";
        }
        const int rows = below(25);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < width; ++c) {
                if (c > 0)
                    text += ',';
                text += c == key ? QByteArray(keys[below(18)])
                                 : (chance(15) ? QByteArray("\"v, ") + QByteArray::number(r) + "\""
                                               : "v" + QByteArray::number(r));
            }
            text += "\n";
        }
        join.bottom = text;
        return join;
    }

    QString flag(int percent) { return chance(percent) ? QStringLiteral("1") : QStringLiteral("0"); }

    JoinSetup joinSetup()
    {
        const int width = 1 + below(4);
        const int key = below(width);
        JoinSetup join = bottomTable(width, key);
        join.options = {
            {QStringLiteral("By"), chance(92) ? QStringLiteral("Key") : QStringLiteral("Row numbers")},
            {QStringLiteral("Column_1"), QString::number(1 + below(chance(90) ? 4 : 9))},
            {QStringLiteral("Column_2"), QString::number(1 + key)},
            {QStringLiteral("Include_Non_Matching_1"), flag(5)},
            {QStringLiteral("Include_Non_Matching_2"), flag(5)},
            {QStringLiteral("Case_Sensitive"), flag(50)},
            {QStringLiteral("Detailed_Report"), flag(5)}};
        return join;
    }

    // Keys of a column or several, the case counting or not, and every other column kept, summed,
    // averaged, or now and then combined some other way; the column numbers of the options past
    // the widest row at times.
    GroupSetup groupSetup()
    {
        GroupSetup group;
        group.used = true;
        if (chance(40)) {
            group.kind = QStringLiteral("Count");
            group.options = {{QStringLiteral("Column"), QString::number(1 + below(chance(90) ? 4 : 9))},
                             {QStringLiteral("Sort"), chance(50) ? QStringLiteral("Text") : QStringLiteral("Count")},
                             {QStringLiteral("Order"), chance(50) ? QStringLiteral("Ascending")
                                                                  : QStringLiteral("Descending")},
                             {QStringLiteral("Case_Sensitive"), flag(60)},
                             {QStringLiteral("Drilldown"), flag(5)}};
            return group;
        }
        group.kind = QStringLiteral("Unique");
        QStringList elements;
        const int named = 1 + below(chance(90) ? 5 : 9);
        for (int c = 0; c < named; ++c)
            elements << QString::number(chance(30)   ? 0
                                        : chance(40) ? 1
                                        : chance(50) ? 3
                                        : chance(70) ? 6
                                                     : pick({2, 4, 5, 7, 9, 10, 11, 14, 15, 16}));
        group.options = {{QStringLiteral("Column_Options"), elements.join(QLatin1Char('^'))},
                         {QStringLiteral("Count"), flag(50)},
                         {QStringLiteral("Case_Sensitive"), flag(60)},
                         {QStringLiteral("Drilldown"), flag(5)}};
        return group;
    }

    // One to three steps, their columns mostly among the first four, now and then past the rows.
    ChainSetup chainSetup()
    {
        ChainSetup chain;
        const int keysWidth = 1 + below(4);
        const int key = below(keysWidth);
        chain.keys = bottomTable(keysWidth, key);
        auto column = [this]() { return QString::number(1 + below(chance(85) ? 4 : 9)); };
        auto o = [](const char *name, const QString &value) { return qMakePair(QString::fromLatin1(name), value); };
        const int count = 1 + below(3);
        for (int i = 0; i < count; ++i) {
            Options options;
            QString kind;
            switch (below(9)) {
            case 4: {
                kind = QStringLiteral("Case");
                static const char *const styles[] = {"Lower%20case", "Upper%20case", "Title%20case", "Snake%20case",
                                                     "Inverted%20case"};
                options << o("Columns", column() + QLatin1Char('^') + column())
                        << o("Case", QLatin1String(styles[below(5)])) << o("Keep_Upper", flag(30));
                break;
            }
            case 5:
                kind = QStringLiteral("Whitespace");
                options << o("Columns", column()) << o("Trim", flag(50)) << o("Consecutive_Spaces", flag(50))
                        << o("Non_Printable", flag(50));
                break;
            case 6:
                kind = QStringLiteral("New_Col");
                options << o("New_Name", chance(30) ? QString() : QStringLiteral("new"))
                        << o("New_Value", chance(20) ? QString() : QStringLiteral("v, \"w\""));
                break;
            case 7: {
                // Columns kept, or put in another order; unnamed columns that move are made as usual.
                kind = chance(50) ? QStringLiteral("Remove") : QStringLiteral("Reorder");
                QStringList columns;
                for (int c = below(4); c >= 0; --c)
                    columns << column();
                options << o("Columns", columns.join(QLatin1Char('^')));
                break;
            }
            case 3: {
                kind = QStringLiteral("Replace_Multi");
                QStringList columns;
                for (int c = below(3); c >= 0; --c)
                    columns << column();
                // Terms of every type, a pattern with a group referred to, one that is invalid.
                static const char *const terms[][3] = {
                    {"0", "a", "A"}, {"0", "Ann", ""},       {"1", "bob", "Robert"}, {"2", "^([A-Za-z])", "\\1."},
                    {"2", "[0-9]+", "#"}, {"2", "(", "x"},   {"2", "x*", "-"},       {"3", "", "empty"},
                    {"4", "", "L"},  {"5", "", ""},          {"6", "", " "},         {"8", "", "_"},
                    {"10", "", "?"}, {"0", "o", "$(col0)"}};
                QStringList elements;
                for (int t = below(3); t >= 0; --t) {
                    // Now and then a term naming a column: the rows are then made as usual.
                    const auto &term = terms[below(chance(95) ? 13 : 14)];
                    for (const char *text : term)
                        elements << ParameterText::encode(QString::fromUtf8(text));
                }
                options << o("Columns", columns.join(QLatin1Char('^')))
                        << o("Replace", elements.join(QChar(0x1F))) << o("Case_Sensitive", flag(60));
                break;
            }
            case 0: {
                static const char *const operations[] = {"%2B%20Add", "%2F%20Divide", "Length", "Increment",
                                                         "%2A%20Multiply", "Round", "Year"};
                kind = QStringLiteral("Calculate");
                options << o("Operation", QLatin1String(operations[below(7)])) << o("Column1", column());
                if (chance(50))
                    options << o("Column2", column());
                else
                    options << o("Type2", QStringLiteral("Constant"))
                            << o("Constant2", QLatin1String(pick({0, 1}) ? "2" : "0"));
                if (chance(20))
                    options << o("Auto_New_Name", QStringLiteral("0"))
                            << o("New_Name", chance(50) ? QString() : QStringLiteral("made"));
                break;
            }
            case 1: {
                kind = QStringLiteral("Concat");
                QStringList columns;
                for (int c = below(3); c >= 0; --c)
                    columns << column();
                static const char *const delimiters[] = {"%20", "", "%2C", "-"};
                options << o("Columns", columns.join(QLatin1Char('^')))
                        << o("Delimiter", QLatin1String(delimiters[below(4)])) << o("Keep_Empty", flag(30));
                break;
            }
            default:
                kind = QStringLiteral("Lookup");
                options << o("Top_Lookup_Column", column()) << o("Bottom_Lookup_Column", QString::number(1 + key))
                        << o("Bottom_Value_Column", QString::number(1 + below(keysWidth)))
                        << o("Case_Sensitive", flag(50)) << o("Empty_Values", flag(20))
                        << o("Bottom_Values_Used", chance(20) ? QStringLiteral("All") : QStringLiteral("First"))
                        << o("If_No_Match", chance(20) ? QStringLiteral("Leave%20unchanged")
                                                       : QStringLiteral("Use%20no%20match%20value"))
                        << o("Non_Matching_Value", chance(20) ? QStringLiteral("none") : QString())
                        << o("Match_Type", chance(5) ? QStringLiteral("Fuzzy") : QStringLiteral("Exact"));
                break;
            }
            chain.steps.append({kind, options});
        }
        return chain;
    }

    QRandomGenerator m_random;
    FileDelimiter m_delimiter = kDelimiters[0];
    int m_lineEnds = 0;
    bool m_quoted = true;
    int m_long = 0;
    int m_minRows = 0;
    bool m_repeated = false; // delimiters repeated here and there
    bool m_oddBytes = false;
    int m_trailing = 0; // a delimiter ending no row, every row, or some
};

QString describe(const Case &made)
{
    const InputSetup &i = made.input;
    const OutputSetup &o = made.output;
    QString text =
        QStringLiteral(
            "blocks %1; input header %2 trim %3 simplify %4 ignoreEmpty %5 repeated %6 delimiter %7 '%8' "
            "quoting %9 skipped %10 encoding %11; output quoting %12 eol %13 bom %14 header %15 "
            "delimiter %16 '%17' encoding %18 mode %19 earlier %20 same %21")
            .arg(made.blockBytes)
            .arg(i.header)
            .arg(i.trim)
            .arg(i.simplify)
            .arg(i.ignoreEmptyRows)
            .arg(i.ignoreRepeated)
            .arg(i.delimiter)
            .arg(i.customDelimiter)
            .arg(i.quoting)
            .arg(i.ignoredRows)
            .arg(i.encoding)
            .arg(int(o.quoting))
            .arg(int(o.lineEnding))
            .arg(o.bom)
            .arg(o.header)
            .arg(o.delimiter)
            .arg(QString::number(o.customDelimiter.unicode(), 16))
            .arg(o.encoding)
            .arg(int(o.mode))
            .arg(o.earlierFile)
            .arg(o.sameAsInput) +
        (made.join.used ? QStringLiteral("; joined, bottom header %1 left %2:")
                              .arg(made.join.bottomHeader)
                              .arg(made.join.bottomLeft)
                        : QString()) +
        (made.group.used ? QStringLiteral("; grouped by %1:").arg(made.group.kind) : QString());
    for (const auto &option : made.join.options + made.group.options)
        text += QStringLiteral(" %1=%2").arg(option.first, option.second);
    if (!made.chain.steps.isEmpty())
        text += QStringLiteral("; chained, keys header %1 left %2:")
                    .arg(made.chain.keys.bottomHeader)
                    .arg(made.chain.keys.bottomLeft);
    for (const auto &step : made.chain.steps) {
        text += QStringLiteral(" %1").arg(step.first);
        for (const auto &option : step.second)
            text += QStringLiteral(" %1=%2").arg(option.first, option.second);
    }
    return text;
}

// Refuses to raise the memory limit: the run ends there.
class RefusingPrompter : public Prompter
{
public:
    bool askRaiseMemoryLimit(QWidget *, double, double, double *) override { return false; }
    bool confirmMultipleFiles(QWidget *, const QString &) override { return true; }
    bool askFileType(QWidget *, const QString &, const QList<FileType> &, FileType *) override
    {
        return false;
    }
    QStringList chooseWorksheets(QWidget *, const QStringList &, const QString &, bool, int) override
    {
        return {};
    }
};

struct Outcome
{
    QStringList messages;
    QStringList files;
    QStringList sizes;
    QStringList inputSizes;
    bool writtenAhead = false;
    bool groupedAhead = false;
};

} // namespace

// A kind reading the inputs, with these options as a document gives them.
TransformNode *addKind(GraphScene &scene, const QString &typeName, const QList<Node *> &inputs,
                       const Options &options, QPointF position)
{
    return addKindAsRead(scene, transformRegistry(), typeName, inputs, options, position);
}

// A join of top and bottom into output, with these options as a document gives them.
TransformNode *addJoin(GraphScene &scene, InputNode *top, InputNode *bottom, const Options &options, OutputNode *output)
{
    TransformNode *node = addKind(scene, QStringLiteral("Join"), {top, bottom}, options, {200, 50});
    scene.addConnection(node, output);
    return node;
}

// Whether this process holds a file of the folder open other than the input (a file being written
// may have no name there until it is committed).
bool writingInto(const QDir &dir)
{
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::Files | QDir::System)) {
        const QString target = QFile::symLinkTarget(fds.filePath(fd));
        if (target.startsWith(dir.path() + QLatin1Char('/')) &&
            !target.endsWith(QLatin1String("/input.csv")) && !target.endsWith(QLatin1String("/bottom.csv")))
            return true;
    }
    return false;
}

class TstWrittenWhileRead : public QObject
{
    Q_OBJECT

private:
    // Runs the case in a fresh scene of the folder: input.csv -> output, or input.csv -> Join of
    // bottom.csv -> output.
    static Outcome runCase(const Case &made, const QDir &dir, Run run)
    {
        Outcome outcome;
        const QString inputPath = dir.filePath(QStringLiteral("input.csv"));
        const QString outputPath =
            made.output.sameAsInput ? inputPath : dir.filePath(QStringLiteral("out.csv"));
        if (!clearFolder(dir, outputPath, made.output.earlierFile && !made.output.sameAsInput))
            return outcome;
        {
            QFile file(inputPath);
            if (!file.open(QIODevice::WriteOnly) || file.write(made.text) != made.text.size())
                return outcome;
        }
        const JoinSetup &keys = made.join.used ? made.join : made.chain.keys;
        if (keys.used) {
            QFile file(dir.filePath(QStringLiteral("bottom.csv")));
            if (!file.open(QIODevice::WriteOnly) || file.write(keys.bottom) != keys.bottom.size())
                return outcome;
        }

        GraphScene scene;
        InputNode::setAutoRunAtCreation(made.input.header == 2);
        auto *input = new InputNode(int(FileType::DelimitedText), inputPath, QString(), QStringLiteral("in"));
        InputNode::setAutoRunAtCreation(false);
        if (made.input.header != 2)
            input->setHeader(made.input.header == 0);
        input->setTrimWhitespace(made.input.trim);
        input->setSimplifyWhitespace(made.input.simplify);
        input->setIgnoreEmptyRows(made.input.ignoreEmptyRows);
        input->setIgnoreRepeatedDelim(made.input.ignoreRepeated);
        input->setDelimiter(made.input.delimiter);
        input->setCustomDelimiterChar(made.input.customDelimiter);
        input->setQuoting(made.input.quoting);
        input->setIgnoredRows(made.input.ignoredRows);
        input->setEncoding(made.input.encoding);
        scene.addNode(input);
        auto *output = new OutputNode(FileType::DelimitedText, outputPath, QString(), QStringLiteral("out"));
        output->setQuoting(made.output.quoting);
        output->setLineEndings(made.output.lineEnding);
        output->setBom(made.output.bom);
        output->setWriteHeader(made.output.header, false);
        output->setDelimiter(made.output.delimiter);
        output->setCustomDelimiterChar(made.output.customDelimiter);
        output->setEncoding(made.output.encoding);
        output->setWriteMode(made.output.mode);
        scene.addNode(output);
        output->setPos({400, 0});
        QList<Node *> items{input};
        // The item whose rows a grouping kind reads.
        Node *grouped = input;
        if (made.join.used) {
            auto *bottom =
                new InputNode(int(FileType::DelimitedText), dir.filePath(QStringLiteral("bottom.csv")),
                              QString(), QStringLiteral("keys"));
            bottom->setHeader(made.join.bottomHeader);
            scene.addNode(bottom);
            bottom->setPos(made.join.bottomLeft ? QPointF(-100, 100) : QPointF(0, 100));
            items << bottom << addJoin(scene, input, bottom, made.join.options, output);
        } else if (!made.chain.steps.isEmpty()) {
            InputNode *bottom = nullptr;
            Node *above = input;
            for (const auto &step : made.chain.steps) {
                QList<Node *> inputs{above};
                if (step.first == QLatin1String("Lookup")) {
                    if (!bottom) {
                        bottom = new InputNode(int(FileType::DelimitedText), dir.filePath(QStringLiteral("bottom.csv")),
                                               QString(), QStringLiteral("keys"));
                        bottom->setHeader(keys.bottomHeader);
                        bottom->setTrimWhitespace(keys.bottomTrimmed);
                        scene.addNode(bottom);
                        bottom->setPos(keys.bottomLeft ? QPointF(-100, 100) : QPointF(0, 100));
                        items << bottom;
                    }
                    inputs << bottom;
                }
                above = addKind(scene, step.first, inputs, step.second, {200.0 + 50 * items.size(), 0});
                items << above;
            }
            grouped = above;
            if (made.group.used) {
                items << addKind(scene, made.group.kind, {above}, made.group.options, {350, 0});
                above = items.last();
            }
            scene.addConnection(above, output);
        } else if (made.group.used) {
            items << addKind(scene, made.group.kind, {input}, made.group.options, {200, 0});
            scene.addConnection(items.last(), output);
        } else {
            scene.addConnection(input, output);
        }
        items << output;

        scene.setTablesUnseenAfterRun(run == Console);
        scene.run(run == Batch ? RunBatch : RunEverything, true);
        for (const Node *node : items) {
            outcome.messages
                << QStringLiteral("%1 status %2").arg(node->displayName()).arg(int(node->status()));
            outcome.messages << node->warningsText(false, QStringLiteral("warning: "));
            outcome.messages << node->infoText(false);
            // (The output takes over the join's table in a run nobody looks at afterwards.)
            if (node->type() == Node::TransformType)
                outcome.messages << static_cast<const TransformNode *>(node)->transform()->resultMessage();
        }
        outcome.files = filesOf(dir);
        outcome.sizes << output->sizeText() << output->shortSizeText();
        // (A join or a chain below takes the input's table over.)
        if (!made.join.used && made.chain.steps.isEmpty())
            outcome.inputSizes << input->sizeText() << input->shortSizeText();
        outcome.writtenAhead = output->dataset().rowCount() < output->rowCount();
        outcome.groupedAhead = made.group.used && grouped->dataset().rowCount() < grouped->rowCount();
        return outcome;
    }

private slots:
    // A run stopped, or ended by the memory limit, before the output runs or while the input
    // reads (written ahead, through a join, or grouped on the way), leaves the output's earlier
    // file as it was and no file of its own beside it.
    void endedRunLeavesEarlierFile()
    {
        const int count = qEnvironmentVariableIsSet("MIROVANE_WRITTEN_CASES")
                              ? qEnvironmentVariableIntValue("MIROVANE_WRITTEN_CASES") / 4
                              : 50;
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QDir dir(folder.path());
        RefusingPrompter prompter;
        Prompter *usualPrompter = Prompter::current();
        Prompter::setCurrent(&prompter);
        Settings *settings = Settings::current();
        const double limit = settings->maxMemoryUsage();
        settings->setMaxMemoryUsage(1.0);
        int failures = 0;
        int endedWhileWriting = 0;
        // The threads of the process besides the pool's (which wait for work between runs): a run
        // ended while its file is written leaves none of the read's or the file's behind. Counted
        // first once a run has ended, so that threads made once for the whole program count.
        const bool threadsShown = QFileInfo::exists(QStringLiteral("/proc/self/task"));
        const auto threadsBesidesPool = []() {
            return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size() -
                   Parallel::Pool::threads();
        };
        int threadsAfterFirst = -1;
        for (int n = 0; n < count; ++n) {
            QRandomGenerator random(quint32(7000 + n));
            const int blockBytes = 64 + int(random.bounded(400));
            const BlockSize blocks(blockBytes);
            QByteArray text = "id,name,note\n";
            const int rows = 200 + int(random.bounded(3000));
            for (int r = 0; r < rows; ++r)
                text += QByteArray::number(r) + ",\"n, " + QByteArray::number(r % 7) + "\",x\n";
            for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden))
                QFile::remove(dir.filePath(name));
            QFile in(dir.filePath(QStringLiteral("input.csv")));
            QFile earlier(dir.filePath(QStringLiteral("out.csv")));
            QVERIFY(in.open(QIODevice::WriteOnly) && in.write(text) == text.size());
            QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write("earlier,text\n") == 13);
            in.close();
            earlier.close();

            const int how = int(random.bounded(3)); // stopped, memory exceeded mid-read, refused at once
            const int after = 1 + int(random.bounded(4));
            int calls = 0;
            setProcessMemoryProvider([&]() {
                ++calls;
                const bool over = how == 2 || (how == 1 && calls > after);
                // Whether the output's file was being written when the run ended.
                if (over && writingInto(dir))
                    ++endedWhileWriting;
                return over ? 100.0 : 0.1;
            });
            GraphScene scene;
            auto *input =
                new InputNode(int(FileType::DelimitedText), in.fileName(), QString(), QStringLiteral("in"));
            input->setHeader(true);
            scene.addNode(input);
            auto *output =
                new OutputNode(FileType::DelimitedText, earlier.fileName(), QString(), QStringLiteral("out"));
            scene.addNode(output);
            output->setPos({400, 0});
            QStringList expectedFiles{QStringLiteral("input.csv"), QStringLiteral("out.csv")};
            const int shape = int(random.bounded(3)); // joined, alone, through a chain
            if (shape == 2) {
                // A calculation and a concatenation between them, made as the input reads.
                TransformNode *calculate =
                    addKind(scene, QStringLiteral("Calculate"), {input},
                            {{QStringLiteral("Column1"), QStringLiteral("1")},
                             {QStringLiteral("Type2"), QStringLiteral("Constant")},
                             {QStringLiteral("Constant2"), QStringLiteral("2")}},
                            {200, 0});
                TransformNode *concat = addKind(scene, QStringLiteral("Concat"), {calculate},
                                                {{QStringLiteral("Columns"), QStringLiteral("2^4")}}, {300, 0});
                // Their rows counted as the input reads, or written.
                Node *last = concat;
                if (random.bounded(2))
                    last = addKind(scene, QStringLiteral("Count"), {concat},
                                   {{QStringLiteral("Column"), QStringLiteral("5")}}, {350, 0});
                scene.addConnection(last, output);
            } else if (shape == 1) {
                // Joined by key to a small table, read first.
                QFile keys(dir.filePath(QStringLiteral("bottom.csv")));
                QVERIFY(keys.open(QIODevice::WriteOnly) && keys.write("key,value\n1,a\n5,b\n5,c\n") > 0);
                keys.close();
                auto *bottom = new InputNode(int(FileType::DelimitedText), keys.fileName(), QString(),
                                             QStringLiteral("keys"));
                bottom->setHeader(true);
                scene.addNode(bottom);
                bottom->setPos({0, 100});
                addJoin(scene, input, bottom,
                        {{QStringLiteral("By"), QStringLiteral("Key")},
                         {QStringLiteral("Column_1"), QStringLiteral("1")},
                         {QStringLiteral("Column_2"), QStringLiteral("1")}},
                        output);
                expectedFiles.insert(0, QStringLiteral("bottom.csv"));
            } else if (random.bounded(2)) {
                // Grouped as the input reads.
                TransformNode *unique = addKind(scene, QStringLiteral("Unique"), {input},
                                                {{QStringLiteral("Column_Options"), QStringLiteral("1^0^1")},
                                                 {QStringLiteral("Count"), QStringLiteral("1")}},
                                                {200, 0});
                scene.addConnection(unique, output);
            } else {
                scene.addConnection(input, output);
            }
            bool asked = false;
            if (how == 0) {
                connect(input, &Node::processed, &scene, [&]() {
                    if (!asked) {
                        scene.requestStop();
                        if (writingInto(dir))
                            ++endedWhileWriting;
                    }
                    asked = true;
                });
            }
            const Run run = random.bounded(2) ? Console : Batch;
            scene.setTablesUnseenAfterRun(run == Console);
            bool exceeded = false;
            try {
                scene.run(run == Batch ? RunBatch : RunEverything, true);
            } catch (const MaxMemoryException &) {
                exceeded = true;
            }
            setProcessMemoryProvider({});
            if (threadsShown) {
                if (threadsAfterFirst < 0)
                    threadsAfterFirst = threadsBesidesPool();
                // A thread of the pool may be ending as it is counted.
                QTRY_VERIFY_WITH_TIMEOUT(threadsBesidesPool() <= threadsAfterFirst, 5000);
            }
            QFile left(earlier.fileName());
            const QStringList files = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
            const bool ok = files == expectedFiles && left.open(QIODevice::ReadOnly) &&
                            left.readAll() == "earlier,text\n" && output->status() != NodeStatus::UpToDate &&
                            (how != 1 || exceeded);
            if (!ok) {
                ++failures;
                qWarning("case %d (how %d after %d, run %d, exceeded %d, blocks %d): %s status %d", n, how,
                         after, int(run), int(exceeded), blockBytes, qPrintable(files.join(QLatin1Char(' '))),
                         int(output->status()));
            }
        }
        settings->setMaxMemoryUsage(limit);
        Prompter::setCurrent(usualPrompter);
        QCOMPARE(failures, 0);
        QVERIFY(endedWhileWriting > 0);
    }

    // Shapes at the edges of writing ahead, each with the header read, not read and guessed, and
    // empty rows ignored and kept.
    void shapesAtTheEdges_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("reached"); // whether some of the runs write ahead
        auto repeated = [](const QByteArray &line, int times) {
            QByteArray text;
            for (int i = 0; i < times; ++i)
                text += line;
            return text;
        };
        QTest::newRow("empty lines only") << repeated("\n", 3000) << true;
        QTest::newRow("delimiters only") << repeated(",,,\n", 1000) << true;
        QTest::newRow("blanks only") << repeated("  \t \n", 1000) << true;
        QTest::newRow("blank lines then rows") << repeated(" \n", 600) + repeated("a,b\n", 600) << true;
        QTest::newRow("one long row") << "a," + QByteArray(5000, 'x') + "\n" << false;
        QTest::newRow("two long rows")
            << "a," + QByteArray(3000, 'x') + "\nb," + QByteArray(3000, 'y') << false;
        QTest::newRow("a header and a long row") << "h1,h2\n1," + QByteArray(6000, 'y') + "\n" << true;
        QTest::newRow("a long header") << QByteArray(3000, 'h') + ",h2\n" + repeated("1,2\n", 600) << true;
        QTest::newRow("rows then an open quote") << repeated("1,2\n", 600) + "\"3,4\n5,6\n" << true;
        QTest::newRow("lone CR line ends") << repeated("1,2\r", 1000) + repeated("1,2\n", 100) << true;
        QTest::newRow("a value longer than sixteen blocks")
            << repeated("1,2\n", 300) + "3," + QByteArray(20000, 'z') + "\n" + repeated("1,2\n", 300) << true;
        QTest::newRow("wider after a long value")
            << repeated("1,2\n", 300) + "3," + QByteArray(20000, 'z') + "\n" + repeated("1,2,3\n", 300)
            << false;
        QTest::newRow("narrower after a long value")
            << repeated("1,2,3\n", 300) + "3," + QByteArray(20000, 'z') + "\n" + repeated("1\n", 300) << true;
        QTest::newRow("rows of one empty value then wider") << repeated("\"\"\n", 600) + "a,b\n" << false;
        QTest::newRow("the first row alone in its block, then numbers")
            << "name" + QByteArray(300, ' ') + "\n" + repeated("1\n2\n", 600) << true;
    }

    void shapesAtTheEdges()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, reached);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QDir dir(folder.path());
        bool writtenAhead = false;
        for (int header : {0, 1, 2}) {
            for (bool ignoreEmpty : {true, false}) {
                Case made;
                made.text = text;
                made.blockBytes = 256;
                made.input.header = header;
                made.input.ignoreEmptyRows = ignoreEmpty;
                made.input.delimiter = int(Delimiter::Comma);
                const BlockSize blocks(made.blockBytes);
                const Outcome expected = runCase(made, dir, Shown);
                const Outcome got = runCase(made, dir, Console);
                QCOMPARE(got.messages, expected.messages);
                QCOMPARE(got.files, expected.files);
                QCOMPARE(got.sizes, expected.sizes);
                QCOMPARE(got.inputSizes, expected.inputSizes);
                writtenAhead = writtenAhead || got.writtenAhead;
            }
        }
        QCOMPARE(writtenAhead, reached);
    }

    // A join written ahead writes the bottom's cells as the run that holds the tables writes them:
    // cells that need quotes or replacements, characters of several bytes and beyond the basic
    // plane, a key with several bottom rows, keys without any, repeated keys and keys that are
    // all different (ids), in every quoting mode.
    void joinedCellsAsShown_data()
    {
        QTest::addColumn<int>("quoting");
        QTest::addColumn<int>("delimiter");
        QTest::addColumn<QString>("topKey");
        QTest::addColumn<QString>("caseSensitive");
        for (OutputQuoting quoting : {OutputQuoting::AsNeeded, OutputQuoting::Always, OutputQuoting::Never}) {
            const QByteArray mode = QByteArray::number(int(quoting));
            QTest::newRow("repeated keys, comma, quoting " + mode)
                << int(quoting) << int(Delimiter::Comma) << QStringLiteral("3") << QStringLiteral("1");
            QTest::newRow("repeated keys, any case, tab, quoting " + mode)
                << int(quoting) << int(Delimiter::Tab) << QStringLiteral("2") << QStringLiteral("0");
            QTest::newRow("ids, semicolon, quoting " + mode)
                << int(quoting) << int(Delimiter::Semicolon) << QStringLiteral("1") << QStringLiteral("1");
        }
    }

    void joinedCellsAsShown()
    {
        QFETCH(int, quoting);
        QFETCH(int, delimiter);
        QFETCH(QString, topKey);
        QFETCH(QString, caseSensitive);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QDir dir(folder.path());
        Case made;
        made.blockBytes = 512;
        made.input.header = 0;
        made.input.delimiter = int(Delimiter::Comma);
        made.output.quoting = OutputQuoting(quoting);
        made.output.delimiter = delimiter;
        made.text = "id,name,city\n";
        static const char *const names[] = {"Ann", "ann", "ANN", "bob", "\xf0\x9f\x99\x82"};
        static const char *const cities[] = {"Oslo", "Bergen", "", "Ann", "a;b"};
        for (int r = 0; r < 3000; ++r)
            made.text += QByteArray::number(r) + "," + names[r % 5] + "," + cities[(r / 3) % 5] + "\n";
        made.join.used = true;
        made.join.bottomLeft = true; // read first in a batch run too
        made.join.bottom = "key,region,note\n"
                           "Oslo,North,\"a, b\"\n"
                           "Ann,\"say \"\"hi\"\"\",x\ty\n"
                           "7,seven,;\n"
                           "Oslo,North again,\"line\nbreak\"\n"
                           "ann,\xf0\x9f\x98\x80 \xe2\x82\xac,\n"
                           "a;b,\" padded \",\"\"\n"
                           "2999,last,\xc3\xa9\n"
                           "zz,unused,y\n";
        made.join.options = {{QStringLiteral("By"), QStringLiteral("Key")},
                             {QStringLiteral("Column_1"), topKey},
                             {QStringLiteral("Column_2"), QStringLiteral("1")},
                             {QStringLiteral("Include_Non_Matching_1"), QStringLiteral("0")},
                             {QStringLiteral("Include_Non_Matching_2"), QStringLiteral("0")},
                             {QStringLiteral("Case_Sensitive"), caseSensitive},
                             {QStringLiteral("Detailed_Report"), QStringLiteral("0")}};
        const BlockSize blocks(made.blockBytes);
        const Outcome expected = runCase(made, dir, Shown);
        for (Run run : {Console, Batch}) {
            const Outcome got = runCase(made, dir, run);
            QVERIFY(got.writtenAhead);
            QCOMPARE(got.messages, expected.messages);
            QCOMPARE(got.files, expected.files);
            QCOMPARE(got.sizes, expected.sizes);
        }
    }

    // A kind's messages are its maker's report alone, whether its rows are made while the input
    // reads or of the table held: each line comes once, the same on both roads.
    void messagesOfTheMakerOnce_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<Options>("options");
        QTest::addColumn<QString>("line");
        // More rows than a chain sees before it makes any, or (padding each to a million
        // characters) a few, read whole before the kinds run.
        QTest::addColumn<int>("rows");
        auto o = [](const char *name, const char *value) {
            return qMakePair(QString::fromLatin1(name), QString::fromLatin1(value));
        };
        QTest::newRow("Pad past its longest") << "Pad" << Options{o("Columns", "2"), o("Length", "1000001")}
                                              << "'Minimum length' 1,000,001 is too large, so 1,000,000 was used"
                                              << 12;
        QTest::newRow("Extract by an invalid pattern")
            << "Extract" << Options{o("Columns", "1"), o("Using", "Regex"), o("Matching", "(")}
            << "Invalid regular expression '(':" << 300;
        QTest::newRow("Replace by an invalid pattern")
            << "Replace_Multi"
            << Options{o("Columns", "1"),
                       qMakePair(QStringLiteral("Replace"),
                                 QStringList{ParameterText::encode(QStringLiteral("2")),
                                             ParameterText::encode(QStringLiteral("(")),
                                             ParameterText::encode(QStringLiteral("x"))}
                                     .join(QChar(0x1F)))}
            << "Invalid regular expression '(':" << 300;
        QTest::newRow("Num Base between one base") << "Num_Base" << Options{o("Columns", "2"), o("From", "10"), o("To", "10")}
                                                   << "'Base from' and 'Base to' values are the same" << 300;
    }

    void messagesOfTheMakerOnce()
    {
        QFETCH(QString, kind);
        QFETCH(Options, options);
        QFETCH(QString, line);
        QFETCH(int, rows);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QDir dir(folder.path());
        Case made;
        made.text = "name,code\n";
        for (int r = 0; r < rows; ++r)
            made.text += QByteArray(r % 3 == 0 ? "Ann," : r % 3 == 1 ? "bob," : ",") + QByteArray::number(r * 7) + '\n';
        made.blockBytes = 256;
        const BlockSize blocks(made.blockBytes);
        made.chain.steps.append({kind, options});
        const Outcome shown = runCase(made, dir, Shown);
        const Outcome console = runCase(made, dir, Console);
        QCOMPARE(console.writtenAhead, rows > 256);
        QVERIFY(!shown.writtenAhead);
        QCOMPARE(console.messages, shown.messages);
        QCOMPARE(console.files, shown.files);
        int found = 0;
        for (const QString &text : shown.messages)
            found += text.count(line);
        QCOMPARE(found, 1);
    }

    // A comma-separated text read in small blocks, its first row the header as header says.
    static Case commaCase(const QByteArray &text, int header)
    {
        Case made;
        made.text = text;
        made.blockBytes = 512;
        made.input.header = header;
        made.input.delimiter = int(Delimiter::Comma);
        return made;
    }

    // The console and batch runs of the case give the messages, files and sizes of the run whose
    // tables are shown, which holds them; streams: whether they write their files as they read.
    static void sameAsShown(const Case &made, const QDir &dir, bool streams)
    {
        const BlockSize blocks(made.blockBytes);
        const Outcome expected = runCase(made, dir, Shown);
        QVERIFY(!expected.writtenAhead);
        for (Run run : {Console, Batch}) {
            const Outcome got = runCase(made, dir, run);
            QCOMPARE(got.messages, expected.messages);
            QCOMPARE(got.files, expected.files);
            QCOMPARE(got.sizes, expected.sizes);
            QCOMPARE(got.writtenAhead, streams);
        }
    }

    // A split into as many columns as the most pieces of a value (its panel's Min. 0 and Max. 100,
    // or any minimum below the maximum) learns that count in a first pass over the rows before
    // they are written: the file and messages are those of the run that holds the table, wherever
    // the value with the most pieces is and whatever the kinds around the split do. Each text is
    // read in blocks, so that the pass and the read go by parts.
    void splitIntoTheMostPiecesAsShown_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("header"); // 0 yes, 1 no, 2 guessed
        QTest::addColumn<QStringList>("split"); // the split's options, "key=value", beyond column 2 at ";"
        QTest::addColumn<int>("around"); // 0 the split alone, 1 a Concat before it, 2 a Filter before
                                         // it, 3 a Case and a Rename Cols after it
        QTest::addColumn<bool>("streams"); // whether the console run writes its file as it reads
        // Rows "id,value,note", the value of row r given by value(r).
        auto rows = [](int count, const std::function<QByteArray(int)> &value) {
            QByteArray text = "id,value,note\n";
            for (int r = 0; r < count; ++r)
                text += QByteArray::number(r) + "," + value(r) + ",n" + QByteArray::number(r % 3) + "\n";
            return text;
        };
        const auto varied = [](int r) {
            static const char *const values[] = {"a;b", "a;b;c;d", "x", "", "p;;q", ";lead", "trail;", "\"m;n\""};
            return QByteArray(values[r % 8]);
        };
        const auto lastWidest = [](int r) { return r == 2999 ? QByteArray("1;2;3;4;5;6;7") : QByteArray("a;b"); };
        const QStringList defaults;
        QTest::newRow("fewer and more pieces") << rows(3000, varied) << 0 << defaults << 0 << true;
        QTest::newRow("empty pieces kept") << rows(3000, varied) << 0 << QStringList{"Keep_Empty=1"} << 0 << true;
        QTest::newRow("the widest value last") << rows(3000, lastWidest) << 0 << defaults << 0 << true;
        QTest::newRow("the widest value first")
            << rows(3000, [](int r) { return r == 0 ? QByteArray("1;2;3;4;5;6;7") : QByteArray("a"); }) << 0
            << defaults << 0 << true;
        QTest::newRow("empty values only") << rows(3000, [](int) { return QByteArray(); }) << 0 << defaults << 0
                                           << true;
        QTest::newRow("no delimiter in any value")
            << rows(3000, [](int r) { return QByteArray::number(r); }) << 0 << defaults << 0 << true;
        QTest::newRow("the maximum cuts pieces")
            << rows(3000, varied) << 0 << QStringList{"Max_New_Cols=2"} << 0 << true;
        QTest::newRow("padded to a minimum, cut at a maximum")
            << rows(3000, varied) << 0 << QStringList{"Min_New_Cols=2", "Max_New_Cols=3"} << 0 << true;
        QTest::newRow("a maximum below the minimum")
            << rows(3000, varied) << 0 << QStringList{"Min_New_Cols=3", "Max_New_Cols=1"} << 0 << true;
        QTest::newRow("a pattern")
            << rows(3000, varied) << 0
            << QStringList{"Delimiter_Type=Regex%20delimiter", "Delimiter=%5Cs%2A%3B%5Cs%2A"} << 0 << true;
        QTest::newRow("ordered backwards")
            << rows(3000, varied) << 0 << QStringList{"Order=Reverse"} << 0 << true;
        QTest::newRow("ordered alphabetically")
            << rows(3000, [](int r) { return QByteArray(r % 2 ? "z;b;\xc3\x85;a;b" : "q"); }) << 0
            << QStringList{"Order=Alphabetic"} << 0 << true;
        QTest::newRow("a column beyond the table") << rows(3000, varied) << 0 << QStringList{"Columns=7"} << 0
                                                   << false;
        QTest::newRow("no header") << rows(3000, varied) << 1 << defaults << 0 << false;
        QTest::newRow("a guessed header") << rows(3000, varied) << 2 << defaults << 0 << true;
        QTest::newRow("a header guessed absent")
            << QByteArray("1;2,3\n") + rows(3000, varied).mid(14) << 2 << defaults << 0 << false;
        QTest::newRow("too few rows to start on") << rows(100, lastWidest) << 0 << defaults << 0 << false;
        QTest::newRow("a wider row far down")
            << rows(3000, varied) + "3000,a;b;c,n0,extra\n" + rows(50, varied).mid(14) << 0 << defaults << 0
            << false;
        QTest::newRow("a Concat before it splits a column it makes")
            << rows(3000, varied) << 0 << QStringList{"Columns=4"} << 1 << true;
        QTest::newRow("a Filter before it drops the widest value")
            << rows(3000, lastWidest) << 0 << defaults << 2 << true;
        QTest::newRow("a Case and a Rename Cols after it")
            << rows(3000, lastWidest) << 0 << defaults << 3 << true;
    }

    void splitIntoTheMostPiecesAsShown()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, header);
        QFETCH(QStringList, split);
        QFETCH(int, around);
        QFETCH(bool, streams);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QDir dir(folder.path());
        Case made = commaCase(text, header);
        Options splitOptions{{QStringLiteral("Columns"), QStringLiteral("2")},
                             {QStringLiteral("Delimiter"), QStringLiteral("%3B")}};
        for (const QString &option : split)
            splitOptions.append({option.section(QLatin1Char('='), 0, 0), option.section(QLatin1Char('='), 1)});
        if (around == 1)
            made.chain.steps.append({QStringLiteral("Concat"),
                                     {{QStringLiteral("Columns"), QStringLiteral("2^3")},
                                      {QStringLiteral("Delimiter"), QStringLiteral("%3B")}}});
        if (around == 2) {
            const QString kept = QStringList{QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("1"),
                                             QString::number(int(FilterOperator::LessThan)),
                                             ParameterText::encode(QStringLiteral("2999"))}
                                     .join(QLatin1Char('^'));
            made.chain.steps.append({QStringLiteral("Filter"), {{QStringLiteral("Columns"), kept}}});
        }
        made.chain.steps.append({QStringLiteral("Split"), splitOptions});
        if (around == 3) {
            made.chain.steps.append({QStringLiteral("Case"),
                                     {{QStringLiteral("Columns"), QStringLiteral("4^5")},
                                      {QStringLiteral("Case"), QStringLiteral("Upper%20case")}}});
            made.chain.steps.append({QStringLiteral("Rename_Cols"),
                                     {{QStringLiteral("RenameColumns"),
                                       QStringLiteral("%2ANORENAME%2A\x1f%2ANORENAME%2A\x1f%2ANORENAME%2A\x1f"
                                                      "first\x1fsecond")}}});
        }
        sameAsShown(made, dir, streams);
    }

    // A Stop while the file is gone over before anything is opened (for a split's columns, for the
    // cells an If wants) leaves the output's earlier file as it was and nothing beside it; the run
    // after it, not stopped, writes the file as it reads.
    void stopDuringFirstPass_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<Options>("options");
        QTest::addColumn<QByteArrayList>("written");
        QTest::addColumn<QByteArray>("end");

        QByteArray split = "id,value,note\n";
        for (int r = 0; r < 3000; ++r)
            split += QByteArray::number(r) + "," + QByteArray(r % 5 + 1, 'a').replace("a", "a;") + ",x\n";
        QTest::newRow("split's columns")
            << split << QStringLiteral("Split")
            << Options{{QStringLiteral("Columns"), QStringLiteral("2")}, {QStringLiteral("Delimiter"), QStringLiteral("%3B")}}
            << QByteArrayList{"id,value,note,value1,value2,value3,value4,value5\r\n"}
            << QByteArray("2999,a;a;a;a;a;,x,a,a,a,a,a\r\n");

        QByteArray dates = "id,when\n";
        for (int r = 0; r < 3000; ++r)
            dates += QByteArray::number(r) + "," + (r >= 2000 ? QByteArray::number(r % 28 + 1) + "/3/2024" : QByteArray()) + "\n";
        const QString ifTests = QStringList{QStringLiteral("*StartIf*"), QStringLiteral("2"),
                                            QString::number(int(FilterOperator::LessThan)),
                                            ParameterText::encode(QStringLiteral("10/3/2024")),
                                            QStringLiteral("*EndIf*"), QStringLiteral("early"), QStringLiteral("late")}
                                    .join(QChar(0x1F));
        // Days first, as the first dates tell: the 4th of March is early, the 21st late.
        QTest::newRow("cells an If wants")
            << dates << QStringLiteral("If")
            << Options{{QStringLiteral("New_Name"), QStringLiteral("band")}, {QStringLiteral("If"), ifTests}}
            << QByteArrayList{"id,when,band\r\n0,,early\r\n", "\r\n2008,21/3/2024,late\r\n"}
            << QByteArray("\r\n2999,4/3/2024,early\r\n");
    }

    void stopDuringFirstPass()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, kind);
        QFETCH(Options, options);
        QFETCH(QByteArrayList, written);
        QFETCH(QByteArray, end);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QDir dir(folder.path());
        const BlockSize blocks(256);
        QFile in(dir.filePath(QStringLiteral("input.csv")));
        QFile earlier(dir.filePath(QStringLiteral("out.csv")));
        QVERIFY(in.open(QIODevice::WriteOnly) && in.write(text) == text.size());
        QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write("earlier,text\n") == 13);
        in.close();
        earlier.close();
        GraphScene scene;
        auto *input = new InputNode(int(FileType::DelimitedText), in.fileName(), QString(), QStringLiteral("in"));
        input->setHeader(true);
        input->setDelimiter(int(Delimiter::Comma));
        scene.addNode(input);
        auto *output = new OutputNode(FileType::DelimitedText, earlier.fileName(), QString(), QStringLiteral("out"));
        scene.addNode(output);
        output->setPos({400, 0});
        TransformNode *step = addKind(scene, kind, {input}, options, {200, 0});
        scene.addConnection(step, output);
        scene.setTablesUnseenAfterRun(true);
        // Stopped as the read starts: the stop is seen at the read's first look, within the pass,
        // which is parsed first.
        bool asked = false;
        const QMetaObject::Connection stop = connect(input, &Node::processed, &scene, [&]() {
            if (!asked)
                scene.requestStop();
            asked = true;
        });
        scene.run(RunEverything, true);
        disconnect(stop);
        QVERIFY(asked);
        QVERIFY(input->status() != NodeStatus::UpToDate);
        QCOMPARE(dir.entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 QStringList({QStringLiteral("input.csv"), QStringLiteral("out.csv")}));
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QCOMPARE(earlier.readAll(), QByteArray("earlier,text\n"));
        earlier.close();
        QVERIFY(output->status() != NodeStatus::UpToDate);

        scene.run(RunEverything, true);
        QVERIFY(output->dataset().rowCount() < output->rowCount());
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        const QByteArray all = earlier.readAll();
        for (const QByteArray &part : written)
            QVERIFY2(all.contains(part), part.constData());
        QVERIFY(all.endsWith(end));
    }

    // An If or a Calculate reading a date column reads its format of the column's first non-empty
    // cells: where the first rows hold too few of them, a console or batch run first goes over the
    // rows as far as those cells lie, and then writes the file as it reads, as the run that holds
    // the table writes it. The dates lie below the first rows, day first, which only days above 12
    // tell from the month first that a kind without a format tries first (the locale is the
    // United States'); the If puts each row before or after the 10th of March.
    void dateCellsBelowTheFirstRowsAsShown_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("kinds"); // 0 an If, 1 a Calculate (a day added), 2 a Filter then
                                        // the If, 3 the If then the Calculate, 4 a Verify of the
                                        // dates' format
        QTest::addColumn<bool>("streams"); // whether the console run writes its file as it reads
        // Rows "id,when,note": a date in when from row `from` on, every `every` rows.
        auto rows = [](int count, int from, int every) {
            QByteArray text = "id,when,note\n";
            for (int r = 0; r < count; ++r) {
                const QByteArray date = r >= from && (r - from) % every == 0
                                            ? QByteArray::number(r % 28 + 1) + "/" + QByteArray::number(r % 12 + 1) + "/2024"
                                            : QByteArray();
                text += QByteArray::number(r) + "," + date + ",n" + QByteArray::number(r % 3) + "\n";
            }
            return text;
        };
        QTest::newRow("dates right below the first rows") << rows(3000, 300, 1) << 0 << true;
        QTest::newRow("few dates far down") << rows(3000, 400, 40) << 0 << true;
        // Dates in 30 of the first rows that read either way, the rest far below and month first:
        // those below decide the format.
        QByteArray someFirst = "id,when,note\n";
        for (int r = 0; r < 3000; ++r) {
            const QByteArray date = r >= 220 && r < 250
                                        ? QByteArray::number(r % 12 + 1) + "/" + QByteArray::number((r + 5) % 12 + 1) + "/2024"
                                        : r >= 1500 ? QByteArray::number(r % 12 + 1) + "/" + QByteArray::number(r % 15 + 13) + "/2024"
                                                    : QByteArray();
            someFirst += QByteArray::number(r) + "," + date + ",n" + QByteArray::number(r % 3) + "\n";
        }
        QTest::newRow("some dates in the first rows, the rest far down") << someFirst << 0 << true;
        QTest::newRow("dates in the first rows") << rows(3000, 0, 1) << 0 << true;
        QTest::newRow("fewer dates than read in the whole file") << rows(3000, 2951, 1) << 0 << true;
        QTest::newRow("no date at all") << rows(3000, 3000, 1) << 0 << true;
        QTest::newRow("a Calculate of the dates") << rows(3000, 300, 1) << 1 << true;
        QTest::newRow("a Verify of the dates") << rows(3000, 300, 1) << 4 << true;
        // (The first rows the If is given are those the Filter keeps.)
        QTest::newRow("a Filter before the If") << rows(3000, 500, 1) << 2 << true;
        // The first kind wanting cells is given them; the second refuses as the stream starts.
        QTest::newRow("two kinds wanting cells") << rows(3000, 300, 1) << 3 << false;
        QTest::newRow("too few rows to start on") << rows(200, 100, 1) << 0 << false;
    }

    void dateCellsBelowTheFirstRowsAsShown()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, kinds);
        QFETCH(bool, streams);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QDir dir(folder.path());
        Case made = commaCase(text, 0);
        const QString ifTests = QStringList{QStringLiteral("*StartIf*"), QStringLiteral("2"),
                                            QString::number(int(FilterOperator::LessThan)),
                                            ParameterText::encode(QStringLiteral("10/3/2024")),
                                            QStringLiteral("*EndIf*"), QStringLiteral("early"), QStringLiteral("late")}
                                    .join(QChar(0x1F));
        const QPair<QString, Options> ifStep{QStringLiteral("If"),
                                             {{QStringLiteral("New_Name"), QStringLiteral("band")},
                                              {QStringLiteral("If"), ifTests}}};
        const QPair<QString, Options> calculateStep{QStringLiteral("Calculate"),
                                                    {{QStringLiteral("Operation"), QStringLiteral("Increment")},
                                                     {QStringLiteral("Column1"), QStringLiteral("2")}}};
        if (kinds == 2) {
            const QString kept = QStringList{QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("3"),
                                             QString::number(int(FilterOperator::NotEqualTo)),
                                             ParameterText::encode(QStringLiteral("n1"))}
                                     .join(QLatin1Char('^'));
            made.chain.steps.append({QStringLiteral("Filter"), {{QStringLiteral("Columns"), kept}}});
        }
        if (kinds == 4) {
            // Dates valid in the format read of the column (none set), as the document numbers it.
            ColumnsOfInput columns(1, 3);
            const ColumnId when = columns.dataset().columnIds().at(1);
            VerifyRules rules;
            rules.setColumnType(when, 4);
            rules.setColumnRule(when, 3, QString(), 1, true);
            Parameter option(ParameterKind::VerifyRules, QStringLiteral("Rules"), QStringLiteral("Rules"), &columns);
            option.setValue(verifyRulesToVariant(rules));
            made.chain.steps.append({QStringLiteral("Verify"), {{QStringLiteral("Rules"), option.toString()}}});
        } else if (kinds != 1) {
            made.chain.steps.append(ifStep);
        }
        if (kinds == 1 || kinds == 3)
            made.chain.steps.append(calculateStep);
        sameAsShown(made, dir, streams);
    }


    // A Lookup's exact match gives the same file and messages, each line once, whether its rows are
    // made while the top reads or of the table held: the lines of the bottom's keys (duplicated,
    // padded) as those of the top's (misses, padded), whatever the options.
    void lookupAsShown_data()
    {
        QTest::addColumn<QStringList>("options"); // beyond the keys, "key=value"
        QTest::addColumn<bool>("streams");
        QTest::addColumn<QStringList>("lines"); // each in the messages once
        const QString misses = QStringLiteral("misses in the Bottom key column:");
        const QString topPadded = QStringLiteral("values with leading or trailing whitespace in the Top key column:");
        const QString bottomPadded =
            QStringLiteral("1 values with leading or trailing whitespace in the Bottom key column:");
        const QString duplicated = QStringLiteral("1 duplicated key in the Bottom key column:");
        QTest::newRow("first value") << QStringList() << true
                                     << QStringList{duplicated, QStringLiteral("'Oslo' occurs 3 times"), misses,
                                                    QStringLiteral("'zed' at row 7"), topPadded, bottomPadded};
        QTest::newRow("every value") << QStringList{"Bottom_Values_Used=All"} << true
                                     << QStringList{misses, topPadded, bottomPadded};
        QTest::newRow("without case")
            << QStringList{"Case_Sensitive=0"} << true
            << QStringList{QStringLiteral("2 duplicated keys in the Bottom key column:"),
                           QStringLiteral("'ann' occurs 2 times (case insensitive)"), misses, bottomPadded};
        QTest::newRow("empty values ignored") << QStringList{"Empty_Values=1"} << true
                                              << QStringList{duplicated, misses, topPadded};
        QTest::newRow("a no-match value") << QStringList{"Non_Matching_Value=none"} << true
                                          << QStringList{misses, topPadded};
        QTest::newRow("keys without a match left") << QStringList{"If_No_Match=Leave%20unchanged"} << true
                                                   << QStringList{misses, topPadded};
        QTest::newRow("a no-match value naming a column")
            << QStringList{"Non_Matching_Value=%24%283%29%20missed"} << true << QStringList{misses, topPadded};
        QTest::newRow("a bottom key column missing") << QStringList{"Bottom_Lookup_Column=4"} << false
                                                     << QStringList{QStringLiteral("No changes")};
    }

    void lookupAsShown()
    {
        QFETCH(QStringList, options);
        QFETCH(bool, streams);
        QFETCH(QStringList, lines);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QDir dir(folder.path());
        static const char *const names[] = {"Ann", "ann", " Ann", "Oslo", "bob ", "", "zed", "\xf0\x9f\x99\x82"};
        QByteArray text = "id,name,city\n";
        for (int r = 0; r < 3000; ++r)
            text += QByteArray::number(r) + "," + names[r % 8] + ",c" + QByteArray::number(r % 5) + "\n";
        Case made = commaCase(text, 0);
        made.input.trim = false;
        made.chain.keys.used = true;
        made.chain.keys.bottomLeft = true;
        made.chain.keys.bottomTrimmed = false;
        made.chain.keys.bottom = "key,region\n"
                                 "Oslo,\n"
                                 "Oslo,North\n"
                                 "Ann,\"A, a\"\n"
                                 "ann,lower\n"
                                 " bob,padded\n"
                                 ",empty key\n"
                                 "Oslo,North\n"
                                 "\xf0\x9f\x99\x82,smile\n";
        Options lookup{{QStringLiteral("Top_Lookup_Column"), QStringLiteral("2")},
                       {QStringLiteral("Bottom_Lookup_Column"), QStringLiteral("1")},
                       {QStringLiteral("Bottom_Value_Column"), QStringLiteral("2")}};
        for (const QString &option : options) {
            const QString key = option.section(QLatin1Char('='), 0, 0);
            const QString value = option.section(QLatin1Char('='), 1);
            auto same = std::find_if(lookup.begin(), lookup.end(), [&](const auto &o) { return o.first == key; });
            if (same != lookup.end())
                same->second = value;
            else
                lookup.append({key, value});
        }
        made.chain.steps.append({QStringLiteral("Lookup"), lookup});
        sameAsShown(made, dir, streams);
        const BlockSize blocks(made.blockBytes);
        const Outcome console = runCase(made, dir, Console);
        for (const QString &line : lines) {
            int found = 0;
            for (const QString &message : console.messages)
                found += message.count(line);
            QVERIFY2(found == 1, qPrintable(line + QStringLiteral(": ") + console.messages.join(QLatin1Char('|'))));
        }
    }


    void sameFileAndMessages()
    {
        const quint32 first = quint32(qEnvironmentVariableIntValue("MIROVANE_WRITTEN_SEED"));
        const int count = qEnvironmentVariableIsSet("MIROVANE_WRITTEN_CASES")
                              ? qEnvironmentVariableIntValue("MIROVANE_WRITTEN_CASES")
                              : 60;
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QDir dir(folder.path());
        int writtenAhead = 0;
        int joinedAhead = 0;
        int chainedAhead = 0;
        int groupedAhead = 0;
        int chainGroupedAhead = 0;
        int failures = 0;
        for (int n = 0; n < count; ++n) {
            const quint32 seed = first + quint32(n);
            Maker maker(seed);
            const Case made = maker.make();
            const BlockSize blocks(made.blockBytes);
            const Outcome expected = runCase(made, dir, Shown);
            for (Run run : {Console, Batch}) {
                const Outcome got = runCase(made, dir, run);
                writtenAhead += got.writtenAhead ? 1 : 0;
                joinedAhead += got.writtenAhead && made.join.used ? 1 : 0;
                chainedAhead += got.writtenAhead && !made.chain.steps.isEmpty() ? 1 : 0;
                groupedAhead += got.groupedAhead ? 1 : 0;
                chainGroupedAhead += got.groupedAhead && !made.chain.steps.isEmpty() ? 1 : 0;
                // A batch run lets the input's table go once the output has run.
                if (got.messages == expected.messages && got.files == expected.files &&
                    got.sizes == expected.sizes && (run == Batch || got.inputSizes == expected.inputSizes))
                    continue;
                ++failures;
                qWarning("seed %u, run %d differs: %s", seed, int(run), qPrintable(describe(made)));
                if (got.messages != expected.messages)
                    qWarning("messages:\n%s\n---- expected:\n%s",
                             qPrintable(got.messages.join(QLatin1Char('\n'))),
                             qPrintable(expected.messages.join(QLatin1Char('\n'))));
                if (got.files != expected.files)
                    qWarning("files differ");
                if (got.sizes != expected.sizes || (run != Batch && got.inputSizes != expected.inputSizes))
                    qWarning("sizes: %s %s / expected %s %s", qPrintable(got.sizes.join(QLatin1Char('|'))),
                             qPrintable(got.inputSizes.join(QLatin1Char('|'))),
                             qPrintable(expected.sizes.join(QLatin1Char('|'))),
                             qPrintable(expected.inputSizes.join(QLatin1Char('|'))));
                break;
            }
        }
        qInfo("%d cases, %d runs written ahead (%d through a join, %d through a chain), %d grouped ahead (%d below "
              "a chain), %d differing",
              count, writtenAhead, joinedAhead, chainedAhead, groupedAhead, chainGroupedAhead, failures);
        QCOMPARE(failures, 0);
        QVERIFY(writtenAhead > 0);
        QVERIFY(chainedAhead > 0);
        QVERIFY(groupedAhead > 0);
    }
};

MIROVANE_TEST_MAIN(TstWrittenWhileRead)

#include "tst_writtenwhileread.moc"
