/*
 * Runs the transform that replaces cell texts by lowercase hexadecimal digests and checks its
 * cells, messages, warnings and parameters. Tests build a small table, choose an algorithm through
 * the Hashing parameter, run the transform and read the cells in place, as no column is added.
 * Expected digests are either written out or computed with Qt's hash classes. The HMAC-MD5 tests
 * go through two helpers, one giving the transform's cell and the other Qt's result for known key
 * bytes, so that the rules turning a secret into a key can be checked.
 */
#include "TableRows.h"
#include "testmain.h"
#include "transforms/TransformTestSupport.h"
#include "transforms/other/TransformHash.h"
#include "transforms/row/ThreadComparison.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>

class TstOtherHash : public QObject
{
    Q_OBJECT

private:
    // Kept for the whole life of the test object, since the folder is deleted along with this
    // member.
    QTemporaryDir m_folder;

    // The cell the HMAC-MD5 kind makes of one text under the secret.
    static QString hmacCell(const QString &text, const QString &secret)
    {
        Dataset table = makeTable({"A"});
        table.appendRow({text}, true);
        TableNode node(table);
        auto hash = makeKind<TransformHash>(node);
        setValue(*hash, "Hashing", QStringLiteral("HMAC-MD5"));
        setValue(*hash, "Secret", secret);
        return cellCopy(runKind(*hash, node), RowIndex(0), ColumnIndex(0));
    }

    // Qt's HMAC-MD5 of the text's UTF-8 under the key's bytes, in hexadecimal.
    static QString hmacOf(const QString &text, const QByteArray &key)
    {
        return QString::fromLatin1(
            QMessageAuthenticationCode::hash(text.toUtf8(), key, QCryptographicHash::Md5).toHex());
    }

private slots:
    void initTestCase() { useScratchSettings(m_folder); }

    void digests_data()
    {
        QTest::addColumn<QString>("algorithm");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("digest");

        QTest::newRow("md5 of nothing") << "MD5" << "" << "d41d8cd98f00b204e9800998ecf8427e";
        QTest::newRow("sha1 of abc") << "SHA1" << "abc" << "a9993e364706816aba3e25717850c26c9cd0d89d";
        QTest::newRow("sha-256 of abc") << "SHA-256" << "abc"
                                        << "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
        // SHA-3 and Keccak differ in their padding, so the same empty message has a different
        // digest in this row and the next. Mixing up the two families would fail here, though the
        // lengths are equal.
        QTest::newRow("sha3-256 of nothing") << "SHA3-256" << ""
                                             << "a7ffc6f8bf1ed76651c14756a061d662f580ff4de43b49fa82d80a4b80f8434a";
        QTest::newRow("keccak-256 of nothing") << "Keccak-256" << ""
                                               << "c5d2460186f7233c927e7db2dcc703c0e500b653ca82273b7bfad8045d85a470";
        // The character é is the two bytes C3 A9 in UTF-8 but the single byte E9 in Latin-1, so
        // hashing the Latin-1 form would give another digest.
        QTest::newRow("non-ascii as utf-8") << "MD5" << QString::fromUtf8("\xc3\xa9")
                                            << QString::fromLatin1(QCryptographicHash::hash("\xc3\xa9", QCryptographicHash::Md5).toHex());
    }

    void digests()
    {
        QFETCH(QString, algorithm);
        QFETCH(QString, text);
        QFETCH(QString, digest);
        Dataset table = makeTable({"A"});
        table.appendRow({text}, true);
        TableNode node(table);
        auto hash = makeKind<TransformHash>(node);
        setValue(*hash, "Hashing", algorithm);
        const Dataset out = runKind(*hash, node);
        QCOMPARE(cellCopy(out, RowIndex(0), ColumnIndex(0)), digest);
        // The cell counts as changed even when its text was empty, as in the rows hashing nothing.
        QCOMPARE(hash->resultMessage(), QStringLiteral("1 changed, 0 unchanged"));
    }

    // A hexadecimal digit stands for 4 bits, so the length is the digest's bits divided by 4: 160
    // bits give 40 for SHA1, and 512 give 128.
    void lengthsAndColumns_data()
    {
        QTest::addColumn<QString>("algorithm");
        QTest::addColumn<int>("length");
        QTest::newRow("SHA1") << "SHA1" << 40;
        QTest::newRow("SHA-256") << "SHA-256" << 64;
        QTest::newRow("SHA-512") << "SHA-512" << 128;
        QTest::newRow("SHA3-256") << "SHA3-256" << 64;
        QTest::newRow("SHA3-512") << "SHA3-512" << 128;
        QTest::newRow("Keccak-256") << "Keccak-256" << 64;
        QTest::newRow("Keccak-512") << "Keccak-512" << 128;
        QTest::newRow("MD5") << "MD5" << 32;
        QTest::newRow("HMAC-MD5") << "HMAC-MD5" << 32;
    }

    void lengthsAndColumns()
    {
        QFETCH(QString, algorithm);
        QFETCH(int, length);
        // Column C is not chosen. Its first cell holds the same "x" as column A, so hashing by
        // text and not by column would show up there.
        TableNode node(makeTable({"A,B,C", "x,y,x", "X,,keep"}));
        auto hash = makeKind<TransformHash>(node);
        setValue(*hash, "Hashing", algorithm);
        // Columns takes column identifiers, not names, so the names are translated through the
        // node first.
        setValue(*hash, "Columns", columnIdList(node, {"A", "B"}));
        const Dataset out = runKind(*hash, node);
        const QRegularExpression hex(QStringLiteral("^[0-9a-f]{%1}$").arg(length));
        for (int r = 0; r < 2; ++r) {
            for (int c = 0; c < 2; ++c)
                QVERIFY2(hex.match(cellCopy(out, RowIndex(r), ColumnIndex(c))).hasMatch(), qPrintable(algorithm));
        }
        QCOMPARE(cellCopy(out, RowIndex(0), ColumnIndex(2)), QStringLiteral("x"));
        QCOMPARE(cellCopy(out, RowIndex(1), ColumnIndex(2)), QStringLiteral("keep"));
        // Equal texts give equal digests, texts differing in case do not.
        QVERIFY(cellCopy(out, RowIndex(0), ColumnIndex(0)) != cellCopy(out, RowIndex(1), ColumnIndex(0)));
        // Two rows by two chosen columns make 4, and the empty cell under B is among them.
        QCOMPARE(hash->resultMessage(), QStringLiteral("4 changed, 0 unchanged"));
    }

    void equalTextsAcrossColumns()
    {
        TableNode node(makeTable({"A,B", "same,same"}));
        auto hash = makeKind<TransformHash>(node);
        setValue(*hash, "Hashing", QStringLiteral("SHA1"));
        setValue(*hash, "Columns", columnIdList(node, {"A", "B"}));
        const Dataset out = runKind(*hash, node);
        // The digest depends on the text alone, not on the column it stands in.
        QCOMPARE(cellCopy(out, RowIndex(0), ColumnIndex(0)), cellCopy(out, RowIndex(0), ColumnIndex(1)));

        // An empty cell is hashed like any other text.
        const QString digestOfEmpty = QStringLiteral("d41d8cd98f00b204e9800998ecf8427e");
        Dataset table = makeTable({"A"});
        // A null QString here, where the digests test passes an empty one; both must give the
        // digest of zero bytes.
        table.appendRow({QString()}, true);
        TableNode empty(table);
        auto md5 = makeKind<TransformHash>(empty);
        setValue(*md5, "Hashing", QStringLiteral("MD5"));
        QCOMPARE(cellCopy(runKind(*md5, empty), RowIndex(0), ColumnIndex(0)), digestOfEmpty);
    }

    void everyRowHashedAfresh_data()
    {
        QTest::addColumn<QString>("algorithm");
        for (const char *name : {"SHA1", "SHA-256", "SHA-512", "SHA3-256", "SHA3-512", "Keccak-256", "Keccak-512", "MD5",
                                 "HMAC-MD5"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void everyRowHashedAfresh()
    {
        // A range keeps one hashing object and one buffer for all its cells: each cell's digest
        // must still be that of its text alone, whatever came before it (longer texts, non-ASCII
        // ones) and however the rows are split, and the system library's digests those of Qt.
        QFETCH(QString, algorithm);
        // The text of 200 characters is longer than one input block of any algorithm tested, and
        // short texts follow it. Bytes or state left over from it would spoil their digests.
        const QStringList samples{"abc", "", QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac"), QString(200, QChar('x')),
                                  "a", QString::fromUtf8("\xf0\x9f\x98\x80")};
        Dataset table = makeTable({"A"});
        QStringList texts;
        for (int r = 0; r < 300; ++r) {
            texts.append(samples.at((r * 7 + r / 5) % samples.size()));
            table.appendRow({texts.last()}, true);
        }
        TableNode node(table);
        auto hash = makeKind<TransformHash>(node);
        setValue(*hash, "Hashing", algorithm);
        const QString secret = QStringLiteral("a secret of our own");
        // Set for every algorithm, though the expected values use it for HMAC-MD5 alone. It has 19
        // ASCII characters, below the 64 where a secret starts to be hashed first, so its Latin-1
        // bytes are the key.
        setValue(*hash, "Secret", secret);
        // Paired by position with the names below: "SHA-512" is at index 2 in both lists. A new
        // algorithm must go into both at the same place. The RealSha3 values mean standard SHA-3
        // even where Qt is built to let the plain Sha3 names stand for Keccak.
        const QList<QCryptographicHash::Algorithm> algorithms{
            QCryptographicHash::Sha1,         QCryptographicHash::Sha256,       QCryptographicHash::Sha512,
            QCryptographicHash::RealSha3_256, QCryptographicHash::RealSha3_512, QCryptographicHash::Keccak_256,
            QCryptographicHash::Keccak_512,   QCryptographicHash::Md5};
        const QStringList names{"SHA1", "SHA-256", "SHA-512", "SHA3-256", "SHA3-512", "Keccak-256", "Keccak-512", "MD5"};
        // One thread first, then 0 for every core; both runs are held to the same expected
        // digests, so an error common to both is found as well.
        for (const int threads : {1, 0}) {
            const RunOutcome outcome = runOnThreads(*hash, node, threads);
            QCOMPARE(outcome.rows.size(), texts.size());
            for (int r = 0; r < texts.size(); ++r) {
                // HMAC-MD5 must be handled before the lookup: it is not in names, so indexOf would
                // return -1, which is no valid index for at().
                const QString expected =
                    algorithm == QLatin1String("HMAC-MD5")
                        ? hmacOf(texts.at(r), secret.toLatin1())
                        : QString::fromLatin1(
                              QCryptographicHash::hash(texts.at(r).toUtf8(), algorithms.at(names.indexOf(algorithm)))
                                  .toHex());
                // The table has one column, so the text of a row is the digest itself.
                QCOMPARE(outcome.rows.at(r), expected);
            }
        }
    }

    // Hashing is left unset. The run must then leave the cell as it was and say why in a warning
    // that mentions the algorithm, not fall back on a default one.
    void notChosenChangesNothing()
    {
        TableNode node(makeTable({"A", "x"}));
        auto hash = makeKind<TransformHash>(node);
        const Dataset out = runKind(*hash, node);
        QCOMPARE(rowTexts(out), QStringList({"x"}));
        QCOMPARE(hash->resultMessage(), QStringLiteral("No changes"));
        QVERIFY(hash->warnings().join('\n').contains(QLatin1String("Algorithm")));
    }

    void hmacVectors_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("digest");
        // The key is 16 characters of code 0x0b, each becoming one Latin-1 byte, which gives the
        // 16-byte key of the published vector.
        QTest::newRow("rfc 2104, 0x0b key") << QString(16, QChar(0x0b)) << "Hi There"
                                            << "9294727a3638bb1c13f48ef8158bfc9d";
        QTest::newRow("rfc 2104, Jefe") << "Jefe" << "what do ya want for nothing?"
                                        << "750c783e6ab0b503eaa86e310a5db738";
    }

    void hmacVectors()
    {
        QFETCH(QString, key);
        QFETCH(QString, message);
        QFETCH(QString, digest);
        QCOMPARE(hmacCell(message, key), digest);
    }

    // Pairs a secret with the key bytes it must turn into. Up to 64 characters, the block size of
    // MD5 in bytes, the characters are taken as Latin-1; from 65 on, the key is the 16-byte MD5 of
    // the secret's UTF-8.
    void hmacSecretBytes_data()
    {
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QByteArray>("key");
        const QString key64(64, QLatin1Char('k'));
        // Each of these characters takes 3 bytes in UTF-8, so 195 bytes are hashed. As Latin-1
        // they would be lost, so this row also tells which encoding is used for long secrets.
        const QString key65(65, QChar(0x20ac));
        QTest::newRow("empty: a block of zero bytes") << QString() << QByteArray();
        QTest::newRow("64 characters as Latin-1") << key64 << key64.toLatin1();
        QTest::newRow("longer: the MD5 of its UTF-8")
            << key65 << QCryptographicHash::hash(key65.toUtf8(), QCryptographicHash::Md5);
        // As stored documents expect.
        QTest::newRow("beyond Latin-1 as '?'") << QString(QChar(0x20ac)) << QByteArray("?");
    }

    void hmacSecretBytes()
    {
        QFETCH(QString, secret);
        QFETCH(QByteArray, key);
        QCOMPARE(hmacCell(QStringLiteral("m"), secret), hmacOf(QStringLiteral("m"), key));
    }

    void secretIsRandomAndMasked()
    {
        TableNode node(makeTable({"A", "x"}));
        auto first = makeKind<TransformHash>(node);
        auto second = makeKind<TransformHash>(node);
        // Read before anything is set, so this is the secret the item made for itself: 32
        // hexadecimal digits that differ between two items on the same node.
        const Parameter *secret = first->parameter(QStringLiteral("Secret"));
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(secret->stringValue()).hasMatch());
        QVERIFY(secret->stringValue() != second->parameter(QStringLiteral("Secret"))->stringValue());
        QVERIFY(secret->isSecret());
        // The summary may describe the parameter but must not contain its value.
        QVERIFY(!secret->summary().contains(secret->stringValue()));

        // The first state goes from 0 to 1 once HMAC-MD5 is chosen, so it has to be read again
        // after the change.
        QCOMPARE(first->parameterEnabledStates().first().enabled, 0);
        setValue(*first, "Hashing", QStringLiteral("HMAC-MD5"));
        QCOMPARE(first->parameterEnabledStates().first().enabled, 1);
        setValue(*first, "Secret", QStringLiteral("Jefe"));
        const Dataset out = runKind(*first, node);
        QCOMPARE(cellCopy(out, RowIndex(0), ColumnIndex(0)), hmacOf(QStringLiteral("x"), "Jefe"));
        // The cloned item keeps the stored key and its masking.
        auto copy = first->clone();
        QCOMPARE(copy->parameter(QStringLiteral("Secret"))->stringValue(), QStringLiteral("Jefe"));
        QVERIFY(copy->parameter(QStringLiteral("Secret"))->isSecret());
    }
};

MIROVANE_TEST_GUILESS_MAIN(TstOtherHash)
#include "tst_otherhash.moc"
