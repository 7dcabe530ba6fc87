#include "data/CharacterClassCounts.h"

#include "data/Dataset.h"

namespace {

constexpr int classNumber(CharacterClass characterClass)
{
    return static_cast<int>(characterClass);
}

} // namespace

int classifyCharacter(QChar character, std::array<int, 8> &classes)
{
    int n = 0;
    const auto add = [&classes, &n](CharacterClass c) { classes[n++] = classNumber(c); };
    const ushort u = character.unicode();
    switch (character.category()) {
    case QChar::Letter_Uppercase:
        add(CharacterClass::Uppercase);
        break;
    case QChar::Letter_Lowercase:
        add(CharacterClass::Lowercase);
        break;
    case QChar::Number_DecimalDigit:
        add(CharacterClass::Digit);
        break;
    case QChar::Separator_Space:
        add(CharacterClass::Whitespace);
        add(CharacterClass::Space);
        break;
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        add(CharacterClass::Whitespace);
        break;
    case QChar::Other_Control:
        if (u == 0x09) {
            add(CharacterClass::Whitespace);
            add(CharacterClass::Tab);
        } else if (u == 0x0A) {
            add(CharacterClass::Whitespace);
            add(CharacterClass::LineFeed);
        } else if (u == 0x0D) {
            add(CharacterClass::Whitespace);
            add(CharacterClass::CarriageReturn);
        } else if (character.isSpace()) {
            add(CharacterClass::Whitespace);
        } else {
            add(CharacterClass::Other);
        }
        break;
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
        add(CharacterClass::Punctuation);
        break;
    case QChar::Punctuation_Dash:
        add(CharacterClass::Punctuation);
        add(CharacterClass::Dash);
        break;
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
        add(CharacterClass::Punctuation);
        add(CharacterClass::Quote);
        break;
    case QChar::Punctuation_Other:
        add(CharacterClass::Punctuation);
        switch (u) {
        case '"':
            add(CharacterClass::Quote);
            break;
        case '\'':
            add(CharacterClass::Apostrophe);
            break;
        case ',':
            add(CharacterClass::Comma);
            break;
        case '.':
            add(CharacterClass::Dot);
            break;
        case '/':
            add(CharacterClass::ForwardSlash);
            break;
        case ':':
            add(CharacterClass::Colon);
            break;
        case ';':
            add(CharacterClass::Semicolon);
            break;
        case '\\':
            add(CharacterClass::BackSlash);
            break;
        default:
            break;
        }
        break;
    case QChar::Symbol_Math:
    case QChar::Symbol_Modifier:
    case QChar::Symbol_Other:
        add(CharacterClass::Symbol);
        break;
    case QChar::Symbol_Currency:
        add(CharacterClass::Symbol);
        add(CharacterClass::Currency);
        break;
    default:
        add(CharacterClass::Other);
        break;
    }
    if (u > 255)
        add(CharacterClass::NonAscii);
    else if (u == 0)
        add(CharacterClass::Null);
    add(CharacterClass::All);
    return n;
}

QList<int> classifyCharacter(QChar character)
{
    std::array<int, 8> classes{};
    const int n = classifyCharacter(character, classes);
    QList<int> list;
    list.reserve(n);
    for (int i = 0; i < n; ++i)
        list.append(classes[size_t(i)]);
    return list;
}

CharacterClassCounts::CharacterClassCounts(int columnCount, int exampleLimit)
    : m_exampleLimit(exampleLimit), m_counts(std::max(columnCount, 0))
{}

void CharacterClassCounts::add(RowIndex row, ColumnIndex column, int characterClass)
{
    const int c = column.value();
    if (c < 0 || c >= m_counts.size() || !validClass(characterClass))
        return;
    Column &counts = m_counts[c];
    ++counts.counts[size_t(characterClass)];
    ++m_totals[size_t(characterClass)];
    QList<RowIndex> &examples = counts.examples[size_t(characterClass)];
    if (examples.size() < m_exampleLimit && !examples.contains(row))
        examples.append(row);
}

int CharacterClassCounts::count(ColumnIndex column, int characterClass) const
{
    const int c = column.value();
    if (c < 0 || c >= m_counts.size() || !validClass(characterClass))
        return 0;
    return m_counts.at(c).counts[size_t(characterClass)];
}

int CharacterClassCounts::total(int characterClass) const
{
    return validClass(characterClass) ? m_totals[size_t(characterClass)] : 0;
}

QList<RowIndex> CharacterClassCounts::exampleRows(ColumnIndex column, int characterClass) const
{
    const int c = column.value();
    if (c < 0 || c >= m_counts.size() || !validClass(characterClass))
        return {};
    return m_counts.at(c).examples[size_t(characterClass)];
}

CharacterClassCounts Dataset::characterClassCounts(const QList<RowIndex> &rows) const
{
    CharacterClassCounts counts(m_columnCount, 3);
    std::array<int, 8> classes{};
    for (RowIndex row : rows) {
        const QStringList &texts = m_rows.at(row.value());
        const int width = std::min(texts.size(), m_columnCount);
        for (int c = 0; c < width; ++c) {
            const QString &value = texts.at(c);
            const int length = value.size();
            bool previousWasSpace = false;
            for (int i = 0; i < length; ++i) {
                int n = classifyCharacter(value.at(i), classes);
                bool space = false;
                for (int k = 0; k < n; ++k) {
                    if (classes[size_t(k)] == classNumber(CharacterClass::Space))
                        space = true;
                }
                if (space && i == 0) {
                    classes[size_t(n++)] = classNumber(CharacterClass::LeadingSpace);
                } else if (space) {
                    if (i == length - 1)
                        classes[size_t(n++)] = classNumber(CharacterClass::TrailingSpace);
                    if (previousWasSpace)
                        classes[size_t(n++)] = classNumber(CharacterClass::DoubleSpace);
                }
                for (int k = 0; k < n; ++k)
                    counts.add(row, ColumnIndex(c), classes[size_t(k)]);
                previousWasSpace = space;
            }
        }
    }
    return counts;
}
