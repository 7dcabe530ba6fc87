#include "data/RegexMatcher.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <cstring>

namespace {

// Whether the text holds no UTF-16 surrogate at all, and so is valid UTF-16 whatever else it
// holds: the check the engine makes before a first match, without its cost per call.
bool withoutSurrogates(const QString &text)
{
    const ushort *unit = text.utf16();
    const ushort *const end = unit + text.size();
    // Four units at a time: a unit is a surrogate where its top five bits are 11011, so that
    // masked and compared with that mark its lane becomes zero, which the borrow of a
    // subtraction from each lane shows in the lane's top bit.
    constexpr quint64 lanes = 0x0001000100010001ULL;
    for (; end - unit >= 4; unit += 4) {
        quint64 word;
        std::memcpy(&word, unit, sizeof word);
        const quint64 marked = (word & (0xf800 * lanes)) ^ (0xd800 * lanes);
        if ((marked - lanes) & ~marked & (0x8000 * lanes))
            return false;
    }
    for (; unit != end; ++unit) {
        if ((*unit & 0xf800) == 0xd800)
            return false;
    }
    return true;
}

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

struct RegexMatcher::Pattern
{
    QString pattern;
    QRegularExpression::PatternOptions options;
    pcre2_code_16 *code = nullptr; // null: every text goes through Qt's expression
    // Compiled to machine code: a match that needs none of the checks pcre2_match makes first
    // calls that code straight.
    bool jit = false;
    int captureCount = 0;
    // After an empty match at a CR of a CR LF pair the next attempt starts past the LF.
    bool crLfNewlines = false;

    ~Pattern() { pcre2_code_free_16(code); }
};

RegexMatcher::RegexMatcher(const QRegularExpression &regex)
{
    auto pattern = std::make_shared<Pattern>();
    pattern->pattern = regex.pattern();
    pattern->options = regex.patternOptions();
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    pattern->code = pcre2_compile_16(reinterpret_cast<PCRE2_SPTR16>(pattern->pattern.utf16()),
                                     PCRE2_SIZE(pattern->pattern.size()), compileOptions(pattern->options),
                                     &errorCode, &errorOffset, nullptr);
    if (pattern->code) {
        // Without JIT code the interpreter answers the same, only slower.
        pattern->jit = pcre2_jit_compile_16(pattern->code, PCRE2_JIT_COMPLETE) == 0;
        uint32_t captureCount = 0;
        pcre2_pattern_info_16(pattern->code, PCRE2_INFO_CAPTURECOUNT, &captureCount);
        pattern->captureCount = int(captureCount);
        uint32_t newline = 0;
        if (pcre2_pattern_info_16(pattern->code, PCRE2_INFO_NEWLINE, &newline) != 0)
            pcre2_config_16(PCRE2_CONFIG_NEWLINE, &newline);
        pattern->crLfNewlines =
            newline == PCRE2_NEWLINE_CRLF || newline == PCRE2_NEWLINE_ANY || newline == PCRE2_NEWLINE_ANYCRLF;
    } else {
        // Qt compiled it: its expression counts the groups.
        pattern->captureCount = regex.captureCount();
    }
    m_pattern = std::move(pattern);
    if (m_pattern->code)
        m_matchData = pcre2_match_data_create_from_pattern_16(m_pattern->code, nullptr);
}

RegexMatcher::RegexMatcher(const RegexMatcher &other)
    : m_pattern(other.m_pattern)
{
    if (m_pattern->code)
        m_matchData = pcre2_match_data_create_from_pattern_16(m_pattern->code, nullptr);
}

RegexMatcher &RegexMatcher::operator=(const RegexMatcher &other)
{
    if (this == &other)
        return *this;
    pcre2_match_data_free_16(m_matchData);
    m_matchData = nullptr;
    m_pattern = other.m_pattern;
    if (m_pattern->code)
        m_matchData = pcre2_match_data_create_from_pattern_16(m_pattern->code, nullptr);
    m_groups = 0;
    m_qt = QRegularExpression();
    m_qtMade = false;
    return *this;
}

RegexMatcher::~RegexMatcher()
{
    pcre2_match_data_free_16(m_matchData);
}

RegexMatcher::Result RegexMatcher::match(const QString &text, int offset, bool checkText, bool nonEmptyHere)
{
    m_groups = 0;
    if (!m_matchData)
        return Failed;
    const PCRE2_SPTR16 subject = reinterpret_cast<PCRE2_SPTR16>(text.constData());
    int found = 0;
    if (m_pattern->jit && !nonEmptyHere && offset >= 0 && offset <= text.size()
        && (!checkText || withoutSurrogates(text))) {
        // What pcre2_match does with these options once it has checked them and the text: the
        // compiled code, which takes a text known to be valid.
        found = pcre2_jit_match_16(m_pattern->code, subject, PCRE2_SIZE(text.size()), PCRE2_SIZE(offset), 0,
                                   m_matchData, nullptr);
    } else {
        // An anchored attempt (which the compiled code does not take), or a text with surrogates
        // that the engine checks and may refuse.
        uint32_t options = checkText ? 0 : PCRE2_NO_UTF_CHECK;
        if (nonEmptyHere)
            options |= PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED;
        found = pcre2_match_16(m_pattern->code, subject, PCRE2_SIZE(text.size()), PCRE2_SIZE(offset), options,
                               m_matchData, nullptr);
    }
    if (found == PCRE2_ERROR_NOMATCH)
        return NoMatch;
    if (found <= 0)
        return Failed;
    m_groups = found;
    return Matched;
}

RegexMatcher::Result RegexMatcher::matchAfter(const QString &text, int previousStart, int previousEnd)
{
    int offset = previousEnd;
    if (previousStart != previousEnd)
        return match(text, offset, false);
    const Result found = match(text, offset, false, true);
    if (found != NoMatch)
        return found;
    const int length = text.size();
    const QChar *units = text.constData();
    ++offset;
    if (m_pattern->crLfNewlines && offset < length && units[offset - 1] == QLatin1Char('\r')
        && units[offset] == QLatin1Char('\n'))
        ++offset;
    else if (offset < length && units[offset].isLowSurrogate())
        ++offset;
    if (offset > length)
        return NoMatch;
    return match(text, offset, false);
}

int RegexMatcher::start(int group) const
{
    if (group < 0 || group >= m_groups)
        return -1;
    const PCRE2_SIZE offset = pcre2_get_ovector_pointer_16(m_matchData)[2 * group];
    return offset == PCRE2_UNSET ? -1 : int(offset);
}

int RegexMatcher::end(int group) const
{
    if (group < 0 || group >= m_groups)
        return -1;
    const PCRE2_SIZE offset = pcre2_get_ovector_pointer_16(m_matchData)[2 * group + 1];
    return offset == PCRE2_UNSET ? -1 : int(offset);
}

int RegexMatcher::captureCount() const
{
    return m_pattern->captureCount;
}

const QRegularExpression &RegexMatcher::qtExpression()
{
    if (!m_qtMade) {
        m_qt = QRegularExpression(m_pattern->pattern, m_pattern->options);
        m_qtMade = true;
    }
    return m_qt;
}
