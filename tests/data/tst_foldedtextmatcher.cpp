/*
 * Pairs every needle with every text and takes the expected answer from QString itself at run
 * time, so a new case needs only another entry in either list.
 */
#include "testmain.h"

#include "data/FoldedTextMatcher.h"

// The matcher must answer exactly as QString::contains ignoring case, on the fast ASCII path and off it.
class TstFoldedTextMatcher : public QObject
{
    Q_OBJECT

private slots:
    void answersAsQStringDoes_data();
    void answersAsQStringDoes();
};

void TstFoldedTextMatcher::answersAsQStringDoes_data()
{
    QTest::addColumn<QString>("needle");
    QTest::addColumn<QString>("text");
    const QStringList needles{"", "abc", "ABC", "a", "z", "ss", "k", "\u212a", "é", "É", "amélie", "c d", "1.5",
                              "\u017f", "straße", "Ω", "\U0001F600", "aaa", "µ", "μ", "Μ", "ÿ", "Ÿ", "ß", "ẞ"};
    const QStringList texts{"",       "xabcx",  "AbC",      "ab c",     "a",         "Kilo",   "\u212aelvin",
                            "Amélie", "AMÉLIE", "amelie",   "ſun",      "Straße",    "STRASSE", "ωmega",
                            "1.50",   "x😀y",   "aa",       "aaaa",     "c d e",     "Z",      "µm",
                            "ΜM",     "ÿes",    "Ÿes",      "maß",      "MAẞ"};
    for (const QString &needle : needles) {
        for (const QString &text : texts)
            QTest::addRow("'%s' in '%s'", qPrintable(needle), qPrintable(text)) << needle << text;
    }
}

void TstFoldedTextMatcher::answersAsQStringDoes()
{
    QFETCH(QString, needle);
    QFETCH(QString, text);
    QCOMPARE(FoldedTextMatcher(needle).matches(text), text.contains(needle, Qt::CaseInsensitive));
}

MIROVANE_TEST_GUILESS_MAIN(TstFoldedTextMatcher)
#include "tst_foldedtextmatcher.moc"
