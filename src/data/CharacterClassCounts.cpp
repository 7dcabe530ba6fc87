/*
 * Counts the characters of a table's cells by class, for each column and in total, and keeps a few
 * example rows for each class. classifyCharacter decides the classes of one UTF-16 unit from its
 * Unicode category, and classBits turns its answers into a table of bit masks. countRows reads
 * cells through those masks, adds the space classes that depend on position, and passes each
 * cell's sums to CharacterClassCounts::add. Dataset::characterClassCounts gives each range of rows
 * its own counts and joins them in row order with append, which keeps the examples the earliest
 * rows.
 */
#include "data/CharacterClassCounts.h"

#include "data/Dataset.h"
#include "data/Parallel.h"
#include "data/TableStorage.h"

#include <vector>

namespace {

constexpr int classNumber(CharacterClass characterClass)
{
    return static_cast<int>(characterClass);
}

} // namespace

// Looks at the character alone, so LeadingSpace, TrailingSpace and DoubleSpace are left to
// countRows. At most four entries are filled, and those past the returned number keep what they
// held. A tab gives Whitespace, Tab and All: 17, 22, 26, returning 3.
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
    // Takes in more than U+0020: a no-break space (U+00A0) is a Space too.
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
            // Vertical tab, form feed and U+0085, which have no class of their own.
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
        // Marks without a case here, such as '!', stay plain Punctuation.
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
        // Letters without case, combining marks and surrogates come here. Each half of a surrogate
        // pair is classified by itself, so a character beyond U+FFFF counts as two.
        add(CharacterClass::Other);
        break;
    }
    // Units from 128 to 255, such as é (233), do not get NonAscii. A null is a control character,
    // so it has Other as well as Null.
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

// A column or class out of range, or a number of characters below one, changes nothing. The
// column's count and the total grow together, so a total stays the sum over the columns.
void CharacterClassCounts::add(RowIndex row, ColumnIndex column, int characterClass, int characters)
{
    const int c = column.value();
    if (c < 0 || c >= m_counts.size() || !validClass(characterClass) || characters <= 0)
        return;
    Column &counts = m_counts[c];
    counts.counts[size_t(characterClass)] += characters;
    m_totals[size_t(characterClass)] += characters;
    QList<RowIndex> &examples = counts.examples[size_t(characterClass)];
    // The limit is tested first, so the linear search runs over a list shorter than the limit. The
    // search keeps a row added twice for one class from being listed twice.
    if (examples.size() < m_exampleLimit && !examples.contains(row))
        examples.append(row);
}

void CharacterClassCounts::append(const CharacterClassCounts &later)
{
    // Both sides should have the same number of columns: only columns present in both are joined,
    // while the totals are added whole.
    const int columns = std::min(m_counts.size(), later.m_counts.size());
    for (int c = 0; c < columns; ++c) {
        Column &counts = m_counts[c];
        const Column &more = later.m_counts.at(c);
        for (int k = 0; k < CharacterClassSlots; ++k) {
            counts.counts[size_t(k)] += more.counts[size_t(k)];
            QList<RowIndex> &examples = counts.examples[size_t(k)];
            for (RowIndex row : more.examples[size_t(k)]) {
                // This object's examples come first and later ones fill what is left: with a limit
                // of 3, rows 2, 5 joined with 9, 12 give 2, 5, 9.
                if (examples.size() >= m_exampleLimit)
                    break;
                if (!examples.contains(row))
                    examples.append(row);
            }
        }
    }
    for (int k = 0; k < CharacterClassSlots; ++k)
        m_totals[size_t(k)] += later.m_totals[size_t(k)];
}

qint64 CharacterClassCounts::count(ColumnIndex column, int characterClass) const
{
    const int c = column.value();
    if (c < 0 || c >= m_counts.size() || !validClass(characterClass))
        return 0;
    return m_counts.at(c).counts[size_t(characterClass)];
}

qint64 CharacterClassCounts::total(int characterClass) const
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

namespace {

// The class numbers run from 0 to 26, so every class has its bit in 32.
constexpr quint32 classBit(CharacterClass characterClass)
{
    return quint32(1) << classNumber(characterClass);
}

// The classes of every UTF-16 unit as bits, worked out once: the same as classifyCharacter gives,
// without All, which every character has.
const std::vector<quint32> &classBits()
{
    static const std::vector<quint32> bits = [] {
        std::vector<quint32> table(0x10000, 0);
        std::array<int, 8> classes{};
        for (int u = 0; u < 0x10000; ++u) {
            const int n = classifyCharacter(QChar(ushort(u)), classes);
            for (int k = 0; k < n; ++k)
                table[size_t(u)] |= quint32(1) << classes[size_t(k)];
            // countRows adds All once for each cell from its length; left in the mask, it would be
            // counted twice.
            table[size_t(u)] &= ~classBit(CharacterClass::All);
        }
        return table;
    }();
    return bits;
}

// Counts the characters of rows [begin, end) of the table into counts, cell by cell: each class
// a cell holds is added once with its number of characters, so examples come in the rows' order.
void countRows(const Dataset &table, int columnCount, const QList<RowIndex> &rows, qint64 begin, qint64 end,
               CharacterClassCounts &counts)
{
    const std::vector<quint32> &bits = classBits();
    const quint32 space = classBit(CharacterClass::Space);
    const quint32 leading = classBit(CharacterClass::LeadingSpace);
    const quint32 trailing = classBit(CharacterClass::TrailingSpace);
    const quint32 doubled = classBit(CharacterClass::DoubleSpace);
    // Holds only zeros between cells: each class a cell raised is set back once it is passed on,
    // which spares clearing the whole array for every cell.
    std::array<int, CharacterClassSlots> cellCounts{};
    for (qint64 i = begin; i < end; ++i) {
        const RowIndex row = rows.at(int(i));
        const RowView texts = TableStorage::rowView(table, row.value());
        // A row may be narrower or wider than the counted columns; only cells present in both are
        // read.
        const int width = std::min(texts.size(), columnCount);
        for (int c = 0; c < width; ++c) {
            // The view needs a name, since it may carry the characters itself and value points
            // into it.
            const CellView cell = texts.at(c);
            const QStringView value = cell.chars();
            const int length = int(value.size());
            if (length == 0)
                continue;
            const QChar *characters = value.data();
            quint32 seen = 0;
            bool previousWasSpace = false;
            for (int k = 0; k < length; ++k) {
                quint32 mask = bits[characters[k].unicode()];
                const bool isSpace = (mask & space) != 0;
                // A space in first place is leading only, even when it is the whole cell. In "a  b
                // " the second space is DoubleSpace and the last TrailingSpace; three spaces in a
                // row hold two DoubleSpace.
                if (isSpace && k == 0) {
                    mask |= leading;
                } else if (isSpace) {
                    if (k == length - 1)
                        mask |= trailing;
                    if (previousWasSpace)
                        mask |= doubled;
                }
                seen |= mask;
                // Visits the set bits from the lowest up: the count of trailing zeros is the class
                // number, and rest & (rest - 1) clears that bit. The loop ends at 0, for which
                // __builtin_ctz is undefined.
                for (quint32 rest = mask; rest != 0; rest &= rest - 1)
                    ++cellCounts[size_t(__builtin_ctz(rest))];
                previousWasSpace = isSpace;
            }
            const ColumnIndex column(c);
            for (quint32 rest = seen; rest != 0; rest &= rest - 1) {
                const int characterClass = __builtin_ctz(rest);
                counts.add(row, column, characterClass, cellCounts[size_t(characterClass)]);
                cellCounts[size_t(characterClass)] = 0;
            }
            counts.add(row, column, CharacterClassAll, length);
        }
    }
}

} // namespace

CharacterClassCounts Dataset::characterClassCounts(const QList<RowIndex> &rows) const
{
    const int exampleLimit = 3;
    // Builds the table before the ranges start; otherwise the first range to need it would build
    // it while others wait.
    classBits();
    // One object for each range, so that no two ranges write to the same counts. front() below
    // needs at least one part, even for no rows.
    std::vector<CharacterClassCounts> parts(
        size_t(Parallel::rangeCount(rows.size(), Parallel::minimumRowsPerRange)),
        CharacterClassCounts(m_columnCount, exampleLimit));
    Parallel::forRanges(rows.size(), Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int part) {
        countRows(*this, m_columnCount, rows, begin, end, parts[size_t(part)]);
    });
    CharacterClassCounts counts = std::move(parts.front());
    // Joined in the order of the ranges, since append takes its argument's rows as the later ones.
    // Three examples from each part are enough to find the first three of all.
    for (size_t part = 1; part < parts.size(); ++part)
        counts.append(parts[part]);
    return counts;
}
