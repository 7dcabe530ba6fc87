/*
 * Checks that plainToolTip() makes a tooltip show its text as typed, even if that looks like
 * markup. Each text is rendered the way a tooltip would be and read back for comparison.
 */
#include "testmain.h"

#include <QTextBlock>
#include <QTextDocument>

#include "widgets/PlainToolTip.h"

class TstPlainToolTip : public QObject
{
    Q_OBJECT

private slots:
    void dataShowsLiterally_data();
    void dataShowsLiterally();
};

void TstPlainToolTip::dataShowsLiterally_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("bold markup") << "<b>x</b>";
    QTest::newRow("image") << "<img src='http://example.com/a.png'>";
    // Text that already looks escaped must keep its entities and not turn into "<b>".
    QTest::newRow("entity") << "&lt;b&gt;";
    QTest::newRow("markup on two lines") << "<i>a</i>\n  b  c";
    QTest::newRow("comparison") << "a < b and c > d";
    QTest::newRow("plain") << "( Ann, Bob, … )";
}

// A tooltip is rendered the way QToolTip decides: as HTML when it looks like HTML.
void TstPlainToolTip::dataShowsLiterally()
{
    QFETCH(QString, text);
    const QString tip = plainToolTip(text);
    QTextDocument document;
    if (Qt::mightBeRichText(tip))
        document.setHtml(tip);
    else
        document.setPlainText(tip);
    // A line break of HTML reads back as a line separator.
    QCOMPARE(document.toPlainText().replace(QChar::LineSeparator, QLatin1Char('\n')), text);
    // Markup that took effect would show in the fonts, so no piece of text may be heavier than
    // normal.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment)
            QVERIFY(fragment.fragment().charFormat().fontWeight() <= QFont::Normal);
    }
    // An image tag must not become a real image in the document.
    QCOMPARE(document.toHtml().contains(QLatin1String("<img")), false);
}

MIROVANE_TEST_MAIN(TstPlainToolTip)
#include "tst_plaintooltip.moc"
