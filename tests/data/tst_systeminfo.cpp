/*
 * Checks free functions that describe the machine and the program, build mail and web links, and
 * turn colours into text and back. Qt Test runs each private slot in turn; a slot with a `_data`
 * partner runs once for each row, reading by QFETCH the columns the partner named. The slots share
 * no fields, but two of them change environment variables of the whole process, so they put back
 * or unset what they changed at their end.
 */
#include <QUrlQuery>
#include <QtTest>

#include "data/ColorText.h"
#include "data/SystemInfo.h"
#include "testmain.h"

// Machine and program facts, the mail and web links, and the colour text form.
class TstSystemInfo : public QObject
{
    Q_OBJECT

private slots:
    void userNameFromEnvironment();
    void hostNameHasNoDots();
    void versionForms();
    void osNameNamesThePlatform();
    void mailLinkEncodesItsFields_data();
    void mailLinkEncodesItsFields();
    void webPageLink();
    void colorText_data();
    void colorText();
    void darkThemeOverride_data();
    void darkThemeOverride();
};

void TstSystemInfo::userNameFromEnvironment()
{
    // Kept so that the last two lines can put the values back for the slots that run later.
    const QByteArray user = qgetenv("USER");
    const QByteArray username = qgetenv("USERNAME");
    // A USER that is set but empty counts as missing, so the name comes from USERNAME.
    qputenv("USER", "");
    qputenv("USERNAME", "fallback");
    QCOMPARE(userName(), QStringLiteral("fallback"));
    // The bytes c3 b6 are UTF-8 for one letter, ö: the name must come back as four characters, not
    // five.
    qputenv("USER", "J\xc3\xb6rg");
    QCOMPARE(userName(), QString::fromUtf8("J\xc3\xb6rg"));
    qputenv("USER", user);
    qputenv("USERNAME", username);
}

void TstSystemInfo::hostNameHasNoDots()
{
    // A full name such as "pc.example.org" would fail here; only its first label may be returned.
    QVERIFY(!machineHostName().contains('.'));
}

void TstSystemInfo::versionForms()
{
    const QVersionNumber v = programVersion();
    QCOMPARE(versionText(),
             QStringLiteral("v%1.%2.%3").arg(v.majorVersion()).arg(v.minorVersion()).arg(v.microVersion()));
    // The day is two characters wide, padded with a space: both "Jan  4 2024 09:05:00" and "Jan 14
    // 2024 09:05:00" match.
    QVERIFY(QRegularExpression("^\\w{3} [ \\d]\\d \\d{4} \\d\\d:\\d\\d:\\d\\d$")
                .match(buildTimestamp())
                .hasMatch());
}

void TstSystemInfo::osNameNamesThePlatform()
{
    QVERIFY(!osName().isEmpty());
    QVERIFY(!osName().contains("Windows"));
    QCOMPARE(platformName(), QStringLiteral("Linux"));
}

void TstSystemInfo::mailLinkEncodesItsFields_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("cc");
    QTest::addColumn<QString>("bcc");

    QTest::newRow("plain") << "Hello"
                           << ""
                           << ""
                           << "";
    QTest::newRow("hash moves nothing") << "Issue #4"
                                        << "line 1\nline 2"
                                        << ""
                                        << "hidden@example.org";
    QTest::newRow("ampersand adds no recipient") << "a&bcc=evil@example.org"
                                                 << "x=y&z"
                                                 << "c@example.org"
                                                 << "";
    // Percent decoding leaves a plus as it is, so a space written as + would come back as a plus
    // and fail the comparison.
    QTest::newRow("plus and percent") << "1+1=2 100%"
                                      << ""
                                      << ""
                                      << "";
}

void TstSystemInfo::mailLinkEncodesItsFields()
{
    QFETCH(QString, subject);
    QFETCH(QString, body);
    QFETCH(QString, cc);
    QFETCH(QString, bcc);
    const QUrl url = mailToUrl("someone@example.org", cc, bcc, subject, body);
    QCOMPARE(url.scheme(), QStringLiteral("mailto"));
    QCOMPARE(url.path(), QStringLiteral("someone@example.org"));
    // A raw # in the subject would end the query and turn the rest into a fragment.
    QVERIFY(!url.hasFragment());

    // Every field comes back exactly, and no other field appears.
    const QStringList items = url.query(QUrl::FullyEncoded).split('&');
    QMap<QString, QString> fields;
    // The value is all that follows the first =, and it is decoded only after the split, so an
    // encoded & or = stays inside its field.
    for (const QString &item : items)
        fields.insert(item.section('=', 0, 0), QUrl::fromPercentEncoding(item.section('=', 1).toLatin1()));
    QCOMPARE(items.first().section('=', 0, 0), QStringLiteral("subject"));
    QCOMPARE(fields.value("subject"), subject);
    QCOMPARE(fields.contains("body"), !body.isEmpty());
    QCOMPARE(fields.value("body"), body);
    // A field left out gives a null QString here, which compares equal to the row's empty text.
    QCOMPARE(fields.value("cc"), cc);
    QCOMPARE(fields.value("bcc"), bcc);
    // The subject plus each field that isn't empty: "hash moves nothing" has subject, body and
    // bcc, so 3.
    QCOMPARE(fields.size(), 1 + int(!body.isEmpty()) + int(!cc.isEmpty()) + int(!bcc.isEmpty()));
}

void TstSystemInfo::webPageLink()
{
    const QVersionNumber v = programVersion();
    const QUrl url = webPageUrl(QStringLiteral("https://www.example.org/help.html"));
    QCOMPARE(url.host(), QStringLiteral("www.example.org"));
    QCOMPARE(url.query(), QStringLiteral("utm_source=desktop&v=%1_%2_%3")
                              .arg(v.majorVersion())
                              .arg(v.minorVersion())
                              .arg(v.microVersion()));
    // A page with a query and a fragment keeps both.
    const QUrl withQuery = webPageUrl(QStringLiteral("https://www.example.org/faq.php?topic=a#top"));
    // The page's own query stays in front, and the added items follow it.
    QCOMPARE(withQuery.query(), QStringLiteral("topic=a&utm_source=desktop&v=%1_%2_%3")
                                    .arg(v.majorVersion())
                                    .arg(v.minorVersion())
                                    .arg(v.microVersion()));
    QCOMPARE(withQuery.fragment(), QStringLiteral("top"));
}

void TstSystemInfo::colorText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("expected");
    const QString us(QChar(0x1F));
    QTest::newRow("three parts") << "255" + us + "128" + us + "0" << QColor(255, 128, 0);
    QTest::newRow("two parts") << "10" + us + "20" << QColor();
    QTest::newRow("one part") << "10" << QColor();
    QTest::newRow("empty") << "" << QColor();
    // Empty parts are dropped before the parts are counted, so 1, 2 and 3 still make a colour.
    QTest::newRow("empty part between") << "1" + us + us + "2" + us + "3" << QColor(1, 2, 3);
    QTest::newRow("not a number reads 0") << "x" + us + "2" + us + "3" << QColor(0, 2, 3);
    QTest::newRow("out of range") << "300" + us + "2" + us + "3" << QColor();
    QTest::newRow("extra parts ignored") << "1" + us + "2" + us + "3" + us + "4" << QColor(1, 2, 3);
}

void TstSystemInfo::colorText()
{
    QFETCH(QString, text);
    QFETCH(QColor, expected);
    const QColor color = textToColor(text);
    QCOMPARE(color.isValid(), expected.isValid());
    if (expected.isValid()) {
        QCOMPARE(color, expected);
        // The round trip is tried for valid colours only; an invalid one has an empty text.
        QCOMPARE(textToColor(colorToText(color)), color);
    }
}

void TstSystemInfo::darkThemeOverride_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("dark");
    QTest::newRow("dark") << QByteArray("dark") << true;
    QTest::newRow("light") << QByteArray("Light") << false;
    QTest::newRow("unset without GUI") << QByteArray() << false;
}

void TstSystemInfo::darkThemeOverride()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, dark);
    // An empty value stands for a variable that isn't set at all.
    if (value.isEmpty())
        qunsetenv("MIROVANE_THEME");
    else
        qputenv("MIROVANE_THEME", value);
    QCOMPARE(systemUsesDarkTheme(), dark);
    QVERIFY(systemSupportsDarkTheme());
    qunsetenv("MIROVANE_THEME");
    // The alpha of 10 is not written. The literal is split because a hex escape takes every hex
    // digit after it: "\x1f128" would be read as one character.
    QCOMPARE(colorToText(QColor(255, 128, 0, 10)), QStringLiteral("255\x1f"
                                                                  "128\x1f"
                                                                  "0"));
    QCOMPARE(colorToText(QColor()), QString());
}

MIROVANE_TEST_GUILESS_MAIN(TstSystemInfo)
#include "tst_systeminfo.moc"
