#include "CompactRows.h"
#include "data/Dataset.h"
#include "data/ReadTable.h"
#include "ThreadLimit.h"
#include "data/ProcessMemory.h"
#include "graph/FakeNode.h"
#include "graph/MaxMemoryException.h"
#include "io/TableWriter.h"
#include "io/TextWriters.h"
#include "settings/Prompter.h"
#include "settings/Settings.h"
#include "outputtestutil.h"
#include "TableRows.h"
#include "testmain.h"

#include "io/WriterBuffer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextCodec>

#include <algorithm>
#include <cerrno>

#ifdef Q_OS_LINUX
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/vfs.h>
#include <unistd.h>
#endif

#include <vector>

using outputtest::FailingSyncs;
using outputtest::fixture;
using outputtest::streamOptions;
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
    void delimitedThreads_data();
    void delimitedThreads();
    void delimitedRepeatedTexts_data();
    void delimitedRepeatedTexts();
    void delimitedLongValues();
    void delimitedWriteFailure_data();
    void delimitedWriteFailure();
    void delimitedMemoryLimit_data();
    void delimitedMemoryLimit();
    void lineEndings_data();
    void lineEndings();
    void golden_data();
    void golden();
    void byteOrderMark_data();
    void byteOrderMark();
    void largeFileReplaced_data();
    void largeFileReplaced();
    void syncedOnTheWay_data();
    void syncedOnTheWay();
    void failedSync_data();
    void failedSync();
    void stoppedWriteLeavesOldFile();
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
    // Cells a compact row holds in its slot (numbers, one character) and empty ones.
    QTest::newRow("always numbers and empties")
        << QStringList{"12", "", "-0", "x", ""} << comma << int(OutputQuoting::Always)
        << "\"12\",\"\",\"-0\",\"x\",\"\"" << 0;
    QTest::newRow("as needed numbers")
        << QStringList{"-120", "3", ","} << comma << int(OutputQuoting::AsNeeded) << "-120,3,\",\"" << 0;
    QTest::newRow("empty row") << QStringList{} << comma << int(OutputQuoting::Always) << "" << 0;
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

    // A row seen through its view, as a list and as a compact row, is appended the same (a compact
    // table has at least one column).
    const Dataset compact = compactTable(values.size(), {values});
    QList<RowView> views{RowView::of(values)};
    if (!values.isEmpty())
        views.append(rowView(compact, RowIndex(0)));
    for (const RowView &row : views) {
        QString text = QStringLiteral("before|");
        count = 0;
        appendDelimitedRow(text, row, delimiter, quoting, &count);
        QCOMPARE(text, QStringLiteral("before|") + line);
        QCOMPARE(count, replaced);
    }
}

void TstWriteText::delimitedFile()
{
    const Dataset d = table({"id", "name"}, {{"1", "Ann"}, {"2", "B, C"}});
    QStringList warnings;
    const QByteArray crlf = written([&](QTextStream &s) {
        writeDelimited(s, d, streamOptions(LineEnding::Automatic), &warnings);
    });
    QCOMPARE(crlf, QByteArray("id,name\r\n1,Ann\r\n2,\"B, C\"\r\n"));
    QCOMPARE(warnings, QStringList());

    WriteOptions semicolons = streamOptions();
    semicolons.delimiter = Delimiter::Semicolon;
    semicolons.quoting = OutputQuoting::Always;
    semicolons.writeHeader = false;
    const QByteArray noHeader = written([&](QTextStream &s) { writeDelimited(s, d, semicolons); });
    QCOMPARE(noHeader, QByteArray("\"1\";\"Ann\"\n\"2\";\"B, C\"\n"));

    const Dataset headerless = table({}, {{"x", "y"}});
    WriteOptions stars = streamOptions();
    stars.delimiter = Delimiter::Custom;
    stars.customDelimiter = QChar('*');
    const QByteArray numbered = written([&](QTextStream &s) { writeDelimited(s, headerless, stars); });
    QCOMPARE(numbered, QByteArray("1*2\nx*y\n"));
}

void TstWriteText::delimitedWarning()
{
    // Header names count as values too.
    const Dataset d = table({"a,b", "c"}, {{"1,2", "3\n4"}, {"5", "6"}});
    QStringList warnings;
    WriteOptions unquoted = streamOptions();
    unquoted.quoting = OutputQuoting::Never;
    const QByteArray bytes = written([&](QTextStream &s) { writeDelimited(s, d, unquoted, &warnings); });
    QCOMPARE(bytes, QByteArray("a b,c\n1 2,3 4\n5,6\n"));
    QCOMPARE(warnings.size(), 1);
    QCOMPARE(warnings.first(), QString("Delimiter, Line Feed or Carriage Return characters were found within 3 unquoted "
                              "data value(s). These have been replaced with ' '. You may want to use a 'Replace' "
                              "transform to replace these characters or output the file with 'Quoting' set to "
                              "'As needed'."));
}

namespace {

// Values that test each branch of the writer, cycled over many rows so that every kind lands on
// both sides of the borders between threads' blocks. The surrogates alone are written as U+FFFD.
const QStringList trickyValues{"plain", "", "a,b", "say \"hi\"", "two\nlines", "cr\rhere", "a b", "tab\there",
                               QString::fromUtf8("na\xC3\xAFve"), QString::fromUtf8("\xE6\x97\xA5\xE6\x9C\xAC"),
                               QString::fromUtf8("smile \xF0\x9F\x98\x80"), QString(QChar(0xD83D)) + "x",
                               "y" + QString(QChar(0xDE00)), QString(QChar(0xD83D)), QString::fromUtf8("\xC2\xA7;"),
                               "1234567890", "\"", ",", "end ",
                               // Long values: specials and non-ASCII text past the first eight
                               // characters, a pair split over them, a half at the very end.
                               "a plain value of some length", "abcdefghij,klm", "abcdefghijklmnop\"q",
                               "abcdefghijklmnopq\n", QString::fromUtf8("abcdefghij\xC3\xA9\xE6\x97\xA5 tail"),
                               QString::fromUtf8("abcdefg\xF0\x9F\x98\x80xyz"), "abcdefghijklmnop" + QString(QChar(0xD83D)),
                               QString::fromUtf8("abcdefghij\xC2\xA7klm")};

Dataset trickyTable(int rows, bool header)
{
    QList<QStringList> cells;
    for (int r = 0; r < rows; ++r) {
        QStringList row;
        for (int c = 0; c < 4; ++c)
            row << trickyValues.at((r * 3 + c * 7 + r / 5) % trickyValues.size());
        // Runs of plain rows and of rows needing quotes, as in real tables.
        if (r % 11 < 5)
            row = QStringList{QString::number(r), "x", "y", "z"};
        cells << row;
    }
    return table(header ? QStringList{"id", "na,me", "city", QString::fromUtf8("\xC3\xA9t\xC3\xA9")} : QStringList(),
                 cells);
}

// The file as the row formatting and the codec make it, line by line, each half of a surrogate
// pair alone a U+FFFD (counted in lone).
QByteArray expectedDelimited(const Dataset &d, const QString &codec, bool bom, QChar delimiter,
                             OutputQuoting quoting, const QString &eol, bool header, int *replaced,
                             int *lone = nullptr)
{
    int lonesMet = 0;
    if (!lone)
        lone = &lonesMet;
    QString text;
    if (header)
        text += formatDelimitedRow(d.columnNames(), delimiter, quoting, replaced) + eol;
    for (int r = 0; r < d.rowCount(); ++r)
        text += formatDelimitedRow(rowTexts(d, RowIndex(r)), delimiter, quoting, replaced) + eol;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
        } else if (text.at(i).isSurrogate()) {
            text[i] = QChar(0xFFFD);
            ++*lone;
        }
    }
    // A character beyond the codec's is one "?", a pair of surrogates too.
    QTextCodec *const textCodec = QTextCodec::codecForName(codec.toLatin1());
    if (textCodec->mibEnum() != 106) {
        QString single;
        for (int i = 0; i < text.size(); ++i) {
            const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
            if (pair && !textCodec->canEncode(text.mid(i, 2))) {
                single += QLatin1Char('?');
                ++i;
            } else {
                single += text.at(i);
            }
        }
        text = single;
    }
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    const QByteArray bytes = textCodec->fromUnicode(text.constData(), text.size(), &state);
    return (bom ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + bytes;
}

// Refuses to raise the memory limit.
class RefusingPrompter : public Prompter
{
public:
    bool askRaiseMemoryLimit(QWidget *, double, double, double *) override { return false; }
    bool confirmMultipleFiles(QWidget *, const QString &) override { return true; }
    bool askFileType(QWidget *, const QString &, const QList<FileType> &, FileType *) override { return false; }
    QStringList chooseWorksheets(QWidget *, const QStringList &, const QString &, bool, int) override { return {}; }
};

} // namespace

void TstWriteText::delimitedThreads_data()
{
    QTest::addColumn<QString>("codec");
    QTest::addColumn<bool>("bom");
    QTest::addColumn<int>("delimiter_");
    QTest::addColumn<QChar>("custom");
    QTest::addColumn<int>("quoting_");
    QTest::addColumn<int>("ending_");
    QTest::addColumn<bool>("header");
    QTest::addColumn<int>("rows");

    const int comma = int(Delimiter::Comma);
    const int needed = int(OutputQuoting::AsNeeded);
    const int always = int(OutputQuoting::Always);
    const int never = int(OutputQuoting::Never);
    const int crlf = int(LineEnding::Windows);
    const int lf = int(LineEnding::Unix);
    QTest::newRow("as needed crlf header bom") << "UTF-8" << true << comma << QChar() << needed << crlf << true << 97;
    QTest::newRow("as needed lf no header") << "UTF-8" << false << comma << QChar() << needed << lf << false << 97;
    QTest::newRow("always") << "UTF-8" << false << comma << QChar() << always << crlf << true << 97;
    QTest::newRow("never comma") << "UTF-8" << false << comma << QChar() << never << lf << true << 97;
    QTest::newRow("never space") << "UTF-8" << false << int(Delimiter::Space) << QChar() << never << lf << true
                                 << 97;
    QTest::newRow("never custom non-ascii") << "UTF-8" << true << int(Delimiter::Custom) << QChar(0xA7) << never
                                            << crlf << true << 97;
    QTest::newRow("as needed record separator") << "UTF-8" << false << int(Delimiter::Semicolon) << QChar()
                                                << needed << int(LineEnding::RecordSeparator) << true << 97;
    QTest::newRow("surrogate delimiter") << "UTF-8" << false << int(Delimiter::Custom) << QChar(0xDE00) << needed
                                         << lf << true << 40;
    QTest::newRow("latin-1") << "ISO-8859-1" << false << comma << QChar() << needed << crlf << true << 40;
    QTest::newRow("header only") << "UTF-8" << true << comma << QChar() << needed << crlf << true << 0;
    QTest::newRow("nothing") << "UTF-8" << false << comma << QChar() << needed << crlf << false << 0;
    QTest::newRow("one row") << "UTF-8" << false << comma << QChar() << never << lf << false << 1;
}

// Writing with many threads gives the very bytes and warning of one thread, and of the rows'
// own formatting, whatever the split.
void TstWriteText::delimitedThreads()
{
    QFETCH(QString, codec);
    QFETCH(bool, bom);
    QFETCH(int, delimiter_);
    QFETCH(QChar, custom);
    QFETCH(int, quoting_);
    QFETCH(int, ending_);
    QFETCH(bool, header);
    QFETCH(int, rows);
    const Delimiter delimiter = Delimiter(delimiter_);
    const OutputQuoting quoting = OutputQuoting(quoting_);
    const LineEnding ending = LineEnding(ending_);
    const Dataset d = trickyTable(rows, header);

    int replaced = 0;
    int lone = 0;
    const QByteArray expected = expectedDelimited(d, codec, bom, delimiterChar(delimiter, custom), quoting,
                                                  lineEndingText(ending), header, &replaced, &lone);
    WriteOptions options = streamOptions(ending);
    options.bom = bom;
    options.codecName = codec;
    options.delimiter = delimiter;
    options.customDelimiter = custom;
    options.quoting = quoting;
    options.writeHeader = header;
    // The warning about replaced characters, and the list of every warning.
    QStringList oneWarnings;
    auto write = [&](QString *warning) {
        QStringList warnings;
        const QByteArray bytes = written([&](QTextStream &s) {
            writeDelimited(s, d, options, &warnings);
            QCOMPARE(s.status(), QTextStream::Ok);
        });
        for (const QString &text : qAsConst(warnings)) {
            if (text.contains(QLatin1String("unquoted")))
                *warning = text;
        }
        if (oneWarnings.isEmpty())
            oneWarnings = warnings;
        else
            [&] { QCOMPARE(warnings, oneWarnings); }();
        return bytes;
    };
    QString oneWarning;
    QByteArray one;
    {
        ThreadLimit limit(1, 0);
        one = write(&oneWarning);
    }
    QCOMPARE(one, expected);
    QCOMPARE(oneWarning.isEmpty(), replaced == 0);
    // Every lone surrogate is counted in the one warning of characters replaced.
    const QString loneText = QStringLiteral("%1 lone surrogate(s)").arg(lone);
    QCOMPARE(std::count_if(oneWarnings.begin(), oneWarnings.end(),
                           [&](const QString &w) { return w.contains(QLatin1String("lone surrogate")); }),
             lone > 0 ? 1 : 0);
    if (lone > 0)
        QVERIFY2(oneWarnings.filter(loneText).size() == 1, qPrintable(oneWarnings.join('\n')));
    if (replaced > 0)
        QVERIFY2(oneWarning.contains(QStringLiteral("within %1 unquoted").arg(replaced)), qPrintable(oneWarning));
    // Rows encoded one at a time (a file written while its rows are read) make the same bytes past
    // the byte-order mark, where the writer encodes them itself rather than through the stream.
    const bool direct = codec == QLatin1String("UTF-8") && !delimiterChar(delimiter, custom).isSurrogate();
    QCOMPARE(DelimitedUtf8Rows::writes(options), direct);
    if (direct) {
        DelimitedUtf8Rows rowsOneByOne(options);
        int count = 0;
        if (header)
            rowsOneByOne.append(d.columnNames(), &count);
        // The rows' texts live while they are written, as a batch of rows read does.
        const QList<QStringList> texts = allRows(d);
        for (const QStringList &row : texts)
            rowsOneByOne.append(row, &count);
        QCOMPARE(QByteArray(rowsOneByOne.data(), int(rowsOneByOne.size())), expected.mid(bom ? 3 : 0));
        QCOMPARE(rowsOneByOne.replacedWarning(count), oneWarning);
        QCOMPARE(rowsOneByOne.loneSurrogates(), qint64(lone));
    }
    // Two threads or every core, blocks of 1, 3 and 7 rows: a full window, and a short last block.
    for (const int threads : {2, 0}) {
        for (const qint64 blockRows : {1, 3, 7}) {
            ThreadLimit limit(threads, blockRows);
            QString manyWarning;
            QCOMPARE(write(&manyWarning), expected);
            QCOMPARE(manyWarning, oneWarning);
        }
    }
}

void TstWriteText::delimitedRepeatedTexts_data()
{
    QTest::addColumn<int>("delimiter_");
    QTest::addColumn<QChar>("custom");
    QTest::addColumn<int>("quoting_");
    QTest::newRow("comma as needed") << int(Delimiter::Comma) << QChar() << int(OutputQuoting::AsNeeded);
    QTest::newRow("comma never") << int(Delimiter::Comma) << QChar() << int(OutputQuoting::Never);
    QTest::newRow("non-ascii custom") << int(Delimiter::Custom) << QChar(0xA7) << int(OutputQuoting::AsNeeded);
}

// Columns that hold the same few texts (short and long, plain and needing quotes) over and over,
// beside a column of new texts that turns into repeated ones halfway and texts equal to the
// repeated ones without sharing their storage: the bytes are those of each row's own formatting,
// with one thread or many.
void TstWriteText::delimitedRepeatedTexts()
{
    QFETCH(int, delimiter_);
    QFETCH(QChar, custom);
    QFETCH(int, quoting_);
    const QStringList few{"x", "", "abcdefghijklmnopqrstuvw", "abcdefghijklmnopqrstuvwx",
                          QString(12, QChar(0xE9)), QString(23, QChar(0x65E5)), QString::fromUtf8("\xF0\x9F\x98\x80!"),
                          "a,b", QString::fromUtf8("\xC2\xA7"), "two\nlines", "y" + QString(QChar(0xDE00)),
                          // Past the first eight characters: non-ASCII, a delimiter, a quote.
                          QString::fromUtf8("abcdefghij\xC3\xA9\xE6\x97\xA5 tail"), "abcdefghijklm,nopq",
                          "abcdefghijklmnopqrs\"", "abcdefghijklmnopqrstuvwxyz0123456789"};
    QList<QStringList> cells;
    const int rows = 3000;
    for (int r = 0; r < rows; ++r) {
        const QString &a = few.at(r % few.size());
        const QString &b = few.at((r / 7) % few.size());
        const QString c = r < rows / 2 ? QString::number(r * 7919) : few.at(r % 3);
        // Equal to a, in storage of its own.
        const QString d(a.constData(), a.size());
        cells << QStringList{a, b, c, d};
    }
    const Dataset data = table({"a", "b", "c", "d"}, cells);
    const Delimiter delimiter = Delimiter(delimiter_);
    const OutputQuoting quoting = OutputQuoting(quoting_);
    int replaced = 0;
    const QByteArray expected = expectedDelimited(data, "UTF-8", false, delimiterChar(delimiter, custom), quoting,
                                                  lineEndingText(LineEnding::Unix), true, &replaced);
    WriteOptions options = streamOptions(LineEnding::Unix);
    options.delimiter = delimiter;
    options.customDelimiter = custom;
    options.quoting = quoting;
    for (const int threads : {1, 0}) {
        for (const qint64 blockRows : {qint64(0), qint64(100)}) {
            ThreadLimit limit(threads, blockRows);
            QStringList warnings;
            QCOMPARE(written([&](QTextStream &s) { writeDelimited(s, data, options, &warnings); }), expected);
        }
    }
}

// Rows of long texts beside short and empty ones are written in blocks judged by their
// characters: the bytes are still those of each row's own formatting, with one thread or many.
void TstWriteText::delimitedLongValues()
{
    QList<QStringList> cells;
    const int rows = 3000;
    for (int r = 0; r < rows; ++r) {
        QString longText = QString(1000 + (r * 37) % 7000, QLatin1Char('a' + r % 26));
        if (r % 3 == 0)
            longText.insert(r % 500, QString::fromUtf8(r % 2 ? "\xE6\x97\xA5," : "\"\xC3\xA9\n"));
        // Characters from U+8000 up among ASCII ones: as numbers of sixteen bits with the sign
        // bit set, they must not pass for ASCII.
        if (r % 3 == 1)
            longText.insert(r % 300, QString::fromUtf8(r % 2 ? "\xEF\xBC\x8C" : "\xF0\x9F\x98\x80\xEE\x80\x80"));
        if (r % 7 == 2)
            longText.insert(r % 200, QChar(0xDC00));
        if (r % 97 == 5)
            cells << QStringList{QString::number(r), QString(), QString()};
        else
            cells << QStringList{QString::number(r), longText, r % 4 ? QStringLiteral("short") : longText.left(40)};
    }
    const Dataset data = table({"id", "long", "other"}, cells);
    int replaced = 0;
    const QByteArray expected = expectedDelimited(data, "UTF-8", false, QLatin1Char(','), OutputQuoting::AsNeeded,
                                                  lineEndingText(LineEnding::Unix), true, &replaced);
    WriteOptions options = streamOptions(LineEnding::Unix);
    options.delimiter = Delimiter::Comma;
    options.quoting = OutputQuoting::AsNeeded;
    for (const int threads : {1, 0}) {
        ThreadLimit limit(threads, 0);
        QStringList warnings;
        QCOMPARE(written([&](QTextStream &s) { writeDelimited(s, data, options, &warnings); }), expected);
    }
}

// A device that takes nothing shows as a failed stream, with one thread or many.
// One thread, and every core.
static void addThreadRows()
{
    QTest::addColumn<int>("threads");
    QTest::newRow("one thread") << 1;
    QTest::newRow("every core") << 0;
}

void TstWriteText::delimitedWriteFailure_data()
{
    addThreadRows();
}

void TstWriteText::delimitedWriteFailure()
{
    QFETCH(int, threads);
    // Takes no byte, as a full disk would.
    class RefusingDevice : public QIODevice
    {
    protected:
        qint64 readData(char *, qint64) override { return -1; }
        qint64 writeData(const char *, qint64) override { return -1; }
    };
    const Dataset d = trickyTable(50, true);
    ThreadLimit limit(threads, 4);
    RefusingDevice device;
    device.open(QIODevice::WriteOnly);
    QTextStream stream(&device);
    writeDelimited(stream, d, streamOptions());
    QCOMPARE(stream.status(), QTextStream::WriteFailed);
}

void TstWriteText::delimitedMemoryLimit_data()
{
    addThreadRows();
}

// The memory limit, checked as progress is reported, ends the writing at once, with or without
// threads at work; what was written by then is the start of the file.
void TstWriteText::delimitedMemoryLimit()
{
    QFETCH(int, threads);
    Settings::current()->setMaxMemoryUsage(4.0);
    RefusingPrompter prompter;
    Prompter::setCurrent(&prompter);
    int checks = 0;
    setProcessMemoryProvider([&checks] { return ++checks > 5 ? 100.0 : 0.5; });
    FakeNode node("out");

    const Dataset d = trickyTable(97, true);
    int replaced = 0;
    const QByteArray whole = expectedDelimited(d, "UTF-8", false, QChar(','), OutputQuoting::AsNeeded, "\n", true,
                                               &replaced);
    ThreadLimit limit(threads, 3);
    bool stopped = false;
    WriteOptions options = streamOptions();
    options.progress = [&node](int row, int rows) { node.reportProgress(row, rows, 1, 0.0, 1.0); };
    const QByteArray bytes = written([&](QTextStream &s) {
        try {
            writeDelimited(s, d, options);
        } catch (const MaxMemoryException &) {
            stopped = true;
        }
    });
    setProcessMemoryProvider([] { return 0.5; });
    Prompter::setCurrent(nullptr);
    QVERIFY(stopped);
    QVERIFY(checks > 5);
    QVERIFY(bytes.size() < whole.size());
    QVERIFY(whole.startsWith(bytes));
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
    const WriteOptions options = streamOptions(ending);
    // Every writer ends every line with the chosen end, the last one included.
    QCOMPARE(written([&](QTextStream &s) { writeDelimited(s, d, options); }), "h" + eol + "v" + eol);
    QCOMPARE(written([&](QTextStream &s) { writePlainText(s, d, options); }), "h" + eol + "v" + eol);
    QCOMPARE(written([&](QTextStream &s) { writeVCard(s, d, options); }),
             "BEGIN:VCARD" + eol + "VERSION:3.0" + eol + "h:v" + eol + "END:VCARD" + eol);
    QCOMPARE(written([&](QTextStream &s) { writeYaml(s, d, options); }), "---" + eol + "-" + eol + "  h: v" + eol);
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
    WriteOptions options = streamOptions();
    if (format == "html") {
        options.title = "T <1>";
        options.comment = "a & b";
    } else if (format == "md" && golden != "headerless.md") {
        options.comment = "made <here>";
    } else if (format == "yaml" && golden != "headerless.yaml") {
        options.comment = "made here";
    } else if (format == "csv") {
        options.lineEnding = LineEnding::Windows;
    }
    const QByteArray bytes = written([&](QTextStream &s) {
        if (format == "html")
            writeHtml(s, dataset, options);
        else if (format == "md")
            writeMarkdown(s, dataset, options);
        else if (format == "yaml")
            writeYaml(s, dataset, options);
        else if (format == "csv")
            writeDelimited(s, dataset, options);
        else if (format == "txt")
            writePlainText(s, dataset, options);
        else
            writeVCard(s, dataset, options);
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
    WriteOptions options = streamOptions();
    options.bom = bom;
    options.codecName = codec;
    QCOMPARE(written([&](QTextStream &s) { writePlainText(s, d, options); }), bytes);
}

namespace {

// Steps of this many bytes to the disk while it lives (0: as usual).
class DiskStep
{
public:
    explicit DiskStep(qint64 bytes)
    {
        if (bytes > 0)
            WriterBuffer::setDiskStep(bytes);
    }
    ~DiskStep() { WriterBuffer::setDiskStep(m_usual); }
    DiskStep(const DiskStep &) = delete;
    DiskStep &operator=(const DiskStep &) = delete;

private:
    const qint64 m_usual = WriterBuffer::diskStep();
};

// How many of the pages of a file's first bytes the system holds in memory, and how many it has;
// -1 where that is not known, or where the file's pages cannot leave memory (a file system in
// memory).
qint64 pagesHeld(const QString &path, qint64 bytes, qint64 &pages)
{
#ifdef Q_OS_LINUX
    QFile file(path);
    struct statfs system;
    if (!file.open(QIODevice::ReadOnly) || ::fstatfs(file.handle(), &system) != 0 || system.f_type == TMPFS_MAGIC
        || system.f_type == RAMFS_MAGIC)
        return -1;
    void *mapped = ::mmap(nullptr, size_t(bytes), PROT_READ, MAP_SHARED, file.handle(), 0);
    if (mapped == MAP_FAILED)
        return -1;
    const long page = ::sysconf(_SC_PAGESIZE);
    std::vector<unsigned char> held(size_t((bytes + page - 1) / page));
    pages = qint64(held.size());
    qint64 count = -1;
    if (::mincore(mapped, size_t(bytes), held.data()) == 0) {
        count = 0;
        for (unsigned char flags : held)
            count += flags & 1;
    }
    ::munmap(mapped, size_t(bytes));
    return count;
#else
    Q_UNUSED(path)
    Q_UNUSED(bytes)
    pages = 0;
    return -1;
#endif
}

// A table of an id and a text a row, rows long.
Dataset numberedRows(int rows)
{
    Dataset d = table({"id", "text"}, {});
    ReadTable::Rows cells;
    for (int r = 0; r < rows; ++r)
        cells.append(QStringList{QString::number(r), QStringLiteral("text of row %1").arg(qint64(r) * 7919)});
    ReadTable::takeRows(d, d.columnCount(), std::move(cells));
    return d;
}

// Writes the bytes as the file a write is to replace.
bool writeEarlier(const QString &path, const QByteArray &bytes)
{
    QFile before(path);
    return before.open(QIODevice::WriteOnly) && before.write(bytes) == bytes.size();
}

} // namespace

void TstWriteText::largeFileReplaced_data()
{
    QTest::addColumn<bool>("plainText");
    QTest::addColumn<bool>("bom");
    QTest::addColumn<qint64>("step"); // 0: as usual
    QTest::newRow("delimited") << false << false << qint64(0);
    QTest::newRow("delimited with a byte-order mark") << false << true << qint64(0);
    QTest::newRow("plain text") << true << false << qint64(0);
    QTest::newRow("delimited, small steps") << false << false << (qint64(1) << 20);
    QTest::newRow("delimited with a byte-order mark, odd steps") << false << true << qint64(3 << 20) + 12345;
}

// A file of many tens of megabytes, which is sent to the disk in steps while it is written,
// replaces the one before with exactly the text a stream gets; appending to it adds that text
// again. What is on the disk two steps before the end leaves memory as the file is written.
void TstWriteText::largeFileReplaced()
{
    QFETCH(bool, plainText);
    QFETCH(bool, bom);
    QFETCH(qint64, step);
    const DiskStep steps(step);
    const FileType fileType = plainText ? FileType::PlainText : FileType::DelimitedText;
    QStringList row;
    for (int c = 0; c < 8; ++c)
        row << QStringLiteral("value of column %1").arg(c);
    Dataset d = table({"a", "b", "c", "d", "e", "f", "g", "h"}, {});
    ReadTable::Rows rows;
    for (int r = 0; r < 600000; ++r) {
        row[0] = QString::number(r);
        rows.append(row);
    }
    ReadTable::takeRows(d, d.columnCount(), std::move(rows));
    WriteOptions options = streamOptions();
    options.bom = bom;
    const QByteArray expected = written([&](QTextStream &s) {
        if (plainText)
            writePlainText(s, d, options);
        else
            writeDelimited(s, d, options);
    });
    QVERIFY(expected.size() > 64 << 20);

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("out.csv"));
    QFile before(path);
    QVERIFY(before.open(QIODevice::WriteOnly));
    before.write("an earlier file, longer than nothing\n");
    before.close();
    QVERIFY(writeTable(d, path, fileType, options).ok);
    // (Looked at before the file is read again.) The pages that hold the end of one step and the
    // start of the next may stay.
    qint64 pages = 0;
    const qint64 held = pagesHeld(path, 32 << 20, pages);
    if (step > 0 && held >= 0)
        QVERIFY2(held * 16 < pages, qPrintable(QStringLiteral("%1 of %2 pages held").arg(held).arg(pages)));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll() == expected);
    file.close();

    options.append = true;
    options.bom = false;
    QVERIFY(writeTable(d, path, fileType, options).ok);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.size(), 2 * qint64(expected.size()) - (bom ? 3 : 0));
}

void TstWriteText::syncedOnTheWay_data()
{
    QTest::addColumn<qint64>("step");
    QTest::addColumn<qint64>("piece"); // bytes handed on at a time
    QTest::addColumn<bool>("commit");
    QTest::newRow("small steps") << (qint64(1) << 20) << qint64(64 << 10) << true;
    QTest::newRow("odd steps, pieces larger than a step") << (qint64(1) << 20) + 12345 << qint64(3 << 20) + 7 << true;
    QTest::newRow("dropped before commit") << (qint64(1) << 20) << qint64(256 << 10) << false;
}

// A file of many steps, synced on the way while it is written, reads back whole once committed,
// and the one before stays as it was until then (or for good, where the new one is dropped).
void TstWriteText::syncedOnTheWay()
{
    QFETCH(qint64, step);
    QFETCH(qint64, piece);
    QFETCH(bool, commit);
    const DiskStep steps(step);
    QByteArray bytes;
    for (int r = 0; bytes.size() < 24 << 20; ++r)
        bytes += QByteArray::number(r) + ",value of row " + QByteArray::number(qint64(r) * 7919) + "\n";

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("out.csv"));
    const QByteArray earlier("an earlier file, longer than nothing\n");
    const auto content = [&path]() {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    {
        QFile before(path);
        QVERIFY(before.open(QIODevice::WriteOnly));
        before.write(earlier);
    }
    {
        QSaveFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QTextStream stream(&file);
        WriterBuffer out(stream, false, QStringLiteral("UTF-8"));
        QVERIFY(out.directDevice());
        for (qint64 from = 0; from < bytes.size(); from += piece)
            out.writeBytes(bytes.constData() + from, std::min<qint64>(piece, bytes.size() - from));
        out.append(QStringLiteral("last row\n"));
        QCOMPARE(content(), earlier);
        if (commit) {
            out.finish();
            QCOMPARE(stream.status(), QTextStream::Ok);
            QVERIFY(file.commit());
        }
    }
    QVERIFY(content() == (commit ? bytes + "last row\n" : earlier));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("out.csv")});
}

void TstWriteText::failedSync_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QString>("reason"); // empty: the file is written
    // The whole file is synced only before it takes the old one's place.
    QTest::newRow("full disk at the last sync") << ENOSPC << 50 << "UTF-8" << "No space left on device";
    QTest::newRow("through the stream") << EDQUOT << 50 << "ISO-8859-1" << "Disk quota exceeded";
    // Steps of a megabyte: the first syncs fail on the way.
    QTest::newRow("disk error on the way") << EIO << 200000 << "UTF-8" << "Input/output error";
    // A file that cannot be synced at all (not one on a disk) is written as before.
    QTest::newRow("no disk to sync") << EINVAL << 200000 << "UTF-8" << "";
}

// A sync that fails leaves the old file as it was and no other beside it, and the write's error
// names the file and gives the system's reason, the syncs on the way as the last.
void TstWriteText::failedSync()
{
    QFETCH(int, error);
    QFETCH(int, rows);
    QFETCH(QString, codec);
    QFETCH(QString, reason);
    const DiskStep steps(qint64(1) << 20);
    const Dataset d = numberedRows(rows);
    WriteOptions options = streamOptions();
    options.codecName = codec;

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("out.csv"));
    const QByteArray earlier("an earlier file\n");
    QVERIFY(writeEarlier(path, earlier));
    WriteResult result;
    {
        const FailingSyncs failing(error);
        result = writeTable(d, path, FileType::DelimitedText, options);
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    if (reason.isEmpty()) {
        QVERIFY2(result.ok, qPrintable(result.error));
        QVERIFY(file.readAll() == written([&](QTextStream &s) { writeDelimited(s, d, options); }));
    } else {
        QVERIFY(!result.ok);
        QCOMPARE(result.error, QStringLiteral("Could not write '%1' to the disk: %2")
                                   .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), reason));
        QCOMPARE(file.readAll(), earlier);
    }
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("out.csv")});
}

// The memory limit, met while a file replaced whole is synced on the way, ends the write at once:
// the old file stays, with no other beside it, and the syncs' thread is gone.
void TstWriteText::stoppedWriteLeavesOldFile()
{
    const auto threadsNow = []() {
        return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
    };
    if (!QFileInfo::exists(QStringLiteral("/proc/self/task")))
        QSKIP("the process's threads are not shown here");
    const DiskStep steps(qint64(1) << 20);
    // Progress, and so the limit's check, every thousand rows.
    ThreadLimit limit(1, 1000);
    const Dataset d = numberedRows(400000);

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("out.csv"));
    const QByteArray earlier("an earlier file\n");
    QVERIFY(writeEarlier(path, earlier));
    Settings::current()->setMaxMemoryUsage(4.0);
    RefusingPrompter prompter;
    Prompter::setCurrent(&prompter);
    int checks = 0;
    // Three quarters of the rows, some megabytes, are written before the limit is met.
    setProcessMemoryProvider([&checks] { return ++checks > 300 ? 100.0 : 0.5; });
    FakeNode node("out");
    const int threadsBefore = threadsNow();
    int mostThreads = 0;
    WriteOptions options = streamOptions();
    options.progress = [&](int row, int rows) {
        mostThreads = std::max(mostThreads, threadsNow());
        node.reportProgress(row, rows, 1, 0.0, 1.0);
    };
    bool stopped = false;
    try {
        writeTable(d, path, FileType::DelimitedText, options);
    } catch (const MaxMemoryException &) {
        stopped = true;
    }
    setProcessMemoryProvider([] { return 0.5; });
    Prompter::setCurrent(nullptr);
    QVERIFY(stopped);
    QVERIFY(mostThreads > threadsBefore);
    // The write's threads end with it; a pool's idle threads may take a while to go on a busy
    // machine.
    QTRY_COMPARE_WITH_TIMEOUT(threadsNow(), threadsBefore, 15000);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), earlier);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("out.csv")});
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

// A value as the YAML writer writes it, on the line of its key.
void TstWriteText::yamlValue()
{
    QFETCH(QString, value);
    QFETCH(QString, yaml);
    const QByteArray bytes = written([&](QTextStream &s) { writeYaml(s, table({"v"}, {{value}}), streamOptions()); });
    QCOMPARE(QString::fromUtf8(bytes), "---\n-\n  v: " + yaml + "\n");
}

MIROVANE_TEST_GUILESS_MAIN(TstWriteText)
#include "tst_writetext.moc"
