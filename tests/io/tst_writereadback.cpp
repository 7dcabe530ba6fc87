// Every file a writer makes is read back by a standard reader of its format (Python's yaml, json,
// csv and html.parser modules, a GitHub-style Markdown table reading and an RFC 6350 vCard reading,
// run from readback.py; QXmlStreamReader for XML) and, where the program reads the format, by the
// program's own input: every name and value as written, or as the format can hold it.
#include "data/Dataset.h"
#include "data/ReadTable.h"
#include "io/InputNode.h"
#include "io/TableWriter.h"
#include "io/workbook/WorkbookTestUtil.h"
#include "outputtestnodes.h"
#include "outputtestutil.h"
#include "settings/Settings.h"
#include "TableRows.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QXmlStreamReader>

#include <algorithm>

using outputtest::fileBytes;
using outputtest::OutputFixture;
using outputtest::table;

namespace {

// What a reader found in a file.
struct ReadBack
{
    QStringList names;
    QList<QStringList> rows;
    QStringList comments;
    // Text outside the table, where the format leaves none: a sign that something ended early.
    QStringList rest;
    // XML: the names of the root and of each record.
    QStringList frame;
    QString error;
};

// A python3 with PyYAML (Debian's first, which scripts/deps gives the readers).
QString python()
{
    static const QString found = WorkbookTestUtil::pythonWith({QStringLiteral("yaml")});
    return found;
}

QStringList strings(const QJsonValue &value)
{
    QStringList list;
    for (const QJsonValue &v : value.toArray())
        list << v.toString();
    return list;
}

// Reads the file with readback.py's reader of the format.
ReadBack readWithPython(const QString &format, const QString &path, const QString &codec)
{
    ReadBack read;
    QProcess p;
    p.start(python(), {QStringLiteral(MIROVANE_FIXTURES "/../io/readback.py"), format, path, codec});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        read.error = QString::fromUtf8(p.readAllStandardError());
        return read;
    }
    const QJsonObject found = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    read.names = strings(found.value(QStringLiteral("names")));
    for (const QJsonValue &row : found.value(QStringLiteral("rows")).toArray())
        read.rows << strings(row);
    read.comments = strings(found.value(QStringLiteral("comments")));
    read.rest = strings(found.value(QStringLiteral("rest")));
    read.frame = strings(found.value(QStringLiteral("frame")));
    return read;
}

// Reads an XML file of records: each column's value from the record's element of its name, or from
// its attribute for a name starting with "_".
ReadBack readXml(const QString &path, const QStringList &header)
{
    ReadBack read;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        read.error = file.errorString();
        return read;
    }
    QXmlStreamReader xml(&file);
    int depth = 0;
    QStringList row;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::Comment:
            read.comments << xml.text().toString();
            break;
        case QXmlStreamReader::StartElement:
            ++depth;
            if (depth == 2) {
                row = QStringList();
                for (const QString &name : header)
                    row << (name.startsWith(QLatin1Char('_')) ? xml.attributes().value(name.mid(1)).toString()
                                                               : QString());
            } else if (depth == 3) {
                const int column = int(header.indexOf(xml.name().toString()));
                const QString text = xml.readElementText();
                --depth;
                if (column >= 0)
                    row[column] = text;
            }
            break;
        case QXmlStreamReader::EndElement:
            if (depth == 2)
                read.rows << row;
            --depth;
            break;
        default:
            break;
        }
    }
    if (xml.hasError())
        read.error = QStringLiteral("%1 at line %2").arg(xml.errorString()).arg(xml.lineNumber());
    read.names = header;
    return read;
}

ReadBack readBack(const QString &format, const QString &path, const QString &codec, const QStringList &header)
{
    return format == QLatin1String("xml") ? readXml(path, header) : readWithPython(format, path, codec);
}

// The rows the program's own input reads from the file.
QList<QStringList> readWithProgram(FileType type, const QString &path)
{
    InputNode node(int(type), path, QString(), QString());
    node.setTrimWhitespace(false);
    node.setSimplifyWhitespace(false);
    node.process(false, false);
    QList<QStringList> rows;
    for (int r = 0; r < node.dataset().rowCount(); ++r)
        rows << rowTexts(node.dataset(), RowIndex(r));
    return rows;
}

QList<QStringList> chunked(const QStringList &cells, int columns)
{
    QList<QStringList> rows;
    for (int i = 0; i + columns <= cells.size(); i += columns)
        rows << cells.mid(i, columns);
    return rows;
}

FileType fileTypeOf(const QString &format)
{
    if (format == QLatin1String("yaml"))
        return FileType::Yaml;
    if (format == QLatin1String("json"))
        return FileType::Json;
    if (format == QLatin1String("xml"))
        return FileType::Xml;
    if (format == QLatin1String("html"))
        return FileType::Html;
    if (format == QLatin1String("md"))
        return FileType::Markdown;
    if (format == QLatin1String("vcf"))
        return FileType::VCard;
    if (format == QLatin1String("txt"))
        return FileType::PlainText;
    return FileType::DelimitedText;
}

// Whether each text is part of one of the warnings, and there are none when none are expected.
void compareWarnings(const QStringList &warnings, const QStringList &expected)
{
    if (expected.isEmpty())
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    for (const QString &part : expected) {
        bool found = false;
        for (const QString &warning : warnings)
            found = found || warning.contains(part);
        QVERIFY2(found, qPrintable(part + QLatin1String(" not in: ") + warnings.join(QLatin1Char('\n'))));
    }
}

QString withoutSpaces(QString text)
{
    return text.remove(QLatin1Char(' '));
}

} // namespace

class TstWriteReadBack : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void values_data();
    void values();
    void comments_data();
    void comments();
    void jsonEncodings_data();
    void jsonEncodings();
    void xmlNames_data();
    void xmlNames();
    void everyWriter_data();
    void everyWriter();

private:
    QTemporaryDir m_dir;
};

void TstWriteReadBack::initTestCase()
{
    QVERIFY(m_dir.isValid());
    Settings::setCurrent(new Settings(m_dir.filePath(QStringLiteral("settings.ini"))));
    if (python().isEmpty())
        QSKIP("python3 with python3-yaml is not installed (scripts/deps installs it)");
}

void TstWriteReadBack::values_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QStringList>("cells");
    // Empty: the header, and the cells, as they are.
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("warnings");

    const QStringList v{"v"};
    const QStringList yamlTexts{
        "a: b", "ab #c", "#c", "- x", "&amp;", "*x", "!tag", "@x", "%x", "|", ">", "[1]", "{a}", "yes", "null", "~",
        "0x1F", "1_000", "a\tb", QString("a") + QChar(1) + "b", "Note: call back", "x<y & \"z\"",
        QString::fromUtf8("\xC3\xBC"), "it's", "two\nlines with it's", "ends:", "NO", "Off", "y", "=", "<<",
        "2026-02-30", "12:30", "012", ".5", "+1", ".inf", "-.inf", "1e5", "-x", "?x", ":x", "-", "?", "a,b", "a]b",
        "\"quoted\"", "'", QString("a") + QChar(0x85) + "b", QString("a") + QChar(0x2028) + "b", "2026-03-14T25:00:00",
        "back\\slash \\n", ""};
    QTest::newRow("yaml texts") << "yaml" << "UTF-8" << v << yamlTexts << QStringList() << QStringList()
                                << QStringList();
    QTest::newRow("yaml numbers and dates stay typed")
        << "yaml" << "UTF-8" << QStringList{"n", "x", "d", "t"}
        << QStringList{"12", "-3.5", "2026-03-14", "2026-03-14 10:30:00"} << QStringList()
        << QStringList{"int:12", "float:-3.5", "date:2026-03-14", "datetime:2026-03-14 10:30:00"} << QStringList();
    QTest::newRow("yaml names") << "yaml" << "UTF-8" << QStringList{"a#b", "-x", "yes", "1", "a:b", "2026-03-14"}
                                << QStringList{"p", "q", "r", "s", "t", "u"} << QStringList() << QStringList()
                                << QStringList();
    QTest::newRow("yaml numbers beyond a double are texts")
        << "yaml" << "UTF-8" << v << QStringList{"1.0e+400", "0.1e-400", "-1e999", "1e-400", "2.5e+3", "12"}
        << QStringList() << QStringList{"1.0e+400", "0.1e-400", "-1e999", "1e-400", "float:2500.0", "int:12"}
        << QStringList();
    // A key a reader would scan more than 1,024 characters of for its ":", as it stands or once
    // quoted.
    QTest::newRow("yaml long names")
        << "yaml" << "UTF-8" << QStringList{QString(1100, 'k'), QString(1020, 'q') + ": x", QString(1024, 'b'), "v"}
        << QStringList{"1", "two", "3", "four"} << QStringList() << QStringList{"int:1", "two", "int:3", "four"}
        << QStringList();
    QTest::newRow("yaml latin-1") << "yaml" << "ISO-8859-1" << v
                                  << QStringList{QString::fromUtf8("\xE2\x82\xAC \xC3\xBC \xF0\x9F\x98\x80")}
                                  << QStringList() << QStringList{QString::fromUtf8("? \xC3\xBC ?")}
                                  << QStringList{"2 character(s) that the encoding 'ISO-8859-1'"};

    const QStringList xmlHeader{"text", "_attr"};
    const QStringList xmlCells{"a\rb", "a\rb", "a\nb", "a\nb", "a\tb", "a\tb", "a\r\nb", "a\r\nb",
                               QString("x") + QChar(1) + "y", QString("x") + QChar(0x1B) + "y", "<&>\"'", "<&>\"'",
                               QString::fromUtf8("\xE2\x82\xAC \xF0\x9F\x98\x80 \xC3\xBC"),
                               QString::fromUtf8("\xE2\x82\xAC \xF0\x9F\x98\x80 \xC3\xBC")};
    QStringList xmlValues = xmlCells;
    xmlValues[8] = "xy";
    xmlValues[9] = "xy";
    QTest::newRow("xml line ends, controls, characters latin-1 lacks")
        << "xml" << "ISO-8859-1" << xmlHeader << xmlCells << QStringList() << xmlValues
        << QStringList{"XML cannot hold, were left out of the values of column(s) 'text', '_attr'."};

    QTest::newRow("html controls, characters latin-1 lacks")
        << "html" << "ISO-8859-1" << v
        << QStringList{QString("x") + QChar(1) + "y", QString::fromUtf8("\xE2\x82\xAC \xF0\x9F\x98\x80"), "a<b&c"}
        << QStringList() << QStringList{"xy", QString::fromUtf8("\xE2\x82\xAC \xF0\x9F\x98\x80"), "a<b&c"}
        << QStringList{"HTML cannot hold, were left out of the values of column(s) 'v'."};

    QTest::newRow("markdown line breaks and backslashes")
        << "md" << "UTF-8" << QStringList{"v", "a|b"}
        << QStringList{"x\ny", "x\r\ny", "x\ry", "a|b", "a\\,b", "a\\|b", "a\\", "\\", "c:\\temp\\new", "x\\\ny",
                       "\\*no*", "a\\"}
        << QStringList()
        << QStringList{"x\ny", "x\ny", "x\ny", "a|b", "a\\,b", "a\\|b", "a\\", "\\", "c:\\temp\\new", "x\\\ny",
                       "\\*no*", "a\\"}
        << QStringList();
    QTest::newRow("markdown latin-1") << "md" << "ISO-8859-1" << v
                                      << QStringList{QString::fromUtf8("\xE2\x82\xAC \xC3\xBC")} << QStringList()
                                      << QStringList{QString::fromUtf8("? \xC3\xBC")}
                                      << QStringList{"1 character(s) that the encoding 'ISO-8859-1'"};

    QTest::newRow("vcard escapes and property names")
        << "vcf" << "UTF-8" << QStringList{" sp", "a:b", "FN", "End", "N"}
        << QStringList{"C:\\new\\temp", "a\\,b;c", "12:30 http://x", "two\r\nlines", "x\ny"}
        << QStringList{"-sp", "a-b", "FN", "X-End", "N"}
        << QStringList{"C:\\new\\temp", "a\\,b;c", "12:30 http://x", "two\nlines", "x\ny"}
        << QStringList{"' sp' as '-sp'", "'a:b' as 'a-b'", "'End' as 'X-End'"};

    QTest::newRow("json number beyond a double, latin-1 asked")
        << "json" << "ISO-8859-1" << QStringList{"s", "n"}
        << QStringList{QString::fromUtf8("caf\xC3\xA9"), "1e400", QString::fromUtf8("\xE2\x82\xAC"), "12",
                       "tiny", "1e-400"}
        << QStringList()
        << QStringList{QString::fromUtf8("caf\xC3\xA9"), "1e400", QString::fromUtf8("\xE2\x82\xAC"), "int:12",
                       "tiny", "1e-400"}
        << QStringList{"this one is in UTF-8, not in the encoding 'ISO-8859-1'"};

    // Half a surrogate pair alone is no character: every writer writes U+FFFD for it (or "?" where
    // the encoding lacks that too), and says how many.
    const QStringList lone{QString("a") + QChar(0xD800) + "b", QString(QChar(0xDC00)),
                           QString::fromUtf8("x\xF0\x9F\x98\x80")};
    const QStringList loneWritten{QString("a") + QChar(0xFFFD) + "b", QString(QChar(0xFFFD)),
                                  QString::fromUtf8("x\xF0\x9F\x98\x80")};
    for (const char *format : {"yaml", "json", "csv", "html", "md", "vcf", "xml"}) {
        QTest::addRow("%s lone surrogates", format)
            << format << "UTF-8" << v << lone << QStringList() << loneWritten
            << QStringList{"2 lone surrogate(s) (half of a character of two UTF-16 units, which no encoding holds) "
                           "were written as U+FFFD"};
    }
    QTest::newRow("delimited lone surrogates, latin-1")
        << "csv" << "ISO-8859-1" << v << lone << QStringList() << QStringList{"a?b", "?", "x?"}
        << QStringList{"1 character(s) that the encoding 'ISO-8859-1' cannot hold were written as '?'; 2 lone "
                       "surrogate(s) (half of a character of two UTF-16 units, which no encoding holds) were written "
                       "as '?'."};
    QTest::newRow("delimited latin-1") << "csv" << "ISO-8859-1" << v
                                       << QStringList{QString::fromUtf8("\xE2\x82\xAC and \xF0\x9F\x98\x80 \xC3\xBC")}
                                       << QStringList() << QStringList{QString::fromUtf8("? and ? \xC3\xBC")}
                                       << QStringList{"2 character(s) that the encoding 'ISO-8859-1'"};
    // A character whose bytes a reader reads as another is one the encoding lacks: Shift_JIS writes
    // DEL as the byte of U+001C and U+001C as that of U+001A, and has no byte for U+0085. XML and
    // HTML hold none of these controls, in any encoding; YAML writes them as escapes, JSON in UTF-8.
    const QStringList controls{QString("a") + QChar(0x7F) + "b", QString("c") + QChar(0x85) + "d",
                               QString("e") + QChar(0x1C) + "f"};
    for (const QString codec : {"Shift_JIS", "ISO-8859-1"}) {
        const bool lacks = codec == QLatin1String("Shift_JIS");
        const char *name = lacks ? "Shift_JIS" : "latin-1";
        for (const char *format : {"csv", "md", "vcf", "txt"}) {
            QTest::addRow("%s controls, %s", format, name)
                << format << codec << v << controls << QStringList()
                << (lacks ? QStringList{"a?b", "c?d", "e?f"} : QStringList())
                << (lacks ? QStringList{"3 character(s) that the encoding 'Shift_JIS' cannot hold were written as '?'."}
                          : QStringList());
        }
        QTest::addRow("xml controls, %s", name)
            << "xml" << codec << v << controls << QStringList() << QStringList{"ab", "cd", "ef"}
            << QStringList{"XML cannot hold, were left out of the values of column(s) 'v'."};
        QTest::addRow("html controls, %s", name)
            << "html" << codec << v << controls << QStringList() << QStringList{"ab", "cd", "ef"}
            << QStringList{"HTML cannot hold, were left out of the values of column(s) 'v'."};
        QTest::addRow("yaml controls, %s", name) << "yaml" << codec << v << controls << QStringList()
                                                 << QStringList() << QStringList();
        QTest::addRow("json controls, %s", name) << "json" << codec << v << controls << QStringList() << QStringList()
                                                 << QStringList{"not in the encoding '" + codec + "'"};
    }
    // Columns as wide as what is written: a character the encoding lacks is one "?".
    QTest::newRow("markdown widths, Shift_JIS")
        << "md" << "Shift_JIS" << QStringList{"v", "w"}
        << QStringList{QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80"), "x",
                       "abcd", QString(QChar(0x7F))}
        << QStringList() << QStringList{"????", "x", "abcd", "?"}
        << QStringList{"5 character(s) that the encoding 'Shift_JIS' cannot hold were written as '?'."};

    // A name with an empty part writes the key "" for it, as a last empty part does.
    for (const char *name : {".a", "a..b", ".", "a.", "..", "a.b.", ".a.b"}) {
        QTest::addRow("json name %s", name) << "json" << "UTF-8" << QStringList{name, "id"} << QStringList{"v", "1"}
                                            << QStringList() << QStringList{"v", "int:1"} << QStringList();
    }
}

void TstWriteReadBack::values()
{
    QFETCH(QString, format);
    QFETCH(QString, codec);
    QFETCH(QStringList, header);
    QFETCH(QStringList, cells);
    QFETCH(QStringList, names);
    QFETCH(QStringList, values);
    QFETCH(QStringList, warnings);
    if (names.isEmpty())
        names = header;
    if (values.isEmpty())
        values = cells;

    const Dataset written = table(header, chunked(cells, header.size()));
    WriteOptions options = outputtest::streamOptions();
    options.codecName = codec;
    options.comment.clear();
    if (format == QLatin1String("json")) {
        options.jsonTypes.insert(0, JsonValueType::String);
        options.jsonTypes.insert(1, JsonValueType::Number);
    }
    const FileType type = fileTypeOf(format);
    const QString path = m_dir.filePath(QStringLiteral("values.") + format);
    const WriteResult result = writeTable(written, path, type, options);
    QVERIFY2(result.ok, qPrintable(result.error));
    compareWarnings(result.warnings, warnings);

    const ReadBack read = readBack(format, path, codec, header);
    QVERIFY2(read.error.isEmpty(), qPrintable(read.error + QLatin1Char('\n') + QString::fromLatin1(fileBytes(path))));
    QCOMPARE(read.rest, QStringList());
    QCOMPARE(read.names, names);
    const QList<QStringList> expected = chunked(values, header.size());
    QCOMPARE(read.rows.size(), expected.size());
    for (int r = 0; r < expected.size(); ++r)
        QCOMPARE(read.rows.at(r), expected.at(r));

    // Every line of a Markdown table is as long as the others, in the characters a reader reads,
    // with its header and without.
    if (type == FileType::Markdown) {
        for (const bool header : {true, false}) {
            options.writeHeader = header;
            QVERIFY(writeTable(written, path, type, options).ok);
            const QString text = QTextCodec::codecForName(codec.toLatin1())->toUnicode(fileBytes(path));
            const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            QCOMPARE(lines.size(), expected.size() + (header ? 2 : 0));
            for (const QString &line : lines)
                QCOMPARE(line.size(), lines.first().size());
        }
    }
    // The program's own input reads its JSON back as written too (its columns in an order of its own).
    if (type == FileType::Json) {
        const QList<QStringList> own = readWithProgram(type, path);
        QCOMPARE(own.size(), expected.size());
        for (int r = 0; r < expected.size(); ++r) {
            QStringList row = expected.at(r);
            row.replaceInStrings(QLatin1String("int:"), QString());
            QStringList ownRow = own.at(r);
            std::sort(row.begin(), row.end());
            std::sort(ownRow.begin(), ownRow.end());
            QCOMPARE(ownRow, row);
        }
    }
    // So does its vCard input, the escapes undone and the names as written (where it takes the
    // file for the encoding it was written in: the input reads bytes beyond ASCII that are not
    // UTF-8 as Windows-1252).
    const QByteArray bytes = fileBytes(path);
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char b) { return uchar(b) < 0x80; });
    if (type == FileType::VCard && (ascii || codec == QLatin1String("UTF-8"))) {
        InputNode node(int(type), path, QString(), QString());
        node.setTrimWhitespace(false);
        node.setSimplifyWhitespace(false);
        node.process(false, false);
        QCOMPARE(node.dataset().columnNames(), names);
        QCOMPARE(node.dataset().rowCount(), expected.size());
        for (int r = 0; r < expected.size(); ++r)
            QCOMPARE(rowTexts(node.dataset(), RowIndex(r)), expected.at(r));
    }
}

void TstWriteReadBack::comments_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("comment");
    // The folder the input's path lies in, for a comment that names it; empty: none.
    QTest::addColumn<QString>("folder");

    const QStringList comments{"note --> <b>bold</b> -- end", "total: 12-", "first\nsecond", "-->x", ">x",
                               "<!-- a --!> b", "& &amp;"};
    for (const char *format : {"xml", "html", "md", "yaml"}) {
        for (const QString &comment : comments)
            QTest::addRow("%s %s", format, qPrintable(QString(comment).replace('\n', "\\n"))) << format << comment
                                                                                             << QString();
        QTest::addRow("%s folder variable", format) << format << "{in.folder}" << "in--put-";
    }
}

// A typed comment, or one a variable fills, never ends the comment early nor leaves the file
// invalid: the table reads back whole, and an XML or HTML comment says what was typed.
void TstWriteReadBack::comments()
{
    QFETCH(QString, format);
    QFETCH(QString, comment);
    QFETCH(QString, folder);

    const Dataset people = table({"id", "name"}, {{"a1", "Ann"}, {"b2", "Bo"}});
    OutputFixture fixture(people, fileTypeOf(format), QStringLiteral("out.") + format);
    QString typed = comment;
    if (!folder.isEmpty()) {
        QVERIFY(QDir(fixture.dir.path()).mkpath(folder));
        const QString input = fixture.path(folder + QLatin1String("/in.csv"));
        fixture.source->setPathAndSheet(input, QString());
        typed = QFileInfo(input).absolutePath();
    }
    fixture.output->setFileComment(comment);
    fixture.run();
    QCOMPARE(fixture.output->status(), NodeStatus::UpToDate);

    const QString path = fixture.path(QStringLiteral("out.") + format);
    const ReadBack read = readBack(format, path, QStringLiteral("UTF-8"), {"id", "name"});
    QVERIFY2(read.error.isEmpty(), qPrintable(read.error + QLatin1Char('\n') + QString::fromUtf8(fileBytes(path))));
    QCOMPARE(read.rest, QStringList());
    QCOMPARE(read.rows, (QList<QStringList>{{"a1", "Ann"}, {"b2", "Bo"}}));
    if (format != QLatin1String("yaml")) {
        QCOMPARE(read.comments.size(), 1);
        // The spaces put between hyphens aside, the comment holds the text as typed.
        QCOMPARE(withoutSpaces(read.comments.first()), withoutSpaces(typed));
    } else {
        // One comment line for each line typed, before the document starts.
        const QStringList lines = QString::fromUtf8(fileBytes(path)).remove(QChar(0xFEFF)).split(QLatin1String("\r\n"));
        const int start = int(lines.indexOf(QLatin1String("---")));
        QCOMPARE(start, typed.count(QLatin1Char('\n')) + 1);
        for (int i = 0; i < start; ++i)
            QVERIFY(lines.at(i).startsWith(QLatin1Char('#')));
    }
}

void TstWriteReadBack::jsonEncodings_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<bool>("warned");
    QTest::newRow("latin-1 gives UTF-8") << "ISO-8859-1" << QByteArray("[") << true;
    QTest::newRow("windows-1252 gives UTF-8") << "windows-1252" << QByteArray("[") << true;
    QTest::newRow("UTF-8 without a mark") << "UTF-8" << QByteArray("[") << false;
    QTest::newRow("UTF-16 with its mark") << "UTF-16" << QByteArray("\xFF\xFE[\0", 4) << false;
    QTest::newRow("UTF-16BE with its mark") << "UTF-16BE" << QByteArray("\xFE\xFF\0[", 4) << false;
    QTest::newRow("UTF-32LE with its mark") << "UTF-32LE" << QByteArray("\xFF\xFE\0\0[\0\0\0", 8) << false;
}

// A JSON output is written in an encoding JSON has, with the mark of UTF-16 and UTF-32 (by which
// readers know them), whatever the byte-order mark option of a new JSON output says.
void TstWriteReadBack::jsonEncodings()
{
    QFETCH(QString, encoding);
    QFETCH(QByteArray, start);
    QFETCH(bool, warned);

    const Dataset cafe = table({"name"}, {{QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80")}});
    OutputFixture fixture(cafe, FileType::Json, QStringLiteral("out.json"));
    fixture.output->setEncoding(encoding);
    fixture.run();
    QCOMPARE(fixture.output->status(), NodeStatus::UpToDate);
    bool told = false;
    for (const QString &warning : fixture.output->warnings())
        told = told || warning.contains(QStringLiteral("not in the encoding '%1'").arg(encoding));
    QCOMPARE(told, warned);

    const QString path = fixture.path(QStringLiteral("out.json"));
    QVERIFY2(fileBytes(path).startsWith(start), fileBytes(path).toHex().constData());
    const ReadBack read = readWithPython(QStringLiteral("json"), path, QStringLiteral("UTF-8"));
    QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
    QCOMPARE(read.rows, (QList<QStringList>{{QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80")}}));
}

void TstWriteReadBack::xmlNames_data()
{
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("record");
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QStringList>("cells");
    // Per column the name written as a reader gives it ("@" before an attribute's, the names of
    // nested elements joined by "."), and the column the program's input makes of it (which takes
    // a "_" put before an element's name off again); then the root's and the record's names
    // written.
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<QStringList>("own");
    QTest::addColumn<QString>("writtenRoot");
    QTest::addColumn<QString>("writtenRecord");
    // The changes the warning names, empty for no warning.
    QTest::addColumn<QString>("changes");
    // What the cells read back as.
    QTest::addColumn<QStringList>("values");

    QTest::newRow("names that are no XML names")
        << "UTF-8" << "1root" << "rec<x" << QStringList{"1st", "a&b", "_1a", "_x y", "_xmlns"}
        << QStringList{"1", "2", "3", "4", "urn:x"} << QStringList{"_1st", "a_b", "@_1a", "@x-y", "@_xmlns"}
        << QStringList{"1st", "a_b", "_1a", "_x-y", "_xmlns"} << "_1root" << "rec_x"
        << "root '1root' written as '_1root'; record 'rec<x' written as 'rec_x'; column '1st': element '1st' written "
           "as '_1st'; column 'a&b': element 'a&b' written as 'a_b'; column '_1a': attribute '1a' written as '_1a'; "
           "column '_x y': attribute 'x y' written as 'x-y'; column '_xmlns': attribute 'xmlns' written as '_xmlns'"
        << QStringList{"1", "2", "3", "4", "urn:x"};
    QTest::newRow("names that are XML names stay")
        << "UTF-8" << "root" << "record"
        << QStringList{"id", QString::fromUtf8("gr\xC3\xB6\xC3\x9F" "e"), QString::fromUtf8("\xE5\x90\x8D"), "_lang",
                       "v_2-0", "_a.b"}
        << QStringList{"1", "2", "3", "4", "5", "6"}
        << QStringList{"id", QString::fromUtf8("gr\xC3\xB6\xC3\x9F" "e"), QString::fromUtf8("\xE5\x90\x8D"), "@lang",
                       "v_2-0", "_a.b"}
        << QStringList{"id", QString::fromUtf8("gr\xC3\xB6\xC3\x9F" "e"), QString::fromUtf8("\xE5\x90\x8D"), "_lang",
                       "v_2-0", "a.b"}
        << "root" << "record" << "" << QStringList{"1", "2", "3", "4", "5", "6"};
    // A space made "-" and a leading "!" left out change a name as much as the other steps: such a
    // name that meets another of its kind beside it takes a number after it, and is listed.
    QTest::newRow("spaces and a leading ! meet other names")
        << "UTF-8" << "my root" << "!rec" << QStringList{"id", "a b", "a-b", "_c d", "_c-d", "!x", "x", "_!y", "_y"}
        << QStringList{"1", "v1", "v2", "w1", "w2", "x1", "x2", "y1", "y2"}
        << QStringList{"id", "a-b_2", "a-b", "@c-d_2", "@c-d", "x_2", "x", "@y_2", "@y"}
        << QStringList{"id", "a-b_2", "a-b", "_c-d_2", "_c-d", "x_2", "x", "_y_2", "_y"} << "my-root" << "rec"
        << "root 'my root' written as 'my-root'; record '!rec' written as 'rec'; column 'a b': element 'a b' written "
           "as 'a-b_2'; column '_c d': attribute 'c d' written as 'c-d_2'; column '!x': element '!x' written as "
           "'x_2'; column '_!y': attribute '!y' written as 'y_2'"
        << QStringList{"1", "v1", "v2", "w1", "w2", "x1", "x2", "y1", "y2"};
    QTest::newRow("names of nested elements and their attributes meet")
        << "UTF-8" << "root" << "record" << QStringList{"p.a b", "p.a-b", "p._c d", "p._c-d", "q r.x", "q-r.y"}
        << QStringList{"1", "2", "3", "4", "5", "6"}
        << QStringList{"p.a-b_2", "p.a-b", "p.@c-d_2", "p.@c-d", "q-r_2.x", "q-r.y"}
        << QStringList{"p.a-b_2", "p.a-b", "p._c-d_2", "p._c-d", "q-r_2.x", "q-r.y"} << "root" << "record"
        << "column 'p.a b': element 'a b' written as 'a-b_2'; column 'p._c d': attribute 'c d' written as 'c-d_2'; "
           "column 'q r.x': element 'q r' written as 'q-r_2'"
        << QStringList{"1", "2", "3", "4", "5", "6"};
    QTest::newRow("an underscore alone is the attribute _")
        << "UTF-8" << "root" << "record" << QStringList{"_", "a"} << QStringList{"z", "1"}
        << QStringList{"@_", "a"} << QStringList{"_", "a"} << "root" << "record"
        << "column '_': attribute '' written as '_'" << QStringList{"z", "1"};
    QTest::newRow("an underscore alone beside the attribute _")
        << "UTF-8" << "root" << "record" << QStringList{"_", "__", "_!"} << QStringList{"z", "q", "r"}
        << QStringList{"@__2", "@_", "@__3"} << QStringList{"__2", "_", "__3"} << "root" << "record"
        << "column '_': attribute '' written as '__2'; column '_!': attribute '!' written as '__3'"
        << QStringList{"z", "q", "r"};
    QTest::newRow("numbers taken already")
        << "UTF-8" << "root" << "record" << QStringList{"a b", "a-b", "a-b_2", "a c", "a  b"}
        << QStringList{"1", "2", "3", "4", "5"} << QStringList{"a-b_3", "a-b", "a-b_2", "a-c", "a--b"}
        << QStringList{"a-b_3", "a-b", "a-b_2", "a-c", "a--b"} << "root" << "record"
        << "column 'a b': element 'a b' written as 'a-b_3'; column 'a c': element 'a c' written as 'a-c'; column "
           "'a  b': element 'a  b' written as 'a--b'"
        << QStringList{"1", "2", "3", "4", "5"};
    QTest::newRow("many columns of one name")
        << "UTF-8" << "root" << "record" << QStringList{"1", "1", "1", "_1", "_1"}
        << QStringList{"a", "b", "c", "d", "e"} << QStringList{"_1", "_1_2", "_1_3", "@_1", "@_1_2"}
        << QStringList{"1", "1_2", "1_3", "_1", "_1_2"} << "root" << "record"
        << "column '1': element '1' written as '_1'; column '1': element '1' written as '_1_2'; column '1': element "
           "'1' written as '_1_3'; column '_1': attribute '1' written as '_1'; column '_1': attribute '1' written as "
           "'_1_2'"
        << QStringList{"a", "b", "c", "d", "e"};
    QTest::newRow("characters the encoding lacks, beyond the first plane, reserved and colons")
        << "ISO-8859-1" << "xmlRoot" << "a:b"
        << QStringList{QString::fromUtf8("pri\xE2\x82\xAC" "e"), QString::fromUtf8("a\xF0\x9F\x98\x80"),
                       QString::fromUtf8("_\xE2\x82\xAC"), "XMLish", QString::fromUtf8("\xC2\xB5m")}
        << QStringList{"1", "2", "3", "4", "5"} << QStringList{"pri_e", "a_", "@_", "_XMLish", "_m"}
        << QStringList{"pri_e", "a_", "_", "XMLish", "m"} << "_xmlRoot" << "a_b"
        << QString::fromUtf8("root 'xmlRoot' written as '_xmlRoot'; record 'a:b' written as 'a_b'; column "
                             "'pri\xE2\x82\xAC" "e': element 'pri\xE2\x82\xAC" "e' written as 'pri_e'; column "
                             "'a\xF0\x9F\x98\x80': element 'a\xF0\x9F\x98\x80' written as 'a_'; column "
                             "'_\xE2\x82\xAC': attribute '\xE2\x82\xAC' written as '_'; column 'XMLish': element "
                             "'XMLish' written as '_XMLish'; column '\xC2\xB5m': element '\xC2\xB5m' written as '_m'")
        << QStringList{"1", "2", "3", "4", "5"};
    // A name made valid that meets another attribute's takes a number after it until it is its
    // own: no value gives way to another.
    QTest::newRow("attributes made valid beside one of the same name")
        << "UTF-8" << "root" << "record" << QStringList{"_a&b", "_a_b", "_a*b", "x"}
        << QStringList{"1", "2", "3", "4"} << QStringList{"@a_b_2", "@a_b", "@a_b_3", "x"}
        << QStringList{"_a_b_2", "_a_b", "_a_b_3", "x"} << "root" << "record"
        << "column '_a&b': attribute 'a&b' written as 'a_b_2'; column '_a*b': attribute 'a*b' written as 'a_b_3'"
        << QStringList{"1", "2", "3", "4"};
    QTest::newRow("elements made valid beside one of the same name")
        << "UTF-8" << "root" << "record" << QStringList{"a&b", "a_b", "1a", "_1a"}
        << QStringList{"1", "2", "3", "4"} << QStringList{"a_b_2", "a_b", "_1a", "@_1a"}
        << QStringList{"a_b_2", "a_b", "1a", "_1a"} << "root" << "record"
        << "column 'a&b': element 'a&b' written as 'a_b_2'; column '1a': element '1a' written as '_1a'; column "
           "'_1a': attribute '1a' written as '_1a'"
        << QStringList{"1", "2", "3", "4"};
    QTest::newRow("lone surrogates and empty names")
        << "UTF-8" << "" << "" << QStringList{QString("c") + QChar(0xD800), "_" + QString(QChar(0xDC00)) + "x"}
        << QStringList{QString("a") + QChar(0xD800) + "b", QString(QChar(0xDFFF))} << QStringList{"c_", "@_x"}
        << QStringList{"c_", "_x"} << "_" << "_"
        << QString("root '' written as '_'; record '' written as '_'; column 'c") + QChar(0xD800) + "': element 'c"
               + QChar(0xD800) + "' written as 'c_'; column '_" + QChar(0xDC00) + "x': attribute '" + QChar(0xDC00)
               + "x' written as '_x'"
        << QStringList{QString("a") + QChar(0xFFFD) + "b", QString(QChar(0xFFFD))};
}

// Every root, record, element and attribute name written is an XML name the encoding holds:
// the file parses (namespaces heeded, by expat and by QXmlStreamReader), each value stands under
// its name as changed, the program's own input reads every value back, and one warning names what
// changed.
void TstWriteReadBack::xmlNames()
{
    QFETCH(QString, codec);
    QFETCH(QString, root);
    QFETCH(QString, record);
    QFETCH(QStringList, header);
    QFETCH(QStringList, cells);
    QFETCH(QStringList, written);
    QFETCH(QStringList, own);
    QFETCH(QString, writtenRoot);
    QFETCH(QString, writtenRecord);
    QFETCH(QString, changes);
    QFETCH(QStringList, values);

    WriteOptions options = outputtest::streamOptions();
    options.codecName = codec;
    options.comment.clear();
    options.xmlRoot = root;
    options.xmlRow = record;
    const QString path = m_dir.filePath(QStringLiteral("names.xml"));
    const WriteResult result = writeTable(table(header, {cells}), path, FileType::Xml, options);
    QVERIFY2(result.ok, qPrintable(result.error));
    const QStringList namesWarnings = result.warnings.filter(QStringLiteral("XML names"));
    if (changes.isEmpty()) {
        QCOMPARE(namesWarnings, QStringList());
    } else {
        QCOMPARE(namesWarnings,
                 QStringList{QStringLiteral("XML names start with a letter or '_', hold only letters, digits, '_', '-' "
                                            "and '.', and do not start with 'xml': names written otherwise: %1.")
                                 .arg(changes)});
    }

    // Standard readers, namespaces heeded: no name is put into a namespace.
    const ReadBack read = readWithPython(QStringLiteral("xml"), path, codec);
    QVERIFY2(read.error.isEmpty(), qPrintable(read.error + QLatin1Char('\n') + QString::fromLatin1(fileBytes(path))));
    QCOMPARE(read.rest, QStringList());
    QCOMPARE(read.frame, (QStringList{writtenRoot, writtenRecord}));
    QCOMPARE(read.rows.size(), 1);
    QStringList expected;
    for (int c = 0; c < written.size(); ++c)
        expected << written.at(c) + QLatin1Char('=') + values.at(c);
    QStringList seen;
    for (int c = 0; c < read.names.size() && c < read.rows.first().size(); ++c)
        seen << read.names.at(c) + QLatin1Char('=') + read.rows.first().at(c);
    std::sort(expected.begin(), expected.end());
    std::sort(seen.begin(), seen.end());
    QCOMPARE(seen, expected);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement) {
            QCOMPARE(xml.namespaceUri().toString(), QString());
            for (const QXmlStreamAttribute &a : xml.attributes())
                QCOMPARE(a.namespaceUri().toString(), QString());
        }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));

    // The program's own XML input: every value under the column its name makes.
    InputNode node(int(FileType::Xml), path, QString(), QString());
    node.process(false, false);
    QCOMPARE(node.dataset().rowCount(), 1);
    QMap<QString, QString> readOwn;
    const QStringList columns = node.dataset().columnNames();
    const QStringList row = rowTexts(node.dataset(), RowIndex(0));
    // An element that holds others is a column too, of no value.
    for (int c = 0; c < columns.size(); ++c) {
        if (!row.at(c).isEmpty())
            readOwn.insert(columns.at(c), row.at(c));
    }
    QMap<QString, QString> expectedOwn;
    for (int c = 0; c < own.size(); ++c)
        expectedOwn.insert(own.at(c), values.at(c));
    auto pairs = [](const QMap<QString, QString> &map) {
        QStringList list;
        for (auto i = map.constBegin(); i != map.constEnd(); ++i)
            list << i.key() + QLatin1Char('=') + i.value();
        return list;
    };
    QCOMPARE(pairs(readOwn), pairs(expectedOwn));
}

namespace {

// The names and values of the tests above, each name a table of its own of one row per value.
QStringList testedNames()
{
    return {"id", "a b", "a-b", "_c d", "_c-d", "!x", "x", "_!y", "_y", "_", "__", "_!", "p.a b", "p._c d", "q r.x",
            "1", "_1", "_1_2", "1st", "a&b", "_1a", "_x y", "_xmlns", "a  b", "XMLish", "v_2-0", "_a.b", ".a", "a..b",
            ".", "a.", "..", "a.b.", ".a.b", "a:b", "rec<x", QString::fromUtf8("\xC2\xB5m"),
            QString::fromUtf8("gr\xC3\xB6\xC3\x9F" "e"), QString::fromUtf8("\xE5\x90\x8D"),
            QString::fromUtf8("pri\xE2\x82\xAC" "e"), QString::fromUtf8("a\xF0\x9F\x98\x80")};
}

QStringList testedValues()
{
    return {"v1", "w2", "1", "z", "urn:x", QString("a") + QChar(0x7F) + "b", QString("c") + QChar(0x85) + "d",
            QString("e") + QChar(0x1C) + "f", QString("g") + QChar(0x1A) + QChar(0x9F) + "h",
            QString::fromUtf8("\xE5\x90\x8D \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"), "x<y & \"z\" it's"};
}

// Whether a writer in the encoding writes the character (its code) otherwise than as itself: what
// the codec lacks, and what its bytes would read as another character (Shift_JIS turns DEL, U+001A
// and U+001C around and has no controls U+0080 to U+009F).
bool lacks(const QString &codec, uint code)
{
    if (codec == QLatin1String("UTF-8"))
        return false;
    if (codec == QLatin1String("ISO-8859-1"))
        return code > 0xFF;
    if (code == 0x1A || code == 0x1C || code == 0x7F || (code >= 0x80 && code <= 0x9F))
        return true;
    const QString character = QString::fromUcs4(&code, 1);
    return !QTextCodec::codecForName(codec.toLatin1())->canEncode(character);
}

bool isMarkupControl(uint code)
{
    return (code < 0x20 && code != '\t' && code != '\n' && code != '\r') || (code >= 0x7F && code <= 0x9F);
}

// The text as a writer of the format writes it in the encoding, and a reader reads it back.
QString writtenAs(const QString &format, const QString &codec, const QString &text)
{
    if (format == QLatin1String("json"))
        return text;
    const bool markup = format == QLatin1String("xml") || format == QLatin1String("html");
    QString out;
    for (const uint code : text.toUcs4()) {
        if (markup && isMarkupControl(code))
            continue;
        // Markup writes what the encoding lacks as a reference, YAML a control as its escape.
        const bool kept = markup || (format == QLatin1String("yaml") && (code < 0x20 || (code >= 0x7F && code <= 0x9F)));
        if (!kept && lacks(codec, code))
            out += QLatin1Char('?');
        else
            out += QString::fromUcs4(&code, 1);
    }
    return out;
}

} // namespace

void TstWriteReadBack::everyWriter_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("codec");
    for (const char *format : {"csv", "txt", "html", "md", "vcf", "yaml", "json", "xml"}) {
        for (const char *codec : {"UTF-8", "Shift_JIS", "ISO-8859-1"})
            QTest::addRow("%s %s", format, codec) << format << codec;
    }
}

// Every name and value of the tests above through every writer in every encoding tested: each file
// is read by a standard reader of its format, which finds every value as the encoding and the
// format hold it, and every name as written (as the format's rules make it, for vCard and XML); a
// value written otherwise is told of in a warning.
void TstWriteReadBack::everyWriter()
{
    QFETCH(QString, format);
    QFETCH(QString, codec);
    const QStringList names = testedNames();
    const QStringList values = testedValues();
    QList<QStringList> rows;
    bool changed = false;
    for (const QString &value : values) {
        rows << QStringList{value};
        changed = changed || writtenAs(format, codec, value) != value;
    }
    WriteOptions options = outputtest::streamOptions();
    options.codecName = codec;
    options.comment.clear();
    const QDir dir(m_dir.filePath(QStringLiteral("every-%1-%2").arg(format, codec)));
    QVERIFY(dir.mkpath(QStringLiteral(".")));
    QStringList paths;
    for (int n = 0; n < names.size(); ++n) {
        paths << dir.filePath(QStringLiteral("%1.%2").arg(n).arg(format));
        const WriteResult result = writeTable(table({names.at(n)}, rows), paths.last(), fileTypeOf(format), options);
        QVERIFY2(result.ok, qPrintable(result.error));
        if (changed)
            QVERIFY2(!result.warnings.isEmpty(), qPrintable(names.at(n)));
    }

    QProcess p;
    p.start(python(), QStringList{QStringLiteral(MIROVANE_FIXTURES "/../io/readback.py"), QStringLiteral("--many"),
                                  format, codec}
                          + paths);
    QVERIFY(p.waitForFinished(120000));
    QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, p.readAllStandardError().constData());
    const QJsonArray found = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
    QCOMPARE(found.size(), names.size());
    QStringList expectedValues;
    for (const QString &value : values)
        expectedValues << writtenAs(format, codec, value);
    for (int n = 0; n < names.size(); ++n) {
        const QJsonObject read = found.at(n).toObject();
        const QString name = names.at(n);
        QVERIFY2(!read.contains(QStringLiteral("error")),
                 qPrintable(name + QLatin1String(": ") + read.value(QStringLiteral("error")).toString()));
        QCOMPARE(strings(read.value(QStringLiteral("rest"))), QStringList());
        QStringList readValues;
        for (const QJsonValue &row : read.value(QStringLiteral("rows")).toArray()) {
            const QStringList cells = strings(row);
            QVERIFY2(cells.size() == 1, qPrintable(name + QLatin1String(": ") + cells.join(QLatin1Char('|'))));
            readValues << cells.first();
        }
        // YAML types a number, JSON's values are texts.
        readValues.replaceInStrings(QRegularExpression(QStringLiteral("^int:")), QString());
        QVERIFY2(readValues == expectedValues,
                 qPrintable(name + QLatin1String(": ") + readValues.join(QLatin1Char('|')) + QLatin1String(" against ")
                            + expectedValues.join(QLatin1Char('|'))));
        const QStringList readNames = strings(read.value(QStringLiteral("names")));
        QCOMPARE(readNames.size(), 1);
        if (format == QLatin1String("vcf"))
            QVERIFY2(QRegularExpression(QStringLiteral("^[A-Za-z0-9-]+$")).match(readNames.first()).hasMatch(),
                     qPrintable(readNames.first()));
        else if (format != QLatin1String("xml"))
            QCOMPARE(readNames.first(), writtenAs(format, codec, name));
    }
}

MIROVANE_TEST_MAIN(TstWriteReadBack)
#include "tst_writereadback.moc"
