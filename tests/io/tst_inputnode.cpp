/*
 * Exercises InputNode from raw bytes or pasted text to finished table: a test writes a file or
 * passes a text, sets options on a node, calls process() and compares the node's status, warnings,
 * information messages, header and cells. Most tests are a pair of slots, where the one ending in
 * _data fills a table and the other runs once for each of its rows. Options are set before
 * process(), since the read takes them from the node. The tests share one temporary directory, the
 * current Settings and a few static switches of InputNode, so what a test changes there must be
 * put back for the next. Warnings are mostly compared as whole lists, so one warning too many
 * fails a test just as one too few does.
 */
#include "HeapBytes.h"
#include "data/CodecNames.h"
#include "data/ProcessMemory.h"
#include "graph/GraphScene.h"
#include "graph/RunMode.h"
#include "io/ExcelSheetChooser.h"
#include "io/InputNode.h"
#include "settings/FileType.h"
#include "settings/IoOptions.h"
#include "settings/Prompter.h"
#include "settings/Settings.h"

#include "graph/FakeNode.h"
#include "io/workbook/Excel95Book.h"
#include "io/workbook/WorkbookTestUtil.h"
#include "TableRows.h"
#include "ThreadLimit.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextCodec>

#include <memory>

using Rows = QList<QStringList>;
// Lets a Rows value travel inside a QVariant, which is how Qt Test stores the cells that
// addColumn<Rows>() declares and QFETCH takes out again.
Q_DECLARE_METATYPE(Rows)

namespace {

// Picks the last entry offered and remembers what it was shown.
class PickLast : public Prompter
{
public:
    // What the last call of chooseWorksheets() was given, kept so that a test can look at it after
    // the chooser has returned.
    QStringList offered;
    QString suffix;
    // Starts at -2, which is no index into a list, so a test that expects 0 or 1 also fails when
    // the prompter was not asked at all.
    int preselected = -2;

    // The questions other than the choice of sheets are answered with false, and their out
    // parameters are left as the caller set them.
    bool askRaiseMemoryLimit(QWidget *, double, double, double *) override { return false; }
    bool confirmMultipleFiles(QWidget *, const QString &) override { return false; }
    bool askFileType(QWidget *, const QString &, const QList<FileType> &, FileType *) override { return false; }
    // Records the arguments, then answers with the last entry. With two entries and the first one
    // preselected, this answer differs from the preselection, so a chooser that returned its own
    // preselection would be noticed. The list must hold at least one entry, because last() of an
    // empty list is undefined.
    QStringList chooseWorksheets(QWidget *, const QStringList &entries, const QString &labelSuffix, bool,
                                 int start) override
    {
        offered = entries;
        suffix = labelSuffix;
        preselected = start;
        return {entries.last()};
    }
};

// MIROVANE_FIXTURES has to be a macro that expands to a string literal, because it is joined to
// the literal after it when the code is compiled.
QString fixture(const QString &name)
{
    return QStringLiteral(MIROVANE_FIXTURES "/input/") + name;
}

// Turns the table into texts, row by row, so that QCOMPARE can compare every cell at once. The
// header is not among the rows; the tests compare it through header().
Rows tableRows(const Dataset &data)
{
    Rows rows;
    for (int r = 0; r < data.rowCount(); ++r)
        rows.append(rowTexts(data, RowIndex(r)));
    return rows;
}

// Truncating matters because data rows of one test write to the same path again: without it the
// tail of a longer earlier file could stay behind a shorter one. The size comes from the
// QByteArray, so NUL bytes are written like any others. The file is closed when the QFile goes out
// of scope, so a node may read it as soon as this returns. The result is false if opening fails or
// fewer bytes are taken than were given.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}

} // namespace

// Qt Test runs the private slots: initTestCase() once at the start, each test slot once per row of
// its _data slot, and cleanup() after each of those runs. A failing QVERIFY or QCOMPARE returns
// from the slot at once, so what stands after it is not run. Anything that must be undone
// therefore belongs in cleanup() or before the first check.
class TstInputNode : public QObject
{
    Q_OBJECT

private:
    // Removed with all it holds when the test object is destroyed. Tests that write the same file
    // name in several data rows rely on each run finishing with the file before the next one
    // overwrites it.
    QTemporaryDir m_dir;

private slots:
    // The locale is fixed so that numbers and dates do not depend on the machine the tests run on.
    // The settings are given a file in the temporary directory, which must therefore be known to
    // exist first. Registering Node * under its name lets signal arguments of that type be
    // recorded or queued.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        qRegisterMetaType<Node *>("Node*");
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        Settings::setCurrent(new Settings(m_dir.filePath(QStringLiteral("input.ini"))));
    }

    // Runs after each data row too, and also when a check has failed and left the test early. That
    // is why the shortened delays of the watching tests and the blocked extensions set in
    // failures() are put back here and not at the end of those tests.
    void cleanup()
    {
        InputNode::setReimportDelays(5000, 2000);
        Settings::current()->setBlockedInputExtensions(Settings::defaultBlockedExtensions());
    }

    // Every reader through the item, with the item's default options.
    void readFiles_data()
    {
        // Each newRow() must stream its values in the order and with the exact types of these
        // columns. Two values have a special meaning to readFiles(): empty rows mean that the
        // cells are not compared, and an empty info means that no message is looked for.
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("fileType");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QString>("info");

        const int csv = int(FileType::DelimitedText);
        // The counts in the message follow from the table. Three values on each of four lines take
        // 2 x 4 = 8 semicolons, and the decimal commas of 1,5 and 2,25 are the 2 commas. The lines
        // have 16, 13, 13 and 11 characters, which makes 53, and four line ends bring them to 57.
        // Both separators occur, so the guess has to weigh them rather than take the first one it
        // meets.
        QTest::newRow("semicolon guess") << "semicolons.csv" << csv << "Automatic"
                                         << QStringList{"name", "amount", "city"}
                                         << Rows{{"Anna", "1,5", "Oslo"}, {"Ben", "2,25", "Rome"}, {"Cleo", "3", "Lima"}}
                                         << "Delimiter=Automatic guesses 'Semi-colon (;)', set 'Delimiter' option to "
                                            "change\nFirst 57 characters contain: 2 Comma (,), 8 Semi-colon (;), "
                                            "0 Pipe (|), 0 Caret (^), 0 Tab (\\t), 0 Unit separator (0x1F)";
        // Once the file is taken as unquoted, quote marks are ordinary characters, so they stay in
        // the cell.
        QTest::newRow("tab file unquoted") << "tabs.tsv" << csv << "Automatic" << QStringList{"id", "note"}
                                           << Rows{{"1", "\"quoted\""}, {"2", "plain"}}
                                           << "Quoting=Automatic guesses 'Unquoted', set 'Quoting' option to change";
        QTest::newRow("quoted multi-line") << "quoted_multiline.csv" << csv << "Automatic" << QStringList{"id", "text"}
                                           << Rows{{"1", "first line second line"}, {"2", "say \"hi\""}}
                                           << "Quoting=Automatic guesses 'Quoted', set 'Quoting' option to change";
        // The message expected here names UTF-8 although the file is UTF-16LE under a mark. The
        // marked rows of automaticEncoding_data() expect the same, while UTF-16 without a mark is
        // named UTF-16LE there.
        QTest::newRow("UTF-16LE with mark") << "utf16le_bom.csv" << csv << "Automatic" << QStringList{"name", "city"}
                                            << Rows{{"Zoë", "Kraków"}, {"José", "Ålesund"}}
                                            << "Encoding=Automatic guesses 'UTF-8', set 'Encoding' option to change";
        // With an encoding named there is no guess to tell, so this row looks for the message that
        // names the file instead.
        QTest::newRow("Latin-1 by name") << "latin1.csv" << csv << "ISO-8859-1" << QStringList{"name", "city"}
                                         << Rows{{"Zoë", "Málaga"}} << "Read file '" + fixture("latin1.csv") + "'";
        // Nested values become columns of their own: a member of an object is joined to its
        // parent's name with a dot, and an element of an array gets its index, counted from 0. The
        // second record has no tags, so its cells there are empty.
        QTest::newRow("JSON array") << "array.json" << int(FileType::Json) << "Automatic"
                                    << QStringList{"id", "addr.city", "tags.0", "tags.1"}
                                    << Rows{{"1", "X", "a", "b"}, {"2", "Y", "", ""}} << QString();
        // The names of the top object's members go to a column of their own. With default options
        // the top object itself gives no row here; jsonEmptyRowsKept_data() shows the extra row
        // that appears when empty rows are kept.
        QTest::newRow("JSON object") << "object.json" << int(FileType::Json) << "Automatic"
                                     << QStringList{"_ObjectName_", "v"} << Rows{{"k1", "1"}, {"k2", "2"}} << QString();
        // The columns are gathered over all the lines, so a line without b still gets a cell for
        // it, an empty one.
        QTest::newRow("JSON lines") << "lines.jsonl" << int(FileType::Json) << "Automatic" << QStringList{"a", "b"}
                                    << Rows{{"1", "x"}, {"2", ""}, {"3", "z"}} << QString();
        // A name that occurs twice in a record gets a second column with a number, tel and tel.1.
        // The second record fills only the first two columns, and the other three are padded with
        // empty cells.
        QTest::newRow("XML") << "records.xml" << int(FileType::Xml) << "Automatic"
                             << QStringList{"_id", "tel", "tel.1", "addr", "addr.city"}
                             << Rows{{"7", "5", "6", "", "X"}, {"8", "9", "", "", ""}} << QString();
        // The parameters are part of the column name, so TEL;TYPE=work would be another column
        // than a plain TEL. A card without a property has an empty cell for it.
        QTest::newRow("vCard") << "contacts.vcf" << int(FileType::VCard) << "Automatic"
                               << QStringList{"FN", "TEL;TYPE=work", "EMAIL", "NOTE"}
                               << Rows{{"Ann Lee", "123", "", ""}, {"Bo Chen", "", "bo@mail.test", "long note"}}
                               << QString();
        // The empty Rows() leaves the cells out of the comparison: this row checks only the header
        // and how many columns were guessed.
        QTest::newRow("fixed width") << "fixed_width.txt" << int(FileType::FixedWidth) << "Automatic"
                                     << QStringList{"Id", "Name", "City", "Amount"} << Rows()
                                     << "Columns=Automatic guesses 4 columns, set 'Columns' option to 'Manual' to change";
    }

    // Nothing but the encoding is set, so the options a new node starts with are what is tested.
    // The third constructor argument is the sheet of a workbook and stays empty for these formats.
    void readFiles()
    {
        QFETCH(QString, file);
        QFETCH(int, fileType);
        QFETCH(QString, encoding);
        QFETCH(QStringList, header);
        QFETCH(Rows, rows);
        QFETCH(QString, info);
        InputNode node(fileType, fixture(file), QString(), QString());
        node.setEncoding(encoding);
        node.process(false, false);
        QCOMPARE(node.status(), NodeStatus::UpToDate);
        QVERIFY2(node.warnings().isEmpty(), qPrintable(node.warnings().join('\n')));
        QCOMPARE(node.dataset().header(), header);
        if (!rows.isEmpty())
            QCOMPARE(tableRows(node.dataset()), rows);
        // The message must be in the list as a whole, since contains() compares complete strings,
        // but other messages may stand beside it. On failure the full list is printed.
        if (!info.isEmpty())
            QVERIFY2(node.infoMessages().contains(info), qPrintable(node.infoMessages().join("\n--\n")));
        // The two lists agree here because no schema renames columns and no meta information adds
        // one; columnsAsReadBeforeTheSchema() shows where they part.
        QCOMPARE(node.columnsAsRead(), header);
    }

    // With Encoding Automatic a file reads as its writer wrote it: a byte-order mark decides, then
    // an XML declaration, then UTF-8 where every byte is UTF-8, else Windows-1252, which the
    // warnings say once. An encoding named in the options still wins. Each cell is compared.
    void automaticEncoding_data()
    {
        // The warnings and guesses are compared as complete lists, so an empty list means that
        // none may appear. The rows are the last rows of the table, which lets a row of several
        // megabytes name just the line it is about.
        QTest::addColumn<int>("fileType");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QStringList>("warnings");
        QTest::addColumn<QStringList>("guesses"); // the encodings the information names, in order

        const int csv = int(FileType::DelimitedText);
        // The characters are chosen to tell the encodings apart. In Windows-1252 the euro sign and
        // the curly quotes are the bytes 80, 93 and 94, where ISO-8859-1 has control characters,
        // so a reader that mixed up the two would give other cells.
        const QString text = QString::fromUtf8("name,note\r\ncaf\u00e9,\u20ac \u201cq\u201d\r\n");
        const QStringList header{"name", "note"};
        const Rows rows{{QString::fromUtf8("caf\u00e9"), QString::fromUtf8("\u20ac \u201cq\u201d")}};
        const QStringList notUtf8{"read as Windows-1252: the file is not UTF-8"};
        // UTF-16LE without a mark of its own.
        auto utf16 = [](const QString &from) {
            // IgnoreHeader keeps the codec from putting a byte-order mark in front. The rows that
            // want a mark add the bytes FF FE themselves, and the row without one relies on there
            // being none.
            QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
            return QTextCodec::codecForName("UTF-16LE")->fromUnicode(from.constData(), from.size(), &state);
        };
        QTest::newRow("UTF-8") << csv << "Automatic" << text.toUtf8() << header << rows << QStringList()
                               << QStringList{"UTF-8"};
        QTest::newRow("UTF-8 with mark") << csv << "Automatic" << "\xEF\xBB\xBF" + text.toUtf8() << header << rows
                                         << QStringList() << QStringList{"UTF-8"};
        QTest::newRow("UTF-16 with mark") << csv << "Automatic" << "\xFF\xFE" + utf16(text) << header
                                          << rows << QStringList() << QStringList{"UTF-8"};
        // As Python's csv module writes it in the encoding of spreadsheet programs on Windows.
        const QByteArray windows1252("name,note\r\ncaf\xe9,\x80 \x93q\x94\r\n");
        // The bytes E9, 80, 93 and 94 stand for the same characters as the UTF-8 text above, so
        // the same header and rows are expected. Only the warning and the named guess differ.
        QTest::newRow("Windows-1252") << csv << "Automatic" << windows1252 << header << rows << notUtf8
                                      << QStringList{"windows-1252"};
        // The characters used here have the same codes in ISO-8859-1 and in Windows-1252, so a
        // Latin-1 file gives the right cells although the guess names windows-1252.
        QTest::newRow("Latin-1") << csv << "Automatic" << QByteArray("name,note\nJos\xe9,na\xefve \xbd\n") << header
                                 << Rows{{QString::fromUtf8("Jos\u00e9"), QString::fromUtf8("na\u00efve \u00bd")}}
                                 << notUtf8 << QStringList{"windows-1252"};
        // The same bytes with the encoding named: there is nothing to guess and nothing to warn
        // of, so both lists are empty.
        QTest::newRow("Windows-1252 named") << csv << "windows-1252" << windows1252 << header << rows << QStringList()
                                            << QStringList();
        // The start of the file is UTF-8; a byte past it is not: the file is read again.
        QByteArray late = "id,name\n";
        // Over 3 MiB (3 << 20 is 3145728 bytes) of plain ASCII lines come before the one byte that
        // is not UTF-8. The first guess is made and told as UTF-8, and only the last line
        // overturns it, which is why two guesses are expected in that order.
        for (int i = 0; late.size() < (3 << 20); ++i)
            late += QByteArray::number(i) + ",n" + QByteArray::number(i) + "\n";
        // E9 would begin a character of three bytes in UTF-8, and the line feed after it cannot
        // continue one, so this last line makes the file invalid.
        late += "x,caf\xe9\n";
        QTest::newRow("Windows-1252 past the start") << csv << "Automatic" << late << QStringList{"id", "name"}
                                                     << Rows{{"x", QString::fromUtf8("caf\u00e9")}} << notUtf8
                                                     << QStringList{"UTF-8", "windows-1252"};
        QTest::newRow("plain text") << int(FileType::PlainText) << "Automatic" << QByteArray("note\n\x93q\x94\n")
                                    << QStringList{"note"} << Rows{{QString::fromUtf8("\u201cq\u201d")}} << notUtf8
                                    << QStringList{"windows-1252"};
        QTest::newRow("vCard") << int(FileType::VCard) << "Automatic"
                               << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Jos\xe9\r\nEND:VCARD\r\n")
                               << QStringList{"FN"} << Rows{{QString::fromUtf8("Jos\u00e9")}} << notUtf8
                               << QStringList{"windows-1252"};
        // Both lines begin their second column at the seventh character, after two blanks. Each
        // accented letter is one byte here and must be one character once decoded, or the columns
        // would no longer line up.
        QTest::newRow("fixed width") << int(FileType::FixedWidth) << "Automatic"
                                     << QByteArray("name  city\nJos\xe9  Z\xfcrich\n") << QStringList{"name", "city"}
                                     << Rows{{QString::fromUtf8("Jos\u00e9"), QString::fromUtf8("Z\u00fcrich")}}
                                     << notUtf8 << QStringList{"windows-1252"};
        // For JSON the warning is expected but no line of information about the guess, so the last
        // list is empty.
        QTest::newRow("JSON") << int(FileType::Json) << "Automatic" << QByteArray("[{\"a\": \"caf\xe9\"}]")
                              << QStringList{"a"} << Rows{{QString::fromUtf8("caf\u00e9")}} << notUtf8 << QStringList();

        // XML as Python's ElementTree writes it, in each encoding.
        const int xml = int(FileType::Xml);
        const QStringList a{"a"};
        const Rows cafe{{QString::fromUtf8("caf\u00e9 \u20ac")}};
        const QString document = QString::fromUtf8("<r><p><a>caf\u00e9 \u20ac</a></p></r>");
        QTest::newRow("XML in UTF-8") << xml << "Automatic" << document.toUtf8() << a << cafe << QStringList()
                                      << QStringList{"UTF-8"};
        QTest::newRow("XML declaring UTF-8")
            << xml << "Automatic" << "<?xml version='1.0' encoding='utf-8'?>\n" + document.toUtf8() << a << cafe
            << QStringList() << QStringList{"UTF-8"};
        // The declaration says only utf-16, without a byte order. In the row with a mark the mark
        // tells it; in the row without one the reader has to find it from the bytes, and there the
        // guess is named UTF-16LE.
        const QString declared16 = "<?xml version='1.0' encoding='utf-16'?>\n" + document;
        QTest::newRow("XML in UTF-16 with mark") << xml << "Automatic" << "\xFF\xFE" + utf16(declared16)
                                                 << a << cafe << QStringList() << QStringList{"UTF-8"};
        QTest::newRow("XML in UTF-16 without mark") << xml << "Automatic" << utf16(declared16) << a << cafe
                                                    << QStringList() << QStringList{"UTF-16LE"};
        // ISO-8859-1 has no euro sign, so it is written as the character reference &#8364; (8364
        // is 20AC in hexadecimal). The expected cell is the same as in the other encodings.
        QTest::newRow("XML declaring ISO-8859-1")
            << xml << "Automatic"
            << QByteArray("<?xml version='1.0' encoding='iso-8859-1'?>\n<r><p><a>caf\xe9 &#8364;</a></p></r>") << a
            << cafe << QStringList() << QStringList{"ISO-8859-1"};
        const QByteArray declared1252("<?xml version='1.0' encoding='windows-1252'?>\n<r><p><a>caf\xe9 \x80</a></p></r>");
        QTest::newRow("XML declaring Windows-1252") << xml << "Automatic" << declared1252 << a << cafe << QStringList()
                                                    << QStringList{"windows-1252"};
        // The file declares Windows-1252 but the options name ISO-8859-1, and the options win: the
        // byte 80 becomes the control character U+0080 instead of the euro sign. As nothing was
        // guessed, nothing is told.
        QTest::newRow("XML named in the options")
            << xml << "ISO-8859-1" << declared1252 << a << Rows{{QString::fromUtf8("caf\u00e9 \u0080")}}
            << QStringList() << QStringList();
        QTest::newRow("XML declaring nothing, not UTF-8")
            << xml << "Automatic" << QByteArray("<r><p><a>caf\xe9 \x80</a></p></r>") << a << cafe << notUtf8
            << QStringList{"windows-1252"};
    }

    // Writes the bytes to a file, reads it with the encoding of the row and compares everything
    // the node tells about the read, including the order of its guesses.
    void automaticEncoding()
    {
        QFETCH(int, fileType);
        QFETCH(QString, encoding);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, header);
        QFETCH(Rows, rows);
        QFETCH(QStringList, warnings);
        QFETCH(QStringList, guesses);
        // The suffix has to suit the type, because a file whose extension does not match its data
        // gets a warning of its own (see extensionMismatch()), which would break the exact
        // comparison of the warnings. Fixed width is not listed and falls back to txt.
        const QHash<int, QString> suffixes{{int(FileType::DelimitedText), "csv"}, {int(FileType::VCard), "vcf"},
                                           {int(FileType::Json), "json"}, {int(FileType::Xml), "xml"},
                                           {int(FileType::PlainText), "text"}};
        const QString path = m_dir.filePath(QStringLiteral("encoded.") + suffixes.value(fileType, "txt"));
        QVERIFY(writeFile(path, bytes));
        InputNode node(fileType, path, QString(), QString());
        node.setEncoding(encoding);
        node.process(false, false);
        // The status is checked through QVERIFY2 so that a failure prints the warnings, which say
        // why the read went wrong.
        QVERIFY2(node.status() == NodeStatus::UpToDate, qPrintable(node.warnings().join('\n')));
        QVERIFY2(node.warnings() == warnings, qPrintable(node.warnings().join('\n')));
        QCOMPARE(node.dataset().header(), header);
        Rows read = tableRows(node.dataset());
        // Keeps only as many rows from the end as the test names. A table with fewer rows than
        // expected is left as it is and fails the comparison.
        if (read.size() > rows.size())
            read = read.mid(read.size() - rows.size());
        QCOMPARE(read, rows);
        QStringList told;
        const QString guess = QStringLiteral("Encoding=Automatic guesses '");
        // Picks the encoding's name out of each message that tells a guess. The prefix is 28
        // characters long; in "...guesses 'UTF-8', set..." the closing quote is at index 33, so 33
        // - 28 = 5 characters are taken, which is UTF-8. Other messages are passed over.
        for (const QString &info : node.infoMessages()) {
            if (info.startsWith(guess))
                told.append(info.mid(guess.size(), info.indexOf(QLatin1Char('\''), guess.size()) - guess.size()));
        }
        QCOMPARE(told, guesses);
    }

    // Where the encoding that decides (a byte-order mark, an XML declaration, the encoding named)
    // does not hold a byte, the byte reads as U+FFFD as before, and the warnings say so once, with
    // how many and the line of the first. A file refused for the encoding it declares, or for
    // bytes its format never allows, says that alone.
    void decidedEncodingReplaces_data()
    {
        // Where read is false the file is expected to be refused: the header and rows are then
        // left empty and not looked at, and the single warning has to be the error itself.
        QTest::addColumn<int>("fileType");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("customDelimiter"); // none where empty
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<Rows>("rows"); // the last rows of the table
        QTest::addColumn<QStringList>("warnings");
        const int csv = int(FileType::DelimitedText);
        const QString r = QString(QChar::ReplacementCharacter);
        // The mark settles the encoding as UTF-8, so an invalid byte no longer makes the reader
        // fall back to Windows-1252 as it does in automaticEncoding_data(). It is replaced and
        // counted instead.
        QTest::newRow("CSV, UTF-8 mark")
            << csv << "Automatic" << QString() << QByteArray("\xEF\xBB\xBFname,note\r\ncaf\xe9,x\r\n") << true
            << QStringList{"name", "note"} << Rows{{"caf" + r, "x"}}
            << QStringList{"1 byte is not valid UTF-8, on line 2: it is read as U+FFFD"};
        QTest::newRow("CSV, UTF-8 named")
            << csv << "UTF-8" << QString() << QByteArray("name,note\nok,1\ncaf\xe9,\x93q\x94\n\xe2\x82,\xff\n")
            << true << QStringList{"name", "note"}
            << Rows{{"ok", "1"}, {"caf" + r, r + "q" + r}, {r + r, r}}
            << QStringList{"6 bytes are not valid UTF-8, from line 3: each is read as U+FFFD"};
        // Read on every core, in blocks.
        QByteArray large = "id,name\n";
        for (int i = 0; large.size() < (3 << 20); ++i)
            large += QByteArray::number(i) + ",n" + QByteArray::number(i) + "\n";
        // Taken before the last line is added: the line feeds so far, plus one, are the number of
        // the line that comes next. After "id,name" and one more line there are 2 line feeds, so
        // the next line is 3. The line numbers must come out right even though the file is read in
        // blocks.
        const qint64 lastLine = large.count('\n') + 1;
        large += "x,caf\xe9\n";
        QTest::newRow("large CSV, UTF-8 named")
            << csv << "UTF-8" << QString() << large << true << QStringList{"id", "name"} << Rows{{"x", "caf" + r}}
            << QStringList{QStringLiteral("1 byte is not valid UTF-8, on line %1: it is read as U+FFFD").arg(lastLine)};
        // A delimiter beyond ASCII: the text is decoded before it is split.
        QTest::newRow("CSV, UTF-8 named, delimiter beyond ASCII")
            << csv << "UTF-8" << QString::fromUtf8("\u00a7") << QByteArray("name\xc2\xa7note\ncaf\xe9\xc2\xa7x\n")
            << true << QStringList{"name", "note"} << Rows{{"caf" + r, "x"}}
            << QStringList{"1 byte is not valid UTF-8, on line 2: it is read as U+FFFD"};
        // US-ASCII ends at 7F, so both accented letters are replaced. With more than one byte the
        // warning is worded in the plural and says from which line, even when all of them are on
        // that line.
        QTest::newRow("CSV, US-ASCII named")
            << csv << "US-ASCII" << QString() << QByteArray("name\ncaf\xe9 na\xefve\n") << true << QStringList{"name"}
            << Rows{{"caf" + r + " na" + r + "ve"}}
            << QStringList{"2 bytes are not valid US-ASCII, from line 2: each is read as U+FFFD"};
        // The bytes 81 and 8D have no printable character in Windows-1252. They are expected as
        // the control characters of the same number, without a warning, so under this encoding no
        // byte is replaced.
        QTest::newRow("CSV, Windows-1252 named: every byte holds")
            << csv << "windows-1252" << QString() << QByteArray("name\n\x81\x8d\x80\n") << true
            << QStringList{"name"} << Rows{{QString::fromUtf8("\u0081\u008d\u20ac")}} << QStringList();
        QTest::newRow("fixed width, UTF-8 named")
            << int(FileType::FixedWidth) << "UTF-8" << QString() << QByteArray("name  city\nJos\xe9  Z\xfcrich\n")
            << true << QStringList{"name", "city"} << Rows{{"Jos" + r, "Z" + r + "rich"}}
            << QStringList{"2 bytes are not valid UTF-8, from line 2: each is read as U+FFFD"};
        QTest::newRow("plain text, UTF-8 mark")
            << int(FileType::PlainText) << "Automatic" << QString() << QByteArray("\xEF\xBB\xBFnote\nok\n\x93q\x94\n")
            << true << QStringList{"note"} << Rows{{"ok"}, {r + "q" + r}}
            << QStringList{"2 bytes are not valid UTF-8, from line 3: each is read as U+FFFD"};
        const int xml = int(FileType::Xml);
        QTest::newRow("XML declaring US-ASCII")
            << xml << "Automatic" << QString()
            << QByteArray("<?xml version='1.0' encoding='US-ASCII'?>\n<r><p><a>caf\xe9</a></p></r>\n") << true
            << QStringList{"a"} << Rows{{"caf" + r}}
            << QStringList{"1 byte is not valid US-ASCII, on line 2: it is read as U+FFFD"};
        QTest::newRow("XML, UTF-8 named")
            << xml << "UTF-8" << QString() << QByteArray("<r>\n<p>\n<a>caf\xe9</a></p></r>\n") << true
            << QStringList{"a"} << Rows{{"caf" + r}}
            << QStringList{"1 byte is not valid UTF-8, on line 3: it is read as U+FFFD"};
        // The error points at column 42, the end of the declaration: the declaration is 42
        // characters long. The byte E9 on the second line is not mentioned, because the file is
        // refused before its content counts.
        QTest::newRow("XML declaring an encoding no codec bears")
            << xml << "Automatic" << QString()
            << QByteArray("<?xml version=\"1.0\" encoding=\"x-nothing\"?>\n<r><p><a>caf\xe9</a></p></r>\n") << false
            << QStringList() << Rows()
            << QStringList{"Error parsing XML: Encoding x-nothing is unsupported at line 1 column 42"};
        // The offset counts bytes from 0. The text [{"a": "caf takes the offsets 0 to 10, so the
        // faulty byte is at 11. JSON is refused here where the other formats replace the byte.
        QTest::newRow("JSON, UTF-8 named: refused")
            << int(FileType::Json) << "UTF-8" << QString() << QByteArray("[{\"a\": \"caf\xe9\"}]") << false
            << QStringList() << Rows() << QStringList{"Error parsing JSON: invalid UTF8 string at offset 11."};
    }

    // Like automaticEncoding(), but a row may also expect a refusal, and a row may set its own
    // delimiter.
    void decidedEncodingReplaces()
    {
        QFETCH(int, fileType);
        QFETCH(QString, encoding);
        QFETCH(QString, customDelimiter);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, read);
        QFETCH(QStringList, header);
        QFETCH(Rows, rows);
        QFETCH(QStringList, warnings);
        const QHash<int, QString> suffixes{{int(FileType::DelimitedText), "csv"}, {int(FileType::Json), "json"},
                                           {int(FileType::Xml), "xml"}, {int(FileType::PlainText), "text"}};
        const QString path = m_dir.filePath(QStringLiteral("decided.") + suffixes.value(fileType, "txt"));
        QVERIFY(writeFile(path, bytes));
        InputNode node(fileType, path, QString(), QString());
        node.setEncoding(encoding);
        // The character only counts once the delimiter is set to Custom, so both are set. In the
        // row that uses it the byte E9 stands right before the two bytes of the delimiter, C2 A7:
        // only E9 may be replaced, or the split after it would be lost.
        if (!customDelimiter.isEmpty()) {
            node.setDelimiter(int(Delimiter::Custom));
            node.setCustomDelimiterChar(customDelimiter.at(0));
        }
        node.process(false, false);
        QCOMPARE(node.status(), read ? NodeStatus::UpToDate : NodeStatus::Error);
        QVERIFY2(node.warnings() == warnings, qPrintable(node.warnings().join('\n')));
        // A refused file has been checked by its status and warning; it has no table to compare.
        if (!read)
            return;
        QCOMPARE(node.dataset().header(), header);
        Rows got = tableRows(node.dataset());
        // The large file has far more rows than the test names, so only the end of its table is
        // compared.
        if (got.size() > rows.size())
            got = got.mid(got.size() - rows.size());
        QCOMPARE(got, rows);
    }

    // Cards as phones and address books write them, read from a file (or pasted) as they were
    // written: a soft line break before an empty line ends the value, lines may end CR CR LF, the
    // bytes are unfolded before their encoding is decided and they are decoded, and bytes that
    // a quoted-printable value's character set does not hold, or values read as Windows-1252,
    // are told with the line of the file. Every cell is compared, and every warning.
    void vCardAsWritten_data()
    {
        // Some texts below are split in the middle of a word, as in "Ren\xe9" "e". A hexadecimal
        // escape takes in every hexadecimal digit that follows, so the e has to begin a new
        // literal.
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QStringList>("warnings");
        auto card = [](const QByteArray &version, const QByteArray &lines, const QByteArray &end = "\r\n") {
            return "BEGIN:VCARD" + end + "VERSION:" + version + end + lines + "END:VCARD" + end;
        };
        const QString r = QString(QChar::ReplacementCharacter);
        const QString qp = QStringLiteral("ENCODING=QUOTED-PRINTABLE");
        // In both values that end in a soft break an empty line follows, then a line that begins a
        // property. The value has to end there: were the next line joined to it, TEL and
        // CATEGORIES would be missing from the header.
        QTest::newRow("2.1, soft breaks before empty lines")
            << "Automatic" << false
            << card("2.1", "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;=C3=89mile;;;\r\n"
                           "NOTE;ENCODING=QUOTED-PRINTABLE:abc=\r\n\r\nTEL;CELL:123\r\n"
                           "ORG;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Caf=C3=A9=\r\n\r\nCATEGORIES:Friends\r\n")
            << QStringList{"N;CHARSET=UTF-8;" + qp, "NOTE;" + qp, "TEL;CELL", "ORG;CHARSET=UTF-8;" + qp, "CATEGORIES"}
            << Rows{{QString::fromUtf8(";\u00c9mile;;;"), "abc", "123", QString::fromUtf8("Caf\u00e9"), "Friends"}}
            << QStringList();
        // The two bytes of one character, C3 and A9, are on either side of the soft break. The
        // pieces must be joined as bytes and decoded afterwards, or each half would be replaced.
        QTest::newRow("2.1, soft break inside a character")
            << "Automatic" << false
            << card("2.1", "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:caf=C3=\r\n=A9 ok\r\nTEL:1\r\n")
            << QStringList{"NOTE;CHARSET=UTF-8;" + qp, "TEL"} << Rows{{QString::fromUtf8("caf\u00e9 ok"), "1"}}
            << QStringList();
        // The doubled CR belongs to the line end. Were it taken for an empty line, the
        // continuation lines of the photo would no longer be joined to it.
        QTest::newRow("3.0, lines ending CR CR LF")
            << "Automatic" << false
            << card("3.0", "FN:Ann\r\r\nPHOTO;ENCODING=b;TYPE=JPEG:AAAA\r\r\n BBBB\r\r\n CCCC\r\r\nTEL:1\r\r\n",
                    "\r\r\n")
            << QStringList{"FN", "PHOTO;ENCODING=b;TYPE=JPEG", "TEL"} << Rows{{"Ann", "AAAABBBBCCCC", "1"}}
            << QStringList();
        // The soft break's equals sign stands before CR CR LF, and all three characters go with
        // it, so a and b join without anything between them.
        QTest::newRow("2.1, a soft break before CR CR LF")
            << "Automatic" << false << card("2.1", "NOTE;ENCODING=QUOTED-PRINTABLE:a=\r\r\nb\r\r\nTEL:1\r\r\n", "\r\r\n")
            << QStringList{"NOTE;" + qp, "TEL"} << Rows{{"ab", "1"}} << QStringList();
        // Folds cut a character of two bytes and one of four bytes (F0 9F 98 80). Decoding line by
        // line would replace the halves; unfolding the bytes first keeps both characters whole and
        // gives no warning.
        QTest::newRow("4.0, folded inside characters")
            << "Automatic" << false
            << card("4.0", "FN:Zo\xc3\r\n \xab\r\nNOTE:caf\xc3\r\n \xa9 \xf0\x9f\r\n \x98\x80 end\r\n")
            << QStringList{"FN", "NOTE"} << Rows{{QString::fromUtf8("Zo\u00eb"), QString::fromUtf8("caf\u00e9 \U0001F600 end")}}
            << QStringList();
        // Unfolded, the bytes are still not UTF-8: the whole file is Windows-1252.
        QTest::newRow("3.0, folded inside a character, not UTF-8")
            << "Automatic" << false << card("3.0", "FN:Jos\xe9\r\nNOTE:x\xc3\r\n \xa9\r\n")
            << QStringList{"FN", "NOTE"} << Rows{{QString::fromUtf8("Jos\u00e9"), QString::fromUtf8("x\u00c3\u00a9")}}
            << QStringList{"read as Windows-1252: the file is not UTF-8"};
        QTest::newRow("4.0, UTF-8 named, lines counted with their folds")
            << "UTF-8" << false << card("4.0", "NOTE:a\r\n b\r\n c\r\nFN:caf\xe9\r\n")
            << QStringList{"NOTE", "FN"} << Rows{{"abc", "caf" + r}}
            << QStringList{"1 byte is not valid UTF-8, on line 6: it is read as U+FFFD"};
        // Between two folds far apart.
        QTest::newRow("4.0, UTF-8 named, long lines folded")
            << "UTF-8" << false
            << card("4.0", "NOTE:" + QByteArray(200, 'x') + "\r\n " + QByteArray(150, 'y') + "\xe9" + QByteArray(150, 'y')
                               + "\r\n z\r\n")
            << QStringList{"NOTE"} << Rows{{QString(200, 'x') + QString(150, 'y') + r + QString(150, 'y') + "z"}}
            << QStringList{"1 byte is not valid UTF-8, on line 4: it is read as U+FFFD"};
        QTest::newRow("3.0, UTF-8 mark, inside a folded line")
            << "Automatic" << false << "\xEF\xBB\xBF" + card("3.0", "NOTE:ab\r\n c\xff\xfe\r\n")
            << QStringList{"NOTE"} << Rows{{"abc" + r + r}}
            << QStringList{"2 bytes are not valid UTF-8, from line 4: each is read as U+FFFD"};
        QTest::newRow("3.0, Windows-1252 named, folded")
            << "windows-1252" << false << card("3.0", "FN:Jos\xe9\r\n \x80\r\n") << QStringList{"FN"}
            << Rows{{QString::fromUtf8("Jos\u00e9\u20ac")}} << QStringList();
        // The file itself is plain ASCII. The fault appears only when =E9 is turned into a byte
        // and held against the character set the property names, and it is still told with the
        // line in the file.
        QTest::newRow("2.1, quoted-printable UTF-8 that is not")
            << "Automatic" << false << card("2.1", "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:caf=E9\r\n")
            << QStringList{"N;CHARSET=UTF-8;" + qp} << Rows{{"caf" + r}}
            << QStringList{"1 byte is not valid UTF-8, on line 3: it is read as U+FFFD"};
        QTest::newRow("2.1, several such values, the first past a soft break")
            << "Automatic" << false
            << card("2.1", "NOTE;CHARSET=UTF-8;QUOTED-PRINTABLE:ok=\r\n=FF=FE\r\nTITLE;CHARSET=UTF-8;QUOTED-PRINTABLE:=E9\r\n")
            << QStringList{"NOTE;CHARSET=UTF-8;QUOTED-PRINTABLE", "TITLE;CHARSET=UTF-8;QUOTED-PRINTABLE"}
            << Rows{{"ok" + r + r, r}} << QStringList{"3 bytes are not valid UTF-8, from line 4: each is read as U+FFFD"};
        QTest::newRow("2.1, quoted-printable in US-ASCII")
            << "Automatic" << false << card("2.1", "NOTE;CHARSET=US-ASCII;ENCODING=QUOTED-PRINTABLE:caf=E9\r\n")
            << QStringList{"NOTE;CHARSET=US-ASCII;" + qp} << Rows{{"caf" + r}}
            << QStringList{"1 byte is not valid US-ASCII, on line 3: it is read as U+FFFD"};
        // Every byte has a character in ISO-8859-1, so the same =E9 that is replaced under UTF-8
        // and US-ASCII is read here without a warning.
        QTest::newRow("2.1, quoted-printable in ISO-8859-1")
            << "Automatic" << false << card("2.1", "NOTE;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:caf=E9\r\n")
            << QStringList{"NOTE;CHARSET=ISO-8859-1;" + qp} << Rows{{QString::fromUtf8("caf\u00e9")}} << QStringList();
        QTest::newRow("2.1, quoted-printable without a character set, UTF-8")
            << "Automatic" << false << card("2.1", "NOTE;ENCODING=QUOTED-PRINTABLE:caf=C3=A9\r\n")
            << QStringList{"NOTE;" + qp} << Rows{{QString::fromUtf8("caf\u00e9")}} << QStringList();
        // A value that names no character set is tried as UTF-8 and then read as Windows-1252 on
        // its own. The warning is about that value and its line, not about the file, whose other
        // bytes are ASCII.
        QTest::newRow("2.1, quoted-printable without a character set, not UTF-8")
            << "Automatic" << false << card("2.1", "FN:A\r\nNOTE;ENCODING=QUOTED-PRINTABLE:caf=E9\r\n")
            << QStringList{"FN", "NOTE;" + qp} << Rows{{"A", QString::fromUtf8("caf\u00e9")}}
            << QStringList{"the quoted-printable value on line 4 is read as Windows-1252: its bytes are not UTF-8"};
        // Several such values give one warning with their number and the line of the first.
        QTest::newRow("2.1, two such values")
            << "Automatic" << false
            << card("2.1", "NOTE;ENCODING=QUOTED-PRINTABLE:caf=E9\r\nTITLE;ENCODING=QUOTED-PRINTABLE:=93q=94\r\n")
            << QStringList{"NOTE;" + qp, "TITLE;" + qp}
            << Rows{{QString::fromUtf8("caf\u00e9"), QString::fromUtf8("\u201cq\u201d")}}
            << QStringList{"2 quoted-printable values, from line 3, are read as Windows-1252: their bytes are not UTF-8"};
        // After a soft line break, lines empty or blank are passed over and the value goes on
        // unless the next line begins a property or a card.
        QTest::newRow("2.1, a value goes on past empty lines")
            << "Automatic" << false
            << card("2.1", "NOTE;CHARSET=utf-8;ENCODING=QUOTED-PRINTABLE:Kommentar =C3=84=C3=\r\n\r\n=A4=C3=A4 =C3=96=\r\n"
                           "\r\n=C3=B6 end\r\nTEL:123\r\n")
            << QStringList{"NOTE;CHARSET=utf-8;" + qp, "TEL"}
            << Rows{{QString::fromUtf8("Kommentar \u00c4\u00e4\u00e4 \u00d6\u00f6 end"), "123"}} << QStringList();
        // Lines of blanks or tabs after a soft break are passed over like empty ones. In each of
        // the three values the line after them begins a property, so the value ends and the blanks
        // do not get into the cell.
        QTest::newRow("2.1, a soft break before lines of blanks and tabs")
            << "Automatic" << false
            << card("2.1", "NOTE;" + qp.toLatin1() + ":abc=\r\n \r\nTEL:123\r\nTITLE;" + qp.toLatin1()
                               + ":t=\r\n\t\r\nORG:o\r\nROLE;" + qp.toLatin1() + ":r=\r\n  \r\nURL:u\r\n")
            << QStringList{"NOTE;" + qp, "TEL", "TITLE;" + qp, "ORG", "ROLE;" + qp, "URL"}
            << Rows{{"abc", "123", "t", "o", "r", "u"}} << QStringList();
        // Where a byte of a value joined over empty lines is told: the line of the file it is on.
        QTest::newRow("2.1, a byte not UTF-8 past empty lines")
            << "Automatic" << false
            << card("2.1", "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:ok=\r\n\r\n\r\nstill=\r\n=FF\r\nTEL:1\r\n")
            << QStringList{"NOTE;CHARSET=UTF-8;" + qp, "TEL"} << Rows{{"okstill" + r, "1"}}
            << QStringList{"1 byte is not valid UTF-8, on line 7: it is read as U+FFFD"};
        // Values in character sets of their own, quoted-printable or not: the file's own bytes
        // are UTF-8.
        QTest::newRow("2.1, raw values in their own character sets")
            << "Automatic" << false << card("2.1", "N;CHARSET=ISO-8859-1:Ren\xe9" "e\r\nFN;CHARSET=UTF-8:Zo\xc3\xab\r\n")
            << QStringList{"N;CHARSET=ISO-8859-1", "FN;CHARSET=UTF-8"}
            << Rows{{QString::fromUtf8("Ren\u00e9e"), QString::fromUtf8("Zo\u00eb")}} << QStringList();
        // E9 in FN and the quotes in TITLE name no character set and are not UTF-8, so the file as
        // a whole is read as Windows-1252. N names UTF-8 for itself and keeps it, so its two bytes
        // still make one letter.
        QTest::newRow("2.1, a raw value in no character set, not UTF-8")
            << "Automatic" << false << card("2.1", "FN:Jos\xe9\r\nN;CHARSET=UTF-8:Zo\xc3\xab\r\nTITLE:\x93t\x94\r\n")
            << QStringList{"FN", "N;CHARSET=UTF-8", "TITLE"}
            << Rows{{QString::fromUtf8("Jos\u00e9"), QString::fromUtf8("Zo\u00eb"), QString::fromUtf8("\u201ct\u201d")}}
            << QStringList{"read as Windows-1252: the file is not UTF-8"};
        // Here the value whose set is named holds the bad byte. It is replaced and told, and does
        // not turn the rest of the file into Windows-1252, so FN keeps its UTF-8 letter.
        QTest::newRow("2.1, a raw value its character set does not hold")
            << "Automatic" << false << card("2.1", "FN:Zo\xc3\xab\r\nN;CHARSET=UTF-8:caf\xe9\r\n")
            << QStringList{"FN", "N;CHARSET=UTF-8"} << Rows{{QString::fromUtf8("Zo\u00eb"), "caf" + r}}
            << QStringList{"1 byte is not valid UTF-8, on line 4: it is read as U+FFFD"};
        // In ISO-8859-5 the byte C1 is the Cyrillic letter U+0421. The encoding named in the
        // options holds for the raw value and for the quoted-printable one without a character
        // set, while a property that names its own set goes by that.
        QTest::newRow("2.1, raw and quoted-printable in the encoding named")
            << "ISO-8859-5" << false
            << card("2.1", "FN:\xc1\r\nNOTE;" + qp.toLatin1() + ":=C1=\r\n=C1\r\nN;CHARSET=UTF-8:Zo\xc3\xab\r\n")
            << QStringList{"FN", "NOTE;" + qp, "N;CHARSET=UTF-8"}
            << Rows{{QString(QChar(0x0421)), QString(2, QChar(0x0421)), QString::fromUtf8("Zo\u00eb")}} << QStringList();
        // Files joined end to end, each with its byte-order mark.
        QTest::newRow("3.0, files joined, each with a mark")
            << "Automatic" << false
            << "\xEF\xBB\xBF" + card("3.0", "FN:Ann\r\n") + "\xEF\xBB\xBF" + card("3.0", "FN:Zo\xc3\xab\r\n")
            << QStringList{"FN"} << Rows{{"Ann"}, {QString::fromUtf8("Zo\u00eb")}} << QStringList();
        // The mark between the two cards must be dropped. Left in place, it would stand in front
        // of the second BEGIN:VCARD, and that card is expected as a row like the first.
        QTest::newRow("3.0, files joined, the second with a mark")
            << "Automatic" << false << card("3.0", "FN:Ann\r\n") + "\xEF\xBB\xBF" + card("3.0", "FN:Bo\r\n")
            << QStringList{"FN"} << Rows{{"Ann"}, {"Bo"}} << QStringList();
        // A line end followed by a blank is a fold whatever the line end.
        QTest::newRow("3.0, lines ending CR alone")
            << "Automatic" << false
            << card("3.0", "NOTE:a\r  b\rPHOTO;ENCODING=b:AAAA\r BBBB\r\tCCCC\rTEL:1\r", "\r")
            << QStringList{"NOTE", "PHOTO;ENCODING=b", "TEL"} << Rows{{"a b", "AAAABBBBCCCC", "1"}} << QStringList();
        // A fold takes away the line end and exactly one blank after it. The line "  b" begins
        // with two, so one stays and the cell reads "a b", while the photo's parts, folded with
        // one blank each, join without a gap.
        QTest::newRow("3.0, lines ending CR CR CR LF")
            << "Automatic" << false
            << card("3.0", "NOTE:a\r\r\r\n  b\r\r\r\nPHOTO;ENCODING=b:AAAA\r\r\r\n BBBB\r\r\r\nTEL:1\r\r\r\n",
                    "\r\r\r\n")
            << QStringList{"NOTE", "PHOTO;ENCODING=b", "TEL"} << Rows{{"a b", "AAAABBBB", "1"}} << QStringList();
        QTest::newRow("3.0, lines ending LF, folded")
            << "Automatic" << false << card("3.0", "PHOTO;ENCODING=b:AAAA\n BBBB\nTEL:1\n", "\n")
            << QStringList{"PHOTO;ENCODING=b", "TEL"} << Rows{{"AAAABBBB", "1"}} << QStringList();
        // Pasted text is unfolded as text; its lines count their folds alike.
        QTest::newRow("pasted, quoted-printable UTF-8 that is not")
            << "Automatic" << true
            << card("2.1", "NOTE:a\r\n b\r\n\tc\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:caf=E9\r\n", "\n")
            << QStringList{"NOTE", "N;CHARSET=UTF-8;" + qp} << Rows{{"abc", "caf" + r}}
            << QStringList{"1 byte is not valid UTF-8, on line 6: it is read as U+FFFD"};
    }

    // Runs the same card either as a file or as pasted text and compares the whole table and all
    // the warnings.
    void vCardAsWritten()
    {
        QFETCH(QString, encoding);
        QFETCH(bool, pasted);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, header);
        QFETCH(Rows, rows);
        QFETCH(QStringList, warnings);
        const QString path = m_dir.filePath(QStringLiteral("cards.vcf"));
        QVERIFY(writeFile(path, bytes));
        std::unique_ptr<InputNode> node = pasted ? std::make_unique<InputNode>(int(FileType::VCard), QString::fromUtf8(bytes))
                                                 : std::make_unique<InputNode>(int(FileType::VCard), path, QString(), QString());
        node->setEncoding(encoding);
        node->process(false, false);
        QCOMPARE(node->status(), NodeStatus::UpToDate);
        QVERIFY2(node->warnings() == warnings, qPrintable(node->warnings().join('\n')));
        QCOMPARE(node->dataset().header(), header);
        QCOMPARE(tableRows(node->dataset()), rows);
    }

    // Pasted text that ends inside an open quote reads as before, and says where the quote began.
    void clipboardEndsInsideAQuote()
    {
        InputNode node(int(FileType::DelimitedText), QStringLiteral("a,b\n1,\"open\n2,x\n"));
        node.setHeader(true);
        node.process(false, false);
        QCOMPARE(node.status(), NodeStatus::UpToDate);
        QCOMPARE(tableRows(node.dataset()), (Rows{{"1", "open 2,x"}}));
        QCOMPARE(node.warnings(), QStringList{"the text ends inside a quoted value begun on line 2: the rest of the "
                                              "text is in that value"});
    }

    // UTF-16 under a byte-order mark: a surrogate without its other half, and an odd last byte,
    // each read as U+FFFD and told once by every reader, with the count and the line of the
    // first; a pair whose halves two pieces of the read part stays whole.
    void utf16FaultsTold_data()
    {
        QTest::addColumn<int>("fileType");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QStringList>("warnings");
        // The text as UTF-16LE after its mark, then the odd bytes.
        auto utf16 = [](const QString &text, const QByteArray &odd = QByteArray()) {
            // Each code unit is written just as it stands, low byte first, so a surrogate without
            // its other half reaches the file unchanged. The odd bytes come last and leave the
            // file with half a unit at its end.
            QByteArray bytes("\xff\xfe");
            for (const QChar c : text) {
                bytes += char(c.unicode() & 0xff);
                bytes += char(c.unicode() >> 8);
            }
            return bytes + odd;
        };
        const QString r(QChar::ReplacementCharacter);
        // D800 is a first half and DC00 a second half of a pair. Either one alone is not a
        // character.
        const QString high(QChar(0xD800));
        const QString low(QChar(0xDC00));
        const QString one = QStringLiteral("1 unit is not valid UTF-16LE, on line %1: it is read as U+FFFD");
        // In the plural text the first arg() is the number of faults and the second the line of
        // the first one.
        const QString many = QStringLiteral("%1 units are not valid UTF-16LE, from line %2: each is read as U+FFFD");
        const int csv = int(FileType::DelimitedText);
        // The y after the lone high half must survive: only the faulty unit is replaced, not the
        // one that follows it.
        QTest::newRow("CSV, a high surrogate alone") << csv << utf16("a,b\r\nx" + high + "y,2\r\n")
                                                     << QStringList{"a", "b"} << Rows{{"x" + r + "y", "2"}}
                                                     << QStringList{one.arg(2)};
        // The last line has no line end, so the half unit left over falls into its last value and
        // shows there as one more U+FFFD.
        QTest::newRow("CSV, an odd last byte") << csv << utf16("a,b\r\n1,2", "A") << QStringList{"a", "b"}
                                               << Rows{{"1", "2" + r}} << QStringList{one.arg(2)};
        QTest::newRow("CSV, a low surrogate alone and an odd byte")
            << csv << utf16("a,b\r\n1,2\r\n" + low + ",3\r\n4,5", "A") << QStringList{"a", "b"}
            << Rows{{"1", "2"}, {r, "3"}, {"4", "5" + r}} << QStringList{many.arg(2).arg(3)};
        // At the end of the data no second half can follow any more, so a high half that was held
        // back to wait for one has to be given out as a fault.
        QTest::newRow("CSV, a high surrogate at the very end")
            << csv << utf16("a,b\r\n1,2" + high) << QStringList{"a", "b"} << Rows{{"1", "2" + r}}
            << QStringList{one.arg(2)};
        // The first piece read is a mebibyte: its last unit is the pair's high half.
        const QString pair = QString::fromUtf8("\U0001F600");
        // Works out where the pair falls. A piece of 1048576 bytes holds 524288 units. The mark
        // takes 1 and "a" with its line end 3, and the filler of 524288 - 2 - 3 = 524283 brings
        // the total to 524287. The high half is then unit 524288, the last of the first piece, and
        // the low half opens the second.
        const QString filler((1 << 20) / 2 - 2 - 3, QLatin1Char('x'));
        QTest::newRow("CSV, a pair across two pieces") << csv << utf16("a\r\n" + filler + pair + "\r\n")
                                                       << QStringList{"a"} << Rows{{filler + pair}} << QStringList();
        QTest::newRow("plain text") << int(FileType::PlainText) << utf16("l1\r\nx" + high + "\r\n", "A")
                                    << QStringList{"l1"} << Rows{{"x" + r}, {r}} << QStringList{many.arg(2).arg(2)};
        // The replaced unit counts as one character, so yz still lines up under the header of its
        // column.
        QTest::newRow("fixed width") << int(FileType::FixedWidth) << utf16("ab  cd\r\nx" + low + "  yz\r\n")
                                     << QStringList{"ab", "cd"} << Rows{{"x" + r, "yz"}} << QStringList{one.arg(2)};
        QTest::newRow("vCard") << int(FileType::VCard)
                               << utf16("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Zo" + low + "\r\nEND:VCARD\r\n", "A")
                               << QStringList{"FN"} << Rows{{"Zo" + r}} << QStringList{many.arg(2).arg(3)};
        QTest::newRow("vCard, files joined") << int(FileType::VCard)
                                             << utf16("BEGIN:VCARD\r\nFN:a\r\nEND:VCARD\r\n")
                                                    + utf16("BEGIN:VCARD\r\nFN:b\r\nEND:VCARD\r\n")
                                             << QStringList{"FN"} << Rows{{"a"}, {"b"}} << QStringList();
        // Nothing may follow the document: an odd last byte is told, and leaves it whole.
        QTest::newRow("XML") << int(FileType::Xml) << utf16("<r><row><a>x" + high + "</a></row>\r\n</r>\r\n", "A")
                             << QStringList{"a"} << Rows{{"x" + r}} << QStringList{many.arg(2).arg(1)};
        QTest::newRow("XML, an odd byte alone") << int(FileType::Xml) << utf16("<r><row><a>x</a></row></r>\n", "\n")
                                                << QStringList{"a"} << Rows{{"x"}} << QStringList{one.arg(2)};
        // Both faults are told, but only the one inside the text shows in the table; the odd byte
        // after the closing bracket is not taken for content.
        QTest::newRow("JSON") << int(FileType::Json) << utf16("[{\"a\":\"x" + low + "\"}]\n", "A")
                              << QStringList{"a"} << Rows{{"x" + r}} << QStringList{many.arg(2).arg(1)};
        QTest::newRow("JSON lines, an odd byte alone") << int(FileType::Json) << utf16("{\"a\":1}\n{\"a\":2}", "\n")
                                                       << QStringList{"a"} << Rows{{"1"}, {"2"}} << QStringList{one.arg(2)};
    }

    // The header is set rather than guessed, so the first line gives the column names whatever the
    // faulty values look like.
    void utf16FaultsTold()
    {
        QFETCH(int, fileType);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, header);
        QFETCH(Rows, rows);
        QFETCH(QStringList, warnings);
        // As in the other encoding tests the extension has to suit the type, or a warning about it
        // would join the ones that are compared.
        const QString extension = fileType == int(FileType::DelimitedText) ? QStringLiteral("csv")
                                  : fileType == int(FileType::VCard)       ? QStringLiteral("vcf")
                                  : fileType == int(FileType::Xml)         ? QStringLiteral("xml")
                                  : fileType == int(FileType::Json)        ? QStringLiteral("json")
                                  : fileType == int(FileType::PlainText)   ? QStringLiteral("log")
                                                                           : QStringLiteral("txt");
        const QString path = m_dir.filePath(QStringLiteral("utf16.") + extension);
        QVERIFY(writeFile(path, bytes));
        InputNode node(fileType, path, QString(), QString());
        node.setHeader(true);
        node.process(false, false);
        QVERIFY2(node.warnings() == warnings, qPrintable(node.warnings().join('\n')));
        QCOMPARE(node.status(), NodeStatus::UpToDate);
        QCOMPARE(node.dataset().header(), header);
        QCOMPARE(tableRows(node.dataset()), rows);
    }

    // A NUL byte in a UTF-8 file is a character like any other: it once ended the text, and
    // everything after it was dropped without a word.
    void nulByteKeepsTheRest_data()
    {
        // The length is passed to QByteArray because the text has a NUL in it, and without a
        // length the copy would stop there. It must be kept in step with the text: 5 + 5 + 5 = 15
        // bytes for the fixed width lines, and 12 + 7 + 10 + 12 + 5 + 10 = 56 for the two cards.
        QTest::addColumn<int>("fileType");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("rowCount");
        QTest::addColumn<QString>("lastCell");
        QTest::newRow("fixed width") << int(FileType::FixedWidth) << QByteArray("a  b\nc\0 d\ne  f\n", 15) << 3 << "f";
        // Without a header the property names make the first row.
        QTest::newRow("vCard") << int(FileType::VCard)
                               << QByteArray("BEGIN:VCARD\nFN:A\0B\nEND:VCARD\nBEGIN:VCARD\nFN:C\nEND:VCARD\n", 56)
                               << 3 << "C";
    }

    // Looks at the number of rows and at the very last cell, which are wrong if anything after the
    // NUL is lost. Both types share a file name ending in txt; the warnings are not compared here.
    void nulByteKeepsTheRest()
    {
        QFETCH(int, fileType);
        QFETCH(QByteArray, bytes);
        QFETCH(int, rowCount);
        QFETCH(QString, lastCell);
        const QString path = m_dir.filePath(QStringLiteral("nul.txt"));
        QVERIFY(writeFile(path, bytes));
        InputNode node(fileType, path, QString(), QString());
        node.setHeader(false);
        node.process(false, false);
        QCOMPARE(node.status(), NodeStatus::UpToDate);
        QCOMPARE(node.dataset().rowCount(), rowCount);
        QCOMPARE(rowTexts(node.dataset(), RowIndex(rowCount - 1)).last(), lastCell);
    }

    // Row numbers in the warnings count from the start of the file, so with the first row ignored
    // the table begins at input row 2. Row 4 is the empty one: it is counted as a row with 1 value
    // and then left out of the table. Row 3 has two values and gets an empty cell to fill it up.
    void raggedRows()
    {
        InputNode node(int(FileType::DelimitedText), fixture(QStringLiteral("ragged.csv")), QString(), QString());
        node.setIgnoredRows(1);
        node.setHeader(false);
        node.process(false, false);
        QCOMPARE(node.warnings(), (QStringList{"Number of values per row vary:",
                                               "1 input row has 1 value: E.g. input row 4",
                                               "1 input row has 2 values: E.g. input row 3",
                                               "2 input rows have 3 values: E.g. input row 2"}));
        QVERIFY(node.infoMessages().contains(QStringLiteral("1 empty row(s) ignored")));
        QCOMPARE(tableRows(node.dataset()), (Rows{{"1", "2", "3"}, {"4", "5", ""}, {"6", "7", "8"}}));
    }

    // For plain text each line is one cell. The ignored first line and the empty line are both
    // gone from the table, but only the empty one is told as an empty row.
    void plainText()
    {
        InputNode node(int(FileType::PlainText), fixture(QStringLiteral("notes.txt")), QString(), QString());
        node.setIgnoredRows(1);
        node.setHeader(false);
        node.process(false, false);
        QCOMPARE(tableRows(node.dataset()), (Rows{{"first"}, {"second"}, {"third"}}));
        QVERIFY(node.infoMessages().contains(QStringLiteral("1 empty row(s) ignored")));
    }

    // The first line of a delimited or fixed width text is expected as the header without any
    // option being set, so only the second line is left as a row.
    void clipboard_data()
    {
        QTest::addColumn<int>("fileType");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Rows>("rows");
        QTest::newRow("delimited") << int(FileType::DelimitedText) << "a,b\n1,2\n" << Rows{{"1", "2"}};
        QTest::newRow("fixed width drops blank lines") << int(FileType::FixedWidth) << "a  b\n\n1  2\n"
                                                       << Rows{{"1", "2"}};
        QTest::newRow("JSON") << int(FileType::Json) << "[{\"a\":\"1\"}]" << Rows{{"1"}};
    }

    // Pasted input has no path, so the node takes the name Clipboard and must not tell of having
    // read a file.
    void clipboard()
    {
        QFETCH(int, fileType);
        QFETCH(QString, text);
        QFETCH(Rows, rows);
        InputNode node(fileType, text);
        QCOMPARE(node.defaultName(), QStringLiteral("Clipboard"));
        node.process(false, false);
        QCOMPARE(node.status(), NodeStatus::UpToDate);
        QCOMPARE(tableRows(node.dataset()), rows);
        for (const QString &line : node.infoMessages())
            QVERIFY(!line.startsWith(QLatin1String("Read file")));
        QVERIFY(!node.infoMessages().join(' ').contains(QLatin1String("Empty row")));
    }

    // "Ignore empty rows" off keeps the rows a JSON text holds and adds none: a record that is an
    // object is its rows alone (an empty object one empty row), in every shape of document.
    void jsonEmptyRowsKept_data()
    {
        // A longOrWide of 0 spreads the elements of an array over columns; 1 gives each element a
        // row.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("longOrWide");
        QTest::addColumn<bool>("ignoreEmpty");
        QTest::addColumn<Rows>("rows");
        const QString records = QStringLiteral(R"([{"a":1},{},{"a":3}])");
        QTest::newRow("records") << records << 0 << false << Rows{{"1"}, {""}, {"3"}};
        QTest::newRow("records, empty rows ignored") << records << 0 << true << Rows{{"1"}, {"3"}};
        QTest::newRow("records, arrays as rows") << records << 1 << false << Rows{{"1"}, {""}, {"3"}};
        // With arrays as rows the plain member is repeated beside each element, so the first
        // record gives 1,2 and 1,3. A record whose array is empty still gives one row, an empty
        // one, and a record without the array keeps an empty cell for it.
        QTest::newRow("records of arrays, arrays as rows")
            << QStringLiteral(R"([{"a":1,"t":[2,3]},{"t":[]},{"a":4}])") << 1 << false
            << Rows{{"1", "2"}, {"1", "3"}, {"", ""}, {"4", ""}};
        // The longest inner array sets the number of columns, here 2, and shorter ones are filled
        // up with empty cells.
        QTest::newRow("nested arrays") << QStringLiteral(R"([[1,2],[],[3]])") << 0 << false
                                       << Rows{{"1", "2"}, {"", ""}, {"3", ""}};
        // Each element becomes a row, and the empty array keeps its place as one empty row: 2 + 1
        // + 1 = 4 rows.
        QTest::newRow("nested arrays, arrays as rows")
            << QStringLiteral(R"([[1,2],[],[3]])") << 1 << false << Rows{{"1"}, {"2"}, {""}, {"3"}};
        // A null among plain values is read as the text null, so it is not an empty row.
        QTest::newRow("plain values") << QStringLiteral(R"([1,null,"x"])") << 0 << false
                                      << Rows{{"1"}, {"null"}, {"x"}};
        // An object at the top: its own row (its plain members), then a row for each member object.
        QTest::newRow("object at the top") << QStringLiteral(R"({"k1":{"v":1},"k2":{"v":2}})") << 0 << false
                                           << Rows{{"", ""}, {"k1", "1"}, {"k2", "2"}};
        // The plain member n is on the top object's own row, and the object k1 gets a row with its
        // name and its member. Neither fills the other's columns.
        QTest::newRow("object at the top with a plain member")
            << QStringLiteral(R"({"n":0,"k1":{"v":1}})") << 0 << false << Rows{{"0", "", ""}, {"", "k1", "1"}};
        QTest::newRow("JSON lines") << QStringLiteral("{\"a\":1}\n{}\n{\"a\":3}\n") << 0 << false
                                    << Rows{{"1"}, {""}, {"3"}};
    }

    void jsonEmptyRowsKept()
    {
        QFETCH(QString, text);
        QFETCH(int, longOrWide);
        QFETCH(bool, ignoreEmpty);
        QFETCH(Rows, rows);
        InputNode node(int(FileType::Json), text);
        node.setLongOrWide(longOrWide);
        node.setIgnoreEmptyRows(ignoreEmpty);
        node.process(false, false);
        QCOMPARE(node.status(), NodeStatus::UpToDate);
        QCOMPARE(tableRows(node.dataset()), rows);
    }

    // Failures: a missing file leaves the items below alone; a blocked extension sets them to
    // Error; bad data reports the reader's message.
    void failures()
    {
        // One input and one node below it are used for both failures, because what happens to the
        // lower node is the difference between them.
        GraphScene scene;
        auto *input = new InputNode(int(FileType::DelimitedText), m_dir.filePath(QStringLiteral("gone.csv")), QString(),
                                    QString());
        scene.addNode(input);
        auto *below = new FakeNode(QStringLiteral("below"), Node::OutputType, 1);
        scene.addNode(below);
        below->setPos(300, 0);
        QVERIFY(scene.addConnection(input, below));

        input->process(false, false);
        QCOMPARE(input->status(), NodeStatus::Error);
        // The message shows the path with the platform's own separators, so the expected text is
        // converted in the same way.
        QCOMPARE(input->warnings(),
                 QStringList{QStringLiteral("File '%1' not found").arg(QDir::toNativeSeparators(m_dir.filePath("gone.csv")))});
        QCOMPARE(below->status(), NodeStatus::NeedsUpdating);

        // The file is written so that it does exist: the second failure then has to come from the
        // extension and not from a file that is not found.
        const QString blocked = m_dir.filePath(QStringLiteral("data.blk"));
        QVERIFY(writeFile(blocked, "a\n"));
        Settings::current()->setBlockedInputExtensions(QStringLiteral("blk,exe"));
        input->setPathAndSheet(blocked, QString());
        input->process(false, false);
        QCOMPARE(input->status(), NodeStatus::Error);
        QCOMPARE(input->warnings(),
                 QStringList{"The extension for this file is blocked in 'Preferences>Input Extensions':\n" + blocked});
        QCOMPARE(below->status(), NodeStatus::Error);
    }

    // An XML file read straight from its bytes, its records in ranges of one each on every
    // thread, makes the table, warnings and all, that the stream reader makes of it (after a
    // document type, which only the stream reader reads).
    void xmlReadStraightAsByTheStreamReader_data()
    {
        // The records bring together what the two readers could treat differently: names in
        // another order, a name twice in one record, an empty record, loose text between records,
        // and an attribute with an entity in it.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("longOrWide");
        QTest::addColumn<bool>("ignoreEmpty");
        const QByteArray records = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r>\n <x><a>1</a><b>2</b></x>\n"
                                   " <x><c>3</c><a>4</a><a>5</a></x>\n <x/>\n text\n <x q=\"&amp;\"><b>6</b></x>\n"
                                   " <x><a>7</a></x>\n</r>\n";
        QTest::newRow("wide") << records << 0 << false;
        QTest::newRow("long") << records << 1 << false;
        QTest::newRow("empty rows ignored") << records << 0 << true;
        QTest::newRow("byte-order mark") << "\xEF\xBB\xBF" + records << 0 << false;
        // The byte E9 is neither declared nor valid UTF-8. The warnings are compared between the
        // two reads, so both must warn in the same words.
        QTest::newRow("not UTF-8") << QByteArray("<r><x><a>caf\xE9</a></x><x><b>1</b></x></r>") << 0 << false;
        QTest::newRow("declaring ISO-8859-1")
            << QByteArray("<?xml version='1.0' encoding='iso-8859-1'?><r><x><a>caf\xE9</a></x><x><b>1</b></x></r>")
            << 0 << false;
    }

    void xmlReadStraightAsByTheStreamReader()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, longOrWide);
        QFETCH(bool, ignoreEmpty);
        // A document type has to come after the byte-order mark and the XML declaration, so the
        // place is worked out first: 0, or 3 past a mark, or just behind the "?>". The declaration
        // of the longer rows is 38 bytes, so the text goes in at 38, or at 41 with a mark. It
        // holds no line end, so later lines keep their numbers.
        QByteArray withType = bytes;
        int at = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
        if (bytes.mid(at).startsWith("<?xml"))
            at = bytes.indexOf("?>") + 2;
        withType.insert(at, "<!DOCTYPE r>");
        // Has a name so that it lives until the end of the test and covers both reads.
        const ThreadLimit limit(0, 1);
        QList<Rows> tables;
        QList<QStringList> headers;
        QList<QStringList> warnings;
        // Both versions are written to the same path, one after the other, so a message that names
        // the file would be the same for both.
        for (const QByteArray &file : {bytes, withType}) {
            const QString path = m_dir.filePath(QStringLiteral("straight.xml"));
            QVERIFY(writeFile(path, file));
            InputNode node(int(FileType::Xml), path, QString(), QString());
            node.setLongOrWide(longOrWide);
            node.setIgnoreEmptyRows(ignoreEmpty);
            node.process(false, false);
            QCOMPARE(node.status(), NodeStatus::UpToDate);
            tables.append(tableRows(node.dataset()));
            headers.append(node.dataset().header());
            warnings.append(node.warnings());
        }
        QCOMPARE(headers.first(), headers.last());
        QCOMPARE(tables.first(), tables.last());
        QCOMPARE(warnings.first(), warnings.last());
        // Two empty tables would be equal as well, so this makes sure that something was read.
        QVERIFY(!tables.first().isEmpty());
    }

    void readErrors_data()
    {
        QTest::addColumn<int>("fileType");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("warning");
        // The offset counts within the line and not from the start of the file: in {"a" 2} the 2
        // is at offset 5, and 6 is just past it, where the lack of a colon has been found out.
        QTest::newRow("bad JSON line") << int(FileType::Json) << QByteArray("{\"a\":1}\n{\"a\" 2}\n")
                                       << "Error parsing JSON lines: at line 2 offset 6: missing name separator";
        QTest::newRow("blank JSON") << int(FileType::Json) << QByteArray("\n \n") << "No JSON data found";
        // The whole text is 10 characters long, and the error is found at the end of the closing
        // tag that does not match.
        QTest::newRow("bad XML") << int(FileType::Xml) << QByteArray("<r><x></r>")
                                 << "Error parsing XML: Opening and ending tag mismatch. at line 1 column 10";
        // A file without any bytes is still an error with a message, unlike a node that has no
        // path at all, which presentation() expects to be up to date.
        QTest::newRow("empty vCard") << int(FileType::VCard) << QByteArray() << "No vCard data found";
    }

    void readErrors()
    {
        QFETCH(int, fileType);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, warning);
        // Each data row gets a file of its own, named after its tag with the blanks replaced.
        const QString path = m_dir.filePath(QStringLiteral("bad.%1").arg(QTest::currentDataTag()).replace(' ', '_'));
        QVERIFY(writeFile(path, bytes));
        InputNode node(fileType, path, QString(), QString());
        node.process(false, false);
        QCOMPARE(node.status(), NodeStatus::Error);
        QCOMPARE(node.warnings(), QStringList{warning});
        // Nothing of a failed read may stay behind: the first line of the bad JSON lines is valid,
        // and yet no column is left.
        QVERIFY(node.dataset().hasNoColumns());
    }

    // A path that cannot be opened as a file ends in Error with a message, not silently.
    void unopenableFile()
    {
        // A folder gets past the check for a file that does not exist and fails only when it is
        // opened, which is the error meant here.
        const QString folder = m_dir.filePath(QStringLiteral("folder.csv"));
        QVERIFY(QDir().mkpath(folder));
        InputNode node(int(FileType::DelimitedText), folder, QString(), QString());
        node.process(false, false);
        QCOMPARE(node.status(), NodeStatus::Error);
        QCOMPARE(node.warnings().size(), 1);
        // Only the beginning is compared; what follows the path is left open.
        QVERIFY2(node.warnings().first().startsWith(QStringLiteral("Unable to open file '%1'").arg(folder)),
                 qPrintable(node.warnings().first()));
    }

    // A delimited file that cannot fit in what the memory limit leaves is refused before its
    // values are made: too big to read, nothing kept. Under the limit it is read.
    void refusedBeyondMemoryLimit()
    {
        const QString path = m_dir.filePath(QStringLiteral("many_values.csv"));
        // 100000 lines of 21 bytes make a file of about 2.1 million bytes, with a million values.
        // The lower limit of 0.004 GiB is about 4.3 million bytes, so the file alone would fit,
        // and the refusal has to come from an estimate of what its values take.
        QByteArray bytes = "a,b\n";
        for (int i = 0; i < 100000; ++i)
            bytes += "1,2,3,4,5,6,7,8,9,10\n";
        QVERIFY(writeFile(path, bytes));
        Settings *settings = Settings::current();
        const double limit = settings->maxMemoryUsage();
        // Reporting no memory in use leaves the whole limit to the read, so the outcome does not
        // depend on how much the test process holds at that moment.
        setProcessMemoryProvider([] { return 0.0; });
        // The same file is read under both limits. The second read shows that it was the limit
        // that refused the first, and not something in the file.
        for (const double gib : {0.004, 1.0}) {
            settings->setMaxMemoryUsage(gib);
            InputNode node(int(FileType::DelimitedText), path, QString(), QString());
            node.process(false, false);
            if (gib < 0.01) {
                QCOMPARE(node.status(), NodeStatus::Error);
                QCOMPARE(node.warnings(), QStringList{QStringLiteral("'%1' is too big for Mirovane to read").arg(path)});
                QCOMPARE(node.dataset().rowCount(), 0);
            } else {
                QCOMPARE(node.status(), NodeStatus::UpToDate);
                QCOMPARE(node.dataset().rowCount(), 100000);
            }
        }
        setProcessMemoryProvider({});
        settings->setMaxMemoryUsage(limit);
    }

    void rememberedOptions()
    {
        // The defaults are kept by medium, file type and extension. Both nodes read delimited
        // text, so only the extension tells them apart: csv takes the stored values and txt keeps
        // trimming on. The paths need not exist, as nothing is processed.
        Settings *settings = Settings::current();
        settings->setInputOptionDefault(Medium::File, FileType::DelimitedText, QStringLiteral("csv"),
                                        QStringLiteral("trim_whitespace"), false);
        settings->setInputOptionDefault(Medium::File, FileType::DelimitedText, QStringLiteral("csv"),
                                        QStringLiteral("delimiter"), int(Delimiter::Pipe));
        InputNode csv(int(FileType::DelimitedText), QStringLiteral("/x/a.csv"), QString(), QString());
        csv.restoreRememberedOptions();
        QVERIFY(!csv.trimWhitespace());
        QCOMPARE(csv.delimiter(), int(Delimiter::Pipe));
        InputNode txt(int(FileType::DelimitedText), QStringLiteral("/x/a.txt"), QString(), QString());
        txt.restoreRememberedOptions();
        QVERIFY(txt.trimWhitespace());
    }

    // The text begins two cards and ends one. That is told as a warning with both counts, and the
    // node still ends up to date.
    void vcardUnbalanced()
    {
        InputNode node(int(FileType::VCard), QStringLiteral("BEGIN:VCARD\nFN:a\nBEGIN:VCARD\nFN:b\nEND:VCARD\n"));
        node.process(false, false);
        QCOMPARE(node.status(), NodeStatus::UpToDate);
        QCOMPARE(node.warnings(), QStringList{"vCard parsing error: 2 'BEGIN:VCARD' and 1 'END:VCARD'"});
    }

    // The data is JSON under a name ending in csv. The type given to the node decides how it is
    // read, so the read succeeds and only the warning speaks of the extension. Other tests pick
    // fitting extensions to keep this warning out of their lists.
    void extensionMismatch()
    {
        const QString path = m_dir.filePath(QStringLiteral("really_json.csv"));
        QVERIFY(QFile::copy(fixture(QStringLiteral("array.json")), path));
        InputNode node(int(FileType::Json), path, QString(), QString());
        node.process(false, false);
        QCOMPARE(node.status(), NodeStatus::UpToDate);
        QCOMPARE(node.warnings(), QStringList{QStringLiteral("File '%1' extension may not match data type: JSON").arg(path)});
    }

    void headerGuess_data()
    {
        // The first row is guessed to be a header when it holds no number and no date and another
        // row follows. An empty value counts neither for nor against it, and a single row is
        // always data here.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("header");
        QTest::newRow("words over values") << "name,age\nAnn,3\n" << true;
        QTest::newRow("number in first row") << "name,3\nAnn,4\n" << false;
        QTest::newRow("date in first row") << "name,2023-01-05\nAnn,4\n" << false;
        QTest::newRow("empty value is neither") << "name,\nAnn,4\n" << true;
        QTest::newRow("one row") << "name,age\n" << false;
    }

    void headerGuess()
    {
        QFETCH(QString, text);
        QFETCH(bool, header);
        // The switch is static and is read when a node is made, so it is on just around the
        // constructor. It is turned off before the first check, because a failing check returns at
        // once and cleanup() does not touch it.
        InputNode::setAutoRunAtCreation(true);
        InputNode node(int(FileType::DelimitedText), text);
        InputNode::setAutoRunAtCreation(false);
        QCOMPARE(node.header(), int(InputNode::HeaderAutomatic));
        node.process(false, false);
        // The run replaces the automatic setting by what it found, 1 or 0, so the node no longer
        // guesses from then on, and the table agrees with it.
        QCOMPARE(node.header(), header ? 1 : 0);
        QCOMPARE(node.dataset().hasHeader(), header);
    }

    void shaping()
    {
        // Placement 1 puts the meta information in a row of its own on top. $(DataRows) becomes 2,
        // the number of data rows, so that extra row is not counted. Column b has a name but no
        // values and is dropped, although the table has a row above the data.
        InputNode node(int(FileType::DelimitedText), QStringLiteral("a,b,c\n1,,x\n2,,y\n"));
        node.setMetaInfo(1, QStringLiteral("from $(DataRows)"), QStringLiteral("Meta Info"));
        node.setIgnoreEmptyCols(true);
        node.process(false, false);
        QCOMPARE(node.dataset().header(), (QStringList{"a", "c"}));
        QCOMPARE(tableRows(node.dataset()), (Rows{{"from 2", ""}, {"1", "x"}, {"2", "y"}}));
        QVERIFY(node.infoMessages().contains(QStringLiteral("1 empty column(s) ignored")));

        // Placement 3 adds the text as a last column on every row. Without a header its name has
        // nowhere to go, and the table must not gain a header because of it.
        InputNode everyRow(int(FileType::DelimitedText), QStringLiteral("1,2\n3,4\n"));
        everyRow.setHeader(false);
        everyRow.setMetaInfo(3, QStringLiteral("m"), QStringLiteral("Meta Info"));
        everyRow.process(false, false);
        QCOMPARE(tableRows(everyRow.dataset()), (Rows{{"1", "2", "m"}, {"3", "4", "m"}}));
        QVERIFY(!everyRow.dataset().hasHeader());

        // With a header the added column takes the given name and stands after the columns that
        // were read.
        InputNode named(int(FileType::DelimitedText), QStringLiteral("a,b\n3,4\n"));
        named.setMetaInfo(3, QStringLiteral("m"), QStringLiteral("Meta Info"));
        named.process(false, false);
        QCOMPARE(named.dataset().header(), (QStringList{"a", "b", "Meta Info"}));
    }

    // The names of the columns as read are those of the table's header, with the number of each
    // column it leaves unnamed; the input keeps the header it shares with the table and makes
    // them when asked, rather than a text and a list entry per column after every read.
    void columnsAsReadCostNothingPerColumn_data()
    {
        QTest::addColumn<bool>("header");
        QTest::newRow("no header") << false;
        QTest::newRow("header naming the first column") << true;
    }

    void columnsAsReadCostNothingPerColumn()
    {
        QFETCH(bool, header);
        // So many columns that a cost per column stands out from the fixed costs of a read, which
        // are divided by 50000 and nearly vanish.
        const int columns = 50000;
        QByteArray row = "1";
        // Starts at 1 because the row already holds its first value.
        for (int c = 1; c < columns; ++c)
            row += ",1";
        // The optional header line names only the first column, so the other 49999 have to go by
        // their numbers.
        const QByteArray text = (header ? "a\n" : "") + row + "\n" + row + "\n";
        InputNode node(int(FileType::DelimitedText), QString::fromLatin1(text));
        node.setHeader(header);
        // Taken after the node has been made, so the pasted text it already holds is not counted
        // as a cost of the read.
        const qint64 before = heapBytesInUse();
        node.process(false, false);
        // Measured before columnsAsRead() is called, as that call makes the very list whose cost
        // is in question. The bound of 56 checked below lies between 34, the most expected without
        // such a list, and 82, the least with one.
        const qint64 perColumn = (heapBytesInUse() - before) / columns;
        QCOMPARE(node.status(), NodeStatus::UpToDate);
        QCOMPARE(node.dataset().columnCount(), columns);
        QStringList expected;
        // Columns are numbered from 1, so the second column without a name is called 2.
        for (int c = 0; c < columns; ++c)
            expected.append(header && c == 0 ? QStringLiteral("a") : QString::number(c + 1));
        QCOMPARE(node.columnsAsRead(), expected);
        // Two rows of a list entry per cell, the column's id and its header entry: 26 bytes a
        // column without a header and 34 with one; 82 and 90 with a list of names of its own.
        QVERIFY2(perColumn < 56, qPrintable(QStringLiteral("%1 bytes a column").arg(perColumn)));
    }

    // The names of a tree (JSON, XML, vCard) are distinct as read, so their table is not looked
    // through for repeated names, which costs a hash slot or two per column at the top of a wide
    // read's peak. A column added beside them (meta information on every row) may repeat one and
    // is looked for; other reads are, as before. The warnings are the same either way.
    void repeatedNamesLookedForWhereTheyMayBe_data()
    {
        // The last column tells whether the read is expected to search for repeated names at all,
        // apart from what it finds.
        QTest::addColumn<int>("fileType");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("meta");
        QTest::addColumn<QStringList>("warnings");
        QTest::addColumn<bool>("looked");
        const int none = int(MetaInfoPlacement::NotAdded);
        const int everyRow = int(MetaInfoPlacement::EveryRow);
        const QStringList repeated{"Duplicate column header names:", "'Meta Info' occurs 2 times"};
        QTest::newRow("json keys") << int(FileType::Json) << QStringLiteral("[{\"a\":1,\"b\":2},{\"b\":3}]")
                                   << none << QStringList() << false;
        // Elements of an array are named after it with a number, so names made for the array a
        // could meet the keys a.1 and a.2. The reader has to tell them apart itself, since no
        // search follows and no warning is expected.
        QTest::newRow("json key and array element of one name")
            << int(FileType::Json) << QStringLiteral("{\"a\":[1,2],\"a.1\":3,\"a.2\":4}") << none << QStringList()
            << false;
        QTest::newRow("xml children") << int(FileType::Xml) << QStringLiteral("<r><x><a>1</a><b>2</b></x></r>") << none
                                      << QStringList() << false;
        QTest::newRow("vcard properties")
            << int(FileType::VCard) << QStringLiteral("BEGIN:VCARD\nFN:A\nEMAIL:a@b\nEND:VCARD\n") << none
            << QStringList() << false;
        // The key has the same name as the column added on every row. The names of the tree alone
        // are distinct, so only the added column makes a search necessary here.
        QTest::newRow("json key named as the meta column")
            << int(FileType::Json) << QStringLiteral("{\"Meta Info\":1,\"b\":2}") << everyRow << repeated << true;
        // The search is made because a column was added, not because a name is repeated, so it is
        // expected here without a warning.
        QTest::newRow("json meta column of another name")
            << int(FileType::Json) << QStringLiteral("{\"a\":1,\"b\":2}") << everyRow << QStringList() << true;
        // The header of a delimited file is whatever its author wrote, so it is searched even
        // without an added column.
        QTest::newRow("delimited repeated header")
            << int(FileType::DelimitedText) << QStringLiteral("Meta Info,Meta Info\n1,2\n") << none << repeated << true;
    }

    void repeatedNamesLookedForWhereTheyMayBe()
    {
        QFETCH(int, fileType);
        QFETCH(QString, text);
        QFETCH(int, meta);
        QFETCH(QStringList, warnings);
        QFETCH(bool, looked);
        InputNode node(fileType, text);
        node.setMetaInfo(meta, QStringLiteral("m"), QStringLiteral("Meta Info"));
        // The counter is static and goes on over all the nodes of the process, so only its growth
        // during this run says anything.
        const qint64 before = InputNode::namesCheckedForRepeats();
        node.process(false, false);
        QCOMPARE(node.status(), NodeStatus::UpToDate);
        // Without a header there would be no names to compare, and a search left out would prove
        // nothing.
        QVERIFY(node.dataset().hasHeader());
        QCOMPARE(node.warnings(), warnings);
        QCOMPARE(InputNode::namesCheckedForRepeats() > before, looked);
    }

    // A table read from outside text numbers its columns' ids from one in its item's name, and
    // holds them as its column count alone: a record of a long array makes a column per value,
    // where a list of their ids took 8 bytes each (11 MB for a record of 1.4 million values).
    void readTablesHoldNoIdList_data()
    {
        QTest::addColumn<int>("fileType");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("columns");
        // Builds a single record whose array has 5000 values. With the default layout each value
        // becomes a column.
        QString array = QStringLiteral("[{\"a\":[");
        for (int i = 0; i < 5000; ++i)
            array += (i ? QStringLiteral(",") : QString()) + QString::number(i);
        array += QStringLiteral("]}]");
        QTest::newRow("json long array in a record") << int(FileType::Json) << array << 5000;
        QTest::newRow("json records") << int(FileType::Json) << QStringLiteral("[{\"a\":1,\"b\":2},{\"c\":3}]") << 3;
        QTest::newRow("xml children") << int(FileType::Xml) << QStringLiteral("<r><x><a>1</a><b>2</b></x></r>") << 2;
    }

    void readTablesHoldNoIdList()
    {
        QFETCH(int, fileType);
        QFETCH(QString, text);
        QFETCH(int, columns);
        InputNode node(fileType, text);
        node.process(false, false);
        QCOMPARE(node.status(), NodeStatus::UpToDate);
        const Dataset &table = node.dataset();
        QCOMPARE(table.columnCount(), columns);
        // Asked before columnIds() is called, so the answer is about the state in which the read
        // left the table.
        QVERIFY(!table.holdsColumnIdList());
        const QList<ColumnId> ids = table.columnIds();
        QCOMPARE(ids.size(), columns);
        // Checks both directions: the id at each position, numbered from 1 under the node's own
        // id, and the position found again from that id. Both have to be worked out, as the table
        // holds no list.
        for (int c = 0; c < columns; ++c) {
            QCOMPARE(ids.at(c), ColumnId(node.id(), uint(c) + 1));
            QCOMPARE(table.indexOfColumnId(ids.at(c)).value(), c);
        }
    }

    // A read table keeps its texts in its store, a few wide records as many narrow ones: no
    // column keeps a pool, which for a few wide records would cost more than the texts themselves.
    void readColumnsKeepNoPools_data()
    {
        // The same number of cells can come from few wide records or many narrow ones. The rows
        // cover both ends, and a small table as well.
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("keys");
        QTest::newRow("two wide records") << 2 << 20000;
        QTest::newRow("a few records") << 10 << 3;
        QTest::newRow("many narrow records") << 1000 << 3;
    }

    void readColumnsKeepNoPools()
    {
        QFETCH(int, records);
        QFETCH(int, keys);
        QString text = QStringLiteral("[");
        for (int r = 0; r < records; ++r) {
            text += r ? QStringLiteral(",{") : QStringLiteral("{");
            // The values are only v0 to v6, repeated over and over, so a column of many records
            // holds one text again and again. That is where keeping a pool per column would look
            // worthwhile.
            for (int k = 0; k < keys; ++k)
                text += QStringLiteral("%1\"k%2\":\"v%3\"").arg(k ? QStringLiteral(",") : QString()).arg(k).arg(k % 7);
            text += QLatin1Char('}');
        }
        text += QLatin1Char(']');
        InputNode node(int(FileType::Json), text);
        // The table is filled by readJson() directly, without the steps that process() adds, so it
        // is looked at as the reader leaves it.
        Dataset table;
        QVERIFY(node.readJson(table, text));
        QCOMPARE(table.columnCount(), keys);
        QCOMPARE(table.stringPools().size(), 0);
        const QHash<QString, ColumnIndex> columnOf = table.columnNameIndex();
        QList<RowIndex> recordRows;
        // The reader may leave empty rows in this table, so the rows that hold records are picked
        // out first and their number is checked.
        for (int r = 0; r < table.rowCount(); ++r) {
            if (!table.isRowEmptyAt(RowIndex(r)))
                recordRows.append(RowIndex(r));
        }
        QCOMPARE(recordRows.size(), records);
        // Looks at every 997th column, 21 of the 20000, to keep the test quick. 997 leaves 3 when
        // divided by 7, so the columns looked at run through all seven values. Columns are found
        // by name, so their order does not matter.
        for (int k = 0; k < keys; k += 997) {
            const ColumnIndex column = columnOf.value(QStringLiteral("k%1").arg(k));
            for (RowIndex r : qAsConst(recordRows))
                QCOMPARE(cellCopy(table, r, column), QStringLiteral("v%1").arg(k % 7));
        }
    }

    // What a schema renames stays as read.
    void columnsAsReadBeforeTheSchema()
    {
        // The schema asks for A before B and the text has them the other way round with an unnamed
        // column between. The table follows the schema, while columnsAsRead() keeps the order of
        // the text and calls the unnamed column by its number, 2. Only the first two names of the
        // table are compared.
        InputNode node(int(FileType::DelimitedText), QStringLiteral("B,,A\n1,2,3\n"));
        InputSchema schema;
        schema.inUse = true;
        schema.columnNames = QStringList{"A", "B"};
        node.setSchema(schema);
        node.process(false, false);
        QCOMPARE(node.dataset().header().mid(0, 2), (QStringList{"A", "B"}));
        QCOMPARE(node.columnsAsRead(), (QStringList{"B", "2", "A"}));
    }

    // The order is wrong and the policy makes that an error. The table is kept as it was read, so
    // the columns that do not fit can still be seen. Only the last warning is compared, as others
    // may come before it.
    void schemaFailureKeepsTable()
    {
        InputNode node(int(FileType::DelimitedText), QStringLiteral("B,A\n1,2\n"));
        InputSchema schema;
        schema.inUse = true;
        schema.columnNames = QStringList{"A", "B"};
        schema.outOfOrderPolicy = InputSchema::OrderIsError;
        node.setSchema(schema);
        node.process(false, false);
        QCOMPARE(node.status(), NodeStatus::Error);
        QCOMPARE(node.warnings().last(), QStringLiteral("Schema validation failed"));
        QCOMPARE(node.dataset().header(), (QStringList{"B", "A"}));
    }

    void presentation()
    {
        // Makes nodes mostly without running them: names, descriptions and option lists have to be
        // there before anything is read, so the paths need not exist.
        InputNode sheet(int(FileType::ExcelXlsx), QStringLiteral("/data/book.xlsx"), QStringLiteral("Q1"), QString());
        QCOMPARE(sheet.defaultName(), QStringLiteral("book.xlsx[Q1]"));
        InputNode unset(static_cast<int>(FileType::DelimitedText), QString(), QString(), QString());
        QCOMPARE(unset.defaultName(), QStringLiteral("<unset>"));
        QCOMPARE(unset.description(), QStringLiteral("Input from file."));
        // A node without a path has nothing to do, and running it is not an error: it is up to
        // date, without a warning or a message.
        unset.process(false, false);
        QCOMPARE(unset.status(), NodeStatus::UpToDate);
        QVERIFY(unset.warnings().isEmpty() && unset.infoMessages().isEmpty());

        // A summary row is a pair, and only its first part, the label, matters here.
        auto labels = [](const SummaryRows &rows) {
            QStringList out;
            for (const SummaryRow &row : rows)
                out.append(row.first);
            return out;
        };
        InputNode json(int(FileType::Json), QStringLiteral("a.json"), QString(), QString());
        QVERIFY(labels(json.optionList()).contains(QStringLiteral("Format")));
        QVERIFY(!labels(json.optionList()).contains(QStringLiteral("Ignore")));
        InputNode vcard(int(FileType::VCard), QStringLiteral("a.vcf"), QString(), QString());
        QVERIFY(labels(vcard.optionList()).contains(QStringLiteral("Ignore")));
        QVERIFY(!labels(vcard.optionList()).contains(QStringLiteral("Has header")));

        // The two nodes hold different texts and the same options. The first property is left out
        // of the comparison, after which they are equal until one option changes.
        InputNode one(int(FileType::DelimitedText), QStringLiteral("abc"));
        InputNode two(int(FileType::DelimitedText), QStringLiteral("xyz"));
        QCOMPARE(one.properties().mid(1), two.properties().mid(1));
        two.setIgnoreRepeatedDelim(true);
        QVERIFY(one.properties().mid(1) != two.properties().mid(1));
    }

    void cloneKeepsOptions()
    {
        const QString path = m_dir.filePath(QStringLiteral("clone.csv"));
        // The three lines to skip make the option visible: were it lost, the first line would be
        // taken for the column name instead of a.
        QVERIFY(writeFile(path, "skipped\nskipped\nskipped\na\n1\n"));
        InputNode node(int(FileType::DelimitedText), path, QString(), QStringLiteral("in"));
        node.setIgnoredRows(3);
        node.process(false, false);
        QCOMPARE(node.columnsAsRead(), QStringList{"a"});
        // The caller owns what clone() returns, hence the unique_ptr. The copy keeps the options
        // and the names of the columns as read, but it has not run, so it needs updating.
        std::unique_ptr<Node> copy(node.clone());
        auto *input = static_cast<InputNode *>(copy.get());
        QCOMPARE(input->ignoredRows(), 3);
        QCOMPARE(input->columnsAsRead(), QStringList{"a"});
        QCOMPARE(input->status(), NodeStatus::NeedsUpdating);
        QCOMPARE(input->properties().mid(1), node.properties().mid(1));
    }

    void excelInput()
    {
        // The sheet is called Sales in the workbook, as chooseSheets() shows, and is asked for
        // here in small letters, so its name is found whatever the case.
        InputNode node(int(FileType::ExcelXlsx), QStringLiteral(MIROVANE_FIXTURES "/workbook/two_sheets.xlsx"),
                       QStringLiteral("sales"), QString());
        node.setIgnoreExcelHiddenRows(true);
        node.setIgnoreExcelHiddenCols(true);
        node.process(false, false);
        QCOMPARE(node.status(), NodeStatus::UpToDate);
        QVERIFY(node.infoMessages().contains(QStringLiteral("1 hidden row(s) ignored")));
        QVERIFY(node.infoMessages().contains(QStringLiteral("1 hidden column(s) ignored")));
        QCOMPARE(node.dataset().header().mid(0, 3), (QStringList{"Name", "Amount", "Date"}));
        // A cell with a link gives its text and its target, with a bar between them.
        QCOMPARE(cellCopy(node.dataset(), RowIndex(0), ColumnIndex(3)), QStringLiteral("Home|https://example.com/home"));

        // A sheet that is not in the workbook is an error that names it; no other sheet is read in
        // its place.
        InputNode missingSheet(int(FileType::ExcelXlsx), QStringLiteral(MIROVANE_FIXTURES "/workbook/two_sheets.xlsx"),
                               QStringLiteral("Nope"), QString());
        missingSheet.process(false, false);
        QCOMPARE(missingSheet.status(), NodeStatus::Error);
        QCOMPARE(missingSheet.warnings(), QStringList{QStringLiteral("Sheet 'Nope' not found.")});

        // A workbook refused says why, beside the message.
        const QString old = m_dir.filePath(QStringLiteral("excel4.xls"));
        QVERIFY(writeFile(old, QByteArray::fromHex("0904060000001000000000000a000000")));
        InputNode excel4(int(FileType::ExcelXls), old, QString(), QString());
        excel4.process(false, false);
        QCOMPARE(excel4.status(), NodeStatus::Error);
        QCOMPARE(excel4.warnings(),
                 QStringList{QStringLiteral("Unable to load Excel workbook '%1' information.\nError: Cannot read the xls "
                                            "workbook: files of Excel 4.0 and older are not read")
                                 .arg(old)});
    }

    // A workbook of Excel 95 reads whole, with nothing to warn of; what a workbook cannot tell of
    // itself (a text cell naming a shared string it does not hold) the item's warnings say once, at
    // every read.
    void workbookWarnsOncePerRead()
    {
        // Written out from bytes made in the code, so the test needs no workbook file of that age.
        // The hidden rows option is on to show that it brings no warning either.
        const QString older = m_dir.filePath(QStringLiteral("excel95.xls"));
        QVERIFY(writeFile(older, excel95Book()));
        InputNode excel95(int(FileType::ExcelXls), older, QString(), QString());
        excel95.setIgnoreExcelHiddenRows(true);
        excel95.process(false, false);
        QCOMPARE(excel95.status(), NodeStatus::UpToDate);
        QCOMPARE(tableRows(excel95.dataset()), (Rows{{"2.5"}}));
        QCOMPARE(excel95.dataset().header(), QStringList{"older"});
        QVERIFY2(excel95.warnings().isEmpty(), qPrintable(excel95.warnings().join('\n')));

        const QString path = m_dir.filePath(QStringLiteral("missing.xlsx"));
        // Cells of type s give the index of a shared string, counted from 0, and the table of
        // strings has two: 0 is name and 1 is value. Row 1 makes the header. In row 2 the index 1
        // is found and 4 is not, so its second cell is empty. Row 3 names only 3, which does not
        // exist, and is left out as an empty row.
        WorkbookTestUtil::writeSheetPackage(
            path,
            "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
            "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>"
            "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>1</v></c><c r=\"B2\" t=\"s\"><v>4</v></c></row>"
            "<row r=\"3\"><c r=\"A3\" t=\"s\"><v>3</v></c></row></sheetData></worksheet>",
            QByteArray(), QByteArray(),
            "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>name</t></si><si><t>value</t></si></sst>");
        InputNode node(int(FileType::ExcelXlsx), path, QString(), QString());
        const QStringList expected{QStringLiteral(
            "Text cells of the sheet 'S' name shared strings that the workbook does not hold; they are read empty")};
        // Reads twice with the same node. The two cells that name no string give one warning, and
        // the second read must not add its own to that of the first.
        for (int read = 0; read < 2; ++read) {
            node.process(false, false);
            QCOMPARE(node.status(), NodeStatus::UpToDate);
            QCOMPARE(node.dataset().header(), (QStringList{"name", "value"}));
            QCOMPARE(tableRows(node.dataset()), (Rows{{"value", ""}}));
            QCOMPARE(node.warnings(), expected);
        }
        // A workbook of today's format has nothing to say.
        InputNode current(int(FileType::ExcelXls), QStringLiteral(MIROVANE_FIXTURES "/workbook/simple.xls"), QString(),
                          QString());
        current.process(false, false);
        QCOMPARE(current.status(), NodeStatus::UpToDate);
        QVERIFY(current.warnings().isEmpty());
    }

    // Chart and empty sheets are never offered; the answer maps back to the sheet's name.
    void chooseSheets()
    {
        // The prompter lives on the stack, so it has to be taken out again before the function
        // ends. This is done right after each call and before the checks, because a failing check
        // returns at once and would leave a pointer to an object that is gone.
        PickLast prompter;
        Prompter::setCurrent(&prompter);
        const QStringList chosen = ExcelSheetChooser::chooseExcelSheets(
            nullptr, int(FileType::ExcelXlsx), QStringLiteral(MIROVANE_FIXTURES "/workbook/two_sheets.xlsx"), true,
            QStringLiteral(" (previously 'Sales')"), QStringLiteral("Sales"));
        Prompter::setCurrent(nullptr);
        QCOMPARE(prompter.offered.size(), 2);
        // Only the beginning of each entry is compared, as more about the sheet follows in
        // brackets. The answer below must come back as the bare name, without that part.
        QVERIFY(prompter.offered.first().startsWith(QLatin1String("Sales (")));
        QVERIFY(prompter.offered.last().startsWith(QLatin1String("Other (")));
        QCOMPARE(prompter.preselected, 0);
        QCOMPARE(prompter.suffix, QStringLiteral(" (previously 'Sales')"));
        QCOMPARE(chosen, QStringList{"Other"});
        // The sheet named before is offered first whatever the case it was named in.
        Prompter::setCurrent(&prompter);
        // Other is the second of the two sheets, so it is expected at index 1 although it is named
        // in capitals.
        ExcelSheetChooser::chooseExcelSheets(nullptr, int(FileType::ExcelXlsx),
                                             QStringLiteral(MIROVANE_FIXTURES "/workbook/two_sheets.xlsx"), true,
                                             QString(), QStringLiteral("OTHER"));
        Prompter::setCurrent(nullptr);
        QCOMPARE(prompter.preselected, 1);
    }

    // The list has each codec under its main name only, so an alias must not show up as a second
    // entry for the same encoding.
    void codecNames()
    {
        const QStringList names = ::codecNames();
        QVERIFY(names.contains(QStringLiteral("ISO-8859-1")));
        QVERIFY(names.contains(QStringLiteral("UTF-8")));
        QVERIFY(!names.contains(QStringLiteral("latin1"))); // an alias of ISO-8859-1
        QVERIFY(std::is_sorted(names.begin(), names.end()));
    }

    // Three saves close together give one re-import, once the file has been quiet.
    void watchingDebounces()
    {
        // The first number is how long the file must be quiet and the second the interval for
        // trying again, both in milliseconds. cleanup() puts the usual delays back.
        InputNode::setReimportDelays(300, 100);
        const QString path = m_dir.filePath(QStringLiteral("watched.csv"));
        QVERIFY(writeFile(path, "a\n1\n"));
        InputNode node(int(FileType::DelimitedText), path, QString(), QString());
        node.setWatching(true);
        QVERIFY(node.isWatchActive());
        QSignalSpy spy(&node, &InputNode::sourceChanged);
        QElapsedTimer sinceLast;
        // The saves are 60 ms apart, well within the quiet time of 300, so each has to start the
        // wait anew. The timer is restarted with each save and so measures from the last one.
        for (int i = 0; i < 3; ++i) {
            QVERIFY(writeFile(path, QByteArray("a\n") + QByteArray::number(i) + "\n"));
            sinceLast.start();
            QTest::qWait(60);
        }
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 3000);
        // A signal counted from the first save would come about 120 ms too early. The bound is a
        // little under 300 to allow for the rounding of timers.
        QVERIFY(sinceLast.elapsed() >= 290);
        // Waits longer than the quiet time once more, so that a second signal for the same saves
        // would have come by now.
        QTest::qWait(400);
        QCOMPARE(spy.count(), 1);
        node.setWatching(false);
        QVERIFY(!node.isWatchActive());
    }

    // A change during a run is reported only after the run, at the retry interval.
    void watchingWaitsForRun()
    {
        // Both delays are short against the 600 ms the run is held up, so a signal that did not
        // wait for the run would be seen while it lasts.
        InputNode::setReimportDelays(200, 100);
        const QString path = m_dir.filePath(QStringLiteral("during.csv"));
        QVERIFY(writeFile(path, "a\n1\n"));
        GraphScene scene;
        auto *input = new InputNode(int(FileType::DelimitedText), path, QString(), QString());
        scene.addNode(input);
        input->setWatching(true);
        QSignalSpy spy(input, &InputNode::sourceChanged);
        auto *slow = new FakeNode(QStringLiteral("slow"));
        scene.addNode(slow);
        slow->setPos(0, 300);
        // Starts at -1, so that the check for 0 also fails if the slow node never worked.
        int seenDuringRun = -1;
        // Called while the scene is running. qWait() keeps the event loop going, so the watcher
        // and its timers do work during these 600 ms, and it is the run alone that holds the
        // signal back. The variables are captured by reference and are still alive, as run() is
        // called from this same function.
        slow->whileWorking = [&](Node *) {
            writeFile(path, "a\n2\n");
            QTest::qWait(600);
            seenDuringRun = spy.count();
        };
        scene.run(RunEverything, true);
        QCOMPARE(seenDuringRun, 0);
        QElapsedTimer afterRun;
        afterRun.start();
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 2000);
        // The quiet time is already over when the run ends, so only the retry interval of 100 ms
        // is left to wait. The wide bound leaves room for a slow machine.
        QVERIFY(afterRun.elapsed() < 600);
    }
};

// The class with Q_OBJECT is declared in this source file and not in a header, so the code that
// moc makes for it has to be included here, after the class.
MIROVANE_TEST_MAIN(TstInputNode)
#include "tst_inputnode.moc"
