// TransformSplitName: the people's names of one column split into up to five new columns:
// honorific, first, middle and last names (with their particles) and suffix. SplitNameRows splits
// each row's name of the row alone, over a held table (a taken table's rows grown in place) as
// over rows being read; each of its parts keeps the parts of the names it met.
#include "transforms/column/TransformSplitName.h"

#include "data/Dataset.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"
#include "transform/RowMaker.h"
#include "transforms/column/ColumnShapeSupport.h"
#include "transforms/column/NameWords.h"
#include "transforms/support/RewrittenRows.h"

#include <QHash>
#include <QSet>

#include <array>
#include <deque>
#include <memory>
#include <vector>

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char Title[] = "Title";
constexpr char Last[] = "Last";
constexpr char Suffix[] = "Suffix";
constexpr char Column[] = "Column";
constexpr char NumLast[] = "Num_Last";
constexpr char CustomTitle[] = "Custom_Title";
constexpr char CustomSuffix[] = "Custom_Suffix";
constexpr char Label[] = "Label";
} // namespace key

enum NamePart { Honorific = 0, First = 1, Middle = 2, Last = 3, Suffix = 4, PartCount = 5 };

const char *const partKeys[PartCount] = {"Title", "First", "Middle", "Last", "Suffix"};
const char *const partColumnNames[PartCount] = {"Honorific", "First", "Middle", "Last", "Suffix"};

// The words of a custom list, case-folded for comparisons that ignore case.
QSet<QString> customWords(const QString &text, const QRegularExpression &separator)
{
    QSet<QString> words;
    const QStringList items = text.split(separator, Qt::SkipEmptyParts);
    for (const QString &item : items)
        words.insert(item.toCaseFolded());
    return words;
}

Parameter *makeBool(const char *key, const char *label, const char *toolTip)
{
    auto *check = new Parameter(ParameterKind::Bool, QLatin1String(key), QLatin1String(label),
                                QVariant(true));
    check->setToolTip(QLatin1String(toolTip));
    return check;
}

Parameter *makeCustomList(const char *key, const char *label, const char *toolTip)
{
    auto *list = new Parameter(ParameterKind::Text, QLatin1String(key), QLatin1String(label),
                               QString());
    list->setTextRequired(false);
    list->setToolTip(QLatin1String(toolTip));
    return list;
}

} // namespace

QSet<QString> TransformSplitName::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"splits", "splitter", "splitting", "separate", "names", "titles",
                             "first", "surname", "middle", "honorifics", "suffix", "people",
                             "family", "last"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformSplitName::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    DataNode *source = inputs.isEmpty() ? nullptr : inputs.first();

    auto *column =
        new Parameter(ParameterKind::Column, QLatin1String(key::Column), QStringLiteral("Column"), source);
    column->defaultToOnlyColumn();
    column->setToolTip(QStringLiteral("Select the column containing names to split."));
    addParameter(column);

    addParameter(
        new Parameter(ParameterKind::Label, QLatin1String(key::Label), QStringLiteral("Names may contain")));

    auto remembered = [this, useSavedDefaults](Parameter *parameter) {
        applySavedDefault(useSavedDefaults, parameter);
        addParameter(parameter);
    };
    remembered(makeBool(key::Title, "honorific(s)",
                        "Check if names may contain honorifics/titles (e.g. 'Mr' or 'Ms.')."));
    remembered(makeCustomList(key::CustomTitle, "Custom honorifics",
                              "Add any custom honorifics, separated by commas. Case is not important."));
    remembered(makeBool("First", "first name(s)", "Check if names may contain first names (e.g. 'John')."));
    remembered(makeBool("Middle", "middle name(s)", "Check if names may contain middle names."));
    remembered(
        makeBool(key::Last, "last name(s)", "Check if names may contain last names/surnames (e.g. 'Smith'."));

    auto *numberLast =
        new Parameter(ParameterKind::Int, QLatin1String(key::NumLast), QStringLiteral("Num last names"), 1);
    numberLast->setIntMinimum(1);
    numberLast->setIntMaximum(2);
    numberLast->setToolTip(QStringLiteral("The number of last names expected. E.g 2 is common for "
                                          "Spanish names."));
    remembered(numberLast);

    remembered(makeBool(key::Suffix, "suffix(es)",
                        "Check if names may contain suffixes/post-nominal titles (e.g. 'PhD' or 'Jr')."));
    remembered(makeCustomList(key::CustomSuffix, "Custom suffixes",
                              "Add any custom suffixes, separated by commas. Case is not important."));
}

QList<EnabledOption> TransformSplitName::parameterEnabledStates() const
{
    QList<EnabledOption> states;
    const Parameter *title = parameter(key::Title);
    const Parameter *last = parameter(key::Last);
    const Parameter *suffix = parameter(key::Suffix);
    if (!title || !last || !suffix)
        return states;
    states.append({QLatin1String(key::CustomTitle), title->boolValue() ? 1 : 0});
    states.append({QLatin1String(key::NumLast), last->boolValue() ? 1 : 0});
    states.append({QLatin1String(key::CustomSuffix), suffix->boolValue() ? 1 : 0});
    return states;
}

namespace {

// Finds the parts of one name in its words: honorifics from the front and suffixes from the
// back, then the last name with its particles, the first name, and what is left in the middle,
// as far as the parts asked for allow.
void findParts(const QStringList &words, const bool on[PartCount], int numberLast,
               const QSet<QString> &customTitles, const QSet<QString> &customSuffixes,
               QStringList found[PartCount])
{
    int begin = 0;
    int end = words.size();

    if (on[Honorific]) {
        while (begin < end) {
            const QString &word = words.at(begin);
            if (!customTitles.contains(word.toCaseFolded()) && !isHonorific(word))
                break;
            found[Honorific].append(word);
            ++begin;
        }
    }
    if (on[Suffix]) {
        while (begin < end) {
            const QString &word = words.at(end - 1);
            if (!customSuffixes.contains(word.toCaseFolded()) && !isPostNominal(word))
                break;
            found[Suffix].prepend(word);
            --end;
        }
    }
    if (on[Last]) {
        for (int i = 0; i < numberLast && begin < end; ++i) {
            found[Last].prepend(words.at(end - 1));
            --end;
            while (begin < end && isSurnameParticle(words.at(end - 1))) {
                found[Last].prepend(words.at(end - 1));
                --end;
            }
        }
    }
    if (on[First] && begin < end) {
        found[First].append(words.at(begin));
        ++begin;
    }
    if (begin < end) {
        const QStringList rest = words.mid(begin, end - begin);
        if (on[Middle])
            found[Middle] = rest;
        else if (on[First])
            found[First].append(rest);
        else if (on[Last])
            found[Last] = rest + found[Last];
    }
}

using NameParts = std::array<QString, PartCount>;

// The parts of one name, each part's words joined by a space.
NameParts splitName(const QString &whole, const QRegularExpression &separator, const bool on[PartCount],
                    int numberLast, const QSet<QString> &customTitles, const QSet<QString> &customSuffixes)
{
    const QStringList words = whole.split(separator, Qt::SkipEmptyParts);
    QStringList lists[PartCount];
    findParts(words, on, numberLast, customTitles, customSuffixes, lists);
    NameParts joined;
    for (int part = 0; part < PartCount; ++part)
        joined[size_t(part)] = lists[part].join(QLatin1Char(' '));
    return joined;
}

// What a run says of the parts that found nothing: a line for each part with empty values.
void reportEmptyParts(Transform &kind, const QVector<int> &parts, const std::array<qint64, PartCount> &empty)
{
    for (int part : parts) {
        if (empty[size_t(part)] > 0)
            kind.addInfoMessage(QStringLiteral("%1 empty %2 value(s)")
                                    .arg(QString::number(empty[size_t(part)]), QLatin1String(partColumnNames[part])));
    }
}

// The parts of the names a range has split, by name. A column of mostly different names (full
// names with middle names) would only fill it, so it stops growing at a bound.
class NamePartsCache
{
public:
    template <typename Split>
    const NameParts &partsOf(const QString &name, Split split)
    {
        const auto found = m_index.constFind(name);
        if (found != m_index.cend())
            return m_parts[size_t(found.value())];
        if (m_parts.size() >= maximumNames) {
            m_uncached = split(name);
            return m_uncached;
        }
        m_index.insert(name, int(m_parts.size()));
        m_parts.push_back(split(name));
        return m_parts.back();
    }

private:
    static constexpr size_t maximumNames = 50000;
    QHash<QString, int> m_index;
    // A deque, so that a reference to earlier parts holds while later ones are added.
    std::deque<NameParts> m_parts;
    NameParts m_uncached;
};

} // namespace

int TransformSplitName::cellsAddedInPlace(int input, const QList<int> &) const
{
    int parts = 0;
    for (const char *partKey : partKeys) {
        const Parameter *on = parameter(partKey);
        parts += on && on->boolValue() ? 1 : 0;
    }
    return input == 0 && parts > 0 ? parts : -1;
}

// No name column within the table, or no part asked for: the table passes unchanged.
Dataset TransformSplitName::executeRefused(const QList<DataNode *> &inputs)
{
    setResultMessage(QStringLiteral("No changes"));
    return inputs.first()->dataset();
}

namespace {

// The rows of a run: each row's name split into the parts asked for, set after its cells. Each
// part keeps the parts of the names it met and counts the empty parts it made.
class SplitNameRows : public RowMaker
{
public:
    SplitNameRows(int number, const bool on[PartCount], int numberLast, const QString &customTitles,
                  const QString &customSuffixes)
        : m_number(number), m_numberLast(numberLast)
    {
        const QRegularExpression separator = nameSeparatorExpression();
        m_customTitles = customWords(customTitles, separator);
        m_customSuffixes = customWords(customSuffixes, separator);
        for (int part = 0; part < PartCount; ++part) {
            m_on[part] = on[part];
            if (on[part])
                m_parts.append(part);
        }
    }

    bool start(QStringList &names, const QList<QStringList> &) override
    {
        // A column past the table's: the table passes unchanged, as the run over it says.
        if (m_number > names.size() || m_parts.isEmpty())
            return false;
        for (int part : qAsConst(m_parts))
            names.append(QLatin1String(partColumnNames[part]));
        return true;
    }

    class Counts : public Part
    {
    public:
        // A pattern of its own: threads sharing one compiled pattern wait on each other.
        QRegularExpression separator = nameSeparatorExpression();
        NamePartsCache cache;
        std::array<qint64, PartCount> empty{};
    };

    std::unique_ptr<Part> part() const override { return std::make_unique<Counts>(); }

    void make(RowEditor row, int, Part &part) const override
    {
        auto &counts = static_cast<Counts &>(part);
        // The parts are kept by the part's cache: a view of them stays valid while the row grows.
        const NameParts *found = nullptr;
        row.at(m_number - 1).withText([&](const QString &name) {
            found = &counts.cache.partsOf(name, [&](const QString &whole) {
                return splitName(whole, counts.separator, m_on, m_numberLast, m_customTitles, m_customSuffixes);
            });
        });
        for (int part : m_parts) {
            const QString &text = (*found)[size_t(part)];
            if (text.isEmpty())
                ++counts.empty[size_t(part)];
            row.appendText(text);
        }
    }

    void fold(Part &part, qint64, int) override
    {
        auto &counts = static_cast<Counts &>(part);
        for (int p = 0; p < PartCount; ++p)
            m_empty[size_t(p)] += std::exchange(counts.empty[size_t(p)], 0);
    }

    bool report(Transform &kind) const override
    {
        reportEmptyParts(kind, m_parts, m_empty);
        kind.setResultMessage(QStringLiteral("%1 added").arg(
            ColumnShapeSupport::countText(m_parts.size(), QStringLiteral("col"), QStringLiteral("cols"))));
        return true;
    }

private:
    const int m_number;
    const int m_numberLast;
    bool m_on[PartCount];
    QVector<int> m_parts;
    QSet<QString> m_customTitles;
    QSet<QString> m_customSuffixes;
    std::array<qint64, PartCount> m_empty{};
};

} // namespace


std::shared_ptr<RowMaker> TransformSplitName::maker() const
{
    const Parameter *column = parameter(key::Column);
    if (!column)
        return nullptr;
    const int number = column->columnNumberAsRead();
    if (number < 1)
        return nullptr;
    const Parameter *numberLast = parameter(key::NumLast);
    const Parameter *customTitles = parameter(key::CustomTitle);
    const Parameter *customSuffixes = parameter(key::CustomSuffix);
    if (!numberLast || !customTitles || !customSuffixes)
        return nullptr;
    bool on[PartCount];
    for (int part = 0; part < PartCount; ++part) {
        const Parameter *partOn = parameter(partKeys[part]);
        if (!partOn)
            return nullptr;
        on[part] = partOn->boolValue();
    }
    return std::make_shared<SplitNameRows>(number, on, numberLast->intValue(), customTitles->stringValue(),
                                           customSuffixes->stringValue());
}
