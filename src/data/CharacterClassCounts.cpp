#include "data/CharacterClassCounts.h"

#include "data/Dataset.h"

namespace {

enum Class
{
    Null = 0,
    Uppercase = 1,
    Lowercase = 2,
    Digit = 3,
    Dot = 4,
    Comma = 5,
    Semicolon = 6,
    Colon = 7,
    Quote = 8,
    Apostrophe = 9,
    Dash = 10,
    BackSlash = 11,
    ForwardSlash = 12,
    Currency = 13,
    Symbol = 14,
    Other = 15,
    NonAscii = 16,
    Whitespace = 17,
    Space = 18,
    LeadingSpace = 19,
    TrailingSpace = 20,
    DoubleSpace = 21,
    Tab = 22,
    CarriageReturn = 23,
    LineFeed = 24,
    Punctuation = 25
};

} // namespace

int classifyCharacter(QChar character, std::array<int, 8> &classes)
{
    int n = 0;
    const ushort u = character.unicode();
    switch (character.category()) {
    case QChar::Letter_Uppercase:
        classes[n++] = Uppercase;
        break;
    case QChar::Letter_Lowercase:
        classes[n++] = Lowercase;
        break;
    case QChar::Number_DecimalDigit:
        classes[n++] = Digit;
        break;
    case QChar::Separator_Space:
        classes[n++] = Whitespace;
        classes[n++] = Space;
        break;
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        classes[n++] = Whitespace;
        break;
    case QChar::Other_Control:
        if (u == 0x09) {
            classes[n++] = Whitespace;
            classes[n++] = Tab;
        } else if (u == 0x0A) {
            classes[n++] = Whitespace;
            classes[n++] = LineFeed;
        } else if (u == 0x0D) {
            classes[n++] = Whitespace;
            classes[n++] = CarriageReturn;
        } else if (character.isSpace()) {
            classes[n++] = Whitespace;
        } else {
            classes[n++] = Other;
        }
        break;
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
        classes[n++] = Punctuation;
        break;
    case QChar::Punctuation_Dash:
        classes[n++] = Punctuation;
        classes[n++] = Dash;
        break;
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
        classes[n++] = Punctuation;
        classes[n++] = Quote;
        break;
    case QChar::Punctuation_Other:
        classes[n++] = Punctuation;
        switch (u) {
        case '"':
            classes[n++] = Quote;
            break;
        case '\'':
            classes[n++] = Apostrophe;
            break;
        case ',':
            classes[n++] = Comma;
            break;
        case '.':
            classes[n++] = Dot;
            break;
        case '/':
            classes[n++] = ForwardSlash;
            break;
        case ':':
            classes[n++] = Colon;
            break;
        case ';':
            classes[n++] = Semicolon;
            break;
        case '\\':
            classes[n++] = BackSlash;
            break;
        default:
            break;
        }
        break;
    case QChar::Symbol_Math:
    case QChar::Symbol_Modifier:
    case QChar::Symbol_Other:
        classes[n++] = Symbol;
        break;
    case QChar::Symbol_Currency:
        classes[n++] = Symbol;
        classes[n++] = Currency;
        break;
    default:
        classes[n++] = Other;
        break;
    }
    if (u > 255)
        classes[n++] = NonAscii;
    else if (u == 0)
        classes[n++] = Null;
    classes[n++] = CharacterClassAll;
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
                    if (classes[size_t(k)] == Space)
                        space = true;
                }
                if (space && i == 0) {
                    classes[size_t(n++)] = LeadingSpace;
                } else if (space) {
                    if (i == length - 1)
                        classes[size_t(n++)] = TrailingSpace;
                    if (previousWasSpace)
                        classes[size_t(n++)] = DoubleSpace;
                }
                for (int k = 0; k < n; ++k)
                    counts.add(row, ColumnIndex(c), classes[size_t(k)]);
                previousWasSpace = space;
            }
        }
    }
    return counts;
}
