/*
 * Runs column checks over small one-column tables built in memory and compares every report with
 * what is expected. A test hands a list of rules, the case option and a date format to
 * VerifyColumnChecks, whose callbacks land in a sink: one flattens them to text for literal
 * comparison, the other keeps the rule numbers. Single rules are covered by a table of cases,
 * while larger sets are compared with a reference worked out in the test, either a compiled
 * regular expression or the same rules run one at a time. The final test samples the heap from
 * inside the callbacks. The setup slot fixes the locale and creates the folder and file that the
 * path test looks up.
 */
#include "transform/VerifyRule.h"
#include "transforms/other/VerifyCheckSink.h"
#include "transforms/other/VerifyColumnChecks.h"

#include "HeapBytes.h"
#include "testmain.h"
#include "transforms/TransformTestSupport.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Writes what the checks report as one comparable line:
// "cells=<rows>;marked=<rows>;column=<n>:<detail>" (rows 0-based, lists joined by ",").
class RecordingSink : public VerifyCheckSink
{
public:
    // The rule number is dropped, so with several rules the text shows the order in which rows
    // arrive but not which rule reported them.
    void cellFail(int, int row) override { m_cells.append(QString::number(row)); }
    void markedRow(int, int row) override { m_marked.append(QString::number(row)); }
    void columnFail(int, qint64 count, const QString &detail) override
    {
        // The detail goes in last, so a "%1" inside it would not be taken for a place marker.
        m_column.append(QStringLiteral("%1:%2").arg(count).arg(detail));
    }

    QString text() const
    {
        // The three-argument arg() fills all markers in one pass, so percent signs in the
        // collected text are left as they are.
        return QStringLiteral("cells=%1;marked=%2;column=%3")
            .arg(m_cells.join(QLatin1Char(',')), m_marked.join(QLatin1Char(',')),
                 m_column.join(QLatin1Char('|')));
    }

private:
    QStringList m_cells;
    QStringList m_marked;
    // Joined with "|" rather than a comma, because a detail can itself hold a comma-separated list
    // of missing values.
    QStringList m_column;
};

// Runs the rules over a single column and returns the report as text. The header matters to the
// rules of kind 0, which compare it with their value.
QString runChecks(const QList<VerifyRule> &rules, const QStringList &values, bool caseSensitive,
                  const QString &dateFormat, const QString &header = QStringLiteral("Value"))
{
    Dataset data;
    data.setColumnCount(1);
    data.setHeader({header});
    for (const QString &value : values)
        data.appendRow({value});
    RecordingSink sink;
    VerifyColumnChecks(rules, caseSensitive, dateFormat).run(data, ColumnIndex(0), sink);
    return sink.text();
}

// Every report with the rule it comes from.
class RuleSink : public VerifyCheckSink
{
public:
    // Cell fails are kept as (rule, row) pairs in order of arrival, so a test can check both who
    // reported and in what sequence.
    void cellFail(int rule, int row) override { cells.append({rule, row}); }
    void markedRow(int rule, int row) override { others.append(QStringLiteral("marked %1:%2").arg(rule).arg(row)); }
    void columnFail(int rule, qint64 count, const QString &detail) override
    {
        others.append(QStringLiteral("column %1:%2:%3").arg(rule).arg(count).arg(detail));
    }

    QList<QPair<int, int>> cells;
    // Marked rows and column fails share one list, which also makes their order relative to each
    // other part of the comparison. Their order relative to the cell fails is not recorded.
    QStringList others;
};

} // namespace

// Qt Test carries column values through the meta type system, so a list of rules has to be
// declared before addColumn and QFETCH can use it. The macro must stand outside any namespace.
Q_DECLARE_METATYPE(QList<VerifyRule>)

class TstOtherVerifyChecks : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

private slots:
    // Qt Test calls this slot once before the test functions. It creates "sub" and "plain.txt" but
    // not "missing.txt", which pathRules() needs to be absent.
    void initTestCase()
    {
        // Fixes the default locale so that results which depend on it do not change with the
        // machine running the test.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        useScratchSettings(m_folder);
        QVERIFY(QDir(m_folder.path()).mkdir(QStringLiteral("sub")));
        QFile file(m_folder.filePath(QStringLiteral("plain.txt")));
        // Opening for writing is enough to create the file; it stays empty and is closed when the
        // object leaves scope.
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    // One rule on one column of values: what fails, which rows are marked and the column fails.
    void rule_data()
    {
        QTest::addColumn<int>("kind");
        // A QVariant, because the value is a text, an integer, a real, a date or nothing,
        // depending on the kind.
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<QString>("dateFormat");
        QTest::addColumn<QStringList>("values");
        // The rows stream plain literals into this column; Qt Test stores a const char pointer as
        // a QString, so the types agree.
        QTest::addColumn<QString>("expected");

        const QString dmy = QStringLiteral("dd/MM/yyyy");
        const QString none;
        // Built from its code point, so the comparison does not depend on the encoding of the
        // source. It follows the fifth missing value when there are more.
        const QString ellipsis = QString(QChar(0x2026));

        // The range runs from the smallest to the largest value, here 1 to 4. The second "4" adds
        // nothing, so 3 is the one number not seen.
        QTest::newRow("gaps in integers, one missing")
            << 5 << QVariant() << true << none << QStringList{"4", "1", "2", "4"}
            << "cells=;marked=;column=1:missing value(s)=3";
        // Between 1 and 10 lie 2 to 9, eight missing values. The count is the full 8 although the
        // text stops after five.
        QTest::newRow("gaps in integers, first five and an ellipsis")
            << 5 << QVariant() << true << none << QStringList{"1", "10"}
            << "cells=;marked=;column=8:missing value(s)=2,3,4,5,6" + ellipsis;
        // The range holds 4,000,000,001 integers and two are present, which leaves 3,999,999,999.
        // That is beyond a signed 32-bit int, whose maximum is 2,147,483,647, so the arithmetic
        // and the count need 64 bits.
        QTest::newRow("gaps across the int range count in 64 bits")
            << 5 << QVariant() << true << none << QStringList{"-2000000000", "2000000000"}
            << "cells=;marked=;column=3999999999:missing value(s)=-1999999999,-1999999998,"
               "-1999999997,-1999999996,-1999999995" + ellipsis;
        QTest::newRow("gaps ignore text and need no gap")
            << 5 << QVariant() << true << none << QStringList{"x", "3", "2", ""}
            << "cells=;marked=;column=";
        // With day before month, the values are 1, 2 and 4 January, so the missing day is 3
        // January and is written back in the same format.
        QTest::newRow("gaps in dates, written in the column format")
            << 6 << QVariant() << true << dmy << QStringList{"01/01/2000", "02/01/2000", "04/01/2000"}
            << "cells=;marked=;column=1:missing value(s)=03/01/2000";
        // Four hundred Gregorian years are 146,097 days. Leaving out the end date, which is
        // present, gives 146,096 missing days.
        QTest::newRow("gaps in dates over centuries")
            << 6 << QVariant() << true << dmy << QStringList{"01/01/1800", "01/01/2200"}
            << "cells=;marked=;column=146096:missing value(s)=02/01/1800,03/01/1800,04/01/1800,"
               "05/01/1800,06/01/1800" + ellipsis;

        // All rows of a repeated value are marked, the first one included. The count in the column
        // fail is the number of distinct repeated values, one here, not the number of rows.
        QTest::newRow("duplicates as text, case ignored")
            << 4 << QVariant() << false << none << QStringList{"a", "A", "b"} << "cells=;marked=0,1;column=1:";
        QTest::newRow("duplicates as text, case counts")
            << 4 << QVariant() << true << none << QStringList{"a", "A", "b"} << "cells=;marked=;column=";
        // "x" sorts before "y", so its rows 1, 3 and 5 come first even though "y" appears first in
        // the data. Two distinct values repeat, hence the count of 2.
        QTest::newRow("two values three times each: keys ascending, rows in order")
            << 4 << QVariant() << true << none << QStringList{"y", "x", "y", "x", "y", "x"}
            << "cells=;marked=1,3,5,0,2,4;column=2:";
        // The first four texts all read as the integer 1 and are marked together. "x" also occurs
        // twice but is not an integer, so it is neither marked nor counted.
        QTest::newRow("duplicates as integers")
            << 47 << QVariant() << true << none << QStringList{"1", "+1", "01", " 1", "2", "x", "x"}
            << "cells=;marked=0,1,2,3;column=1:";
        // The single-letter format accepts "01/01" and "1/1" alike, so rows 0 and 1 are the same
        // day. The last value is 2 January.
        QTest::newRow("duplicates as dates")
            << 48 << QVariant() << true << QStringLiteral("d/M/yyyy")
            << QStringList{"01/01/2000", "1/1/2000", "2/1/2000"} << "cells=;marked=0,1;column=1:";

        // "NaN" passes because it is listed, not because it counts as a number: "nan" differs from
        // the listed text in case and fails.
        QTest::newRow("numeric except listed")
            << 1 << QVariant("NaN") << true << none << QStringList{"3.5", "NaN", "abc", "nan"}
            << "cells=2,3;marked=;column=";
        QTest::newRow("numeric except listed, case ignored")
            << 1 << QVariant("NaN") << false << none << QStringList{"3.5", "NaN", "abc", "nan"}
            << "cells=2;marked=;column=";
        // "7.0" passes as a whole number while "7.5" does not. The list is split at the comma, so
        // "n/a" and "-" are two separate exceptions.
        QTest::newRow("integer except listed")
            << 2 << QVariant("n/a,-") << true << none << QStringList{"7", "7.0", "7.5", "n/a", "-", ""}
            << "cells=2,5;marked=;column=";
        // The list splits into "a" and " b" without trimming, so the value "b" fails and " b"
        // passes.
        QTest::newRow("only listed values: a blank after a comma belongs to the value")
            << 17 << QVariant("a, b") << true << none << QStringList{"a", "b", " b"}
            << "cells=1;marked=;column=";
        QTest::newRow("only listed values, empty list passes only empty values")
            << 17 << QVariant("") << true << none << QStringList{"", "x"} << "cells=1;marked=;column=";
        QTest::newRow("no listed values, empty list fails only empty values")
            << 18 << QVariant("") << true << none << QStringList{"", "x"} << "cells=0;marked=;column=";
        QTest::newRow("no listed values, case ignored")
            << 18 << QVariant("Bad") << false << none << QStringList{"BAD", "good"} << "cells=0;marked=;column=";
        // The case option is off, yet "a" does not satisfy the required "A". "B" is found, which
        // leaves one missing value.
        QTest::newRow("require listed values is always case-sensitive")
            << 19 << QVariant("A,B") << false << none << QStringList{"a", "B"}
            << "cells=;marked=;column=1:required value(s) not found=A";
        QTest::newRow("require listed values, empty list without empty value")
            << 19 << QVariant("") << true << none << QStringList{"a", "b"}
            << "cells=;marked=;column=1:required value(s) not found=";
        QTest::newRow("require listed values, all found")
            << 19 << QVariant("a,b") << true << none << QStringList{"b", "a", "a"} << "cells=;marked=;column=";

        // The trailing blank counts, so "ab " has exactly three characters and just passes the
        // limit of 3.
        QTest::newRow("maximum characters counts blanks")
            << 16 << QVariant(3) << true << none << QStringList{"ab ", "abcd"} << "cells=1;marked=;column=";
        QTest::newRow("minimum characters")
            << 15 << QVariant(1) << true << none << QStringList{"", " "} << "cells=0;marked=;column=";
        QTest::newRow("starts with an empty text never fails")
            << 21 << QVariant("") << true << none << QStringList{"a", ""} << "cells=;marked=;column=";
        QTest::newRow("starts with, case ignored")
            << 21 << QVariant("ab") << false << none << QStringList{"ABc", "cab"} << "cells=1;marked=;column=";
        QTest::newRow("ends with")
            << 22 << QVariant("z") << true << none << QStringList{"xyz", "xyZ"} << "cells=1;marked=;column=";
        QTest::newRow("contains")
            << 23 << QVariant("mid") << true << none << QStringList{"amidst", "ami d"} << "cells=1;marked=;column=";
        QTest::newRow("regex with an empty text never fails")
            << 20 << QVariant("") << true << none << QStringList{"a", ""} << "cells=;marked=;column=";
        QTest::newRow("regex matches anywhere, case ignored")
            << 20 << QVariant("^x") << false << none << QStringList{"X1", "yx"} << "cells=1;marked=;column=";
        // Even the value "(", which equals the pattern text, fails: a pattern that cannot be
        // compiled is not searched for as plain text.
        QTest::newRow("a regex that does not compile fails every value")
            << 20 << QVariant("(") << true << none << QStringList{"(", "a"} << "cells=0,1;marked=;column=";

        QTest::newRow("minimum real, equal passes, text ignored")
            << 9 << QVariant(2.5) << true << none << QStringList{"2.5", "2.4", "x", ""} << "cells=1;marked=;column=";
        // "1e3" is read as 1000 and exceeds the limit. The limit itself passes, as in the other
        // minimum and maximum rows.
        QTest::newRow("maximum real")
            << 10 << QVariant(10.0) << true << none << QStringList{"1e3", "10"} << "cells=0;marked=;column=";
        QTest::newRow("minimum integer")
            << 11 << QVariant(-5) << true << none << QStringList{"-6", "-5", "1.5"} << "cells=0;marked=;column=";
        QTest::newRow("maximum integer")
            << 12 << QVariant(5) << true << none << QStringList{"6", "5.00", "x"} << "cells=0;marked=;column=";
        // In day-month order the limit is 2 January, so the first value is one day too early. "x"
        // is no date and is left to other rules.
        QTest::newRow("minimum date")
            << 13 << QVariant(QDate(2000, 1, 2)) << true << dmy << QStringList{"01/01/2000", "02/01/2000", "x"}
            << "cells=0;marked=;column=";
        QTest::newRow("maximum date")
            << 14 << QVariant(QDate(2000, 1, 2)) << true << dmy << QStringList{"03/01/2000", "02/01/2000"}
            << "cells=0;marked=;column=";
        // "31/02/1999" has the right shape but names a day that does not exist, so matching the
        // format alone is not enough.
        QTest::newRow("valid date in format, empty value fails")
            << 3 << QVariant(dmy) << true << dmy << QStringList{"31/12/1999", "31/02/1999", ""}
            << "cells=1,2;marked=;column=";
        QTest::newRow("valid date with a blank format fails every value")
            << 3 << QVariant(" ") << true << QStringLiteral(" ") << QStringList{"31/12/1999", "x"}
            << "cells=0,1;marked=;column=";

        QTest::newRow("no empty values, blanks are values")
            << 7 << QVariant() << true << none << QStringList{"", " ", "a"} << "cells=0;marked=;column=";
        QTest::newRow("all empty values")
            << 53 << QVariant() << true << none << QStringList{"", " "} << "cells=1;marked=;column=";
        QTest::newRow("at least one non-empty")
            << 8 << QVariant() << true << none << QStringList{"", ""} << "cells=;marked=;column=1:";
        // The fail belongs to the column and not to a cell, so it can be reported even when there
        // is no row to point at.
        QTest::newRow("at least one non-empty on no rows")
            << 8 << QVariant() << true << none << QStringList{} << "cells=;marked=;column=1:";
        // The no-break space U+00A0 lies outside ASCII, so a value made of it passes, while a
        // blank followed by a tab fails.
        QTest::newRow("no blank values: ASCII whitespace only")
            << 43 << QVariant() << true << none << QStringList{" \t", "", " a", QString(QChar(0xA0))}
            << "cells=0;marked=;column=";
        // The helper's default header is "Value", which differs from "value" only in its first
        // letter. This row and the next one therefore separate the two settings of the case
        // option.
        QTest::newRow("match column name, case counts")
            << 0 << QVariant("value") << true << none << QStringList{"x"} << "cells=;marked=;column=1:";
        QTest::newRow("match column name, case ignored")
            << 0 << QVariant("value") << false << none << QStringList{"x"} << "cells=;marked=;column=";

        QTest::newRow("is lower case: values without letters pass")
            << 24 << QVariant() << true << none << QStringList{"abc 1", "Abc", "123"} << "cells=1;marked=;column=";
        QTest::newRow("is upper case")
            << 25 << QVariant() << true << none << QStringList{"ABC", "AbC"} << "cells=1;marked=;column=";
        QTest::newRow("is title case")
            << 26 << QVariant() << true << none << QStringList{"Title Case.", "Title case", "TITLE"}
            << "cells=1,2;marked=;column=";
        QTest::newRow("is sentence case")
            << 27 << QVariant() << true << none << QStringList{"Sentence case.", "Sentence Case"}
            << "cells=1;marked=;column=";
        QTest::newRow("is valid email: an address anywhere in the value")
            << 30 << QVariant() << true << none
            << QStringList{"mail ann@example.com today", "ann@", "Ann.Lee@Example.COM"} << "cells=1;marked=;column=";
        // The whole value has to be a number here: "call 123-456-7890" fails, whereas the email
        // rule above accepts an address inside a longer text.
        QTest::newRow("is valid telephone number")
            << 31 << QVariant() << true << none
            << QStringList{"1-123-456-7890", "+91 (123) 456-7890", "1.123.456.7890", "12345", "call 123-456-7890"}
            << "cells=3,4;marked=;column=";
        // The two codes differ only in the check digit. The first twelve digits, weighted 1 and 3
        // in turn, add up to 20 + 3 * 23 = 89, and 1 brings that to a multiple of ten, so 2 is
        // wrong.
        QTest::newRow("is valid EAN13")
            << 32 << QVariant() << true << none << QStringList{"4006381333931", "4006381333932"}
            << "cells=1;marked=;column=";
        // Both values are the same account number. Blanks between the groups are accepted, but
        // lower case fails while case counts.
        QTest::newRow("is valid IBAN follows the case option")
            << 50 << QVariant() << true << none << QStringList{"GB82 WEST 1234 5698 7654 32", "gb82west12345698765432"}
            << "cells=1;marked=;column=";
        QTest::newRow("is valid ASIN, case ignored")
            << 52 << QVariant() << false << none << QStringList{"b000jq0jns", "B000-JQ0JNS"}
            << "cells=1;marked=;column=";

        QTest::newRow("no punctuation")
            << 34 << QVariant() << true << none << QStringList{"a b", "a;b"} << "cells=1;marked=;column=";
        // The last value ends in an Arabic-Indic three, which counts as a digit although it is not
        // one of 0 to 9.
        QTest::newRow("no digits, other scripts too")
            << 35 << QVariant() << true << none << QStringList{"abc", "a1", QString::fromUtf8("a٣")}
            << "cells=1,2;marked=;column=";
        QTest::newRow("no currency")
            << 36 << QVariant() << true << none << QStringList{"12", QString::fromUtf8("12 €"), "$5"}
            << "cells=1,2;marked=;column=";
        QTest::newRow("no whitespace")
            << 37 << QVariant() << true << none << QStringList{"ab", "a b", "a\tb"} << "cells=1,2;marked=;column=";
        QTest::newRow("no leading or trailing whitespace")
            << 38 << QVariant() << true << none << QStringList{"a b", " a", "a\n", ""} << "cells=1,2;marked=;column=";
        QTest::newRow("no tabs, carriage returns, line feeds")
            << 39 << QVariant() << true << none << QStringList{"a\tb", "a b"} << "cells=0;marked=;column=";
        QTest::newRow("no carriage returns")
            << 40 << QVariant() << true << none << QStringList{"a\rb", "a\nb"} << "cells=0;marked=;column=";
        QTest::newRow("no line feeds")
            << 41 << QVariant() << true << none << QStringList{"a\rb", "a\nb"} << "cells=1;marked=;column=";
        // Two blanks in a row are needed for a fail; a blank followed by a tab is not a double
        // space.
        QTest::newRow("no double spaces")
            << 42 << QVariant() << true << none << QStringList{"a  b", "a \tb"} << "cells=0;marked=;column=";
        // "+" and ">" are mathematical symbols in Unicode, while "-" belongs to punctuation, so
        // row 1 passes.
        QTest::newRow("no symbols")
            << 44 << QVariant() << true << none << QStringList{"a+b", "a-b", "x>y"} << "cells=0,2;marked=;column=";
        // "é" is code point 233 and passes even though it lies above 127; the euro sign is 8364
        // and fails.
        QTest::newRow("no non-ASCII passes up to 255")
            << 45 << QVariant() << true << none << QStringList{QString::fromUtf8("é"), QString::fromUtf8("€")}
            << "cells=1;marked=;column=";
        // The emoji takes two UTF-16 code units, both surrogates, and neither counts as printable
        // on its own.
        QTest::newRow("no non-printable, surrogates included")
            << 46 << QVariant() << true << none
            << QStringList{"ok", QStringLiteral("a") + QChar(1), QString::fromUtf8("😀")} << "cells=1,2;marked=;column=";
    }

    void rule()
    {
        QFETCH(int, kind);
        QFETCH(QVariant, value);
        QFETCH(bool, caseSensitive);
        QFETCH(QString, dateFormat);
        QFETCH(QStringList, values);
        QFETCH(QString, expected);
        // One rule per case means the dropped rule number cannot hide anything: all that is
        // reported comes from this rule.
        QCOMPARE(runChecks({VerifyRule(kind, value, 1, true)}, values, caseSensitive, dateFormat), expected);
    }

    // Path rules look the path up without opening it; blank values always fail.
    void pathRules()
    {
        const QString folder = m_folder.filePath(QStringLiteral("sub"));
        const QString file = m_folder.filePath(QStringLiteral("plain.txt"));
        const QString missing = m_folder.filePath(QStringLiteral("missing.txt"));
        // One value for each outcome: an existing folder, an existing file, a path with nothing
        // behind it, and two blank values.
        const QStringList values = {folder, file, missing, QStringLiteral(" "), QString()};
        QCOMPARE(runChecks({VerifyRule(28, QVariant(), 1, true)}, values, true, QString()),
                 QStringLiteral("cells=1,2,3,4;marked=;column="));
        // The mirror image of kind 28: the file in row 1 passes and the folder in row 0 fails. In
        // the combined run below, rows 2 to 4 fail both rules and so appear twice.
        QCOMPARE(runChecks({VerifyRule(29, QVariant(), 1, true)}, values, true, QString()),
                 QStringLiteral("cells=0,2,3,4;marked=;column="));
        // Both rules in one pass share each value's look-up and still report as each alone.
        QCOMPARE(runChecks({VerifyRule(28, QVariant(), 1, true), VerifyRule(29, QVariant(), 1, true)}, values,
                           true, QString()),
                 QStringLiteral("cells=0,1,2,2,3,3,4,4;marked=;column="));
    }

    // Pattern rules fail exactly where their compiled pattern finds nothing, whether the pattern
    // is plain text or not, and rules of one pattern each report their own fails.
    void patternRulesFailWherePatternFindsNothing_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("caseSensitive");
        // The list mixes plain texts, texts with punctuation that has no special meaning, true
        // patterns such as "a.c" and "^a", and one that does not compile. "k" and "s" are there
        // because each has a non-ASCII character that equals it when case is ignored.
        const QStringList patterns = {"abc", "k", "s", "a c", "a-c;", "100%", "x=1&y=2", "a.c", "^a", "c$", "("};
        for (const QString &pattern : patterns) {
            QTest::newRow(qPrintable(pattern + " exact")) << pattern << true;
            QTest::newRow(qPrintable(pattern + " any case")) << pattern << false;
        }
    }

    void patternRulesFailWherePatternFindsNothing()
    {
        QFETCH(QString, pattern);
        QFETCH(bool, caseSensitive);
        // The odd values probe where a plain text search and a regular expression could disagree.
        // U+212A matches "k" and U+017F matches "s" without regard to case. A lone surrogate makes
        // the text invalid UTF-16, so QRegularExpression reports no match even though "abc" stands
        // in it.
        const QStringList values = {"abc",
                                    "ABC",
                                    "xAbCx",
                                    "a c",
                                    "A-C;",
                                    QString(QChar(0x212A)) + "ab",  // Kelvin sign
                                    QString(QChar(0x17F)),          // long s
                                    QString(QChar(0xE9)) + "abc",
                                    QString(QChar(0xD800)) + "abc", // lone surrogate
                                    QString(QChar(0xD83D)) + QChar(0xDE00) + "abc", // a pair of surrogates
                                    "",
                                    "K",
                                    "S",
                                    "100%",
                                    "x=1&Y=2"};
        // The first and third rule have the same pattern, with a different one between them that
        // none of the values contain. If a shared result were credited to one rule only, or to the
        // wrong number, the comparison would fail.
        const QList<VerifyRule> rules = {VerifyRule(20, pattern, 1, true), VerifyRule(20, "zzz", 1, true),
                                         VerifyRule(20, pattern, 1, true)};
        Dataset data;
        data.setColumnCount(1);
        data.setHeader({QStringLiteral("Value")});
        for (const QString &value : values)
            data.appendRow({value});
        RuleSink sink;
        VerifyColumnChecks(rules, caseSensitive, QString()).run(data, ColumnIndex(0), sink);

        // Built with rows outside and rules inside, which is the order the sink must have
        // received: all fails of a row, by rule number, before the next row.
        QList<QPair<int, int>> expected;
        for (int row = 0; row < values.size(); ++row) {
            for (int rule = 0; rule < rules.size(); ++rule) {
                // QRegularExpression itself is the reference, so the expectation holds for any
                // pattern added to the list. One that does not compile has no match and therefore
                // expects a fail on every row.
                const QRegularExpression compiled(rules.at(rule).textValue(),
                                                  caseSensitive ? QRegularExpression::NoPatternOption
                                                                : QRegularExpression::CaseInsensitiveOption);
                if (!compiled.match(values.at(row)).hasMatch())
                    expected.append({rule, row});
            }
        }
        QCOMPARE(sink.cells, expected);
        QVERIFY(sink.others.isEmpty());
    }

    // Every active rule runs on every value in list order; a value failing two rules fails twice.
    void severalRulesShareOnePass()
    {
        // Row 0 fails the first rule, rows 1 and 2 are longer than two characters and fail the
        // second, and the same two rows are marked as repeats by the third, which adds one column
        // fail.
        const QList<VerifyRule> rules = {VerifyRule(7, QVariant(), 2, true), VerifyRule(16, 2, 1, true),
                                         VerifyRule(4, QVariant(), 0, true)};
        QCOMPARE(runChecks(rules, {"", "abc", "abc", "x"}, true, QString()),
                 QStringLiteral("cells=0,1,2;marked=1,2;column=1:"));
    }

    // Many rules over many rows report what each rule reports alone: the cells row by row, in
    // the order of the rules within a row, then each rule's marked rows and column fails. Rules
    // of one gathering kind share what they gather, and list rules share one table of values.
    void manyRulesReportAsEachAlone_data()
    {
        QTest::addColumn<QList<VerifyRule>>("rules");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<QString>("dateFormat");

        QList<VerifyRule> lengths;
        // Gives thirty rules of each of five kinds, interleaved so that rules of one kind are not
        // neighbours in the list.
        for (int i = 0; i < 150; ++i) {
            switch (i % 5) {
            case 0:
                lengths.append(VerifyRule(16, 1 + i % 7, 1, true)); // at most n characters
                break;
            case 1:
                // In this branch i ends in 1 or 6, so the thirty rules search for just two texts,
                // "1" and "6", and many rules have equal values.
                lengths.append(VerifyRule(23, QString::number(i % 10), 1, true)); // contains
                break;
            case 2:
                lengths.append(VerifyRule(35, QVariant(), 2, true)); // no digits
                break;
            case 3:
                lengths.append(VerifyRule(4, QVariant(), 0, true)); // no repeated text
                break;
            default:
                lengths.append(VerifyRule(11, i % 300, 1, true)); // integer at least
                break;
            }
        }
        QTest::newRow("lengths, texts, digits, repeats") << lengths << true << QString();

        // Every kind with a value or a gathering, two rules each with different values, and a
        // kind this program does not know.
        const QList<QPair<int, QVariant>> kinds = {
            {1, "n/a,NONE"}, {2, "x,Text"}, {17, "TEXT,1,2,2020-01-05,x"}, {18, "text,7"},
            {19, "text,missing,Text,,text"}, {5, QVariant()}, {6, QVariant()}, {47, QVariant()},
            {48, QVariant()}, {4, QVariant()}, {8, QVariant()}, {13, QDate(2020, 1, 3)},
            {14, QDate(2020, 1, 20)}, {20, "^t"}, {0, "value"}, {99, "x"}, {3, QVariant()},
            {9, 2.5}, {21, "T"}, {53, QVariant()}, {7, QVariant()}};
        // Two rounds over 21 kinds give 42 rules, with the second rule of a kind 21 places after
        // the first.
        QList<VerifyRule> mixed;
        for (int round = 0; round < 2; ++round) {
            for (const auto &kind : kinds) {
                QVariant value = kind.second;
                // The second round changes texts by dropping the first list entry and adding "2",
                // so "n/a,NONE" becomes "NONE,2". Dates move five days on. Rules with a number or
                // no value are repeated unchanged.
                if (round == 1 && value.type() == QVariant::String)
                    value = value.toString().section(QLatin1Char(','), 1) + QStringLiteral(",2");
                else if (round == 1 && value.type() == QVariant::Date)
                    value = value.toDate().addDays(5);
                mixed.append(VerifyRule(kind.first, value, round, true));
            }
        }
        QTest::newRow("every kind with a value, case ignored") << mixed << false << QStringLiteral("yyyy-MM-dd");
        QTest::newRow("every kind with a value, case counts") << mixed << true << QStringLiteral("yyyy-MM-dd");
    }

    void manyRulesReportAsEachAlone()
    {
        QFETCH(QList<VerifyRule>, rules);
        QFETCH(bool, caseSensitive);
        QFETCH(QString, dateFormat);
        Dataset data;
        data.setColumnCount(1);
        data.setHeader({QStringLiteral("Value")});
        // Nine row types in rotation, so that rules on text, case, dates, numbers and empty values
        // each meet both passing and failing rows.
        for (int row = 0; row < 200; ++row) {
            switch (row % 9) {
            case 0:
                data.appendRow({QStringLiteral("text")});
                break;
            case 1:
                data.appendRow({QStringLiteral("Text")});
                break;
            case 2:
                // The day stays within 1 to 28 and is padded to two digits to fit "yyyy-MM-dd":
                // row 2 gives 2020-01-03 and row 29 gives 2020-01-02.
                data.appendRow({QStringLiteral("2020-01-%1").arg(row % 28 + 1, 2, 10, QLatin1Char('0'))});
                break;
            case 3:
                data.appendRow({QString()});
                break;
            case 4:
                data.appendRow({QStringLiteral("N/A")});
                break;
            default:
                // Row 5 gives 185 and row 32 gives 184, since 1184 is cut to three digits. 37
                // shares no factor with 1000, so these numbers do not repeat within 200 rows; the
                // repeats come from the fixed values above.
                data.appendRow({QString::number(row * 37 % 1000)});
                break;
            }
        }
        RuleSink together;
        VerifyColumnChecks(rules, caseSensitive, dateFormat).run(data, ColumnIndex(0), together);
        QList<QPair<int, int>> cells;
        QStringList others;
        // Builds the reference by running each rule in a list of its own. There it has number 0,
        // so its reports are renumbered to i before they are collected.
        for (int i = 0; i < rules.size(); ++i) {
            RuleSink alone;
            VerifyColumnChecks({rules.at(i)}, caseSensitive, dateFormat).run(data, ColumnIndex(0), alone);
            for (const auto &cell : qAsConst(alone.cells))
                cells.append({i, cell.second});
            // Taken by copy because replace() edits in place. "marked 0:5" becomes "marked 7:5"
            // for rule 7; the anchor keeps a "0:" later in the text, such as in a detail,
            // unchanged.
            for (QString other : qAsConst(alone.others))
                others.append(other.replace(QRegularExpression(QStringLiteral("^(\\w+) 0:")),
                                            QStringLiteral("\\1 %1:").arg(i)));
        }
        // The cells were gathered rule by rule but are reported row by row. Sorting by row alone,
        // and stably, keeps the rules of a row in ascending order; an unstable sort could shuffle
        // them.
        std::stable_sort(cells.begin(), cells.end(), [](const QPair<int, int> &a, const QPair<int, int> &b) {
            return a.second < b.second;
        });
        // The two minimum sizes guard against a comparison of nearly empty lists, which would pass
        // without proving much.
        QVERIFY(cells.size() > 1000);
        QVERIFY(others.size() > 20);
        QCOMPARE(together.cells, cells);
        // Not sorted, unlike the cells: marked rows and column fails are expected rule by rule,
        // just as the loop collected them.
        QCOMPARE(together.others, others);
    }

    // A column of a great many rules costs a few bytes of state per rule while it is checked:
    // their kind, the index of their value, and one entry per listed value.
    void manyRulesKeepLittleStateEach()
    {
        QList<VerifyRule> rules;
        const int count = 200000;
        // Spreads the rules over kinds 1 to 40 and gives each a text of its own, so equal values
        // cannot be merged to save memory.
        for (int i = 0; i < count; ++i)
            rules.append(VerifyRule(1 + i % 40, QStringLiteral("v%1").arg(i), 1, true));
        Dataset data;
        data.setColumnCount(1);
        data.setHeader({QStringLiteral("Value")});
        for (const char *value : {"v1", "Abc", "2020-01-01", "", "12"})
            data.appendRow({QString::fromLatin1(value)});

        // Samples the heap whenever the checks report, while their state is alive.
        class HeapSink : public VerifyCheckSink
        {
        public:
            void cellFail(int, int) override { sample(); }
            // Overridden as well, so that fails reported as a block are sampled too and not just
            // those that arrive one cell at a time.
            void cellFails(int, const quint64 *, int) override { sample(); }
            void markedRow(int, int) override { sample(); }
            void columnFail(int, qint64, const QString &) override { sample(); }
            void sample() { highest = std::max(highest, heapBytesInUse()); }
            qint64 highest = 0;
        } sink;
        // Taken after the rules and the table exist, so their own memory is not charged to the
        // checks.
        const qint64 before = heapBytesInUse();
        // The checks object is a temporary that lives until the end of this statement, so samples
        // taken during run() include what it holds.
        VerifyColumnChecks(rules, false, QStringLiteral("yyyy-MM-dd")).run(data, ColumnIndex(0), sink);
        // Without a single callback there would be no sample, and the limit below would be met by
        // a highest value of zero.
        QVERIFY(sink.highest > 0);
        // Integer division drops the remainder, so the limit of 32 amounts to a total growth of
        // less than 6,400,000 bytes for the 200,000 rules.
        const qint64 perRule = (sink.highest - before) / count;
        QVERIFY2(perRule < 32, qPrintable(QStringLiteral("%1 bytes a rule").arg(perRule)));
    }
};

// The test class is declared in this source file, so the code moc generates for it is included
// below, after the full class definition.
MIROVANE_TEST_GUILESS_MAIN(TstOtherVerifyChecks)
#include "tst_otherverifychecks.moc"
