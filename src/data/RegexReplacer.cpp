#include "data/RegexReplacer.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

namespace {

// The compile options QRegularExpression gives the engine for the pattern options it has.
uint32_t compileOptions(QRegularExpression::PatternOptions options)
{
    uint32_t result = PCRE2_UTF;
    if (options & QRegularExpression::CaseInsensitiveOption)
        result |= PCRE2_CASELESS;
    if (options & QRegularExpression::DotMatchesEverythingOption)
        result |= PCRE2_DOTALL;
    if (options & QRegularExpression::MultilineOption)
        result |= PCRE2_MULTILINE;
    if (options & QRegularExpression::ExtendedPatternSyntaxOption)
        result |= PCRE2_EXTENDED;
    if (options & QRegularExpression::InvertedGreedinessOption)
        result |= PCRE2_UNGREEDY;
    if (options & QRegularExpression::DontCaptureOption)
        result |= PCRE2_NO_AUTO_CAPTURE;
    if (options & QRegularExpression::UseUnicodePropertiesOption)
        result |= PCRE2_UCP;
    return result;
}

} // namespace

struct RegexReplacer::Pattern
{
    QString pattern;
    QRegularExpression::PatternOptions options;
    QString replacement;
    std::vector<BackReference> backReferences;
    pcre2_code_16 *code = nullptr; // null: every text goes through Qt's replace
    // After an empty match at a CR of a CR LF pair the next attempt starts past the LF.
    bool crLfNewlines = false;

    ~Pattern() { pcre2_code_free_16(code); }
};

RegexReplacer::RegexReplacer(const QRegularExpression &regex, const QString &replacement)
{
    auto pattern = std::make_shared<Pattern>();
    pattern->pattern = regex.pattern();
    pattern->options = regex.patternOptions();
    pattern->replacement = replacement;
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    pattern->code = pcre2_compile_16(reinterpret_cast<PCRE2_SPTR16>(pattern->pattern.utf16()),
                                     PCRE2_SIZE(pattern->pattern.size()), compileOptions(pattern->options),
                                     &errorCode, &errorOffset, nullptr);
    int groups = 0;
    if (pattern->code) {
        // Without JIT code the interpreter answers the same, only slower.
        pcre2_jit_compile_16(pattern->code, PCRE2_JIT_COMPLETE);
        uint32_t captureCount = 0;
        pcre2_pattern_info_16(pattern->code, PCRE2_INFO_CAPTURECOUNT, &captureCount);
        groups = int(captureCount);
        uint32_t newline = 0;
        if (pcre2_pattern_info_16(pattern->code, PCRE2_INFO_NEWLINE, &newline) != 0)
            pcre2_config_16(PCRE2_CONFIG_NEWLINE, &newline);
        pattern->crLfNewlines =
            newline == PCRE2_NEWLINE_CRLF || newline == PCRE2_NEWLINE_ANY || newline == PCRE2_NEWLINE_ANYCRLF;
    }
    // "\N" and "\NN" name a group when the pattern has that many; the longer reading wins.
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
        pattern->backReferences.push_back(reference);
    }
    m_pattern = std::move(pattern);
    if (m_pattern->code)
        m_matchData = pcre2_match_data_create_from_pattern_16(m_pattern->code, nullptr);
}

RegexReplacer::RegexReplacer(const RegexReplacer &other)
    : m_pattern(other.m_pattern)
{
    if (m_pattern->code)
        m_matchData = pcre2_match_data_create_from_pattern_16(m_pattern->code, nullptr);
}

RegexReplacer &RegexReplacer::operator=(const RegexReplacer &other)
{
    if (this == &other)
        return *this;
    pcre2_match_data_free_16(m_matchData);
    m_matchData = nullptr;
    m_pattern = other.m_pattern;
    if (m_pattern->code)
        m_matchData = pcre2_match_data_create_from_pattern_16(m_pattern->code, nullptr);
    m_fallback = QRegularExpression();
    m_fallbackMade = false;
    return *this;
}

RegexReplacer::~RegexReplacer()
{
    pcre2_match_data_free_16(m_matchData);
}

void RegexReplacer::replaceIn(QString &text)
{
    if (m_matchData && replaceDirectly(text))
        return;
    if (!m_fallbackMade) {
        m_fallback = QRegularExpression(m_pattern->pattern, m_pattern->options);
        m_fallbackMade = true;
    }
    text.replace(m_fallback, m_pattern->replacement);
}

void RegexReplacer::appendReplacement(QString &result, const QChar *subject, int groups) const
{
    const PCRE2_SIZE *offsets = pcre2_get_ovector_pointer_16(m_matchData);
    const QString &replacement = m_pattern->replacement;
    int copied = 0;
    for (const BackReference &reference : m_pattern->backReferences) {
        result.append(replacement.constData() + copied, reference.position - copied);
        // A group beyond those the match set, or one left unset, adds nothing.
        if (reference.group < groups && offsets[2 * reference.group] != PCRE2_UNSET) {
            const PCRE2_SIZE start = offsets[2 * reference.group];
            result.append(subject + start, int(offsets[2 * reference.group + 1] - start));
        }
        copied = reference.position + reference.length;
    }
    result.append(replacement.constData() + copied, replacement.size() - copied);
}

// False when the engine reported an error: the text is then left as it was for Qt's replace.
bool RegexReplacer::replaceDirectly(QString &text)
{
    const pcre2_code_16 *code = m_pattern->code;
    const int length = text.size();
    const QChar *subject = text.constData();
    const auto units = reinterpret_cast<PCRE2_SPTR16>(subject);
    // The first attempt checks the text is valid UTF-16; the later ones need not check it again.
    int found = pcre2_match_16(code, units, PCRE2_SIZE(length), 0, 0, m_matchData, nullptr);
    if (found == PCRE2_ERROR_NOMATCH)
        return true;
    if (found < 0)
        return false;
    const PCRE2_SIZE *offsets = pcre2_get_ovector_pointer_16(m_matchData);
    QString result;
    result.reserve(length + m_pattern->replacement.size());
    int copied = 0;
    for (;;) {
        const int start = int(offsets[0]);
        const int end = int(offsets[1]);
        result.append(subject + copied, start - copied);
        appendReplacement(result, subject, found);
        copied = end;
        int offset = end;
        if (start != end) {
            found = pcre2_match_16(code, units, PCRE2_SIZE(length), PCRE2_SIZE(offset), PCRE2_NO_UTF_CHECK,
                                   m_matchData, nullptr);
        } else {
            // After an empty match: a non-empty one at the same place, else the next attempt one
            // character on (a surrogate pair, or CR LF where those end lines, counting as one).
            found = pcre2_match_16(code, units, PCRE2_SIZE(length), PCRE2_SIZE(offset),
                                   PCRE2_NO_UTF_CHECK | PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED, m_matchData,
                                   nullptr);
            if (found == PCRE2_ERROR_NOMATCH) {
                ++offset;
                if (m_pattern->crLfNewlines && offset < length && subject[offset - 1] == QLatin1Char('\r')
                    && subject[offset] == QLatin1Char('\n'))
                    ++offset;
                else if (offset < length && subject[offset].isLowSurrogate())
                    ++offset;
                if (offset > length)
                    break;
                found = pcre2_match_16(code, units, PCRE2_SIZE(length), PCRE2_SIZE(offset), PCRE2_NO_UTF_CHECK,
                                       m_matchData, nullptr);
            }
        }
        if (found == PCRE2_ERROR_NOMATCH)
            break;
        if (found < 0)
            return false;
    }
    result.append(subject + copied, length - copied);
    text = std::move(result);
    return true;
}
