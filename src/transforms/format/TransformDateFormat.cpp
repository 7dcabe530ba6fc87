// TransformDateFormat: the dates and times of the selected columns read in one format and locale
// and written in another. DateRows converts each row of the row alone, over a held table as over
// rows being read; each of its parts converts a distinct text once and its cells reuse the result.
#include "transforms/format/TransformDateFormat.h"

#include "data/Conversion.h"
#include "data/CompactCells.h"
#include "data/CountedText.h"
#include "data/Dataset.h"
#include "data/TableAccess.h"
#include "data/Parallel.h"
#include "data/RowPrefetch.h"
#include "data/TextIdentityCache.h"
#include "settings/Options.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"
#include "transform/TransformSettings.h"
#include "transform/RowMaker.h"
#include "transforms/support/FormatSupport.h"
#include "transforms/support/RewrittenRows.h"

#include <QDateTime>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <mutex>
#include <shared_mutex>
#include <vector>

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char NonDate[] = "Non_Date";
constexpr char Columns[] = "Columns";
constexpr char InputLocale[] = "Input_Locale";
constexpr char Input[] = "Input";
constexpr char OutputLocale[] = "Output_Locale";
constexpr char Output[] = "Output";
constexpr char UserDefined[] = "User_Defined";
} // namespace key

// What one distinct cell text turned into; every later cell with that text reuses it.
struct Conversion
{
    bool isDate = false;
    QString text;
};

// Distinct texts a range of rows keeps by their storage, at most.
constexpr int maxKnownTexts = 1 << 16;

// What a text turns into: a date read in the input's format and locale is written in the
// output's.
Conversion convertedDate(const QString &text, const QLocale &readLocale, const QString &inputFormat,
                         const QLocale &writeLocale, const QString &outputFormat)
{
    Conversion made;
    const QDateTime dateTime = readLocale.toDateTime(text, inputFormat);
    if (dateTime.isValid()) {
        made.isDate = true;
        made.text = writeLocale.toString(dateTime, outputFormat);
    }
    return made;
}

// The line of a value that is no date, at a row (from 1) of a column.
QString nonDateLine(const QString &text, const QString &column, qint64 row)
{
    return QStringLiteral("'%1' at column '%2' row %3").arg(text, column, QString::number(row));
}

// The warnings about the values that are no dates (the first five of them listed), and the result
// message of a run that changed so many of the selected cells.
void reportDates(Transform &kind, const FormatSupport::Examples &nonDates, const QString &inputLabel,
                 const QString &inputFormat, qint64 changed, qint64 selected)
{
    const qint64 count = nonDates.count;
    QStringList examples = nonDates.lines;
    if (count > 0) {
        if (count > 5)
            examples.append(FormatSupport::othersLine(count - 5));
        examples.prepend(QStringLiteral("%1 %2 not converted. Unconverted values either do not match "
                                        "'%3'='%4' or are non-existent dates for your locale (e.g. "
                                        "29th February 2023):")
                             .arg(formatInteger(count, true),
                                  count == 1 ? QStringLiteral("value is") : QStringLiteral("values are"),
                                  inputLabel, inputFormat));
        for (const QString &line : qAsConst(examples))
            kind.addWarning(line);
    }
    kind.setResultMessage(FormatSupport::changedMessage(changed, selected - changed));
}

} // namespace

QSet<QString> TransformDateFormat::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"dates", "years", "months", "weeks", "days", "yyyy", "mmmm", "dddd",
                             "times", "hours", "minutes", "seconds", "milliseconds", "am", "pm",
                             "datetimes", "iso", "converts", "locale"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformDateFormat::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    addParameter(FormatSupport::makeColumnsParameter(inputs));

    // Proposals from the data: the first column (of the first 25) whose samples all read under one
    // of the date_formats gives the input format, and the next different entry the output format.
    QString inputProposal = QStringLiteral("d/MM/yyyy");
    QString outputProposal = QStringLiteral("yy/MM/dd");
    if (!inputs.isEmpty() && inputs.first() && inputs.first()->dataset().columnCount() > 0) {
        const Dataset &dataset = inputs.first()->dataset();
        const QStringList formats = TransformSettings::dateFormats();
        const int columns = qMin(25, dataset.columnCount());
        for (int c = 0; c < columns; ++c) {
            if (dataset.detectDateFormat(ColumnIndex(c), formats, &inputProposal, 50)) {
                for (const QString &format : formats) {
                    if (format != inputProposal) {
                        outputProposal = format;
                        break;
                    }
                }
                break;
            }
        }
    }

    const QString localeEffect = QStringLiteral("E.g. the names of days of the week (for 'ddd' and "
                                                "'dddd' formats)\nand the months of the year (for "
                                                "'MMM' and 'MMMM' formats).");
    auto *inputLocale = new Parameter(ParameterKind::Locale, QLatin1String(key::InputLocale),
                                      QStringLiteral("Locale from"), QVariant(QString()));
    inputLocale->setToolTip(QStringLiteral("Choose the locale to convert from. The locale affects the "
                                           "format expected.\n")
                            + localeEffect);
    applySavedDefault(useSavedDefaults, inputLocale);
    addParameter(inputLocale);

    auto *input = new Parameter(ParameterKind::Text, QLatin1String(key::Input), QStringLiteral("Format from"),
                                inputProposal);
    input->setToolTip(QStringLiteral("The current date and/or time format, e.g. d/M/yyyy.\n\nClick "
                                     "the ? button for more details."));
    applySavedDefault(useSavedDefaults, input);
    addParameter(input);

    auto *outputLocale = new Parameter(ParameterKind::Locale, QLatin1String(key::OutputLocale),
                                       QStringLiteral("Locale to"), QVariant(QString()));
    outputLocale->setToolTip(QStringLiteral("Choose the locale to convert to. The locale affects how "
                                            "dates are displayed.\n")
                             + localeEffect);
    applySavedDefault(useSavedDefaults, outputLocale);
    addParameter(outputLocale);

    auto *output = new Parameter(ParameterKind::Text, QLatin1String(key::Output), QStringLiteral("Format to"),
                                 outputProposal);
    output->setToolTip(QStringLiteral("The new date and/or time format, e.g. yyyy-M-d.\n\nClick the ? "
                                      "button for more details."));
    applySavedDefault(useSavedDefaults, output);
    addParameter(output);

    QStringList actions;
    for (const InvalidDateAction action : invalidDateActions())
        actions.append(invalidDateActionName(action));
    auto *nonDate = new Parameter(ParameterKind::Selection, QLatin1String(key::NonDate),
                                  QStringLiteral("Non-date"), actions.first(), actions);
    nonDate->setToolTip(QStringLiteral("What to do with values that don't match '%1'.").arg(input->label()));
    applySavedDefault(useSavedDefaults, nonDate);
    addParameter(nonDate);

    auto *user = new Parameter(ParameterKind::Text, QLatin1String(key::UserDefined),
                               QStringLiteral("With value"), QString());
    user->setToolTip(QStringLiteral("The value to set for values that don't match '%1'.").arg(input->label()));
    applySavedDefault(useSavedDefaults, user);
    addParameter(user);
}

QList<EnabledOption> TransformDateFormat::parameterEnabledStates() const
{
    QList<EnabledOption> states;
    const Parameter *nonDate = parameter(key::NonDate);
    if (!nonDate)
        return states;
    states.append({QLatin1String(key::UserDefined), nonDate->selectedIndex() == 2 ? 1 : 0});
    return states;
}

namespace {

// The rows of a run: each selected date of a row written in the output's format, each other value
// left or replaced as the options say. Each part converts every distinct text once (up to a
// bound), a date its rows hold in one slot of their store found again by the slot, counts the
// changes and keeps its first values that are no dates with their places in it, which the report
// lists in the order of the rows.
class DateRows : public RowMaker
{
public:
    struct Formats
    {
        QLocale readLocale;
        QString inputFormat;
        QLocale writeLocale;
        QString outputFormat;
        // 1: a value that is no date is emptied, 2: replaced by the user's value.
        int action = 0;
        QString userValue;
        QString inputLabel;
    };

    DateRows(const Parameter &columns, Formats formats)
        : m_option(columns.clone()), m_formats(std::move(formats))
    {
    }

    bool start(QStringList &names, const QList<QStringList> &) override
    {
        m_names = names;
        // No format to read changes nothing.
        if (m_formats.inputFormat.isEmpty())
            return true;
        m_columns = positionsOf(*m_option, names.size());
        return true;
    }

    // What the texts a part met turned into, handed from part to part (a part holds a few
    // thousand rows, each of whose dates it would meet anew). By the characters: the read stops
    // sharing the storage of a column's equal texts where its first rows hold few repeats, as
    // dates over years do.
    struct Known
    {
        QHash<QString, Conversion> conversions;
    };

    class Counts : public Part
    {
    public:
        Counts(const DateRows &rows, const Formats &formats) : rows(rows), formats(formats), known(rows.takeKnown())
        {
        }
        ~Counts() override { rows.giveBack(std::move(known)); }
        const DateRows &rows;
        // Copies of its own: every QLocale shares a lock and a count with its copies.
        Formats formats;
        std::unique_ptr<Known> known;
        // What the slots of dates of the store of the rows last made became.
        const TableTexts *store = nullptr;
        std::unique_ptr<FormatSupport::SlotRewrites> rewrites;
        qint64 changed = 0;
        FormatSupport::PartExamples nonDates;
    };

    std::unique_ptr<Part> part() const override { return std::make_unique<Counts>(*this, m_formats); }

    void make(RowEditor row, int index, Part &part) const override
    {
        auto &counts = static_cast<Counts &>(part);
        const Formats &formats = counts.formats;
        if (counts.store != row.store() || !counts.rewrites) {
            counts.store = row.store();
            counts.rewrites = std::make_unique<FormatSupport::SlotRewrites>();
        }
        FormatSupport::SlotRewrites &rewrites = *counts.rewrites;
        for (int column : m_columns) {
            const CellView cell = row.at(ColumnIndex(column));
            if (cell.isEmpty())
                continue;
            const quint32 slot = cell.slot();
            if (rewrites.caching()) {
                if (const quint32 *into = rewrites.find(slot)) {
                    if (*into != slot) {
                        row.setSlot(ColumnIndex(column), *into);
                        ++counts.changed;
                    }
                    continue;
                }
            }
            QHash<QString, Conversion> &known = counts.known->conversions;
            const Conversion conversion = cell.withText([&](const QString &text) {
                const auto found = known.constFind(text);
                if (found != known.cend())
                    return *found;
                // A copy of its own: the count of a text every part shared would be written by
                // every core for every cell.
                Conversion made = converted(text, formats);
                made.text = DerivedColumnSupport::ownCopy(made.text);
                if (known.size() < maxKnownTexts)
                    known.insert(DerivedColumnSupport::ownCopy(text), made);
                return made;
            });
            if (conversion.isDate) {
                if (cell != conversion.text) {
                    row.setText(ColumnIndex(column), conversion.text);
                    rewrites.insert(slot, row.at(ColumnIndex(column)).slot());
                    ++counts.changed;
                } else {
                    rewrites.insert(slot, slot);
                }
                continue;
            }
            if (counts.nonDates.counts())
                counts.nonDates.keep(index, column, cell.toString());
            const QString *replacement = nullptr;
            static const QString empty;
            if (formats.action == 1)
                replacement = &empty;
            else if (formats.action == 2)
                replacement = &formats.userValue;
            if (replacement && cell != *replacement) {
                row.setText(ColumnIndex(column), *replacement);
                ++counts.changed;
            }
        }
    }

    void fold(Part &part, qint64 first, int rows) override
    {
        auto &counts = static_cast<Counts &>(part);
        m_nonDates.append(counts.nonDates.take(first, [this](const QString &text, int column, qint64 row) {
            return nonDateLine(text, m_names.at(column), row);
        }));
        m_changed += std::exchange(counts.changed, 0);
        m_rows += rows;
    }

    bool report(Transform &kind) const override
    {
        if (m_formats.inputFormat.isEmpty()) {
            kind.setResultMessage(QStringLiteral("No changes"));
            return true;
        }
        reportDates(kind, m_nonDates, m_formats.inputLabel, m_formats.inputFormat, m_changed,
                    m_rows * m_columns.size());
        return true;
    }

private:
    std::unique_ptr<Known> takeKnown() const
    {
        const std::lock_guard<std::mutex> lock(m_spareMutex);
        if (m_spare.empty())
            return std::make_unique<Known>();
        std::unique_ptr<Known> known = std::move(m_spare.back());
        m_spare.pop_back();
        return known;
    }
    void giveBack(std::unique_ptr<Known> known) const noexcept
    {
        const std::lock_guard<std::mutex> lock(m_spareMutex);
        try {
            m_spare.push_back(std::move(known));
        } catch (const std::bad_alloc &) {
            // The record then goes with its part.
        }
    }

    // What the text turns into: as a part before found it, else read and written here. A part's
    // rows are a few thousand, whose texts each part would read again (a read takes microseconds):
    // the texts read are shared by every part, up to a bound.
    Conversion converted(const QString &text, const Formats &formats) const
    {
        {
            const std::shared_lock<std::shared_mutex> lock(m_knownMutex);
            const auto found = m_known.constFind(text);
            if (found != m_known.cend())
                return *found;
        }
        const Conversion made = convertedDate(text, formats.readLocale, formats.inputFormat, formats.writeLocale,
                                              formats.outputFormat);
        const std::lock_guard<std::shared_mutex> lock(m_knownMutex);
        if (m_known.size() < maxKnownTexts)
            m_known.insert(text, made);
        return made;
    }

    const std::unique_ptr<Parameter> m_option;
    const Formats m_formats;
    mutable std::shared_mutex m_knownMutex;
    mutable QHash<QString, Conversion> m_known;
    // The parts' records of what they met, while no part holds them.
    mutable std::mutex m_spareMutex;
    mutable std::vector<std::unique_ptr<Known>> m_spare;
    QStringList m_names;
    QList<int> m_columns;
    FormatSupport::Examples m_nonDates;
    qint64 m_changed = 0;
    qint64 m_rows = 0;
};

} // namespace


std::shared_ptr<RowMaker> TransformDateFormat::maker() const
{
    const Parameter *columns = parameter(key::Columns);
    const Parameter *inputLocale = parameter(key::InputLocale);
    const Parameter *input = parameter(key::Input);
    const Parameter *outputLocale = parameter(key::OutputLocale);
    const Parameter *output = parameter(key::Output);
    const Parameter *nonDate = parameter(key::NonDate);
    const Parameter *userDefined = parameter(key::UserDefined);
    if (!columns || !inputLocale || !input || !outputLocale || !output || !nonDate || !userDefined)
        return nullptr;
    DateRows::Formats formats;
    formats.readLocale = inputLocale->localeValue();
    formats.inputFormat = input->stringValue();
    formats.writeLocale = outputLocale->localeValue();
    formats.outputFormat = output->stringValue();
    formats.action = nonDate->selectedIndex();
    formats.userValue = userDefined->stringValue();
    formats.inputLabel = input->label();
    return std::make_shared<DateRows>(*columns, std::move(formats));
}
