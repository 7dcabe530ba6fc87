#include "CompactRows.h"
#include "HeapBytes.h"
#include "ThreadLimit.h"
#include "io/DelimitedReader.h"
#include "io/LargeReadMemory.h"
#include "io/ReadRows.h"
#include "io/TextSource.h"
#include "data/RowBlock.h"
#include "data/TableRow.h"
#include "data/TableStorage.h"
#include "data/TableTexts.h"
#include "transform/RowPrefilter.h"

#include "testmain.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QRandomGenerator>
#include <QTextCodec>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

using Rows = QList<QStringList>;
Q_DECLARE_METATYPE(Rows)

// A read in blocks of this many bytes (0: on one thread) on at most this many threads (0: every
// core) while it lives.
struct ReadInBlocks
{
    ReadInBlocks(int blockBytes, int threads) : limit(threads, 0)
    {
        DelimitedReader::setParallelBlockBytes(blockBytes);
    }
    ~ReadInBlocks() { DelimitedReader::setParallelBlockBytes(usual); }
    const int usual = DelimitedReader::parallelBlockBytes();
    const ThreadLimit limit;
};

class TstReadDelimited : public QObject
{
    Q_OBJECT

private:
    // Reads the unquoted text in blocks of 16 KiB on three threads into rows, weighing the heap at
    // every block merged into the table; answers the most it held above what it held before.
    static qint64 peakHeapReadingInBlocks(QByteArray &text, ReadRows &rows)
    {
        qint64 peak = 0;
        const ReadInBlocks inBlocks(16384, 3);
        QBuffer buffer(&text);
        buffer.open(QIODevice::ReadOnly);
        TextSource source(&buffer, nullptr, true);
        const qint64 before = heapBytesInUse();
        DelimitedReader::parseUnquoted(source, DelimitedReader::Options(), rows,
                                       [&](qint64, qint64) { peak = std::max(peak, heapBytesInUse() - before); });
        rows.finish();
        return peak;
    }

    using Slots = QVector<QVector<quint32>>;

    // The rows read as texts (and their cellSlots), taken from the read.
    static Rows rowsOf(ReadRows &rows, Slots *cellSlots = nullptr)
    {
        const std::shared_ptr<TableTexts> store = rows.texts();
        Rows texts;
        for (const CompactRow &row : rows.takeCompactRows()) {
            texts.append(TableStorage::compactView(row, store.get()).toList());
            if (cellSlots)
                cellSlots->append(QVector<quint32>(row.slotData(), row.slotData() + row.size()));
        }
        return texts;
    }

    enum Path { FromText, FromUtf8Bytes };

    static Rows parse(Path path, const QString &text, bool quoted, QChar delimiter, bool ignoreRepeated,
                      int ignoredRows, bool trim = false, bool ignoreEmpty = false, ReadRows *keep = nullptr,
                      Slots *cellSlots = nullptr)
    {
        ReadRows local(trim, false, ignoreEmpty);
        ReadRows &rows = keep ? *keep : local;
        DelimitedReader::Options options;
        options.delimiter = delimiter;
        options.ignoreRepeated = ignoreRepeated;
        options.ignoredRows = ignoredRows;
        QByteArray bytes = text.toUtf8();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        std::unique_ptr<TextSource> source(path == FromText ? new TextSource(text)
                                                            : new TextSource(&buffer, nullptr, true));
        if (quoted)
            DelimitedReader::parseQuoted(*source, options, rows);
        else
            DelimitedReader::parseUnquoted(*source, options, rows);
        rows.finish();
        return rowsOf(rows, cellSlots);
    }


    // The rows of unquoted text, read in blocks of blockBytes on three threads (0: on one), with
    // the read itself gone once they are handed over.
    static Rows readUnquoted(QByteArray &text, int blockBytes, Slots *cellSlots = nullptr)
    {
        ReadRows rows(false, false, false);
        const ReadInBlocks inBlocks(blockBytes, blockBytes ? 3 : 1);
        QBuffer buffer(&text);
        buffer.open(QIODevice::ReadOnly);
        TextSource source(&buffer, nullptr, true);
        DelimitedReader::parseUnquoted(source, DelimitedReader::Options(), rows);
        rows.finish();
        return rowsOf(rows, cellSlots);
    }

    // Everything a read hands on, as text: rows, sizes, counts of values per row.
    static QString readOutcome(const QByteArray &bytes, bool quoted, bool trim, bool simplify, bool ignoreEmpty,
                               bool ignoreRepeated)
    {
        ReadRows rows(trim, simplify, ignoreEmpty);
        DelimitedReader::Options options;
        options.ignoreRepeated = ignoreRepeated;
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        TextSource source(&buffer, nullptr, true);
        if (quoted)
            DelimitedReader::parseQuoted(source, options, rows);
        else
            DelimitedReader::parseUnquoted(source, options, rows);
        rows.finish();
        QString out = QStringLiteral("columns %1, recorded %2, empty ignored %3\n")
                          .arg(rows.columnCount())
                          .arg(rows.recordedRows())
                          .arg(rows.emptyRowsIgnored());
        for (auto it = rows.valueCounts().cbegin(); it != rows.valueCounts().cend(); ++it)
            out += QStringLiteral("%1 values: %2 rows from %3\n").arg(it.key()).arg(it->rows).arg(it->firstPosition);
        for (const QStringList &row : rowsOf(rows))
            out += row.join(QChar(0x1F)) + QLatin1Char('\n');
        return out;
    }

    // A test that keeps the rows whose first value is not "beta" (trimmed as the table holds it).
    class NotBeta : public RowPrefilter
    {
    public:
        NotBeta() : RowPrefilter({0}) {}
        bool mayKeep(const Texts &texts, const QLocale &) const override
        {
            return texts.text(0) != QLatin1String("beta");
        }
    };

    // What a read is asked to do, for the checks of a read in blocks beside one on one thread.
    struct ReadSetup
    {
        bool quoted = true;
        bool trim = false;
        bool simplify = false;
        bool ignoreEmpty = false;
        bool fromText = false;       // UTF-16 text rather than UTF-8 bytes
        std::vector<char> readColumns; // empty: all
        int allBelowWidth = 0;
        bool prefiltered = false;
        int rowRoom = 0;
    };

    // Everything a read hands on as text (rows, width, counts, rows left out, room).
    static QString readOutcomeIn(const QByteArray &bytes, const ReadSetup &setup)
    {
        ReadRows rows(setup.trim, setup.simplify, setup.ignoreEmpty);
        rows.setRowRoom(setup.rowRoom);
        if (!setup.readColumns.empty())
            rows.readOnlyColumns(setup.readColumns, setup.allBelowWidth);
        if (setup.prefiltered)
            rows.testRows(std::make_shared<NotBeta>());
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        const QString text = QString::fromUtf8(bytes);
        std::unique_ptr<TextSource> source(setup.fromText ? new TextSource(text)
                                                          : new TextSource(&buffer, nullptr, true));
        if (setup.quoted)
            DelimitedReader::parseQuoted(*source, DelimitedReader::Options(), rows);
        else
            DelimitedReader::parseUnquoted(*source, DelimitedReader::Options(), rows);
        rows.finish();
        QString out = QStringLiteral("columns %1, recorded %2, empty ignored %3, left out %4\n")
                          .arg(rows.columnCount())
                          .arg(rows.recordedRows())
                          .arg(rows.emptyRowsIgnored())
                          .arg(rows.rowsLeftOut());
        for (auto it = rows.valueCounts().cbegin(); it != rows.valueCounts().cend(); ++it)
            out += QStringLiteral("%1 values: %2 rows from %3\n").arg(it.key()).arg(it->rows).arg(it->firstPosition);
        // A row keeps the room asked for past its cells.
        const std::shared_ptr<TableTexts> store = rows.texts();
        for (const CompactRow &row : rows.takeCompactRows()) {
            out += TableStorage::compactView(row, store.get()).toList().join(QChar(0x1F))
                   + (row.capacity() - row.size() < setup.rowRoom ? QStringLiteral(" short of room\n")
                                                                   : QStringLiteral("\n"));
        }
        return out;
    }

    // Takes the rows of a read as a sink does, as texts read through their views: the first row
    // of the read stays with it, every other is taken (a part's rows on the part's thread, its
    // first one when the part is taken), and each part's rows go with their store once read.
    class TextsSink : public RowSink
    {
    public:
        class Texts : public Part
        {
        public:
            Rows rows;
        };

        std::unique_ptr<Part> partRead(RowList &rows, int) const override
        {
            auto part = std::make_unique<Texts>();
            for (int r = 1; r < rows.size(); ++r)
                part->rows.append(rows.view(r).toList());
            rows.removeRows(1, rows.size());
            return part;
        }

        void takeRows(RowList &kept, RowList &rows, Part *part, int) override
        {
            for (int r = 0; r < rows.size(); ++r) {
                if (kept.isEmpty())
                    kept.append(rows.at(r));
                else
                    taken.append(rows.view(r).toList());
                if (r == 0 && part)
                    taken.append(static_cast<Texts *>(part)->rows);
            }
            rows.takeRead();
        }

        Rows taken;
    };

    // A text of rows whose borders fall anywhere: quoted values holding delimiters, quotes and
    // line ends, CR LF and LF, empty and short rows, spaces to trim, values that repeat.
    static QByteArray mixedText(int rows, quint32 seed)
    {
        QRandomGenerator random(seed);
        const QList<QByteArray> pool = {"alpha", "beta", "  gamma ", "d\xc3\xa9j\xc3\xa0", "1", "22", "", "x y\tz"};
        QByteArray text;
        for (int r = 0; r < rows; ++r) {
            const int kind = random.bounded(20);
            if (kind == 0) {
                text += "\n"; // empty row
                continue;
            }
            const int values = kind == 1 ? 1 + random.bounded(3) : 5;
            for (int v = 0; v < values; ++v) {
                if (v)
                    text += kind == 2 ? ",," : ",";
                switch (random.bounded(6)) {
                case 0:
                    text += "\"q,\"\"uoted\n" + QByteArray::number(random.bounded(50)) + "\"";
                    break;
                case 1:
                    text += QByteArray::number(r); // unique
                    break;
                default:
                    text += pool.at(random.bounded(pool.size()));
                    break;
                }
            }
            text += random.bounded(4) == 0 ? "\r\n" : "\n";
        }
        return text;
    }

private slots:
    // A U+FEFF inside a large text is a character of it, wherever the pieces it is decoded in
    // begin.
    void markInsideLargeTextKept()
    {
        const int piece = 4 << 20;
        QByteArray bytes(piece, 'a');
        bytes += "\n\xEF\xBB\xBFx\n";
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        TextSource source(&buffer, nullptr, true);
        int between = 0;
        const QString text = source.decode(bytes, [&between] { ++between; });
        QVERIFY(between >= 2);
        QCOMPARE(text.size(), piece + 4);
        QCOMPARE(text.mid(piece), QString(QLatin1Char('\n')) + QChar(0xFEFF) + QLatin1String("x\n"));
    }

    void parsers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("quoted");
        QTest::addColumn<bool>("ignoreRepeated");
        QTest::addColumn<int>("ignoredRows");
        QTest::addColumn<Rows>("expected");

        QTest::newRow("quoted delimiter inside quotes")
            << "a,\"b,c\",d" << true << false << 0 << Rows{{"a", "b,c", "d"}};
        QTest::newRow("doubled quote gives one") << "\"say \"\"hi\"\"\",x" << true << false << 0
                                                 << Rows{{"say \"hi\"", "x"}};
        QTest::newRow("CR LF inside quotes kept") << "\"l1\r\nl2\",b\r\nc,d\r\n" << true << false << 0
                                                  << Rows{{"l1\r\nl2", "b"}, {"c", "d"}};
        QTest::newRow("unterminated quote takes the rest")
            << "a,\"open\nrest,of" << true << false << 0 << Rows{{"a", "open\nrest,of"}};
        QTest::newRow("text after closing quote continues quoted")
            << "\"ab\"cd,e\"\nf" << true << false << 0 << Rows{{"abcd,e"}, {"f"}};
        QTest::newRow("quote inside unquoted value kept") << "ab\"c,d" << true << false << 0
                                                          << Rows{{"ab\"c", "d"}};
        QTest::newRow("quoted repeated delimiters dropped")
            << ",a,,b,\n" << true << true << 0 << Rows{{"a", "b", ""}};
        QTest::newRow("quoted repeated delimiters kept when off")
            << "a,,b" << true << false << 0 << Rows{{"a", "", "b"}};
        QTest::newRow("quoted lone CR ends row") << "a,b\rc,d" << true << false << 0
                                                 << Rows{{"a", "b"}, {"c", "d"}};
        QTest::newRow("quoted trailing delimiter at end") << "a,b," << true << false << 0
                                                          << Rows{{"a", "b", ""}};
        QTest::newRow("quoted empty quoted value") << "\"\",x\n" << true << false << 0 << Rows{{"", "x"}};
        QTest::newRow("quoted ignored rows skipped") << "h1\nh2\na,b\n" << true << false << 2
                                                     << Rows{{"a", "b"}};
        QTest::newRow("unquoted keeps quotes") << "\"a\",b" << false << false << 0 << Rows{{"\"a\"", "b"}};
        QTest::newRow("unquoted repeated delimiters merged")
            << ",,a,,b" << false << true << 0 << Rows{{"", "a", "b"}};
        QTest::newRow("unquoted trailing run leaves one") << "a,,\n" << false << true << 0 << Rows{{"a", ""}};
        QTest::newRow("unquoted lone CR gives two rows") << "a,b\rc\r\nd" << false << false << 0
                                                         << Rows{{"a", "b"}, {"c", ""}, {"d", ""}};
        QTest::newRow("unquoted final lone CR gives empty row")
            << "a\r" << false << false << 0 << Rows{{"a"}, {""}};
        QTest::newRow("unquoted blank line is one empty value")
            << "a\n\nb\n" << false << false << 0 << Rows{{"a"}, {""}, {"b"}};
        QTest::newRow("unquoted ragged padded") << "a\nb,c,d\n" << false << false << 0
                                                << Rows{{"a", "", ""}, {"b", "c", "d"}};
        QTest::newRow("quoted short last row padded") << "a,b\nc\n" << true << false << 0
                                                      << Rows{{"a", "b"}, {"c", ""}};
        // Runs of quotes inside a quoted value: a pair writes one, an odd one out closes.
        QTest::newRow("runs of quotes, even and odd")
            << "\"\"\"\",\"a\"\"\"\"\"\"b\",\"c\"\"\",\"\"\"\"\"\"\"\"d,\"\"\"\"\"\"\"\n" << true << false << 0
            << Rows{{"\"", "a\"\"\"b", "c\"", "\"\"\"d,\"\"\""}};
        QTest::newRow("run of quotes opening a value") << "\"\"\"x\"\"\",y" << true << false << 0
                                                       << Rows{{"\"x\"", "y"}};
        // Values too long to be worth looking up among the others are made as they are.
        const QString longValue = QString(40000, QChar(0xE9)) + QStringLiteral("end");
        QTest::newRow("values far longer than most") << "\"" + longValue + "\"," + longValue + "\n" + longValue + ",x"
                                                     << true << false << 0 << Rows{{longValue, longValue}, {longValue, "x"}};
        QTest::newRow("run of quotes then line end") << "\"a\"\"\"\nb" << true << false << 0
                                                     << Rows{{"a\""}, {"b"}};
    }

    void parsers()
    {
        QFETCH(QString, text);
        QFETCH(bool, quoted);
        QFETCH(bool, ignoreRepeated);
        QFETCH(int, ignoredRows);
        QFETCH(Rows, expected);
        QCOMPARE(parse(FromText, text, quoted, QLatin1Char(','), ignoreRepeated, ignoredRows), expected);
        QCOMPARE(parse(FromUtf8Bytes, text, quoted, QLatin1Char(','), ignoreRepeated, ignoredRows), expected);
    }

    // Values and CR LF pairs that straddle the reader's chunk boundary come out whole.
    void chunkBoundaries_data()
    {
        QTest::addColumn<bool>("quoted");
        QTest::newRow("quoted") << true;
        QTest::newRow("unquoted") << false;
    }

    void chunkBoundaries()
    {
        QFETCH(bool, quoted);
        QString text;
        Rows expected;
        int i = 0;
        while (text.size() < TextSource::chunkBytes * 2 + 100) {
            const QString a = QStringLiteral("v%1é").arg(i);
            const QString b = QString(i % 7, QLatin1Char('x'));
            text += a + QLatin1Char(',') + b + QStringLiteral("\r\n");
            expected.append({a, b});
            ++i;
        }
        QCOMPARE(parse(FromUtf8Bytes, text, quoted, QLatin1Char(','), false, 0), expected);
        QCOMPARE(parse(FromText, text, quoted, QLatin1Char(','), false, 0), expected);
    }

    // A value's end (delimiter, LF, CR LF or a lone CR) at every place within and across the
    // blocks a value is scanned in, after ASCII and non-ASCII characters, with both parsers and
    // several delimiters; from UTF-8 bytes and from UTF-16 text alike.
    void valueEndsAtEveryPlace_data()
    {
        QTest::addColumn<bool>("quoted");
        QTest::addColumn<QChar>("delimiter");
        for (const bool quoted : {false, true}) {
            const QByteArray how = quoted ? "quoted, " : "unquoted, ";
            QTest::newRow(how + "comma") << quoted << QChar(QLatin1Char(','));
            QTest::newRow(how + "tab") << quoted << QChar(QLatin1Char('\t'));
            QTest::newRow(how + "unit separator") << quoted << QChar(0x1F);
        }
    }

    void valueEndsAtEveryPlace()
    {
        QFETCH(bool, quoted);
        QFETCH(QChar, delimiter);
        const QStringList ends = {QString(delimiter), QStringLiteral("\n"), QStringLiteral("\r\n"), QStringLiteral("\r")};
        QString text;
        Rows expected;
        for (int length = 1; length <= 40; ++length) {
            for (const QString &end : ends) {
                // An 'é' is two bytes: the end lands at odd and even offsets of the bytes.
                QString first;
                for (int k = 0; k < length; ++k)
                    first += (k * 7 + length) % 5 == 0 ? QChar(0xE9) : QChar(QLatin1Char('a' + k % 26));
                const QString second = QString(41 - length, QLatin1Char('z'));
                text += first + end + second + QStringLiteral("\n");
                if (end == QString(delimiter))
                    expected.append({first, second});
                else
                    expected << QStringList{first} << QStringList{second};
            }
        }
        for (const Path path : {FromUtf8Bytes, FromText}) {
            Rows got = parse(path, text, quoted, delimiter, false, 0);
            // Rows of one value are padded to the widest row.
            for (QStringList &row : expected) {
                while (row.size() < 2)
                    row.append(QString());
            }
            QCOMPARE(got, expected);
        }
    }

    // Runs of quotes of every length with the chunk's end at every place in them, read from
    // UTF-8 bytes and from UTF-16 text.
    void quoteRunsAcrossChunkEnds()
    {
        for (int run = 1; run <= 5; ++run) {
            // shift quotes of the run in the first chunk.
            for (int shift = 0; shift <= run; ++shift) {
                const QString row = QStringLiteral("fill,row\n");
                const int before = TextSource::chunkBytes - 3 - shift;
                const QString first = QStringLiteral("fill") + QString(before % row.size(), QLatin1Char('f'));
                QString text = first + row.mid(4) + row.repeated(before / row.size() - 1);
                Rows expected;
                expected.append({first, QStringLiteral("row")});
                for (int r = 1; r < before / row.size(); ++r)
                    expected.append({QStringLiteral("fill"), QStringLiteral("row")});
                QCOMPARE(text.size(), before);
                text += QStringLiteral("\"ab") + QString(run, QLatin1Char('"')) + QStringLiteral(",x\"\n");
                // An even run leaves the value open: the comma and the quote after it follow.
                const QString quotes(run / 2, QLatin1Char('"'));
                expected.append(run % 2 ? QStringList{QStringLiteral("ab") + quotes, QStringLiteral("x\"")}
                                        : QStringList{QStringLiteral("ab") + quotes + QStringLiteral(",x")});
                if (run % 2 == 0)
                    expected.last().append(QString());
                const QString where = QStringLiteral("run %1, shift %2").arg(run).arg(shift);
                QVERIFY2(parse(FromUtf8Bytes, text, true, QLatin1Char(','), false, 0) == expected, qPrintable(where));
                QVERIFY2(parse(FromText, text, true, QLatin1Char(','), false, 0) == expected, qPrintable(where));
            }
        }
    }

    void guess_data()
    {
        QTest::addColumn<QString>("sample");
        QTest::addColumn<QString>("delimiter");
        QTest::newRow("semicolons outnumber commas") << "a;b;c,d\n1;2;3,4\n" << ";";
        QTest::newRow("no candidate gives comma") << "abc def\n" << ",";
        QTest::newRow("tie prefers comma over tab") << "a,b\tc\n" << ",";
        QTest::newRow("tab") << "a\tb\tc\n" << "\t";
        QTest::newRow("unit separator") << QString("a\x1f" "b\x1f" "c") << QString(QChar(0x1F));
    }

    void guess()
    {
        QFETCH(QString, sample);
        QFETCH(QString, delimiter);
        QCOMPARE(QString(DelimitedReader::guessDelimiter(sample).delimiter), delimiter);
    }

    // Trimming, empty rows and the record of values per row, which the ragged-rows warning
    // relies on (ignored rows are not recorded; dropped empty rows are).
    void rowStatistics()
    {
        ReadRows rows(true, false, true);
        const Rows got = parse(FromUtf8Bytes, "skip\n a , b ,c\n\nd,e,f\n", false, QLatin1Char(','), false, 1, true,
                               true, &rows);
        QCOMPARE(got, (Rows{{"a", "b", "c"}, {"d", "e", "f"}}));
        QCOMPARE(rows.emptyRowsIgnored(), qint64(1));
        QCOMPARE(rows.valueCounts().size(), 2);
        QCOMPARE(rows.valueCounts().value(1).rows, qint64(1));
        QCOMPARE(rows.valueCounts().value(1).firstPosition, qint64(1));
        QCOMPARE(rows.valueCounts().value(3).rows, qint64(2));
    }

    // Unicode white space is trimmed and flattened the same way on both paths.
    void cleaning_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("trim");
        QTest::addColumn<bool>("simplify");
        QTest::addColumn<QString>("expected");
        QTest::newRow("trim and simplify") << "\"\ta\nb \"" << true << true << "a b";
        QTest::newRow("simplify alone") << "\"\ta\nb \"" << false << true << " a b ";
        QTest::newRow("no-break space trimmed") << QString::fromUtf8("\xC2\xA0x\xC2\xA0") << true << false << "x";
        QTest::newRow("CR removed by simplify") << "\"a\rb\"" << false << true << "ab";
        QTest::newRow("accents untouched") << QString::fromUtf8(" Amélie ") << true << true
                                           << QString::fromUtf8("Amélie");
    }

    void cleaning()
    {
        QFETCH(QString, text);
        QFETCH(bool, trim);
        QFETCH(bool, simplify);
        QFETCH(QString, expected);
        for (int path = 0; path < 2; ++path) {
            ReadRows rows(trim, simplify, false);
            DelimitedReader::Options options;
            QByteArray bytes = text.toUtf8();
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            std::unique_ptr<TextSource> source(path == 0 ? new TextSource(text)
                                                         : new TextSource(&buffer, nullptr, true));
            DelimitedReader::parseQuoted(*source, options, rows);
            const Rows got = rowsOf(rows);
            QCOMPARE(got.size(), 1);
            QCOMPARE(got.first().first(), expected);
        }
    }

    // Encodings: a UTF-16LE file with a byte-order mark is detected; Latin-1 decodes by name.
    void encodings()
    {
        const QString text = QString::fromUtf8("naïve,café\n");
        QTextCodec *utf16 = QTextCodec::codecForName("UTF-16LE");
        // This codec writes the byte-order mark itself.
        QByteArray bytes = utf16->fromUnicode(text);
        QVERIFY(bytes.startsWith("\xFF\xFE"));
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        TextSource detected(&buffer, nullptr, true);
        QVERIFY(!detected.isBytes());
        ReadRows rows(false, false, false);
        DelimitedReader::parseQuoted(detected, DelimitedReader::Options(), rows);
        QCOMPARE(rowsOf(rows), (Rows{{QString::fromUtf8("naïve"), QString::fromUtf8("café")}}));
        QCOMPARE(detected.totalLength(), qint64(bytes.size() / 2));

        QByteArray latin = QTextCodec::codecForName("ISO-8859-1")->fromUnicode(text);
        QBuffer latinBuffer(&latin);
        latinBuffer.open(QIODevice::ReadOnly);
        TextSource named(&latinBuffer, QTextCodec::codecForName("ISO-8859-1"), false);
        ReadRows latinRows(false, false, false);
        DelimitedReader::parseUnquoted(named, DelimitedReader::Options(), latinRows);
        QCOMPARE(rowsOf(latinRows), (Rows{{QString::fromUtf8("naïve"), QString::fromUtf8("café")}}));
    }

    // A whole text read a piece at a time, with a report between the pieces, is the text read at
    // once: characters of several bytes, bytes that are no character, NULs and line ends fall at
    // the pieces' ends; a text without a line feed, and one in an encoding of its own, too.
    void wholeTextReadInPieces_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("codec");
        QByteArray mixed;
        static const char lineText[] = "id,na\xC3\xAFve,\xE2\x82\xAC,\xF0\x9F\x98\x80,bad\xE2\x82,\xFF\0nul\r\n";
        const QByteArray line(lineText, int(sizeof(lineText)) - 1);
        while (mixed.size() < (40 << 20))
            mixed += line;
        QTest::newRow("UTF-8 over several pieces") << mixed << QByteArray();
        // The last piece fills the room made for the file to its end.
        QTest::newRow("UTF-8 of whole pieces") << QByteArray("abcdefg\n").repeated(2 << 20) << QByteArray();
        QByteArray oneLine(36 << 20, 'a');
        oneLine[(16 << 20) - 1] = '\xC3';
        oneLine[16 << 20] = '\xA9';
        QTest::newRow("UTF-8 of one line") << oneLine << QByteArray();
        QByteArray latin;
        while (latin.size() < (40 << 20))
            latin += QByteArray("caf\xE9,na\xEFve\n");
        QTest::newRow("ISO-8859-1") << latin << QByteArray("ISO-8859-1");
    }

    void wholeTextReadInPieces()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, codec);
        QTextCodec *named = codec.isEmpty() ? nullptr : QTextCodec::codecForName(codec);
        const QString atOnce = named ? named->toUnicode(bytes) : QString::fromUtf8(bytes.constData(), bytes.size());
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        TextSource source(&buffer, named, !named);
        int reports = 0;
        const QString inPieces = source.readAll([&reports]() { ++reports; });
        QCOMPARE(inPieces.size(), atOnce.size());
        QVERIFY(inPieces == atOnce);
        QVERIFY(reports >= 2);
        if (!named) {
            reports = 0;
            QVERIFY(source.readAllUtf8([&reports]() { ++reports; }) == bytes);
            QVERIFY(reports >= 2);
        }
        // A report that throws ends the read there.
        struct Stopped {};
        QVERIFY_EXCEPTION_THROWN(source.readAll([]() { throw Stopped(); }), Stopped);
    }

    // Equal values share one text (one slot); the reader must not hand out texts that differ.
    void interningKeepsValues()
    {
        QString text;
        for (int i = 0; i < 50000; ++i)
            text += QStringLiteral("%1,city%2,%3\n").arg(i).arg(i % 7).arg(i % 2 ? QStringLiteral("Zoë") : QString());
        QByteArray bytes = text.toUtf8();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        TextSource source(&buffer, nullptr, true);
        ReadRows rows(true, true, true);
        DelimitedReader::parseQuoted(source, DelimitedReader::Options(), rows);
        rows.finish();
        Slots cellSlots;
        const Rows got = rowsOf(rows, &cellSlots);
        QCOMPARE(got.size(), 50000);
        for (int i = 0; i < 50000; i += 997) {
            const QStringList &row = got.at(i);
            QCOMPARE(row.at(0), QString::number(i));
            QCOMPARE(row.at(1), QStringLiteral("city%1").arg(i % 7));
            QCOMPARE(row.at(2), i % 2 ? QStringLiteral("Zoë") : QString());
        }
        QCOMPARE(cellSlots.at(7).at(1), cellSlots.at(14).at(1));
    }

    // Values around the length up to which keys are kept beside the table's hash, values that
    // agree in their first bytes and differ later, enough distinct values for the table to grow
    // several times; from UTF-8 bytes and from UTF-16 text (whose keys are twice as long).
    void interningLongAndShortValues_data()
    {
        QTest::addColumn<int>("path");
        QTest::newRow("UTF-8 bytes") << int(FromUtf8Bytes);
        QTest::newRow("UTF-16 text") << int(FromText);
    }

    void interningLongAndShortValues()
    {
        QFETCH(int, path);
        const int distinct = 3000;
        auto valueOf = [](int column, int k) {
            switch (column) {
            case 0:
                return QStringLiteral("%1").arg(k, 15, 10, QLatin1Char('0')); // 15 characters
            case 1:
                return QStringLiteral("%1").arg(k, 16, 10, QLatin1Char('0'));
            case 2:
                return QStringLiteral("%1").arg(k, 17, 10, QLatin1Char('0'));
            case 3:
                return QStringLiteral("same long beginning of forty bytes.%1").arg(k, 5, 10, QLatin1Char('0'));
            default:
                return QStringLiteral("é%1").arg(k % 9);
            }
        };
        QString text;
        Rows expected;
        for (int i = 0; i < 4 * distinct; ++i) {
            const int k = (i * 7919) % distinct;
            QStringList row;
            for (int c = 0; c < 5; ++c)
                row.append(valueOf(c, k));
            text += row.join(QLatin1Char(',')) + QLatin1Char('\n');
            expected.append(row);
        }
        Slots cellSlots;
        const Rows got = parse(Path(path), text, true, QLatin1Char(','), false, 0, false, false, nullptr, &cellSlots);
        QCOMPARE(got, expected);
        // Equal values share one slot, different ones never do.
        for (int c = 0; c < 5; ++c) {
            QHash<QString, quint32> slotOf;
            QSet<quint32> distinctSlots;
            for (int r = 0; r < got.size(); ++r) {
                const quint32 slot = cellSlots.at(r).at(c);
                QCOMPARE(slotOf.value(got.at(r).at(c), slot), slot);
                slotOf.insert(got.at(r).at(c), slot);
                distinctSlots.insert(slot);
            }
            QCOMPARE(slotOf.size(), c == 4 ? 9 : distinct);
            QCOMPARE(distinctSlots.size(), slotOf.size());
        }
    }

    // Tables far wider than tall: every value in its place, and equal values of different
    // columns kept once.
    void wideTables_data()
    {
        QTest::addColumn<int>("path");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        QTest::newRow("50,000 x 3, UTF-8") << int(FromUtf8Bytes) << 50000 << 3;
        QTest::newRow("50,000 x 3, UTF-16") << int(FromText) << 50000 << 3;
        QTest::newRow("one line of 300,000") << int(FromUtf8Bytes) << 300000 << 1;
        QTest::newRow("2,000 x 60") << int(FromUtf8Bytes) << 2000 << 60;
    }

    void wideTables()
    {
        QFETCH(int, path);
        QFETCH(int, columns);
        QFETCH(int, rows);
        QString text;
        Rows expected;
        for (int r = 0; r < rows; ++r) {
            QStringList row;
            row.reserve(columns);
            for (int c = 0; c < columns; ++c)
                row.append(QString::number((r * 31 + c * 7) % 1000));
            text += row.join(QLatin1Char(',')) + QLatin1Char('\n');
            expected.append(row);
        }
        Slots cellSlots;
        const Rows got = parse(Path(path), text, false, QLatin1Char(','), false, 0, false, false, nullptr, &cellSlots);
        QCOMPARE(got, expected);
        QHash<QString, quint32> slotOf;
        for (int r = 0; r < got.size(); ++r) {
            for (int c = 0; c < got.at(r).size(); ++c) {
                const quint32 slot = cellSlots.at(r).at(c);
                QCOMPARE(slotOf.value(got.at(r).at(c), slot), slot);
                slotOf.insert(got.at(r).at(c), slot);
            }
        }
        QCOMPARE(slotOf.size(), 1000);
    }

    // Many columns of values that never repeat fill the shared table, and the columns are given
    // up early; a column that repeats keeps sharing, and every value stays exact.
    void uniqueColumnsBesideRepeatingOnes()
    {
        const int columns = 300;
        const int rowCount = 1500;
        QString text;
        Rows expected;
        for (int r = 0; r < rowCount; ++r) {
            QStringList row{QStringLiteral("city%1").arg(r % 10)};
            for (int c = 1; c < columns; ++c)
                row.append(QStringLiteral("r%1c%2").arg(r).arg(c));
            text += row.join(QLatin1Char(',')) + QLatin1Char('\n');
            expected.append(row);
        }
        Slots cellSlots;
        const Rows got = parse(FromUtf8Bytes, text, true, QLatin1Char(','), false, 0, false, false, nullptr, &cellSlots);
        QCOMPARE(got, expected);
        QCOMPARE(cellSlots.at(rowCount - 1).at(0), cellSlots.at(rowCount - 11).at(0));
    }

    // An id column is given up after its first thousands of values and its texts leave the
    // shared table, among them texts another column shares ("1" to "49" below): that column
    // keeps its values and goes on sharing them, short and long alike.
    void givenUpColumnLeavesTheTable_data()
    {
        QTest::addColumn<int>("path");
        QTest::newRow("UTF-8 bytes") << int(FromUtf8Bytes);
        QTest::newRow("UTF-16 text") << int(FromText);
    }

    void givenUpColumnLeavesTheTable()
    {
        QFETCH(int, path);
        const int rowCount = 40000;
        QString text;
        Rows expected;
        for (int i = 1; i <= rowCount; ++i) {
            const QStringList row{QString::number(i), QString::number(i % 50),
                                  QStringLiteral("a value longer than any short key %1").arg(i % 300)};
            text += row.join(QLatin1Char(',')) + QLatin1Char('\n');
            expected.append(row);
        }
        Slots cellSlots;
        const Rows got = parse(Path(path), text, false, QLatin1Char(','), false, 0, false, false, nullptr, &cellSlots);
        QCOMPARE(got, expected);
        for (int c = 1; c < 3; ++c) {
            const int period = c == 1 ? 50 : 300;
            QCOMPARE(cellSlots.at(rowCount - 1).at(c), cellSlots.at(rowCount - 1 - period).at(c));
            QCOMPARE(cellSlots.at(rowCount - 1).at(c), cellSlots.at(rowCount - 1 - 4 * period).at(c));
        }
    }

    // Amounts of 40,000 possible values: most of the first tens of thousands are new, yet the
    // column goes on sharing its texts, while the id column beside it is given up.
    void slowlyRepeatingColumnKeepsSharing()
    {
        const int rowCount = 300000;
        QByteArray bytes;
        Rows expected;
        QRandomGenerator random(5);
        for (int i = 0; i < rowCount; ++i) {
            const QStringList row{QString::number(i), QStringLiteral("$%1").arg(random.bounded(40000))};
            bytes += row.join(QLatin1Char(',')).toLatin1() + '\n';
            expected.append(row);
        }
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        TextSource source(&buffer, nullptr, true);
        ReadRows rows(false, false, false);
        DelimitedReader::parseUnquoted(source, DelimitedReader::Options(), rows);
        rows.finish();
        Slots cellSlots;
        const Rows got = rowsOf(rows, &cellSlots);
        QCOMPARE(got, expected);
        // Equal amounts late in the text share one slot.
        QHash<QString, quint32> slotOf;
        for (int r = rowCount - 20000; r < rowCount; ++r) {
            const quint32 slot = cellSlots.at(r).at(1);
            QCOMPARE(slotOf.value(got.at(r).at(1), slot), slot);
            slotOf.insert(got.at(r).at(1), slot);
        }
    }

    // Long values not seen before cost the read's table of texts a slot each, not a copy of
    // their bytes beside their text: until the column is given up, the read holds little more
    // than the texts themselves. Equal long values still share one text.
    void longNewValuesHeldOnce()
    {
        const int rowCount = 10000; // fewer than a column is looked up before it is given up
        const int length = 300;
        std::vector<QByteArray> values;
        values.reserve(rowCount);
        for (int r = 0; r < rowCount; ++r)
            values.push_back(QStringLiteral("%1 ").arg(r % 9000, 5, 10, QLatin1Char('0')).repeated(length / 6).toLatin1());
        ReadRows rows(false, false, false);
        const qint64 before = heapBytesInUse();
        for (const QByteArray &value : values) {
            rows.addValue(value.constData(), value.size());
            rows.endRow();
        }
        const qint64 held = heapBytesInUse() - before;
        rows.finish();
        Slots cellSlots;
        const Rows got = rowsOf(rows, &cellSlots);
        QCOMPARE(got.size(), rowCount);
        for (int r = 0; r < rowCount; r += 97)
            QCOMPARE(got.at(r).at(0), QString::fromLatin1(values[size_t(r)]));
        QCOMPARE(cellSlots.at(9001).at(0), cellSlots.at(1).at(0));
        // A text takes two bytes a character and a header; a row a list of one cell.
        const qint64 perRow = held / rowCount;
        QVERIFY2(perRow < 2 * length + 150, qPrintable(QStringLiteral("%1 bytes a row").arg(perRow)));
    }

    // The size the start of a text promises is asked before anything is kept; a refusal reads
    // nothing. Quoted delimiters and line ends are not counted by the quoted parser.
    void sizeRefusal_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("quoted");
        QTest::addColumn<qint64>("rows");
        QTest::addColumn<qint64>("values");
        QTest::newRow("plain") << "a,b,c\nd,e,f\n" << false << qint64(2) << qint64(6);
        QTest::newRow("quoted line end and comma") << "\"x,\ny\",z\n1,2\n" << true << qint64(2) << qint64(4);
        QTest::newRow("quotes kept as text") << "\"x,\ny\",z\n" << false << qint64(2) << qint64(4);
        QTest::newRow("one line without end") << "1,2,3,4" << false << qint64(1) << qint64(4);
    }

    void sizeRefusal()
    {
        QFETCH(QString, text);
        QFETCH(bool, quoted);
        QFETCH(qint64, rows);
        QFETCH(qint64, values);
        for (const bool accept : {false, true}) {
            QByteArray bytes = text.toUtf8();
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            TextSource source(&buffer, nullptr, true);
            DelimitedReader::Options options;
            qint64 askedRows = -1;
            qint64 askedValues = -1;
            int asked = 0;
            options.sizeAccepted = [&](qint64 r, qint64 v) {
                ++asked;
                askedRows = r;
                askedValues = v;
                return accept;
            };
            ReadRows read(false, false, false);
            const bool done = quoted ? DelimitedReader::parseQuoted(source, options, read)
                                     : DelimitedReader::parseUnquoted(source, options, read);
            read.finish();
            QCOMPARE(done, accept);
            QCOMPARE(asked, 1);
            QCOMPARE(askedRows, rows);
            QCOMPARE(askedValues, values);
            QCOMPARE(read.takeCompactRows().isEmpty(), !accept);
        }
    }
    // A large text is parsed in blocks on several threads; the outcome must be that of one
    // parse from start to end, wherever the block borders fall.
    void parallelReadMatchesOneThread_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("quoted");
        QTest::addColumn<bool>("trim");
        QTest::addColumn<bool>("simplify");
        QTest::addColumn<bool>("ignoreEmpty");
        QTest::addColumn<bool>("ignoreRepeated");
        QTest::addColumn<int>("blockBytes");
        const QByteArray mixed = mixedText(3000, 7);
        QTest::newRow("quoted") << mixed << true << false << false << false << false << 256;
        QTest::newRow("quoted, cleaned, empty rows dropped") << mixed << true << true << true << true << false << 97;
        QTest::newRow("unquoted, repeated delimiters") << mixed << false << false << false << false << true << 256;
        QTest::newRow("unquoted, cleaned") << mixed << false << true << false << true << false << 1000;
        QByteArray noFinalLineEnd = mixed;
        noFinalLineEnd.chop(1);
        if (noFinalLineEnd.endsWith('\r'))
            noFinalLineEnd.chop(1);
        QTest::newRow("last row without a line end") << noFinalLineEnd << true << false << false << false << false << 300;
        // A quoted value longer than many blocks.
        QByteArray longValue = mixed.left(5000);
        longValue += "\"" + QByteArray(20000, 'v') + "\n\",end\n" + mixed.mid(5000, 5000);
        QTest::newRow("row far longer than a block") << longValue << true << false << false << false << false << 128;
        // Enough rows per thread for a column of new values (ids) to be given up and for the
        // slowly repeating one to be shared across threads.
        QByteArray tall;
        for (int r = 0; r < 120000; ++r)
            tall += QByteArray::number(r) + ',' + QByteArray::number(r % 9973) + ",c" + QByteArray::number(r % 7) + '\n';
        QTest::newRow("tall") << tall << false << false << false << false << false << 16384;
        // Parts of tens of thousands of rows: the values put off for the table shared by the
        // threads are looked up in several batches while the part is parsed, empty rows dropped
        // between them.
        QByteArray tallWithGaps;
        for (int r = 0; r < 200000; ++r)
            tallWithGaps += r % 37 ? " i" + QByteArray::number(r) + ",v" + QByteArray::number(r % 9973) + '\n' : "\n";
        QTest::newRow("tall, parts of many rows, cleaned")
            << tallWithGaps << false << true << false << true << false << (1 << 19);
        // Numbers and dates that are read as shared texts, beside look-alikes that are not, with
        // and without spaces around them.
        QByteArray numbersAndDates;
        for (int r = 0; r < 20000; ++r) {
            numbersAndDates += QByteArray::number(r * 97 % 1000003) + ",0" + QByteArray::number(r % 50) + ','
                               + QByteArray::number(1890 + r % 230) + "-0" + QByteArray::number(1 + r % 9) + "-"
                               + QByteArray::number(10 + r % 22) + ", " + QByteArray::number(r % 300) + " ,-"
                               + QByteArray::number(r % 40) + '\n';
        }
        QTest::newRow("numbers and dates") << numbersAndDates << false << false << false << false << false << 4096;
        QTest::newRow("numbers and dates, cleaned")
            << numbersAndDates << true << true << false << false << false << 4096;
        // More than one chunk of the source: later blocks are read into buffers of their own,
        // and CR LF pairs fall across reads.
        QByteArray large;
        for (quint32 seed = 1; large.size() <= 3 * TextSource::chunkBytes / 2; ++seed)
            large += mixedText(3000, seed);
        QTest::newRow("larger than a chunk") << large << true << false << false << false << false << 4093;
        // Blocks of the usual size, and a row of several blocks: the buffer it is read into grows.
        QByteArray longRows = large + large;
        longRows += "\"" + QByteArray(3 << 20, 'w') + "\",end\n" + large;
        QTest::newRow("row of several blocks") << longRows << true << false << false << false << false << (1 << 20);
        // Rows of many blocks whose first quote, CR LF pairs and doubled quotes fall anywhere
        // among the blocks that their ends are looked for in.
        QByteArray manyBlocks = mixed.left(3000);
        for (int r = 0; r < 6; ++r) {
            manyBlocks += "x" + QByteArray(1000 + 333 * r, 'a') + "\"" + QByteArray("ab\r\n\"\",").repeated(300 + 97 * r)
                          + "\"\r\nplain," + QByteArray(1500 * r, 'p') + "\r\n";
            manyBlocks += QByteArray(2000, 'u') + "\r" + QByteArray(1000, 'u') + "\n";
        }
        manyBlocks += mixed.mid(3000, 3000);
        QTest::newRow("rows of many blocks, quoted") << manyBlocks << true << false << false << false << false << 256;
        QTest::newRow("rows of many blocks, unquoted") << manyBlocks << false << false << false << false << false << 256;
        // Runs of quotes of every length, even ones followed by a line end or a delimiter inside
        // the value, odd ones closing it, falling anywhere among the blocks.
        QByteArray quoteRuns;
        for (int r = 0; r < 3000; ++r) {
            quoteRuns += "\"" + QByteArray(2 * (r % 5), '"') + (r % 3 ? "\n," : ",\r\n") + QByteArray(2 * (r % 4) + 1, '"')
                         + ",z" + QByteArray::number(r) + "\n";
        }
        QTest::newRow("runs of quotes") << quoteRuns << true << false << false << false << false << 61;
        // The table's list and each block's are made as large as the rows of the text's first piece
        // promise: later rows far shorter than those (more rows than promised) or far longer
        // (fewer), empty rows among them.
        QByteArray longThenShort;
        for (int r = 0; longThenShort.size() < TextSource::chunkBytes + 100000; ++r)
            longThenShort += QByteArray::number(r) + ',' + QByteArray(1500 + r % 700, 'l') + (r % 5 ? "\n" : "\n\n");
        for (int r = 0; r < 150000; ++r)
            longThenShort += QByteArray::number(r % 5000) + (r % 11 ? ",s\n" : "\r\n");
        QTest::newRow("rows far shorter than the first piece's")
            << longThenShort << true << false << false << true << false << 4096;
        QByteArray shortThenLong;
        for (int r = 0; shortThenLong.size() < TextSource::chunkBytes + 1000; ++r)
            shortThenLong += QByteArray::number(r) + (r % 9 ? ",s\n" : "\n\n");
        for (int r = 0; r < 800; ++r)
            shortThenLong += "\"" + QByteArray(2000 + r, 'q') + "\n\"," + QByteArray::number(r) + '\n';
        QTest::newRow("rows far longer than the first piece's")
            << shortThenLong << true << false << false << true << false << 8192;
    }

    // A read in blocks holds its rows' lists at about their size: the table's list is made as
    // large as the first piece of the text promises rather than grown by doublings (a list
    // twice the size needed, and in the allocator of a run a copy at each step), and the blocks'
    // lists the same. The heap is weighed at every block merged into the table; the numbers
    // below a million are shared texts, so what remains is the rows and their lists.
    void rowListsHeldAtTheirSize()
    {
        // Just past a power of two of rows: a list grown by doublings has room for twice as many.
        const int rowCount = (1 << 17) + 3000;
        QByteArray text;
        for (int r = 0; r < rowCount; ++r)
            text += QByteArray::number(r) + ",x\n";
        ReadRows rows(false, false, false);
        const qint64 peak = peakHeapReadingInBlocks(text, rows);
        const Rows got = rowsOf(rows);
        QCOMPARE(got.size(), rowCount);
        for (int r = 0; r < rowCount; r += 997)
            QCOMPARE(got.at(r), QStringList({QString::number(r), QStringLiteral("x")}));
        // A row's list of two cells takes 48 bytes, its place in the table's list 8 and a little
        // more (59 in all here); grown by doublings that place took 16 (66 in all).
        const qint64 perRow = peak / rowCount;
        QVERIFY2(perRow < 63, qPrintable(QStringLiteral("%1 bytes a row").arg(perRow)));
    }

    // The table of texts the blocks share takes room in proportion to the text: a column of new
    // values reached every one of its 64 shards before it was given up, and each shard took 4,096
    // cellSlots of 32 bytes for its first text, 8 MiB beside a table of a few. The heap is weighed at
    // every block merged; the cells are new texts of their own.
    void sharedTextsHeldInProportion()
    {
        const int rowCount = 40000;
        QByteArray text;
        for (int r = 0; r < rowCount; ++r)
            text += "w" + QByteArray::number(r) + ",x\n";
        ReadRows rows(false, false, false);
        const qint64 peak = peakHeapReadingInBlocks(text, rows);
        const Rows got = rowsOf(rows);
        QCOMPARE(got.size(), rowCount);
        for (int r = 0; r < rowCount; r += 997)
            QCOMPARE(got.at(r), QStringList({QStringLiteral("w%1").arg(r), QStringLiteral("x")}));
        // A row's list of two cells, its place in the table's list, its new text and the tables
        // of texts: 167 bytes a row, 323 with every shard at its full size.
        const qint64 perRow = peak / rowCount;
        QVERIFY2(perRow < 240, qPrintable(QStringLiteral("%1 bytes a row").arg(perRow)));
    }

    // A read whose table is not a large one keeps the text in flight in small pages, each block's
    // going back as soon as it is parsed: in huge pages a block's pages went back only once the
    // other block sharing its huge page was parsed too, and a text of short records held six of
    // its ten megabytes beside the finished table. Pages given back leave exactly the others.
    void textInFlightOfSmallReadsInSmallPages()
    {
        QByteArray text;
        for (int r = 0; r < 30000; ++r)
            text += QByteArray::number(r) + ",x\n";
        const qint64 advisedBefore = AdvisedMemory::hugePageBytesAdvised();
        const qint64 cutBefore = DelimitedReader::blockCutBytesScanned();
        const Rows blocks = readUnquoted(text, 16384);
        QVERIFY(DelimitedReader::blockCutBytesScanned() > cutBefore); // read in blocks
        QCOMPARE(AdvisedMemory::hugePageBytesAdvised(), advisedBefore);
        QCOMPARE(blocks, readUnquoted(text, 0));

#ifdef __linux__
        const size_t page = size_t(sysconf(_SC_PAGESIZE));
        AdvisedMemory memory(64 * page, false);
        QVERIFY(memory.data());
        QCOMPARE(AdvisedMemory::hugePageBytesAdvised(), advisedBefore);
        std::memset(memory.data(), 1, memory.size());
        auto residentPages = [&]() {
            std::vector<unsigned char> flags(memory.size() / page);
            if (mincore(memory.data(), memory.size(), flags.data()) != 0)
                return -1;
            return int(std::count_if(flags.begin(), flags.end(), [](unsigned char f) { return (f & 1) != 0; }));
        };
        const int before = residentPages();
        QCOMPARE(before, int(memory.size() / page));
        // Bytes 100 into page 3 to the end of page 20: pages 4 to 20 are whole, 3 is not.
        memory.giveBack(memory.data() + 3 * page + 100, 18 * page - 100);
        QCOMPARE(residentPages(), before - 17);
#endif
    }

    // Where blocks end is looked for once per byte, however many blocks a row runs over: the
    // whole row was once scanned again for every block added to it (for a row of 15 blocks,
    // nine times its length).
    void longRowsScannedOnce_data()
    {
        QTest::addColumn<bool>("quoted");
        QTest::newRow("quoted") << true;
        QTest::newRow("unquoted") << false;
    }
    void longRowsScannedOnce()
    {
        QFETCH(bool, quoted);
        const int blockBytes = 1024;
        // Past the first piece read from the source, the text comes a block at a time.
        QByteArray text;
        while (text.size() < TextSource::chunkBytes)
            text += "short,row\n";
        for (int r = 0; r < 40; ++r)
            text += "\"" + QByteArray("value, \"\"quoted\"\" ").repeated(15 * blockBytes / 21) + "\",end\n";
        const qint64 before = DelimitedReader::blockCutBytesScanned();
        QString blocks;
        {
            const ReadInBlocks inBlocks(blockBytes, 3);
            blocks = readOutcome(text, quoted, false, false, false, false);
        }
        const qint64 scanned = DelimitedReader::blockCutBytesScanned() - before;
        QVERIFY2(scanned < 3 * text.size(), qPrintable(QStringLiteral("%1 bytes scanned for a text of %2")
                                                               .arg(scanned)
                                                               .arg(text.size())));
        const ReadInBlocks noBlocks(0, 1);
        QVERIFY(blocks == readOutcome(text, quoted, false, false, false, false));
    }
    // A text whose first piece does not hold two whole rows is read on one thread (no block is
    // ever cut), with the same outcome; a text of short rows is read in blocks.
    void longFirstRowReadOnOneThread_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("quoted");
        QTest::addColumn<bool>("inBlocks");
        const QByteArray rows = QByteArray("x,y\n").repeated(200000);
        QTest::newRow("one huge value, then rows") << QByteArray(2 << 20, 'v') + "\n" + rows << false << false;
        QTest::newRow("unclosed quote") << "a,b\n\"" + QByteArray("x,\n").repeated(700000) << true << false;
        QTest::newRow("huge quoted value, then rows")
            << "a,b\n\"" + QByteArray("q\"\"\n").repeated(1 << 18) + "\"\n" + rows << true << false;
        QTest::newRow("two rows, then a huge one")
            << "a,b\nc,d\n" + QByteArray(2 << 20, 'v') + "\n" + rows << true << true;
        QTest::newRow("short rows") << rows.repeated(3) << true << true;
    }

    void longFirstRowReadOnOneThread()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, quoted);
        QFETCH(bool, inBlocks);
        const qint64 before = DelimitedReader::blockCutBytesScanned();
        QString read;
        {
            const ReadInBlocks blocks(1 << 18, 3);
            read = readOutcome(text, quoted, false, false, false, false);
        }
        QCOMPARE(DelimitedReader::blockCutBytesScanned() > before, inBlocks);
        const ReadInBlocks noBlocks(0, 1);
        QVERIFY(read == readOutcome(text, quoted, false, false, false, false));
    }

    // Values of several chunks read on one thread, whole: plain, quoted with doubled quotes and
    // line ends, and a long value that ends just past a chunk's end, with rows after each.
    void longValuesAcrossChunks_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("quoted");
        QTest::addColumn<QString>("expected");
        const QByteArray plain = QByteArray("abc ").repeated(700000);
        QTest::newRow("plain") << "h\n" + plain + "\nx\n" << false << "h\n" + QString::fromLatin1(plain) + "\nx\n";
        const QByteArray quotedBody = QByteArray("q\"\"\n,").repeated(500000);
        QString unquotedBody = QString::fromLatin1(quotedBody);
        unquotedBody.replace(QStringLiteral("\"\""), QStringLiteral("\""));
        QTest::newRow("quoted") << "h,i\n\"" + quotedBody + "\",z\nx,y\n" << true
                                << "h\x1fi\n" + unquotedBody + "\x1fz\nx\x1fy\n";
        const QByteArray justPast = QByteArray(TextSource::chunkBytes + 5, 'v');
        QTest::newRow("just past a chunk") << justPast + ",w\nx,y\n" << false
                                           << QString::fromLatin1(justPast) + "\x1fw\nx\x1fy\n";
    }

    void longValuesAcrossChunks()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, quoted);
        QFETCH(QString, expected);
        const ReadInBlocks noBlocks(0, 1);
        const QString read = readOutcome(text, quoted, false, false, false, false);
        QVERIFY(read.endsWith(expected));
    }

    // Rows handed to a sink come in a store of their part's own, which goes with them; a thread
    // finds the values it met lately in the part it reads, never in one before. In small blocks
    // on three threads (quoted values across their borders, values that repeat and new ones,
    // ragged and empty rows), the rows the sink takes and the one the read keeps are those of a
    // read that keeps every row.
    void rowsHandedToASink_data()
    {
        QTest::addColumn<int>("blockBytes"); // 0: on one thread
        QTest::newRow("on one thread") << 0;
        QTest::newRow("in blocks") << 256;
        QTest::newRow("in larger blocks") << 4096;
    }

    void rowsHandedToASink()
    {
        QFETCH(int, blockBytes);
        const QByteArray text = mixedText(3000, 17);
        ReadSetup setup;
        setup.trim = true;
        setup.ignoreEmpty = true;
        Rows expected;
        int width = 0;
        {
            const ReadInBlocks noBlocks(0, 1);
            ReadRows whole(setup.trim, false, setup.ignoreEmpty);
            QByteArray copy = text;
            QBuffer buffer(&copy);
            buffer.open(QIODevice::ReadOnly);
            TextSource source(&buffer, nullptr, true);
            DelimitedReader::parseQuoted(source, DelimitedReader::Options(), whole);
            whole.finish();
            width = whole.columnCount();
            expected = rowsOf(whole);
        }
        TextsSink sink;
        ReadRows rows(setup.trim, false, setup.ignoreEmpty);
        rows.setSink(&sink);
        {
            const ReadInBlocks inBlocks(blockBytes, blockBytes ? 3 : 1);
            QByteArray copy = text;
            QBuffer buffer(&copy);
            buffer.open(QIODevice::ReadOnly);
            TextSource source(&buffer, nullptr, true);
            DelimitedReader::parseQuoted(source, DelimitedReader::Options(), rows);
        }
        rows.handRestToSink();
        rows.finish();
        QCOMPARE(rows.columnCount(), width);
        Rows got = rowsOf(rows);
        QCOMPARE(got.size(), 1);
        got.append(sink.taken);
        for (QStringList &row : got) {
            while (row.size() < width)
                row.append(QString());
        }
        QCOMPARE(got.size(), expected.size());
        for (int r = 0; r < got.size(); ++r) {
            if (got.at(r) != expected.at(r))
                QFAIL(qPrintable(QStringLiteral("row %1: %2 rather than %3")
                                     .arg(r)
                                     .arg(got.at(r).join(QLatin1Char('|')), expected.at(r).join(QLatin1Char('|')))));
        }
    }

    void parallelReadMatchesOneThread()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, quoted);
        QFETCH(bool, trim);
        QFETCH(bool, simplify);
        QFETCH(bool, ignoreEmpty);
        QFETCH(bool, ignoreRepeated);
        QFETCH(int, blockBytes);
        QString oneThread;
        {
            const ReadInBlocks noBlocks(0, 1);
            oneThread = readOutcome(text, quoted, trim, simplify, ignoreEmpty, ignoreRepeated);
        }
        QString blocks;
        {
            const ReadInBlocks inBlocks(blockBytes, 3);
            blocks = readOutcome(text, quoted, trim, simplify, ignoreEmpty, ignoreRepeated);
        }
        QCOMPARE(blocks.size(), oneThread.size());
        QVERIFY(blocks == oneThread);
    }
    // A read in blocks on three threads gives exactly the cells, rows, order and counts of a read
    // on one thread where every column is read and no row tested (in blocks each part keeps its
    // own first row whole and judges its columns and test by it), with enough rows for columns to
    // stop interning and for threads to meet on one column's texts: quotes, empty rows dropped,
    // ragged rows padded, cleaned values, columns not read, rows left out by a test, room asked
    // for, UTF-16 text.
    void readInBlocksMatchesOneThread_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("setting");
        QTest::addColumn<int>("blockBytes");
        const QByteArray mixed = mixedText(3000, 11);
        QByteArray tall;
        for (int r = 0; r < 60000; ++r) {
            tall += QByteArray::number(r) + ",v" + QByteArray::number(r % 9973) + ", c" + QByteArray::number(r % 7)
                    + (r % 13 ? ",beta," : ",alpha,") + QByteArray::number(r % 300 - 150) + ",-0"
                    + (r % 11 ? "\n" : ",\xc3\xa9t\xc3\xa9 " + QByteArray::number(r % 50) + "\n\n");
        }
        tall += "\"" + QByteArray(70000, 'L') + "\",\"" + QByteArray(40, 'x') + "\"\n";
        const struct
        {
            const char *name;
            int setting;
        } settings[] = {{"as read", 0},       {"cleaned, empty rows dropped", 1}, {"columns not read", 2},
                        {"prefiltered", 3},   {"room asked for", 4},             {"unquoted", 5},
                        {"UTF-16 text", 6}};
        for (const auto &setting : settings) {
            QTest::newRow(qPrintable(QStringLiteral("mixed, %1").arg(QLatin1String(setting.name))))
                << mixed << setting.setting << 256;
            QTest::newRow(qPrintable(QStringLiteral("tall, %1").arg(QLatin1String(setting.name))))
                << tall << setting.setting << 16384;
        }
    }

    void readInBlocksMatchesOneThread()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, setting);
        QFETCH(int, blockBytes);
        ReadSetup setup;
        switch (setting) {
        case 1:
            setup.trim = true;
            setup.simplify = true;
            setup.ignoreEmpty = true;
            break;
        case 2:
            setup.readColumns = {0, 1, 0, 1};
            setup.allBelowWidth = 2;
            setup.ignoreEmpty = true;
            break;
        case 3:
            setup.prefiltered = true;
            setup.trim = true;
            setup.ignoreEmpty = true;
            break;
        case 4:
            setup.rowRoom = 3;
            break;
        case 5:
            setup.quoted = false;
            setup.trim = true;
            break;
        case 6:
            setup.fromText = true;
            setup.trim = true;
            setup.simplify = true;
            break;
        default:
            break;
        }
        QString oneThread;
        {
            const ReadInBlocks noBlocks(0, 1);
            oneThread = readOutcomeIn(text, setup);
        }
        QVERIFY(!oneThread.contains(QStringLiteral("short of room")));
        QString inBlocks;
        {
            const ReadInBlocks blocks(blockBytes, 3);
            inBlocks = readOutcomeIn(text, setup);
        }
        QVERIFY(!inBlocks.contains(QStringLiteral("short of room")));
        if (setup.readColumns.empty() && !setup.prefiltered) {
            QCOMPARE(inBlocks.size(), oneThread.size());
            QVERIFY(inBlocks == oneThread);
        } else {
            // The width and the rows recorded at least are those of one thread.
            QCOMPARE(inBlocks.section(QLatin1Char(','), 0, 1), oneThread.section(QLatin1Char(','), 0, 1));
        }
    }

    // Values that never repeat, of every length, with characters of several bytes, bytes that are
    // no UTF-8 and values longer than any looked up, some crossing the blocks of the read: each
    // cell reads as the conversion of its own bytes, looked up at first and made directly once
    // its column is given up.
    // A value read from UTF-8 bytes takes the one slot form its text has (a number or a short
    // text in the slot, or a reference), as a text written into a table does: read on one thread
    // and in blocks whose store is the part's own, amid other values of its column.
    void valuesReadTakeTheFormOfTheirText_data()
    {
        addSlotFormRows();
    }
    void valuesReadTakeTheFormOfTheirText()
    {
        QFETCH(QString, text);
        QFETCH(Form, form);
        // Texts a file of UTF-8 cannot hold as one value.
        if (text.contains(QChar(0)) || text.contains(QChar(0xd800)))
            QSKIP("not a value of a UTF-8 file");
        QByteArray bytes;
        const int rowCount = 3000;
        for (int r = 0; r < rowCount; ++r)
            bytes += "left," + (r % 300 == 0 ? text.toUtf8() : QByteArray::number(r) + "x") + ",-42\n";
        for (int blockBytes : {0, 4096}) {
            Slots cellSlots;
            const Rows read = readUnquoted(bytes, blockBytes, &cellSlots);
            QCOMPARE(read.size(), rowCount);
            for (int r = 0; r < rowCount; r += 300) {
                QCOMPARE(read.at(r).at(1), text);
                QCOMPARE(formOf(cellSlots.at(r).at(1)), form);
            }
            QCOMPARE(formOf(cellSlots.at(0).at(2)), Number);
        }
    }

    void newValuesReadExactly_data()
    {
        QTest::addColumn<int>("blockBytes"); // 0: on one thread
        QTest::newRow("on one thread") << 0;
        QTest::newRow("in small blocks") << 4096;
        QTest::newRow("in blocks shorter than the longest values") << (1 << 16);
    }

    void newValuesReadExactly()
    {
        QFETCH(int, blockBytes);
        const QList<QByteArray> pieces = {"", "\xc3\xa9", "\xe6\x97\xa5\xe6\x9c\xac", "\xf0\x9f\x98\x80", "\xff",
                                          "\xe2\x82", "\x80\x80", "\xc0\xaf"};
        const int rowCount = 40000;
        QByteArray text;
        QList<QList<QByteArray>> cells;
        for (int r = 0; r < rowCount; ++r) {
            const QByteArray piece = pieces.at(r % pieces.size());
            const QByteArray run = QByteArray("abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJ").left(r % 45);
            QList<QByteArray> row = {run + QByteArray::number(r) + piece, piece + QByteArray::number(r % 13),
                                     r % 4001 == 7 ? QByteArray(70000 + r, 'x') + piece + QByteArray::number(r)
                                                   : piece + run + piece + QByteArray::number(r)};
            for (int c = 0; c < row.size(); ++c)
                text += (c ? "," : "") + row.at(c);
            text += '\n';
            cells.append(row);
        }
        Rows read = readUnquoted(text, blockBytes);
        QCOMPARE(read.size(), rowCount);
        for (int r = 0; r < rowCount; ++r) {
            for (int c = 0; c < 3; ++c) {
                const QString expected = QString::fromUtf8(cells.at(r).at(c));
                if (read.at(r).at(c) != expected)
                    QFAIL(qPrintable(QStringLiteral("row %1, column %2 differs").arg(r).arg(c)));
            }
        }
    }

    // Columns that repeat a few values, read long enough for a column's short values to be
    // looked up apart from its table: every cell holds its own value, and equal cells of a column
    // share one text (on one thread) or a few (one per thread at most, beside the read's own),
    // whatever the value's length or bytes. Beside them a column of new values is given up, which
    // empties the tables while the others are read.
    void repeatedValuesStayShared_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<int>("blockBytes"); // 0: on one thread
        const QStringList lengths = {QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("abc"),
                                     QStringLiteral("abcd"), QStringLiteral("abcdefg"), QStringLiteral("abcdefgh"),
                                     QStringLiteral("abcdefghijklmnop"), QStringLiteral("abcdefghijklmnopq")};
        // Values that agree in their first and last bytes and differ only inside.
        const QStringList inside = {QStringLiteral("a1b"), QStringLiteral("a2b"), QStringLiteral("ab1cd"),
                                    QStringLiteral("ab2cd"), QStringLiteral("abcdXefgh"), QStringLiteral("abcdYefgh"),
                                    QStringLiteral("abcdefghXbcdefgh"), QStringLiteral("abcdefghYbcdefgh")};
        const QStringList mixed = {QString(), QStringLiteral("x"), QString::fromUtf8("é"), QString::fromUtf8("Zoë"),
                                   QString::fromUtf8("日本語の名前"), QString::fromUtf8("😀😀😀😀"),
                                   QStringLiteral("a value too long to be one of the short ones")};
        // Long values of the same length that differ inside, ASCII or not, and around the length
        // from which a key is compared with its text.
        const QString side = QStringLiteral("0123456789").repeated(4);
        const QStringList longOnes = {side + "X" + side, side + "Y" + side, side + QString::fromUtf8("é") + side,
                                      side + QString::fromUtf8("ê") + side, side.left(31), side.left(32),
                                      side.left(31) + "!", side.left(33)};
        for (int blockBytes : {0, 4096}) {
            const QByteArray how = blockBytes ? " in blocks" : " on one thread";
            QTest::newRow("long, differing inside" + how) << longOnes << blockBytes;
            QTest::newRow("lengths" + how) << lengths << blockBytes;
            QTest::newRow("differing inside" + how) << inside << blockBytes;
            QTest::newRow("empty, non-ASCII and long" + how) << mixed << blockBytes;
        }
    }

    void repeatedValuesStayShared()
    {
        QFETCH(QStringList, values);
        QFETCH(int, blockBytes);
        const int rowCount = 30000;
        const int k = values.size();
        QByteArray text;
        Rows expected;
        for (int r = 0; r < rowCount; ++r) {
            const QStringList row = {values.at(r % k), values.at((r / 3 + 1) % k), QStringLiteral("id%1").arg(r)};
            text += row.join(QLatin1Char(',')).toUtf8() + '\n';
            expected.append(row);
        }
        Slots cellSlots;
        const Rows read = readUnquoted(text, blockBytes, &cellSlots);
        QCOMPARE(read, expected);
        const int mostTexts = blockBytes ? 5 : 1;
        for (int c = 0; c < 2; ++c) {
            QHash<QString, QSet<quint32>> slotsOf;
            for (int r = 0; r < read.size(); ++r)
                slotsOf[read.at(r).at(c)].insert(cellSlots.at(r).at(c));
            for (auto it = slotsOf.cbegin(); it != slotsOf.cend(); ++it)
                QVERIFY2(it->size() <= mostTexts, qPrintable(QStringLiteral("column %1, \"%2\": %3 cellSlots")
                                                                 .arg(c).arg(it.key()).arg(it->size())));
        }
    }

    // The memory limit stops a read from the progress report: the parse ends at once, with
    // every block thread waited for.
    void parallelReadStopsWithoutThreadsLeft()
    {
        const auto threadsNow = []() { return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(); };
        const int before = threadsNow();
        const QByteArray text = mixedText(20000, 3);
        ReadRows rows(false, false, false);
        const ReadInBlocks inBlocks(512, 0);
        QByteArray copy = text;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        TextSource source(&buffer, nullptr, true);
        int reports = 0;
        bool stopped = false;
        try {
            DelimitedReader::parseQuoted(source, DelimitedReader::Options(), rows, [&](qint64, qint64) {
                if (++reports == 3)
                    throw std::runtime_error("Maximum memory exceeded");
            });
        } catch (const std::runtime_error &) {
            stopped = true;
        }
        QVERIFY(stopped);
        QCOMPARE(reports, 3);
        QVERIFY(rows.takeCompactRows().size() < 20000);
        if (QFileInfo::exists(QStringLiteral("/proc/self/task")))
            QCOMPARE(threadsNow(), before);
    }

    // A text that ends inside a quoted value is read as before (the value takes the rest), and
    // the parse tells once the line where that value's quote opened: on one thread from text or
    // bytes, and read in blocks, where the open row runs to the end.
    void openQuoteAtTheEnd_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("line"); // 0: none told
        QTest::addColumn<Rows>("rows");
        QTest::newRow("LF") << "a,b\n1,\"open\n2,x\n3,y\n" << 2 << Rows{{"a", "b"}, {"1", "open\n2,x\n3,y\n"}};
        QTest::newRow("CR LF") << "a,b\r\n1,\"open\r\n2,x\r\n" << 2 << Rows{{"a", "b"}, {"1", "open\r\n2,x\r\n"}};
        QTest::newRow("lone CR") << "a,b\r1,\"open\r2\r" << 2 << Rows{{"a", "b"}, {"1", "open\r2\r"}};
        QTest::newRow("lines of a closed value before") << "a,\"x\ny\"\n2,\"open\n3" << 3
                                                        << Rows{{"a", "x\ny"}, {"2", "open\n3"}};
        QTest::newRow("doubled quote inside") << "a\n\"x\"\"y\nz" << 2 << Rows{{"a"}, {"x\"y\nz"}};
        QTest::newRow("at the very start") << "\"a,b\n1,2\n" << 1 << Rows{{"a,b\n1,2\n"}};
        QTest::newRow("closed at the very end") << "a,\"b\"" << 0 << Rows{{"a", "b"}};
        QTest::newRow("no quote") << "a,b\n1,2\n" << 0 << Rows{{"a", "b"}, {"1", "2"}};
    }

    void openQuoteAtTheEnd()
    {
        QFETCH(QString, text);
        QFETCH(int, line);
        QFETCH(Rows, rows);
        for (const Path path : {FromText, FromUtf8Bytes}) {
            ReadRows read(false, false, false);
            DelimitedReader::Options options;
            QList<qint64> told;
            options.endsInOpenQuote = [&told](qint64 at) { told.append(at); };
            QByteArray bytes = text.toUtf8();
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            std::unique_ptr<TextSource> source(path == FromText ? new TextSource(text)
                                                                : new TextSource(&buffer, nullptr, true));
            DelimitedReader::parseQuoted(*source, options, read);
            read.finish();
            QCOMPARE(rowsOf(read), rows);
            QCOMPARE(told, line > 0 ? QList<qint64>{line} : QList<qint64>());
        }
    }

    // A stray quote near the start of a large text read in blocks: the rows before it are read
    // as before, the rest of the text is its value, and the line is told once.
    void openQuoteInALargeText()
    {
        const ReadInBlocks inBlocks(16384, 3);
        QByteArray text = "id,name\n1,Ann\n2,\"Bo\n";
        for (int i = 3; i < 40000; ++i)
            text += QByteArray::number(i) + ",name " + QByteArray::number(i) + "\n";
        const QByteArray rest = text.mid(text.indexOf("Bo"));
        QBuffer buffer(&text);
        buffer.open(QIODevice::ReadOnly);
        TextSource source(&buffer, nullptr, true);
        ReadRows read(false, false, false);
        DelimitedReader::Options options;
        QList<qint64> told;
        options.endsInOpenQuote = [&told](qint64 at) { told.append(at); };
        DelimitedReader::parseQuoted(source, options, read);
        read.finish();
        QCOMPARE(told, QList<qint64>{3});
        QCOMPARE(rowsOf(read), (Rows{{"id", "name"}, {"1", "Ann"}, {"2", QString::fromUtf8(rest)}}));
    }

    // Bytes that prove not to be UTF-8 only past the start the source looks at first end the parse
    // (on one thread, in blocks, and in a row too long to share out) with NotUtf8; read again from
    // the source switched, they give the rows of Windows-1252.
    void notUtf8PastTheStart_data()
    {
        QTest::addColumn<int>("blockBytes");
        QTest::addColumn<bool>("oneLongRow");
        QTest::newRow("one thread") << 0 << false;
        QTest::newRow("in blocks") << 16384 << false;
        QTest::newRow("one long row") << 16384 << true;
    }

    void notUtf8PastTheStart()
    {
        QFETCH(int, blockBytes);
        QFETCH(bool, oneLongRow);
        const ReadInBlocks inBlocks(blockBytes, blockBytes ? 3 : 1);
        QByteArray text = oneLongRow ? "a,\"" : "a,b\n";
        while (text.size() < (3 << 20))
            text += "1234567,abcdefgh\n";
        text += "caf\xe9,\x80\n";
        QBuffer buffer(&text);
        buffer.open(QIODevice::ReadOnly);
        TextSource source(&buffer, TextSource::Guess::Text);
        QVERIFY(source.checksUtf8());
        ReadRows first(false, false, false);
        bool thrown = false;
        try {
            DelimitedReader::parseQuoted(source, DelimitedReader::Options(), first);
        } catch (const DelimitedReader::NotUtf8 &) {
            thrown = true;
        }
        QVERIFY(thrown);
        source.switchToWindows1252();
        QVERIFY(source.readAsWindows1252());
        ReadRows again(false, false, false);
        DelimitedReader::parseQuoted(source, DelimitedReader::Options(), again);
        again.finish();
        const Rows rows = rowsOf(again);
        if (oneLongRow) {
            QCOMPARE(rows.size(), 1);
            QVERIFY(rows.first().last().endsWith(QString::fromUtf8("caf\u00e9,\u20ac\n")));
        } else {
            QCOMPARE(rows.last(), (QStringList{QString::fromUtf8("caf\u00e9"), QString::fromUtf8("\u20ac")}));
            QCOMPARE(rows.size(), text.count('\n'));
        }
    }

    // Bytes that an encoding decided is UTF-8 (here the caller's) and that are not are read as
    // U+FFFD, each counted once, with the line of the first: on one thread, in blocks (a
    // sequence cut short at a block's end among them), in a row too long to share out, quoted
    // and not.
    void replacedBytesCounted_data()
    {
        QTest::addColumn<int>("blockBytes");
        QTest::addColumn<bool>("oneLongRow");
        QTest::addColumn<bool>("quoted");
        QTest::newRow("one thread") << 0 << false << true;
        QTest::newRow("in blocks") << 16384 << false << true;
        QTest::newRow("in blocks, unquoted") << 16384 << false << false;
        QTest::newRow("one long row") << 16384 << true << true;
    }

    void replacedBytesCounted()
    {
        QFETCH(int, blockBytes);
        QFETCH(bool, oneLongRow);
        QFETCH(bool, quoted);
        const ReadInBlocks inBlocks(blockBytes, blockBytes ? 3 : 1);
        QByteArray text = oneLongRow ? "a,\"" : "a,b\n";
        qint64 lines = 1;
        // Row 5000 holds the first, a letter of Windows-1252; then a sequence cut short, a byte UTF-8
        // never uses beside a valid letter, and a lone continuation byte at the very end.
        while (text.size() < (3 << 20)) {
            ++lines;
            if (lines == 5000)
                text += "caf\xe9,x\n";
            else if (lines == 90000)
                text += "\xe2\x82,\xff\xc3\xa9\n";
            else
                text += "1234567,abcdefgh\n";
        }
        text += "end,\x80";
        QBuffer buffer(&text);
        buffer.open(QIODevice::ReadOnly);
        TextSource source(&buffer, nullptr, true);
        QVERIFY(source.countsUtf8Faults());
        ReadRows read(false, false, false);
        if (quoted)
            DelimitedReader::parseQuoted(source, DelimitedReader::Options(), read);
        else
            DelimitedReader::parseUnquoted(source, DelimitedReader::Options(), read);
        read.finish();
        qint64 replacements = 0;
        for (const QStringList &row : rowsOf(read)) {
            for (const QString &value : row)
                replacements += value.count(QChar::ReplacementCharacter);
        }
        QCOMPARE(replacements, qint64(5));
        QCOMPARE(source.replaced().count, qint64(5));
        QCOMPARE(source.replaced().at, qint64(text.indexOf('\xe9')));
        QCOMPARE(source.lineAt(source.replaced().at), qint64(text.left(text.indexOf('\xe9')).count('\n') + 1));
    }
};

MIROVANE_TEST_GUILESS_MAIN(TstReadDelimited)
#include "tst_readdelimited.moc"
