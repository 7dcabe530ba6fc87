#include "data/RegexReplacer.h"

#include "data/ParallelWatch.h"

RegexReplacer::RegexReplacer(const QRegularExpression &regex, const QString &replacement)
    : m_matcher(regex), m_replacement(replacement)
{
    // "\N" and "\NN" name a group when the pattern has that many; the longer reading wins.
    const int groups = m_matcher.captureCount();
    const int length = replacement.size();
    const QChar *units = replacement.constData();
    for (int i = 0; i < length - 1; ++i) {
        if (units[i] != QLatin1Char('\\'))
            continue;
        int group = units[i + 1].digitValue();
        if (group <= 0 || group > groups)
            continue;
        BackReference reference{i, 2, group};
        if (i < length - 2) {
            const int second = units[i + 2].digitValue();
            if (second != -1 && group * 10 + second <= groups) {
                reference.group = group * 10 + second;
                ++reference.length;
            }
        }
        m_backReferences.push_back(reference);
    }
}

void RegexReplacer::replaceIn(QString &text)
{
    if (!replaceDirectly(text))
        text.replace(m_matcher.qtExpression(), m_replacement);
}

void RegexReplacer::appendReplacement(QString &result, const QChar *subject) const
{
    int copied = 0;
    for (const BackReference &reference : m_backReferences) {
        result.append(m_replacement.constData() + copied, reference.position - copied);
        // A group beyond those the match reached, or one not taken, adds nothing.
        const int start = m_matcher.start(reference.group);
        if (start >= 0)
            result.append(subject + start, m_matcher.end(reference.group) - start);
        copied = reference.position + reference.length;
    }
    result.append(m_replacement.constData() + copied, m_replacement.size() - copied);
}

// False when the engine reported an error: the text is then left as it was for Qt's replace.
bool RegexReplacer::replaceDirectly(QString &text)
{
    const int length = text.size();
    const QChar *subject = text.constData();
    // The first attempt checks the text is valid UTF-16; the later ones need not check it again.
    RegexMatcher::Result found = m_matcher.match(text, 0, true);
    if (found == RegexMatcher::NoMatch)
        return true;
    if (found == RegexMatcher::Failed)
        return false;
    QString result;
    result.reserve(length + m_replacement.size());
    int copied = 0;
    for (qint64 made = 1;; ++made) {
        // A value of a great many matches looks at the run's stop as it goes.
        if ((made & 4095) == 0)
            Parallel::lookAtStop();
        const int start = m_matcher.start(0);
        const int end = m_matcher.end(0);
        result.append(subject + copied, start - copied);
        appendReplacement(result, subject);
        copied = end;
        found = m_matcher.matchAfter(text, start, end);
        if (found == RegexMatcher::NoMatch)
            break;
        if (found == RegexMatcher::Failed)
            return false;
    }
    result.append(subject + copied, length - copied);
    text = std::move(result);
    return true;
}
