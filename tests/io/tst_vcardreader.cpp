/*
 * Checks the vCard reader from the bottom up: bytes are split and unfolded into lines, lines are
 * joined into properties, a single value is decoded to text, and a whole file is judged to be
 * UTF-8 or not. Qt Test runs a slot once per row of the slot with the same name plus _data, and
 * the rows hold both the input and the expected result. The readers are pulled with next() until
 * it returns false, and they work on views, so the byte array under test stays alive beside them.
 * Line numbers count from 1, byte offsets from 0.
 */
#include "io/VCardReader.h"

#include "testmain.h"

#include <QTextCodec>

using Lines = QList<QPair<QByteArray, qint64>>;
// QFETCH and addColumn carry values in a QVariant, which needs the type declared. The alias also
// keeps the comma of the QPair out of the macro's argument list.
Q_DECLARE_METATYPE(Lines)
Q_DECLARE_METATYPE(VCardReader::FileEncoding::By)

namespace {

// Makes a deep copy, so a collected result doesn't depend on the storage behind the view. The size
// is passed on, so a zero byte would not cut the text short.
QByteArray bytesOf(std::string_view text)
{
    return QByteArray(text.data(), int(text.size()));
}

// Each property as NAME=value, each card's begin and end as BEGIN and END.
QList<QByteArray> properties(const QByteArray &bytes)
{
    // The reader gets a view of the caller's bytes, which outlive it here; what is returned
    // consists of copies.
    VCardReader::Properties properties(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    VCardReader::Properties::Property property;
    QList<QByteArray> found;
    while (properties.next(property)) {
        switch (property.kind) {
        case VCardReader::Properties::Kind::Begin:
            found.append("BEGIN");
            break;
        case VCardReader::Properties::Kind::End:
            found.append("END");
            break;
        case VCardReader::Properties::Kind::Property:
            // The name includes its parameters, and the "=" put here stands where the colon was:
            // "TEL;CELL:123" becomes "TEL;CELL=123". An "=" after that one belongs to the value.
            found.append(bytesOf(property.name()) + "=" + bytesOf(property.value()));
            break;
        }
    }
    return found;
}

} // namespace

// The vCard reader's pieces: its lines (line ends and folds), its properties (a quoted-printable
// value joined over its soft line breaks) and the decoding of one value.
class TstVCardReader : public QObject
{
    Q_OBJECT

private slots:
    // Every line end writers use, each followed by a blank as a fold; the lines as the file
    // numbers them.
    void lines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Lines>("lines");
        const QList<QPair<const char *, QByteArray>> ends{
            {"LF", "\n"}, {"CR LF", "\r\n"}, {"CR", "\r"}, {"CR CR LF", "\r\r\n"}, {"CR CR CR LF", "\r\r\r\n"}};
        for (const auto &[name, end] : ends) {
            QTest::addRow("%s ends a line", name) << "A:1" + end + "B:2" + end << Lines{{"A:1", 1}, {"B:2", 2}};
            QTest::addRow("%s then a blank is a fold", name)
                << "A:x" + end + " y" + end + "\tz" + end + "B:2" << Lines{{"A:xyz", 1}, {"B:2", 4}};
            QTest::addRow("%s then two blanks keeps one", name)
                << "A:x" + end + "  y" + end << Lines{{"A:x y", 1}};
            // A byte order mark at the start of a later line is dropped as well, without shifting
            // the numbers. The literal is split because the B would otherwise be read as another
            // hex digit of the escape.
            QTest::addRow("%s, a mark between joined files", name)
                << "A:1" + end + "\xEF\xBB\xBF" "B:2" + end << Lines{{"A:1", 1}, {"B:2", 2}};
        }
        QTest::newRow("CRs that no LF follows end a line each")
            << QByteArray("A:1\r\rB:2\r\r\r") << Lines{{"A:1", 1}, {"", 2}, {"B:2", 3}, {"", 4}, {"", 5}};
        QTest::newRow("a fold after an empty line") << QByteArray("A:1\r\r y\nB:2")
                                                    << Lines{{"A:1", 1}, {"y", 2}, {"B:2", 4}};
        QTest::newRow("a mark inside a line stays") << QByteArray("A:\xEF\xBB\xBFx\n")
                                                    << Lines{{"A:\xEF\xBB\xBFx", 1}};
        // There is no line before it to continue, so the blank stays in the text.
        QTest::newRow("a blank at the very start is no fold") << QByteArray(" A:1\nB:2")
                                                              << Lines{{" A:1", 1}, {"B:2", 2}};
        QTest::newRow("a fold at the very end") << QByteArray("A:1\n ") << Lines{{"A:1", 1}};
        QTest::newRow("no line end at the end") << QByteArray("A:1\nB") << Lines{{"A:1", 1}, {"B", 2}};
        QTest::newRow("folds one after another") << QByteArray("A:x\n \n \r\n\ty\nB")
                                                 << Lines{{"A:xy", 1}, {"B", 5}};
    }

    void lines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(Lines, lines);
        VCardReader::Lines reader(std::string_view(bytes.constData(), std::size_t(bytes.size())));
        VCardReader::Lines::Line line;
        // The unqualified name is the list type declared at the top, not the reader class.
        Lines got;
        while (reader.next(line))
            got.append({bytesOf(line.text()), line.firstLine()});
        QCOMPARE(got, lines);
        // Once next() has returned false, the count of bytes done has to cover the whole input,
        // line ends and folds included.
        QCOMPARE(reader.done(), qint64(bytes.size()));
    }

    // A folded line read with its starts knows the line of the file each of its bytes stands on.
    void foldedLineNumbers()
    {
        const QByteArray bytes("A:ab\r\n cd\r ef\r\r\n\tgh\n");
        // The second argument asks for the starts to be kept, which lineAt() is tested with below.
        VCardReader::Lines reader(std::string_view(bytes.constData(), std::size_t(bytes.size())), true);
        VCardReader::Lines::Line line;
        QVERIFY(reader.next(line));
        QCOMPARE(bytesOf(line.text()), QByteArray("A:abcdefgh"));
        const QList<qint64> expected{1, 1, 1, 1, 2, 2, 3, 3, 4, 4};
        for (int at = 0; at < expected.size(); ++at)
            QCOMPARE(line.lineAt(at), expected.at(at));
        QVERIFY(!reader.next(line));
    }

    // A quoted-printable value goes on past a soft line break (an "=" at the end of its line,
    // blanks after it aside) into the next line unless it begins or ends a card; lines empty or
    // blank are passed over, and past them a line that begins a property ends the value too.
    void softBreaks_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<QByteArray>>("properties");
        const QByteArray qp = "NOTE;ENCODING=QUOTED-PRINTABLE";
        QTest::newRow("an empty line, then a property (as phones export)")
            << qp + ":abc=\r\n\r\nTEL;CELL:123\r\n" << QList<QByteArray>{qp + "=abc", "TEL;CELL=123"};
        // The break cuts a character in two: =C3 ends one line and =A4 begins the next one with
        // text. The value is joined while still encoded, so the two meet again before decoding.
        QTest::newRow("an empty line, then more of the value")
            << QByteArray("NOTE;CHARSET=utf-8;ENCODING=QUOTED-PRINTABLE:Kommentar =C3=84=C3=\r\n\r\n=A4=C3=A4 =C3=96=\r\n"
                          "\r\n=C3=B6 end\r\nTEL:123\r\n")
            << QList<QByteArray>{"NOTE;CHARSET=utf-8;ENCODING=QUOTED-PRINTABLE=Kommentar =C3=84=C3=A4=C3=A4 =C3=96=C3=B6 end",
                                 "TEL=123"};
        // The blank line looks like a fold, but must count as a line passed over. Were it simply
        // folded away, TEL would stand right after the soft break and be taken into the value, as
        // in the wrapped case below.
        QTest::newRow("a line of one blank") << qp + ":abc=\r\n \r\nTEL:123\r\n"
                                             << QList<QByteArray>{qp + "=abc", "TEL=123"};
        QTest::newRow("a line of one tab") << qp + ":abc=\r\n\t\r\nTEL:123\r\n"
                                           << QList<QByteArray>{qp + "=abc", "TEL=123"};
        // Unfolding takes one blank and leaves the other, and a line with just that is still
        // passed over.
        QTest::newRow("a line of two blanks") << qp + ":abc=\r\n  \r\nTEL:123\r\n"
                                              << QList<QByteArray>{qp + "=abc", "TEL=123"};
        // After the blank lines, "def" has no colon and so begins no property; the value goes on
        // with it.
        QTest::newRow("blank lines, then more") << qp + ":abc=\r\n \r\n\r\n\t \r\ndef\r\n"
                                                << QList<QByteArray>{qp + "=abcdef"};
        QTest::newRow("blanks after the soft break") << qp + ":abc= \t\r\ndef\r\n" << QList<QByteArray>{qp + "=abcdef"};
        // The line with "c" has no soft break, so the value ends there. "d" then stands alone
        // without a colon and yields no property.
        QTest::newRow("several soft breaks") << qp + ":a=\r\nb=\r\nc\r\nd\r\n" << QList<QByteArray>{qp + "=abc"};
        QTest::newRow("a property of a group") << qp + ":abc=\r\n\r\nitem1.EMAIL;TYPE=x:a@b\r\n"
                                               << QList<QByteArray>{qp + "=abc", "item1.EMAIL;TYPE=x=a@b"};
        // A card's end closes the value even directly after the soft break, where another line
        // would be joined to it.
        QTest::newRow("the card's end") << "BEGIN:VCARD\r\n" + qp + ":abc=\r\nEND:VCARD\r\n"
                                        << QList<QByteArray>{"BEGIN", qp + "=abc", "END"};
        // The begin is matched without regard to case. The input stops before the card ends, and
        // no END is made up for it.
        QTest::newRow("a card's begin, in lower case")
            << qp + ":abc=\r\n\r\nbegin:vcard\r\n" << QList<QByteArray>{qp + "=abc", "BEGIN"};
        QTest::newRow("the end of the file") << qp + ":abc=\r\n\r\n" << QList<QByteArray>{qp + "=abc"};
        // Text with a colon after a word with a blank, and a line of a structured value: no
        // property begins there.
        QTest::newRow("a colon after words") << qp + ":abc=\r\nline two: x\r\n"
                                             << QList<QByteArray>{qp + "=abcline two: x"};
        QTest::newRow("semicolons without a colon")
            << QByteArray("ADR;QUOTED-PRINTABLE:;;Main=\r\nStreet;Town;;;\r\nTEL:1\r\n")
            << QList<QByteArray>{"ADR;QUOTED-PRINTABLE=;;MainStreet;Town;;;", "TEL=1"};
        // The empty line makes the difference to the case of words above: past it, a single word
        // and a colon begin a property. The blank after the colon stays in the value.
        QTest::newRow("a word then a colon, past an empty line") << qp + ":abc=\r\n\r\nNote: x\r\n"
                                                                 << QList<QByteArray>{qp + "=abc", "Note= x"};
        // Right after a soft break the line goes on with the value whatever it begins with, as an
        // encoder wraps text where the width runs out.
        QTest::newRow("a wrapped line that begins with a word and a colon")
            << qp + ":the Republic=\r\n: joined 1990=\r\nRepublic: joined=\r\nTEL;x: y\r\nTEL:1\r\n"
            << QList<QByteArray>{qp + "=the Republic: joined 1990Republic: joinedTEL;x: y", "TEL=1"};
        // Without the encoding parameter the last "=" is plain text and stays. The line "x" isn't
        // joined and, having no colon, yields nothing.
        QTest::newRow("not quoted-printable: no soft break") << QByteArray("NOTE:abc=\r\nx\r\nTEL:1\r\n")
                                                            << QList<QByteArray>{"NOTE=abc=", "TEL=1"};
        QTest::newRow("2.1 names the encoding alone") << QByteArray("NOTE;QUOTED-PRINTABLE:a=\r\nb\r\n")
                                                     << QList<QByteArray>{"NOTE;QUOTED-PRINTABLE=ab"};
        // The value starts at the first colon outside the quotes, so the name keeps the whole
        // quoted parameter.
        QTest::newRow("a colon in a quoted parameter")
            << QByteArray("ADR;LABEL=\"a: b\":x\r\n") << QList<QByteArray>{"ADR;LABEL=\"a: b\"=x"};
        QTest::newRow("lines without a colon") << QByteArray("x\r\nA:1\r\n") << QList<QByteArray>{"A=1"};
    }

    void softBreaks()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<QByteArray>, properties);
        // The local variable made by QFETCH hides the helper of the same name, hence the leading
        // colons.
        QCOMPARE(::properties(bytes), properties);
    }

    // A value joined over soft breaks, empty lines and folds knows the line of each byte (its
    // lines read again with their starts), after a mark and the lines before it.
    void joinedValueLineNumbers()
    {
        const QByteArray bytes("A:1\n\xEF\xBB\xBFNOTE;QUOTED-PRINTABLE:ab=\r\n\r\ncd\r\n ef=\r\ngh\r\n");
        VCardReader::Properties properties(std::string_view(bytes.constData(), std::size_t(bytes.size())));
        VCardReader::Properties::Property property;
        // The first call takes A:1, the second the NOTE that is checked.
        QVERIFY(properties.next(property));
        QVERIFY(properties.next(property));
        QCOMPARE(property.nameLine(), qint64(2));
        QCOMPARE(bytesOf(property.value()), QByteArray("abcdefgh"));
        const QList<qint64> expected{2, 2, 4, 4, 5, 5, 6, 6};
        for (int at = 0; at < expected.size(); ++at)
            QCOMPARE(property.valueLineAt(at), expected.at(at));
        QVERIFY(!properties.next(property));
    }

    // One value: in the character set it names, quoted-printable or not; else as the file's
    // bytes are read.
    void decodeValue_data()
    {
        using By = VCardReader::FileEncoding::By;
        // The first five columns are the input, where by and fileCodec describe the file's
        // encoding; the other five are the expected result. In these rows firstAt is -1 unless
        // there are faults or the value fell back to Windows-1252.
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("quotedPrintable");
        QTest::addColumn<QByteArray>("charset");
        QTest::addColumn<By>("by");
        QTest::addColumn<QByteArray>("fileCodec");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("faults");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<bool>("windows1252");
        QTest::addColumn<qint64>("firstAt");
        // In the rows below, a byte that can't be decoded turns into one of these and counts as
        // one fault.
        const QString r(QChar::ReplacementCharacter);
        QTest::newRow("raw, its own character set, in a UTF-8 file")
            << QByteArray("Ren\xe9" "e") << false << QByteArray("ISO-8859-1") << By::Guess << QByteArray()
            << QString::fromUtf8("Ren\u00e9e") << qint64(0) << QString() << false << qint64(-1);
        // The value's own character set wins over the file's; read as Windows-1252, these two
        // bytes would give two characters instead of one.
        QTest::newRow("raw, UTF-8 named, in a Windows-1252 file")
            << QByteArray("Zo\xc3\xab") << false << QByteArray("UTF-8") << By::Guess << QByteArray("windows-1252")
            << QString::fromUtf8("Zo\u00eb") << qint64(0) << QString() << false << qint64(-1);
        QTest::newRow("raw, no character set, in a Windows-1252 file")
            << QByteArray("Jos\xe9") << false << QByteArray() << By::Guess << QByteArray("windows-1252")
            << QString::fromUtf8("Jos\u00e9") << qint64(0) << QString() << false << qint64(-1);
        // After a UTF-8 mark, raw bytes are held to UTF-8 with no second guess: the lone E9 at
        // offset 3 is a fault, not an é.
        QTest::newRow("raw, no character set, under a UTF-8 mark")
            << QByteArray("caf\xe9!") << false << QByteArray() << By::Mark << QByteArray() << "caf" + r + "!"
            << qint64(1) << "UTF-8" << false << qint64(3);
        // A character set that is named and known is kept to even when the bytes don't fit; the
        // file's Windows-1252 isn't tried. The encoding is reported as "UTF-8" though the value
        // writes it in lower case.
        QTest::newRow("raw, bytes its character set does not hold")
            << QByteArray("ok \xff\xfe") << false << QByteArray("utf-8") << By::Guess << QByteArray("windows-1252")
            << "ok " + r + r << qint64(2) << "UTF-8" << false << qint64(3);
        QTest::newRow("raw, US-ASCII named") << QByteArray("caf\xe9") << false << QByteArray("US-ASCII") << By::Guess
                                             << QByteArray() << "caf" + r << qint64(1) << "US-ASCII" << false
                                             << qint64(3);
        // An unknown name counts as no name, so the file's codec reads the value.
        QTest::newRow("raw, a character set no codec reads")
            << QByteArray("Jos\xe9") << false << QByteArray("X-NONE") << By::Guess << QByteArray("windows-1252")
            << QString::fromUtf8("Jos\u00e9") << qint64(0) << QString() << false << qint64(-1);
        // Its bytes would not be the line's: the line's ASCII is single bytes.
        QTest::newRow("raw, UTF-16 named") << QByteArray("Zo\xc3\xab") << false << QByteArray("UTF-16") << By::Guess
                                           << QByteArray() << QString::fromUtf8("Zo\u00eb") << qint64(0)
                                           << QString() << false << qint64(-1);
        QTest::newRow("raw, in the encoding named") << QByteArray("\xc1") << false << QByteArray() << By::Name
                                                    << QByteArray("ISO-8859-5") << QString(QChar(0x0421))
                                                    << qint64(0) << QString() << false << qint64(-1);
        // The bytes are UTF-8 by now, whatever the card says. Applying ISO-8859-1 again would turn
        // the é into two characters.
        QTest::newRow("raw in text already decoded: its character set does not apply")
            << QByteArray("Ren\xc3\xa9" "e") << false << QByteArray("ISO-8859-1") << By::Text << QByteArray()
            << QString::fromUtf8("Ren\u00e9e") << qint64(0) << QString() << false << qint64(-1);
        // The "=" that comes out of =3D is text and isn't taken for the start of another escape.
        QTest::newRow("quoted-printable in its character set")
            << QByteArray("caf=E9 =3D x") << true << QByteArray("ISO-8859-1") << By::Guess << QByteArray()
            << QString::fromUtf8("caf\u00e9 = x") << qint64(0) << QString() << false << qint64(-1);
        QTest::newRow("quoted-printable, no character set, UTF-8")
            << QByteArray("caf=C3=A9") << true << QByteArray() << By::Guess << QByteArray()
            << QString::fromUtf8("caf\u00e9") << qint64(0) << QString() << false << qint64(-1);
        // UTF-8 is tried first, as in the row above. 93 and 94 don't fit it, so the value is read
        // as Windows-1252, where they are curly quotes. That is flagged with the offset of the
        // first such byte, 2, but isn't a fault.
        QTest::newRow("quoted-printable, no character set, not UTF-8")
            << QByteArray("ab=93q=94") << true << QByteArray() << By::Guess << QByteArray()
            << QString::fromUtf8("ab\u201cq\u201d") << qint64(0) << QString() << true << qint64(2);
        // Unlike the raw value under a mark, this one may still fall back: the mark doesn't decide
        // for bytes written as quoted-printable.
        QTest::newRow("quoted-printable, no character set, under a mark")
            << QByteArray("caf=E9") << true << QByteArray() << By::Mark << QByteArray()
            << QString::fromUtf8("caf\u00e9") << qint64(0) << QString() << true << qint64(3);
        QTest::newRow("quoted-printable, no character set, in the encoding named")
            << QByteArray("=C1") << true << QByteArray() << By::Name << QByteArray("ISO-8859-5")
            << QString(QChar(0x0421)) << qint64(0) << QString() << false << qint64(-1);
        QTest::newRow("quoted-printable, bytes its character set does not hold")
            << QByteArray("ok=FF x=FE") << true << QByteArray("UTF-8") << By::Guess << QByteArray()
            << "ok" + r + " x" + r << qint64(2) << "UTF-8" << false << qint64(2);
        QTest::newRow("quoted-printable with bytes as they stand")
            << QByteArray("caf\xc3\xa9=21") << true << QByteArray("UTF-8") << By::Guess << QByteArray()
            << QString::fromUtf8("caf\u00e9!") << qint64(0) << QString() << false << qint64(-1);
        // Z is no hex digit, and the last "=" has just one digit after it. Both are kept as
        // written, without a fault.
        QTest::newRow("quoted-printable: an equals sign without digits stays")
            << QByteArray("a=Zb=4") << true << QByteArray() << By::Guess << QByteArray() << "a=Zb=4" << qint64(0)
            << QString() << false << qint64(-1);
    }

    void decodeValue()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, quotedPrintable);
        QFETCH(QByteArray, charset);
        QFETCH(VCardReader::FileEncoding::By, by);
        QFETCH(QByteArray, fileCodec);
        VCardReader::FileEncoding file;
        file.by = by;
        // An empty column means no codec, with which the rows above expect raw bytes to be read as
        // UTF-8. Qt owns the codec, so it isn't deleted here.
        file.codec = fileCodec.isEmpty() ? nullptr : QTextCodec::codecForName(fileCodec);
        const VCardReader::Decoded decoded =
            VCardReader::decodeValue(std::string_view(value.constData(), std::size_t(value.size())), quotedPrintable,
                                     std::string_view(charset.constData(), std::size_t(charset.size())), file);
        // QTEST compares with the column of that name in the current row, so the expected columns
        // need no QFETCH, but the names must match those added.
        QTEST(decoded.text, "text");
        QTEST(decoded.faults, "faults");
        QTEST(decoded.encoding, "encoding");
        QTEST(decoded.windows1252, "windows1252");
        QTEST(decoded.firstAt, "firstAt");
    }

    // The file's own encoding is told by the bytes that no character set of their own claims.
    void fileIsUtf8_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("utf8");
        // The rows need a full card around their lines, since bytes outside a card don't count, as
        // the row for that shows.
        auto card = [](const QByteArray &lines) { return "BEGIN:VCARD\r\nVERSION:2.1\r\n" + lines + "END:VCARD\r\n"; };
        QTest::newRow("UTF-8") << card("FN:Zo\xc3\xab\r\n") << true;
        // The E9 would not be valid UTF-8, but ISO-8859-1 claims it, so it says nothing about the
        // file.
        QTest::newRow("values in character sets of their own")
            << card("N;CHARSET=ISO-8859-1:Ren\xe9" "e\r\nFN;CHARSET=UTF-8:Zo\xc3\xab\r\n") << true;
        QTest::newRow("a value in no character set") << card("N;CHARSET=ISO-8859-1:Ren\xe9" "e\r\nFN:Jos\xe9\r\n")
                                                     << false;
        // A character set that can't be read claims nothing, so the E9 counts against UTF-8.
        QTest::newRow("a character set no codec reads") << card("FN;CHARSET=X-NONE:Jos\xe9\r\n") << false;
        // Property names count as well as values: C4 followed by an M is not UTF-8.
        QTest::newRow("a name") << card("X-N\xc4ME:x\r\n") << false;
        QTest::newRow("quoted-printable bytes as they stand") << card("NOTE;QUOTED-PRINTABLE:caf\xe9\r\n") << true;
        QTest::newRow("outside a card") << "caf\xe9\r\n" + card("FN:x\r\n") << true;
        // C3 and AB form one character only once the fold between them is removed, so the check
        // has to look at the unfolded line.
        QTest::newRow("a character cut by a fold") << card("FN:Zo\xc3\r\n \xab\r\n") << true;
    }

    void fileIsUtf8()
    {
        QFETCH(QByteArray, bytes);
        QTEST(VCardReader::isUtf8(bytes), "utf8");
    }
};

// The class with Q_OBJECT is defined in a source file, so its moc output is included below, after
// the class it refers to.
MIROVANE_TEST_GUILESS_MAIN(TstVCardReader)
#include "tst_vcardreader.moc"
