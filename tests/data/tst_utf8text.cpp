#include "data/Utf8Text.h"

#include "testmain.h"

#include <QByteArray>

namespace {

// Where the first byte of a piece that Qt replaces stands: the characters before its first
// replacement are the piece's bytes up to there.
int firstFault(const QByteArray &piece)
{
    const QString read = QString::fromUtf8(piece);
    const int replaced = read.indexOf(QChar::ReplacementCharacter);
    return replaced < 0 ? -1 : read.left(replaced).toUtf8().size();
}

} // namespace

class TstUtf8Text : public QObject
{
    Q_OBJECT

private:
    // The text made from bytes equals Qt's own conversion of them in every way a caller sees.
    static void compareWithQt(const QByteArray &bytes)
    {
        const QString made = textFromUtf8(bytes.constData(), bytes.size());
        const QString expected = QString::fromUtf8(bytes.constData(), bytes.size());
        QCOMPARE(made, expected);
        QCOMPARE(made.size(), expected.size());
        QCOMPARE(made.isNull(), expected.isNull());
        // The characters end with a zero, as callers of utf16() rely on.
        QCOMPARE(made.utf16()[made.size()], ushort(0));
    }

private slots:
    void sameAsQt_data()
    {
        QTest::addColumn<QByteArray>("piece");
        QTest::newRow("ASCII") << QByteArray("x");
        QTest::newRow("two-byte character") << QByteArray("\xc3\xa9");
        QTest::newRow("three-byte character") << QByteArray("\xe2\x82\xac");
        QTest::newRow("four-byte character") << QByteArray("\xf0\x9f\x98\x80");
        QTest::newRow("lone continuation byte") << QByteArray("\x80");
        QTest::newRow("byte never in UTF-8") << QByteArray("\xff");
        QTest::newRow("cut-off sequence") << QByteArray("\xe2\x82");
        QTest::newRow("overlong slash") << QByteArray("\xc0\xaf");
        QTest::newRow("zero byte") << QByteArray("\0", 1);
        QTest::newRow("delete") << QByteArray("\x7f");
    }

    // Around a piece, ASCII runs of every length the conversion handles apart (short, one word,
    // one vector, several and their ends), with the piece at the start, inside and at the end.
    void sameAsQt()
    {
        QFETCH(QByteArray, piece);
        for (int length = 0; length <= 70; ++length) {
            QByteArray ascii;
            for (int i = 0; i < length; ++i)
                ascii += char('!' + (i * 7) % 94);
            compareWithQt(ascii);
            for (int at = 0; at <= length; ++at)
                compareWithQt(ascii.left(at) + piece + ascii.mid(at));
        }
    }

    void emptyAndLong()
    {
        compareWithQt(QByteArray());
        compareWithQt(QByteArray(""));
        compareWithQt(QByteArray(300000, 'L') + "\xc3\xa9");
        compareWithQt(QByteArray(300001, 'L'));
    }

    // A made text is a text like any other: copies share it, a change detaches the copy, and it
    // grows and shrinks in place.
    void behavesAsAnyText()
    {
        const QByteArray bytes("made without Qt's help");
        QString text = textFromUtf8(bytes.constData(), bytes.size());
        QCOMPARE(text.capacity(), bytes.size());
        QString copy = text;
        QCOMPARE(copy.constData(), text.constData());
        copy[0] = QLatin1Char('M');
        QCOMPARE(text, QStringLiteral("made without Qt's help"));
        QCOMPARE(copy, QStringLiteral("Made without Qt's help"));
        text.append(QStringLiteral(" at all"));
        QCOMPARE(text, QStringLiteral("made without Qt's help at all"));
        text.reserve(1000);
        text.squeeze();
        text.truncate(4);
        QCOMPARE(text, QStringLiteral("made"));
        QString moved = std::move(text);
        moved.clear();
        QVERIFY(moved.isEmpty());
    }

    // Bytes are UTF-8 exactly when Qt reads them without a replacement character (the pieces
    // hold none of their own), wherever the piece stands among ASCII runs of every length the
    // check takes apart; and checked a piece at a time, split anywhere, they are judged alike.
    // The bytes that are not UTF-8 are counted as Qt replaces them, one U+FFFD each, the first
    // at its place, whole or in pieces.
    void validUtf8_data()
    {
        QTest::addColumn<QByteArray>("piece");
        QTest::addColumn<bool>("valid");
        QTest::newRow("two-byte character") << QByteArray("\xc3\xa9") << true;
        QTest::newRow("three-byte character") << QByteArray("\xe2\x82\xac") << true;
        QTest::newRow("four-byte character") << QByteArray("\xf0\x9f\x98\x80") << true;
        QTest::newRow("last code point") << QByteArray("\xf4\x8f\xbf\xbf") << true;
        QTest::newRow("several in a row") << QByteArray("\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\xc3\xa9") << true;
        QTest::newRow("Windows-1252 letter") << QByteArray("caf\xe9") << false;
        QTest::newRow("Windows-1252 quotes") << QByteArray("\x93q\x94") << false;
        QTest::newRow("lone continuation byte") << QByteArray("\x80") << false;
        QTest::newRow("byte never in UTF-8") << QByteArray("\xff") << false;
        QTest::newRow("cut-off sequence") << QByteArray("\xe2\x82") << false;
        QTest::newRow("sequence with ASCII inside") << QByteArray("\xe2x\x82") << false;
        QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << false;
        QTest::newRow("overlong three bytes") << QByteArray("\xe0\x80\xaf") << false;
        QTest::newRow("overlong four bytes") << QByteArray("\xf0\x80\x80\xaf") << false;
        QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << false;
        QTest::newRow("past the last code point") << QByteArray("\xf4\x90\x80\x80") << false;
        QTest::newRow("five continuation bytes") << QByteArray("\xf0\x9f\x98\x80\x80") << false;
        QTest::newRow("letter after a valid one") << QByteArray("\xc3\xa9\xe9") << false;
        QTest::newRow("four-byte sequence cut short before a letter") << QByteArray("\xf0\x9f\x98x") << false;
        QTest::newRow("lead before a lead") << QByteArray("\xe2\xe2\x82\xac") << false;
        QTest::newRow("several kinds") << QByteArray("\xff\xc0\x80\xed\xa0\x80\xe9") << false;
    }

    void validUtf8()
    {
        QFETCH(QByteArray, piece);
        QFETCH(bool, valid);
        for (int length = 0; length <= 40; length += 3) {
            QByteArray ascii;
            for (int i = 0; i < length; ++i)
                ascii += char('!' + (i * 7) % 94);
            for (int at = 0; at <= length; ++at) {
                const QByteArray bytes = ascii.left(at) + piece + ascii.mid(at);
                QCOMPARE(isValidUtf8(bytes.constData(), bytes.size()), valid);
                const QString read = QString::fromUtf8(bytes);
                QCOMPARE(!read.contains(QChar::ReplacementCharacter), valid);
                const Utf8Faults faults = utf8Faults(bytes.constData(), bytes.size());
                QCOMPARE(faults.count, qint64(read.count(QChar::ReplacementCharacter)));
                QCOMPARE(faults.first, valid ? -1 : qint64(at + firstFault(piece)));
                for (int cut = 0; cut <= bytes.size(); ++cut) {
                    Utf8Check check;
                    check.add(bytes.constData(), cut);
                    check.add(bytes.constData() + cut, bytes.size() - cut);
                    QCOMPARE(check.finish(), valid);
                    Utf8Tally tally;
                    tally.add(bytes.constData(), cut);
                    tally.add(bytes.constData() + cut, bytes.size() - cut);
                    tally.finish();
                    QCOMPARE(tally.faults().count, faults.count);
                    QCOMPARE(tally.faults().first, faults.first);
                }
            }
        }
        // In pieces of one byte each.
        Utf8Check bytewise;
        Utf8Tally tally;
        for (const char c : piece) {
            bytewise.add(&c, 1);
            tally.add(&c, 1);
        }
        tally.finish();
        QCOMPARE(bytewise.finish(), valid);
        QCOMPARE(tally.faults().count, utf8Faults(piece.constData(), piece.size()).count);
        QCOMPARE(tally.faults().first, valid ? -1 : qint64(firstFault(piece)));
    }
};

MIROVANE_TEST_GUILESS_MAIN(TstUtf8Text)
#include "tst_utf8text.moc"
