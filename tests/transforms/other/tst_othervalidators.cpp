#include "transforms/other/IdentifierValidators.h"

#include "testmain.h"

// One table of identifier cases: the check to run, the text, the case flag and the code.
class TstOtherValidators : public QObject
{
    Q_OBJECT

private slots:
    void codes_data()
    {
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<int>("code");

        const QString arabicIndic = QString::fromUtf8("٤٠٠٦٣٨١٣٣٣٩٣١");
        const QString fullWidth = QString::fromUtf8("０３６０００２９１４５２");

        QTest::newRow("ean13 valid") << "ean13" << "4006381333931" << true << 0;
        QTest::newRow("ean13 bad check digit") << "ean13" << "4006381333932" << true << 2;
        QTest::newRow("ean13 spaces skipped") << "ean13" << "400 6381 33393 1" << true << 0;
        QTest::newRow("ean13 tab and line feed skipped") << "ean13" << "4006381\t33393\n1" << true << 0;
        QTest::newRow("ean13 hyphen") << "ean13" << "400638-1333931" << true << 3;
        QTest::newRow("ean13 twelve digits") << "ean13" << "400638133393" << true << 1;
        QTest::newRow("ean13 arabic-indic digits") << "ean13" << arabicIndic << true << 0;
        QTest::newRow("ean13 empty") << "ean13" << "" << true << 1;

        QTest::newRow("upca valid") << "upca" << "036000291452" << true << 0;
        QTest::newRow("upca bad check digit") << "upca" << "036000291453" << true << 2;
        QTest::newRow("upca full-width digits") << "upca" << fullWidth << true << 0;
        QTest::newRow("upca thirteen digits") << "upca" << "4006381333931" << true << 1;
        QTest::newRow("upca letter") << "upca" << "03600029145A" << true << 3;
        QTest::newRow("upca empty") << "upca" << "" << true << 1;

        QTest::newRow("gtin8") << "gtin" << "96385074" << true << 0;
        QTest::newRow("gtin12") << "gtin" << "036000291452" << true << 0;
        QTest::newRow("gtin13") << "gtin" << "4006381333931" << true << 0;
        QTest::newRow("gtin14") << "gtin" << "10614141000415" << true << 0;
        QTest::newRow("gtin14 bad check digit") << "gtin" << "10614141000416" << true << 2;
        QTest::newRow("gtin five digits") << "gtin" << "12345" << true << 1;
        QTest::newRow("gtin ten digits") << "gtin" << "1234567890" << true << 1;
        QTest::newRow("gtin empty") << "gtin" << "" << true << 1;

        QTest::newRow("isbn10 hyphenated") << "isbn" << "0-306-40615-2" << true << 0;
        QTest::newRow("isbn10 with X") << "isbn" << "080442957X" << true << 0;
        QTest::newRow("isbn10 with lower x") << "isbn" << "080442957x" << true << 0;
        QTest::newRow("isbn13 hyphenated") << "isbn" << "978-0-306-40615-7" << true << 0;
        QTest::newRow("isbn13 bad prefix") << "isbn" << "977-0-306-40615-7" << true << 4;
        QTest::newRow("isbn10 bad check digit") << "isbn" << "0306406153" << true << 2;
        QTest::newRow("isbn13 with X after ninth") << "isbn" << "978030640X157" << true << 3;
        QTest::newRow("isbn X too early") << "isbn" << "03064X0615" << true << 3;
        QTest::newRow("isbn other character") << "isbn" << "0.306.40615.2" << true << 3;
        QTest::newRow("isbn eleven digits") << "isbn" << "03064061521" << true << 1;
        QTest::newRow("isbn empty") << "isbn" << "" << true << 1;

        QTest::newRow("iban spaced") << "iban" << "GB82 WEST 1234 5698 7654 32" << true << 0;
        QTest::newRow("iban lower case, not case-sensitive")
            << "iban" << "gb82 west 1234 5698 7654 32" << false << 0;
        QTest::newRow("iban lower case, case-sensitive")
            << "iban" << "gb82 west 1234 5698 7654 32" << true << 5;
        QTest::newRow("iban bad checksum") << "iban" << "GB82WEST12345698765433" << true << 2;
        QTest::newRow("iban unknown country") << "iban" << "XX82WEST12345698765432" << true << 4;
        QTest::newRow("iban one short") << "iban" << "GB82WEST1234569876543" << true << 1;
        QTest::newRow("iban hyphen") << "iban" << "GB82-WEST-1234-5698-7654-32" << true << 3;
        QTest::newRow("iban one character") << "iban" << "G" << true << 1;
        QTest::newRow("iban empty") << "iban" << "" << false << 1;

        QTest::newRow("asin valid") << "asin" << "B000JQ0JNS" << true << 0;
        QTest::newRow("asin lower case, not case-sensitive") << "asin" << "b000jq0jns" << false << 0;
        QTest::newRow("asin lower case, case-sensitive") << "asin" << "b000jq0jns" << true << 2;
        QTest::newRow("asin spaced") << "asin" << "B000 JQ0 JNS" << true << 0;
        QTest::newRow("asin nine characters") << "asin" << "B000JQ0JN" << true << 1;
        QTest::newRow("asin hyphen") << "asin" << "B000-JQ0JNS" << true << 2;
        QTest::newRow("asin accented letter") << "asin" << QString::fromUtf8("B000JQ0JNÉ") << false << 2;
        QTest::newRow("asin empty") << "asin" << "" << true << 1;
    }

    void codes()
    {
        QFETCH(QString, check);
        QFETCH(QString, text);
        QFETCH(bool, caseSensitive);
        QFETCH(int, code);

        int actual = -1;
        if (check == QLatin1String("ean13"))
            actual = checkEan13(text);
        else if (check == QLatin1String("upca"))
            actual = checkUpcA(text);
        else if (check == QLatin1String("gtin"))
            actual = checkGtin(text);
        else if (check == QLatin1String("isbn"))
            actual = checkIsbn(text);
        else if (check == QLatin1String("iban"))
            actual = checkIban(text, caseSensitive);
        else if (check == QLatin1String("asin"))
            actual = checkAsin(text, caseSensitive);
        QCOMPARE(actual, code);
    }
};

MIROVANE_TEST_GUILESS_MAIN(TstOtherValidators)
#include "tst_othervalidators.moc"
