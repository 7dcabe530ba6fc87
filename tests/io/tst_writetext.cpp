#include "data/Dataset.h"
#include "io/TextWriters.h"
#include "outputtestutil.h"
#include "testmain.h"

using outputtest::fixture;
using outputtest::table;
using outputtest::written;


class TstWriteText : public QObject
{
    Q_OBJECT

private slots:
    void delimitedValue_data();
    void delimitedValue();
    void delimitedFile();
    void delimitedWarning();
    void lineEndings_data();
    void lineEndings();
    void golden_data();
    void golden();
    void byteOrderMark_data();
    void byteOrderMark();
    void yamlValue_data();
    void yamlValue();
};

void TstWriteText::delimitedValue_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QChar>("delimiter");
    QTest::addColumn<int>("quoting_");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("replaced");

    const QChar comma(',');
    QTest::newRow("as needed plain") << QStringList{"a", " b ", ""} << comma << int(OutputQuoting::AsNeeded)
                                     << "a, b ," << 0;
    QTest::newRow("as needed quote") << QStringList{"say \"hi\""} << comma << int(OutputQuoting::AsNeeded)
                                     << "\"say \"\"hi\"\"\"" << 0;
    QTest::newRow("as needed delimiter") << QStringList{"a,b", "c"} << comma << int(OutputQuoting::AsNeeded)
                                         << "\"a,b\",c" << 0;
    QTest::newRow("as needed line breaks") << QStringList{"a\nb", "c\rd"} << comma << int(OutputQuoting::AsNeeded)
                                           << "\"a\nb\",\"c\rd\"" << 0;
    QTest::newRow("as needed space delimiter") << QStringList{"a b", "c"} << QChar(' ')
                                               << int(OutputQuoting::AsNeeded) << "\"a b\" c" << 0;
    QTest::newRow("always") << QStringList{"a", "", "x\"y"} << comma << int(OutputQuoting::Always)
                            << "\"a\",\"\",\"x\"\"y\"" << 0;
    QTest::newRow("never comma") << QStringList{"a,b", "c\r\nd", "e\"f", "g"} << comma << int(OutputQuoting::Never)
                                 << "a b,c  d,e\"f,g" << 2;
    QTest::newRow("never space") << QStringList{"a b", "c\nd", "e"} << QChar(' ') << int(OutputQuoting::Never)
                                 << "a_b c_d e" << 2;
    QTest::newRow("never tab") << QStringList{"a\tb", "c"} << QChar('\t') << int(OutputQuoting::Never)
                               << "a b\tc" << 1;
}

void TstWriteText::delimitedValue()
{
    QFETCH(QStringList, values);
    QFETCH(QChar, delimiter);
    QFETCH(int, quoting_);
    const OutputQuoting quoting = OutputQuoting(quoting_);
    QFETCH(QString, line);
    QFETCH(int, replaced);

    int count = 0;
    QCOMPARE(formatDelimitedRow(values, delimiter, quoting, &count), line);
    QCOMPARE(count, replaced);
    QCOMPARE(formatDelimitedRow(values, delimiter, quoting, nullptr), line);
}

void TstWriteText::delimitedFile()
{
    const Dataset d = table({"id", "name"}, {{"1", "Ann"}, {"2", "B, C"}});
    QString warning = "untouched";
    const QByteArray crlf = written([&](QTextStream &s) {
        writeDelimited(s, d, false, "UTF-8", Delimiter::Comma, QChar(), OutputQuoting::AsNeeded,
                       LineEnding::Automatic, true, &warning, nullptr);
    });
    QCOMPARE(crlf, QByteArray("id,name\r\n1,Ann\r\n2,\"B, C\"\r\n"));
    QCOMPARE(warning, QString("untouched"));

    const QByteArray noHeader = written([&](QTextStream &s) {
        writeDelimited(s, d, false, "UTF-8", Delimiter::Semicolon, QChar(), OutputQuoting::Always,
                       LineEnding::Unix, false, nullptr, nullptr);
    });
    QCOMPARE(noHeader, QByteArray("\"1\";\"Ann\"\n\"2\";\"B, C\"\n"));

    const Dataset headerless = table({}, {{"x", "y"}});
    const QByteArray numbered = written([&](QTextStream &s) {
        writeDelimited(s, headerless, false, "UTF-8", Delimiter::Custom, QChar('*'), OutputQuoting::AsNeeded,
                       LineEnding::Unix, true, nullptr, nullptr);
    });
    QCOMPARE(numbered, QByteArray("1*2\nx*y\n"));
}

void TstWriteText::delimitedWarning()
{
    // Header names count as values too.
    const Dataset d = table({"a,b", "c"}, {{"1,2", "3\n4"}, {"5", "6"}});
    QString warning;
    const QByteArray bytes = written([&](QTextStream &s) {
        writeDelimited(s, d, false, "UTF-8", Delimiter::Comma, QChar(), OutputQuoting::Never, LineEnding::Unix,
                       true, &warning, nullptr);
    });
    QCOMPARE(bytes, QByteArray("a b,c\n1 2,3 4\n5,6\n"));
    QCOMPARE(warning, QString("Delimiter, Line Feed or Carriage Return characters were found within 3 unquoted "
                              "data value(s). These have been replaced with ' '. You may want to use a 'Replace' "
                              "transform to replace these characters or output the file with 'Quoting' set to "
                              "'As needed'."));
}

void TstWriteText::lineEndings_data()
{
    QTest::addColumn<int>("ending_");
    QTest::addColumn<QByteArray>("eol");
    QTest::newRow("automatic") << int(LineEnding::Automatic) << QByteArray("\r\n");
    QTest::newRow("windows") << int(LineEnding::Windows) << QByteArray("\r\n");
    QTest::newRow("lf") << int(LineEnding::Unix) << QByteArray("\n");
    QTest::newRow("cr") << int(LineEnding::OldMac) << QByteArray("\r");
    QTest::newRow("record separator") << int(LineEnding::RecordSeparator) << QByteArray("\x1e");
}

void TstWriteText::lineEndings()
{
    QFETCH(int, ending_);
    const LineEnding ending = LineEnding(ending_);
    QFETCH(QByteArray, eol);
    const Dataset d = table({"h"}, {{"v"}});
    // Every writer ends every line with the chosen end, the last one included.
    QCOMPARE(written([&](QTextStream &s) {
                 writeDelimited(s, d, false, "UTF-8", Delimiter::Comma, QChar(), OutputQuoting::AsNeeded, ending,
                                true, nullptr, nullptr);
             }),
             "h" + eol + "v" + eol);
    QCOMPARE(written([&](QTextStream &s) { writePlainText(s, d, false, "UTF-8", ending, true, nullptr); }),
             "h" + eol + "v" + eol);
    QCOMPARE(written([&](QTextStream &s) { writeVCard(s, d, false, "UTF-8", ending, nullptr); }),
             "BEGIN:VCARD" + eol + "VERSION:3.0" + eol + "h:v" + eol + "END:VCARD" + eol);
    QCOMPARE(written([&](QTextStream &s) { writeYaml(s, d, false, "UTF-8", 2, QString(), ending, nullptr); }),
             "---" + eol + "-" + eol + "  h: v" + eol);
}

void TstWriteText::golden_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("golden");
    QTest::newRow("html") << "html" << "table.html";
    QTest::newRow("markdown") << "md" << "table.md";
    QTest::newRow("markdown headerless") << "md" << "headerless.md";
    QTest::newRow("yaml") << "yaml" << "table.yaml";
    QTest::newRow("vcard") << "vcf" << "table.vcf";
    QTest::newRow("delimited") << "csv" << "table.csv";
    QTest::newRow("plain text") << "txt" << "table.txt";
    QTest::newRow("plain text headerless") << "txt" << "headerless.txt";
    QTest::newRow("yaml headerless") << "yaml" << "headerless.yaml";
}

static Dataset goldenTable(const QString &golden)
{
    if (golden == "table.html")
        return table({"name", "a<b"}, {{"Ann", "1 & 2"}, {"", "\"x\""}});
    if (golden == "table.md")
        return table({"name", "n"}, {{"Ann", "1"}, {"a|b", ""}});
    if (golden == "headerless.md")
        return table({}, {{"x", "y"}});
    if (golden == "table.csv")
        return table({"id", "note"}, {{"1", "plain"}, {"2", "a,b"}, {"3", "say \"hi\""}, {"4", "two\r\nlines"}, {"5", ""}});
    if (golden == "table.txt")
        return table({"a", "b"}, {{"x", "y"}, {"1", ""}});
    if (golden == "headerless.txt")
        return table({}, {{"x", "y"}});
    if (golden == "headerless.yaml")
        return table({}, {{"x", "it's"}});
    if (golden == "table.yaml")
        return table({"name", "a:b"}, {{"Ann", " it's "}, {"", "two\nlines with it's"}});
    return table({"FN", "NOTE"}, {{" Ann Lee ", "12:30 two\r\nlines"}});
}

void TstWriteText::golden()
{
    QFETCH(QString, format);
    QFETCH(QString, golden);
    const Dataset dataset = goldenTable(golden);
    const QByteArray bytes = written([&](QTextStream &s) {
        if (format == "html")
            writeHtml(s, dataset, false, "UTF-8", 2, "T <1>", "a & b", LineEnding::Unix, true, true, nullptr);
        else if (format == "md")
            writeMarkdown(s, dataset, false, "UTF-8", golden == "headerless.md" ? QString() : "made <here>",
                          LineEnding::Unix, true, nullptr);
        else if (format == "yaml")
            writeYaml(s, dataset, false, "UTF-8", 2, golden == "headerless.yaml" ? QString() : "made here",
                      LineEnding::Unix, nullptr);
        else if (format == "csv")
            writeDelimited(s, dataset, false, "UTF-8", Delimiter::Comma, QChar(), OutputQuoting::AsNeeded,
                           LineEnding::Windows, true, nullptr, nullptr);
        else if (format == "txt")
            writePlainText(s, dataset, false, "UTF-8", LineEnding::Unix, true, nullptr);
        else
            writeVCard(s, dataset, false, "UTF-8", LineEnding::Unix, nullptr);
    });
    QCOMPARE(QString::fromUtf8(bytes), QString::fromUtf8(fixture(golden)));
}

void TstWriteText::byteOrderMark_data()
{
    QTest::addColumn<QString>("codec");
    QTest::addColumn<bool>("bom");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("utf-8 with mark") << "UTF-8" << true << QByteArray("\xEF\xBB\xBFh\n\xC3\xA9\n");
    QTest::newRow("utf-8 without mark") << "UTF-8" << false << QByteArray("h\n\xC3\xA9\n");
    QTest::newRow("latin-1 never marks") << "ISO-8859-1" << true << QByteArray("h\n\xE9\n");
    QTest::newRow("utf-16le") << "UTF-16LE" << true << QByteArray("\xFF\xFEh\0\n\0\xE9\0\n\0", 10);
}

void TstWriteText::byteOrderMark()
{
    QFETCH(QString, codec);
    QFETCH(bool, bom);
    QFETCH(QByteArray, bytes);
    const Dataset d = table({"h"}, {{QString::fromUtf8("\xC3\xA9")}});
    QCOMPARE(written([&](QTextStream &s) { writePlainText(s, d, bom, codec, LineEnding::Unix, true, nullptr); }),
             bytes);
}

void TstWriteText::yamlValue_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("yaml");
    QTest::newRow("bare") << " plain " << "plain";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("apostrophe") << "it's" << "'it''s'";
    QTest::newRow("line break escapes quote and backslash") << "a\n\"b\\c\"" << "\"a\\n\\\"b\\\\c\\\"\"";
    QTest::newRow("carriage return") << "a\rb" << "\"a\\rb\"";
}

void TstWriteText::yamlValue()
{
    QFETCH(QString, value);
    QFETCH(QString, yaml);
    QCOMPARE(::yamlValue(value), yaml);
}

MIROVANE_TEST_GUILESS_MAIN(TstWriteText)
#include "tst_writetext.moc"
