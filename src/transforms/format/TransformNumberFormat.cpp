// TransformNumberFormat: the numbers of the selected columns read with one decimal separator and
// written again in another format and locale. NumberRows rewrites each row of the row alone, over
// a held table as over rows being read; a separator guessed for each column is guessed from the
// first rows it starts on. Plain whole numbers take a fast path that makes no text
// (WholeNumberFormat).
#include "transforms/format/TransformNumberFormat.h"

#include "data/CompactCells.h"
#include "data/CompactSlot.h"
#include "data/Conversion.h"
#include "data/Dataset.h"
#include "data/TableAccess.h"
#include "settings/Options.h"
#include "settings/Settings.h"
#include "transform/Parameter.h"
#include "transform/RowMaker.h"
#include "transforms/support/FormatSupport.h"
#include "data/Parallel.h"
#include "data/ParallelWatch.h"
#include "data/RowCopies.h"
#include "transforms/support/DerivedColumnSupport.h"
#include "transforms/support/RewrittenRows.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char DecimalFrom[] = "Decimal_From";
constexpr char Format[] = "Format";
constexpr char Precision[] = "Precision";
constexpr char Columns[] = "Columns";
constexpr char InputLocale[] = "Input_Locale";
constexpr char OutputLocale[] = "Output_Locale";
constexpr char GroupSeparator[] = "Group_Separator";
constexpr char NonNumeric[] = "Non_Numeric";
} // namespace key

const QChar rightSingleQuote(0x2019);

// Keeps digits and the separator in use; drops blanks, dots, commas and apostrophes that are not
// that separator (group separators); leaves every other character to the parser.
QString cleanNumberText(const QString &text, QChar separator, QChar decimalPoint)
{
    QString copy;
    copy.reserve(text.size());
    for (const QChar c : text) {
        const ushort u = c.unicode();
        const bool digit = (u >= '0' && u <= '9') || (u > 0x7F && c.category() == QChar::Number_DecimalDigit);
        if (digit || c == separator) {
            copy.append(c);
            continue;
        }
        if (c.isSpace() || u == ',' || u == '.' || u == '\'' || c == rightSingleQuote)
            continue;
        copy.append(c);
    }
    if (separator != decimalPoint)
        copy.replace(separator, decimalPoint);
    return copy;
}

// How the run reads the numbers and writes them again.
struct NumberFormatOptions
{
    QLocale parseLocale;
    // Texts are cleaned of group separators first, with this decimal point, when the separator is
    // known or guessed; decimalPoint is the one the parse locale reads.
    bool clean = false;
    QChar decimalPoint;
    char format = 0;
    int precision = 0;
    QLocale outputLocale;
    bool useGroups = false;
    InvalidNumberAction action = InvalidNumberAction::Leave;
    QString replacement;
};

// The options as the run reads them: which decimal separator the texts are cleaned with (null
// where none is chosen, and where it is guessed for each column: from, the "From" option's index,
// is then 0). The precision is still the option's, not cut to the most.
NumberFormatOptions readOptions(const QStringList &letters, int from, const Parameter &inputLocale,
                                const Parameter &format, const Parameter &precision, const Parameter &outputLocale,
                                const Parameter &groups, const Parameter &nonNumeric, QChar &separator)
{
    NumberFormatOptions o;
    if (from == 3 && Settings::current())
        o.parseLocale = Settings::current()->locale();
    else if (from == 4)
        o.parseLocale = inputLocale.localeValue();
    const int letterIndex = format.selectedIndex();
    const QChar letter = letterIndex >= 0 && letterIndex < letters.size() && !letters.at(letterIndex).isEmpty()
        ? letters.at(letterIndex).at(0)
        : QChar();
    o.format = letter.unicode() <= 255 ? char(letter.unicode()) : 0;
    o.precision = precision.intValue();
    o.outputLocale = outputLocale.localeValue();
    o.useGroups = groups.boolValue();
    o.action = invalidNumberActionFromInt(nonNumeric.selectedIndex());
    o.replacement = invalidNumberReplacement(o.action);

    o.decimalPoint = QLocale().decimalPoint();
    if (o.decimalPoint != QLatin1Char('.') && o.decimalPoint != QLatin1Char(','))
        o.decimalPoint = QLatin1Char('.');
    separator = QChar();
    if (from == 1)
        separator = QLatin1Char('.');
    else if (from == 2)
        separator = QLatin1Char(',');
    o.clean = from >= 0 && from <= 2;
    return o;
}

// A cell's number read as the options say and written again into written; false where the cell
// holds no number. copy: the text read (cleaned of group separators where the options clean it),
// as the messages name a value that is no number.
bool reformatted(const CellView &former, const NumberFormatOptions &o, QChar separator, QString &copy,
                 QString &written)
{
    copy = o.clean ? former.withText([&](const QString &text) { return cleanNumberText(text, separator, o.decimalPoint); })
                   : former.toString();
    bool ok = false;
    const double value = parseDoubleWithLocale(o.parseLocale, copy, false, true, &ok);
    if (ok)
        written = TransformNumberFormat::formatNumber(o.outputLocale, value, o.format, o.precision, o.useGroups);
    return ok;
}

// The line of a value that is no number, at a row (from 1) of a column.
QString nonNumericLine(const QString &text, const QString &column, qint64 row)
{
    return QStringLiteral("'%1' at column '%2' row %3").arg(text, column, QString::number(row));
}

// Whole numbers written as the run writes them, from their values: no text made, cleaned, parsed
// or formatted by the locale. A cell whose text is a plain whole number (as a compact slot holds
// one: digits with no leading zero, a minus before a non-zero value) cleans to itself and reads as
// its value in a locale of ASCII digits and minus; in the fixed and shortest formats its new text
// is then a sign, the digits, perhaps grouped in threes, and for the fixed one a decimal point and
// zeros. The locale's writing is checked against that form for every count of digits and either
// sign before the form is used: a locale that writes them otherwise keeps the locale's path.
class WholeNumberFormat
{
public:
    WholeNumberFormat(const NumberFormatOptions &o)
    {
        const QLocale &in = o.parseLocale;
        const QLocale &out = o.outputLocale;
        if (in.zeroDigit() != QLatin1Char('0') || in.negativeSign() != QLatin1Char('-')
            || out.zeroDigit() != QLatin1Char('0') || (o.format != 'f' && o.format != 's')
            || (o.format == 'f' && (o.precision < 0 || o.precision > TransformNumberFormat::maxPrecision)))
            return;
        m_minus = out.negativeSign().unicode();
        m_group = out.groupSeparator().unicode();
        m_point = out.decimalPoint().unicode();
        m_zeros = o.format == 'f' ? o.precision : 0;
        // Grouped or not, whichever the locale writes (a locale may omit its separator).
        for (const bool grouped : {false, true}) {
            m_grouped = grouped;
            if (writesAsLocale(o)) {
                m_usable = true;
                return;
            }
        }
    }

    bool usable() const { return m_usable; }
    // The most characters write() gives: a sign, ten digits, nine separators, the point and zeros.
    int maxLength() const { return 1 + 10 + 9 + 1 + m_zeros; }

    // The characters of a cell whose text is a plain whole number, as the run writes them, in
    // buffer (of maxLength()), or a null view where the cell is not one or the form is not used.
    QStringView write(const CellView &cell, std::vector<char16_t> &buffer) const
    {
        qint32 value = 0;
        if (!m_usable)
            return QStringView();
        if (!cell.number(value)) {
            if (cell.slot() != CellView::heldElsewhere || !CompactSlot::plainNumber(cell.chars(), value))
                return QStringView();
        }
        return QStringView(buffer.data(), write(value, buffer.data()));
    }

private:
    int write(qint32 value, char16_t *out) const
    {
        char16_t digits[CompactSlot::charactersMaximum];
        quint32 magnitude = value < 0 ? quint32(0) - quint32(value) : quint32(value);
        int count = 0;
        do {
            digits[count++] = char16_t(u'0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        int at = 0;
        if (value < 0)
            out[at++] = m_minus;
        for (int i = count - 1; i >= 0; --i) {
            out[at++] = digits[i];
            if (m_grouped && i > 0 && i % 3 == 0)
                out[at++] = m_group;
        }
        if (m_zeros > 0) {
            out[at++] = m_point;
            std::fill(out + at, out + at + m_zeros, u'0');
            at += m_zeros;
        }
        return at;
    }

    // Whether the form writes values of every count of digits, either sign, as the locale does.
    bool writesAsLocale(const NumberFormatOptions &o) const
    {
        std::vector<qint32> probes = {0, CompactSlot::numberMaximum, CompactSlot::numberMinimum, 100000000, -1000};
        qint32 value = 0;
        for (int digits = 1; digits <= 9; ++digits) {
            value = value * 10 + digits;
            probes.push_back(value);
            probes.push_back(-value);
        }
        std::vector<char16_t> text(static_cast<size_t>(maxLength()));
        for (const qint32 probe : probes) {
            const QString expected =
                TransformNumberFormat::formatNumber(o.outputLocale, double(probe), o.format, o.precision, o.useGroups);
            if (QStringView(text.data(), write(probe, text.data())) != expected)
                return false;
        }
        return true;
    }

    bool m_usable = false;
    bool m_grouped = false;
    char16_t m_minus = 0;
    char16_t m_group = 0;
    char16_t m_point = 0;
    int m_zeros = 0;
};

// Rewrites one column in place: ranges of rows on the cores, each with its own counts and first
// examples, joined in row order.
} // namespace

TransformNumberFormat::TransformNumberFormat()
    : MadeOfRows(info), m_formatLetters({QStringLiteral("e"), QStringLiteral("E"), QStringLiteral("f"),
                                        QStringLiteral("g"), QStringLiteral("G"), QStringLiteral("s")})
{
}

QSet<QString> TransformNumberFormat::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"numbers", "numeric", "precision", "decimals", "points", "places",
                             "exponents", "scientific", "separators", "locale", "currency",
                             "convert", "radix"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformNumberFormat::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    addParameter(FormatSupport::makeColumnsParameter(inputs));

    const QStringList froms = {QStringLiteral("Automatic"), QStringLiteral("US/UK . (dot)"),
                               QStringLiteral("European , (comma)"),
                               QStringLiteral("Locale in Preferences"), QStringLiteral("Selected locale")};
    auto *from = new Parameter(ParameterKind::Selection, QLatin1String(key::DecimalFrom),
                               QStringLiteral("From"), froms.first(), froms);
    from->setToolTip(
        QStringLiteral("Whether . (Dot) or , (Comma) characters should be interpreted as the decimal "
                       "separator in the input dataset:\n\n%1: Make an intelligent guess for each "
                       "column, based on the input data.\n%2: Use . (Dot) as the decimal separator.\n"
                       "%3: Use , (Comma) as the decimal separator.\n%4: Use the locale in the "
                       "'Preferences' window.\n%5: Use the selected locale.\n\nClick the ? button for "
                       "more details.")
            .arg(froms.at(0), froms.at(1), froms.at(2), froms.at(3), froms.at(4)));
    applySavedDefault(useSavedDefaults, from);
    addParameter(from);

    auto *inputLocale = new Parameter(ParameterKind::Locale, QLatin1String(key::InputLocale),
                                      QStringLiteral("Locale from"), QVariant(QLocale()));
    inputLocale->setToolTip(QStringLiteral("Choose the locale to convert from. The locale affects how "
                                           "numbers are interpreted.\nE.g. the decimal place and "
                                           "group symbols."));
    applySavedDefault(useSavedDefaults, inputLocale);
    addParameter(inputLocale);

    auto *format = new Parameter(ParameterKind::Selection, QLatin1String(key::Format),
                                 QStringLiteral("Format to"), QStringLiteral("f"), m_formatLetters);
    format->setToolTip(QStringLiteral("The new number format:\ne=exponent, e.g.: 1.230e+06\n"
                                      "E=exponent, e.g.: 1.230E+06\nf=floating point, e.g.: "
                                      "1230000.000\ng=most concise of e or f\nG=most concise of E or "
                                      "f\ns=shortest accurate, e.g.: 1230000\n\nClick the ? button "
                                      "for more details."));
    applySavedDefault(useSavedDefaults, format);
    addParameter(format);

    auto *precision =
        new Parameter(ParameterKind::Int, QLatin1String(key::Precision), QStringLiteral("Precision to"), 3);
    precision->setToolTip(QStringLiteral("The decimal places or significant figures, depending on "
                                         "'Format to'.\n\nClick the ? button for more details."));
    applySavedDefault(useSavedDefaults, precision);
    addParameter(precision);

    auto *outputLocale = new Parameter(ParameterKind::Locale, QLatin1String(key::OutputLocale),
                                       QStringLiteral("Locale to"), QVariant(QLocale()));
    outputLocale->setToolTip(QStringLiteral("Choose the locale to convert to. The locale affects how "
                                            "numbers are displayed.\nE.g. the decimal place and group "
                                            "symbols."));
    applySavedDefault(useSavedDefaults, outputLocale);
    addParameter(outputLocale);

    auto *group = new Parameter(ParameterKind::Bool, QLatin1String(key::GroupSeparator),
                                QStringLiteral("use group separator"), QVariant(false));
    const QLocale locale;
    const QString withGroups = locale.toString(1000000.0, 'f', QLocale::FloatingPointShortest);
    QString withoutGroups = withGroups;
    withoutGroups.remove(locale.groupSeparator());
    group->setToolTip(QStringLiteral("Check to include the group separator for your locale.\nE.g. to "
                                     "turn '%1' into '%2'.")
                          .arg(withoutGroups, withGroups));
    applySavedDefault(useSavedDefaults, group);
    addParameter(group);

    QStringList actions;
    for (const InvalidNumberAction action : invalidNumberActions())
        actions.append(invalidNumberActionName(action));
    auto *nonNumeric = new Parameter(ParameterKind::Selection, QLatin1String(key::NonNumeric),
                                     QStringLiteral("Non-numeric"), actions.first(), actions);
    nonNumeric->setToolTip(QStringLiteral("What to do with non-numeric values.\nWhat is interpreted as "
                                          "a number may depend on your 'Locale' setting in "
                                          "'Preferences'.\n(%1=not a number).")
                               .arg(QStringLiteral("NaN")));
    applySavedDefault(useSavedDefaults, nonNumeric);
    addParameter(nonNumeric);
}

QList<EnabledOption> TransformNumberFormat::parameterEnabledStates() const
{
    QList<EnabledOption> states;
    const Parameter *from = parameter(key::DecimalFrom);
    const Parameter *format = parameter(key::Format);
    const Parameter *precision = parameter(key::Precision);
    if (!from || !format || !precision)
        return states;
    states.append({QLatin1String(key::InputLocale), from->selectedIndex() == 4 ? 1 : 0});
    states.append({QLatin1String(key::Precision), format->selectedText() == QLatin1String("s") ? 0 : 1});
    return states;
}

QString TransformNumberFormat::formatNumber(const QLocale &locale, double value, char format,
                                            int precision, bool useGroupSeparator)
{
    QString text = format == 's' ? locale.toString(value, 'f', QLocale::FloatingPointShortest)
                                 : locale.toString(value, format, precision);
    if (value < 0 && text.size() >= 2
        && (text.startsWith(QLatin1Char('-')) || text.startsWith(locale.negativeSign()))) {
        bool ok = false;
        const double back = parseDoubleWithLocale(locale, text, false, false, &ok);
        if (ok && back == 0)
            text.remove(0, 1);
    }
    if (!useGroupSeparator)
        text.remove(locale.groupSeparator());
    return text;
}

namespace {

// The rows a column's decimal separator is guessed from: its first values, empty ones among them.
constexpr int guessedFromRows = 50;

// A column's likelier decimal separator, guessed from its first values, and what the run says of it.
struct GuessedSeparator
{
    QChar separator;
    // The reasoning, for the information lines; a doubtful column's warning (none: empty).
    QStringList info;
    QString warning;
};

// The guess for the column of that number (from 1) and name, of its first values (text(r) for r
// below rows, at most guessedFromRows); fallback where neither separator wins.
template <typename Text>
GuessedSeparator guessDecimalSeparator(int rows, Text text, int number, const QString &name, QChar fallback)
{
    GuessedSeparator guess{fallback, {}, {}};
    int dotVotes = 0;
    int commaVotes = 0;
    rows = qMin(guessedFromRows, rows);
    for (int r = 0; r < rows; ++r) {
        const QString value = text(r);
        const int dots = value.count(QLatin1Char('.'));
        const int commas = value.count(QLatin1Char(','));
        if (dots == 1) {
            if (commas != 1)
                ++dotVotes;
            else if (value.indexOf(QLatin1Char('.')) > value.indexOf(QLatin1Char(',')))
                ++dotVotes;
            else
                ++commaVotes;
        } else if (commas == 1) {
            ++commaVotes;
        }
    }
    const QString numberText = QString::number(number);
    if (dotVotes > commaVotes) {
        guess.separator = QLatin1Char('.');
        if (commaVotes > 0)
            guess.warning = QStringLiteral("In column '%1' (%2) some numeric values may not have a . (Dot) "
                                           "decimal separator")
                                .arg(name, numberText);
    } else if (commaVotes > dotVotes) {
        guess.separator = QLatin1Char(',');
        if (dotVotes > 0)
            guess.warning = QStringLiteral("In column '%1' (%2) some numeric values may not have a , "
                                           "(Comma) decimal separator")
                                .arg(name, numberText);
    }
    guess.info.append(QStringLiteral("In column '%1' (%2) of %3 values checked %4 have probable Dot "
                                     "decimal separator and %5 have probable Comma decimal separator")
                          .arg(name, numberText, QString::number(rows), QString::number(dotVotes),
                               QString::number(commaVotes)));
    if (dotVotes + commaVotes > 0)
        guess.info.append(QStringLiteral("'%1' chosen as likely decimal separator").arg(guess.separator));
    return guess;
}

// The rows of a run: each selected number of a row written again, each other value left or
// replaced as the options say. The decimal separator read is the one chosen, or, guessed, each
// column's own, guessed from its first values. Each part counts the changes and keeps, for each
// column, its first values that are no numbers with their places in it, which the report lists
// column by column. A whole number a row holds in its slot is written once a part: the slot its
// new text took is found again.
class NumberRows : public RowMaker
{
public:
    // separator: the one chosen (null: none), or guessed for each column (guess); cut: the warning
    // of a precision cut to the most, given where the table has any column.
    NumberRows(const Parameter &columns, NumberFormatOptions options, QChar separator, bool guess, QString cut)
        : m_option(columns.clone()), m_options(std::move(options)), m_separator(separator), m_guess(guess),
          m_cut(std::move(cut))
    {
    }

    bool start(QStringList &names, const QList<QStringList> &sample) override
    {
        m_names = names;
        m_columns = positionsOf(*m_option, names.size());
        m_nonNumeric.assign(size_t(m_columns.size()), FormatSupport::Examples());
        m_guesses.clear();
        m_separators.assign(size_t(m_columns.size()), m_separator);
        if (!m_guess)
            return true;
        // A column's separator is guessed from the table's first rows: too few of them, where the
        // table may hold more, and the guess would read rows it was not given.
        if (sample.size() < guessedFromRows && !sampleWhole())
            return false;
        for (size_t i = 0; i < m_separators.size(); ++i) {
            const int column = m_columns.at(int(i));
            m_guesses.push_back(guessDecimalSeparator(
                sample.size(), [&](int r) { return sample.at(r).at(column); }, column + 1, names.at(column),
                m_options.decimalPoint));
            m_separators[i] = m_guesses.back().separator;
        }
        return true;
    }

    class Counts : public Part
    {
    public:
        Counts(const NumberFormatOptions &options, int columns)
            : options(options), whole(this->options), buffer(size_t(whole.maxLength())), nonNumeric(size_t(columns))
        {
        }
        // Copies of its own: every QLocale shares a lock and a count with its copies.
        const NumberFormatOptions options;
        const WholeNumberFormat whole;
        std::vector<char16_t> buffer;
        // What the slots of whole numbers of the store of the rows last made became.
        const TableTexts *store = nullptr;
        std::unique_ptr<FormatSupport::SlotRewrites> rewrites;
        qint64 changed = 0;
        qint64 unchanged = 0;
        // By column: the values that were no numbers.
        std::vector<FormatSupport::PartExamples> nonNumeric;
    };

    std::unique_ptr<Part> part() const override
    {
        return std::make_unique<Counts>(m_options, int(m_columns.size()));
    }

    void make(RowEditor row, int index, Part &part) const override
    {
        auto &counts = static_cast<Counts &>(part);
        const NumberFormatOptions &o = counts.options;
        if (counts.whole.usable() && (counts.store != row.store() || !counts.rewrites)) {
            counts.store = row.store();
            counts.rewrites = std::make_unique<FormatSupport::SlotRewrites>(false);
        }
        for (int i = 0; i < m_columns.size(); ++i) {
            const ColumnIndex column(m_columns.at(i));
            const CellView former = row.at(column);
            const quint32 slot = former.slot();
            const bool number = counts.rewrites && CompactSlot::isNumber(slot);
            if (number) {
                if (const quint32 *into = counts.rewrites->find(slot)) {
                    if (*into == slot) {
                        ++counts.unchanged;
                    } else {
                        row.setSlot(column, *into);
                        ++counts.changed;
                    }
                    continue;
                }
            }
            // A plain whole number is written from its value.
            const QStringView written = counts.whole.write(former, counts.buffer);
            if (!written.isNull()) {
                if (written == former.chars()) {
                    ++counts.unchanged;
                    if (number)
                        counts.rewrites->insert(slot, slot);
                } else {
                    row.setText(column, written.toString());
                    if (number)
                        counts.rewrites->insert(slot, row.at(column).slot());
                    ++counts.changed;
                }
                continue;
            }
            QString copy;
            QString converted;
            if (reformatted(former, o, m_separators[size_t(i)], copy, converted)) {
                if (converted == former) {
                    ++counts.unchanged;
                } else {
                    row.setText(column, std::move(converted));
                    ++counts.changed;
                }
                continue;
            }
            if (counts.nonNumeric[size_t(i)].counts())
                counts.nonNumeric[size_t(i)].keep(index, column.value(), std::move(copy));
            if (o.action != InvalidNumberAction::Leave && o.replacement != former) {
                row.setText(column, o.replacement);
                ++counts.changed;
            } else {
                ++counts.unchanged;
            }
        }
    }

    void fold(Part &part, qint64 first, int) override
    {
        auto &counts = static_cast<Counts &>(part);
        for (size_t i = 0; i < m_nonNumeric.size(); ++i) {
            m_nonNumeric[i].append(counts.nonNumeric[i].take(first, [this](const QString &text, int column, qint64 row) {
                return nonNumericLine(text, m_names.at(column), row);
            }));
        }
        m_changed += std::exchange(counts.changed, 0);
        m_unchanged += std::exchange(counts.unchanged, 0);
    }

    bool report(Transform &kind) const override
    {
        if (m_columns.isEmpty()) {
            kind.setResultMessage(QStringLiteral("No changes"));
            return true;
        }
        if (!m_cut.isEmpty())
            kind.addWarning(m_cut);
        for (const GuessedSeparator &guess : m_guesses) {
            if (!guess.warning.isEmpty())
                kind.addWarning(guess.warning);
            for (const QString &line : guess.info)
                kind.addInfoMessage(line);
        }
        FormatSupport::Examples all;
        for (const FormatSupport::Examples &column : m_nonNumeric)
            all.append(column);
        all.report(kind, QStringLiteral("%1 non-numeric %2:"));
        kind.setResultMessage(FormatSupport::changedMessage(m_changed, m_unchanged));
        return true;
    }

private:
    const std::unique_ptr<Parameter> m_option;
    const NumberFormatOptions m_options;
    const QChar m_separator;
    const bool m_guess;
    const QString m_cut;
    QStringList m_names;
    QList<int> m_columns;
    // By column: the separator its values are read with, and what was guessed of it.
    std::vector<QChar> m_separators;
    std::vector<GuessedSeparator> m_guesses;
    std::vector<FormatSupport::Examples> m_nonNumeric;
    qint64 m_changed = 0;
    qint64 m_unchanged = 0;
};

} // namespace


std::shared_ptr<RowMaker> TransformNumberFormat::maker() const
{
    const Parameter *columns = parameter(key::Columns);
    const Parameter *decimalFrom = parameter(key::DecimalFrom);
    const Parameter *inputLocale = parameter(key::InputLocale);
    const Parameter *format = parameter(key::Format);
    const Parameter *precision = parameter(key::Precision);
    const Parameter *outputLocale = parameter(key::OutputLocale);
    const Parameter *groupSeparator = parameter(key::GroupSeparator);
    const Parameter *nonNumeric = parameter(key::NonNumeric);
    if (!columns || !decimalFrom || !inputLocale || !format || !precision || !outputLocale || !groupSeparator
        || !nonNumeric)
        return nullptr;
    // The first choice asks for each column's separator to be guessed (a null separator).
    const int from = decimalFrom->selectedIndex();
    QChar separator;
    NumberFormatOptions o = readOptions(m_formatLetters, from, *inputLocale, *format, *precision, *outputLocale,
                                        *groupSeparator, *nonNumeric, separator);
    QString cut;
    if (o.format != 's' && o.precision > maxPrecision) {
        cut = QStringLiteral("'%1' %2 is too large, so %3 was used")
                  .arg(precision->label(), formatInteger(o.precision, true), formatInteger(maxPrecision, true));
        o.precision = maxPrecision;
    }
    return std::make_shared<NumberRows>(*columns, std::move(o), separator, from == 0, std::move(cut));
}
