#include "testmain.h"

#include "data/RegexMatcher.h"

// The matcher's walk through a text (a first match, then matchAfter) must find what Qt's global
// match finds: the same matches with the same groups, on texts of plain units, of surrogate
// pairs, and of lone surrogates the engine refuses (which the matcher reports as failed, for the
// caller to ask Qt). Each text is matched by one matcher after others, so that what one match
// leaves behind shows in the next.
class TstRegexMatcher : public QObject
{
    Q_OBJECT

private slots:
    void walkFindsQtsMatches_data();
    void walkFindsQtsMatches();
};

namespace {

struct Found
{
    QList<QPair<int, int>> groups;
    bool operator==(const Found &other) const { return groups == other.groups; }
};

QString describe(const QList<Found> &matches)
{
    QStringList parts;
    for (const Found &found : matches) {
        QStringList groups;
        for (const auto &group : found.groups)
            groups.append(QStringLiteral("%1-%2").arg(group.first).arg(group.second));
        parts.append(groups.join(QLatin1Char(',')));
    }
    return parts.join(QStringLiteral(" | "));
}

// Every group of every match, -1 for a group not taken, as Qt reports them.
QList<Found> qtMatches(const QRegularExpression &regex, const QString &text)
{
    QList<Found> matches;
    QRegularExpressionMatchIterator it = regex.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        Found found;
        for (int g = 0; g <= regex.captureCount(); ++g)
            found.groups.append({match.capturedStart(g), match.capturedEnd(g)});
        matches.append(found);
    }
    return matches;
}

// The same through the matcher; failed when the engine refused the text.
QList<Found> matcherMatches(RegexMatcher &matcher, const QString &text, bool &failed)
{
    QList<Found> matches;
    failed = false;
    RegexMatcher::Result result = matcher.match(text, 0, true);
    while (result == RegexMatcher::Matched) {
        Found found;
        for (int g = 0; g <= matcher.captureCount(); ++g)
            found.groups.append({matcher.start(g), matcher.end(g)});
        matches.append(found);
        result = matcher.matchAfter(text, matcher.start(0), matcher.end(0));
    }
    failed = result == RegexMatcher::Failed;
    return matches;
}

} // namespace

void TstRegexMatcher::walkFindsQtsMatches_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("caseInsensitive");

    QTest::newRow("delimiter followed by a letter") << QStringLiteral("[.@](?=[a-z])") << false;
    QTest::newRow("delimiter not followed by a digit") << QStringLiteral("[.@](?![0-9])") << false;
    QTest::newRow("after the at sign") << QStringLiteral("(?<=@)[a-z]+") << false;
    QTest::newRow("groups, one of them not taken") << QStringLiteral("(\\w+)@(\\w+)|(\\d+)") << false;
    QTest::newRow("empty matches") << QStringLiteral("x*") << false;
    QTest::newRow("word boundaries") << QStringLiteral("\\b") << false;
    QTest::newRow("any single character") << QStringLiteral(".") << false;
    QTest::newRow("case-insensitive beyond ASCII") << QStringLiteral("\u00e9t\u00e9|s") << true;
    QTest::newRow("CR LF lines") << QStringLiteral("(*CRLF)(?m)$") << false;
    QTest::newRow("at the start only") << QStringLiteral("^[a-z]") << false;
}

void TstRegexMatcher::walkFindsQtsMatches()
{
    QFETCH(QString, pattern);
    QFETCH(bool, caseInsensitive);
    const QRegularExpression regex(pattern, caseInsensitive ? QRegularExpression::CaseInsensitiveOption
                                                            : QRegularExpression::NoPatternOption);
    QVERIFY2(regex.isValid(), qPrintable(regex.errorString()));
    const QString lonelyHigh = QStringLiteral("ab.c") + QChar(0xD800) + QStringLiteral("d@e.f");
    const QString lonelyLow = QStringLiteral("a.b") + QChar(0xDC00);
    const QString endsHigh = QStringLiteral("a@b.c") + QChar(0xD83D);
    // Lone surrogates at the second and third of a group of four units as well.
    const QString secondLow = QStringLiteral("a") + QChar(0xDC01) + QStringLiteral("b.cd@e");
    const QString thirdHigh = QStringLiteral("ab") + QChar(0xDBFF) + QStringLiteral("c@d.e");
    const QStringList texts{
        QStringLiteral("valentina.campbell862@mail.test"),
        QString(),
        QStringLiteral(""),
        QStringLiteral("x"),
        QStringLiteral("s\u00f8ren.patel152@post.example.org"),
        QStringLiteral("a.\U0001F600@b\U0001F601.c"),
        lonelyHigh,
        QStringLiteral("12@34.5 anna@host 7"),
        lonelyLow,
        QStringLiteral("\u00c9T\u00c9 \u00e9t\u00e9 S s"),
        QStringLiteral("line\r\nnext\r\n\r\nx"),
        endsHigh,
        QStringLiteral(".@..@@a.b"),
        secondLow,
        thirdHigh,
    };
    RegexMatcher matcher(regex);
    RegexMatcher copy(matcher);
    for (int round = 0; round < 2; ++round) {
        for (const QString &text : texts) {
            const QList<Found> expected = qtMatches(regex, text);
            for (RegexMatcher *own : {&matcher, &copy}) {
                bool failed = false;
                const QList<Found> found = matcherMatches(*own, text, failed);
                if (failed) {
                    // Refused by the engine: only a text that is not valid UTF-16, which Qt
                    // matches nowhere either.
                    QVERIFY2(text == lonelyHigh || text == lonelyLow || text == endsHigh || text == secondLow
                                 || text == thirdHigh,
                             qPrintable(text));
                    QVERIFY2(expected.isEmpty(), qPrintable(describe(expected)));
                    QVERIFY(found.isEmpty());
                } else {
                    QVERIFY2(found == expected,
                             qPrintable(QStringLiteral("%1: %2 against %3").arg(text, describe(found), describe(expected))));
                }
            }
        }
    }
}

MIROVANE_TEST_GUILESS_MAIN(TstRegexMatcher)
#include "tst_regexmatcher.moc"
