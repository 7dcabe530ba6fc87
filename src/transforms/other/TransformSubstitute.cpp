// TransformSubstitute: a new column holding a template with each row's values in place of its
// "$(name)" and "$(number)" references. The template is cut into pieces once (SubstitutePlan);
// only a row whose cells could start a reference goes through the replacement steps themselves.
#include "transforms/other/TransformSubstitute.h"

#include "data/Conversion.h"
#include "data/Dataset.h"
#include "data/TableAccess.h"
#include "transform/Parameter.h"
#include "transform/RowMaker.h"
#include "transforms/support/DerivedColumnSupport.h"
#include "transforms/support/FormatSupport.h"

#include <QVector>

#include <algorithm>

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char NewName[] = "New_Name";
constexpr char Script[] = "Script";
} // namespace key

// The text the steps make of the template (each column's reference by name, then by number, left
// to right, each step working on the text the earlier ones left), worked out once on the template
// alone: its pieces and the columns whose cells go between them. The steps could find a reference
// in an inserted cell, or one that begins in the template and runs on into a cell, only where a
// cell holds a '$' (every reference begins with one) or a piece of the template ends in the start
// of a later step's reference; the first is told row by row, the second here, and either way the
// row goes through the steps themselves.
class SubstitutePlan
{
public:
    SubstitutePlan(const QString &templateText, const QStringList &names, const QStringList &numbers)
    {
        const int columns = names.size();
        // Each inserted cell stands for one character of the private use area (its column's),
        // which neither the template nor any reference may hold.
        constexpr ushort first = 0xE000;
        constexpr ushort last = 0xF8FF;
        if (columns > last - first)
            return;
        auto isPlace = [](QChar c) { return c.unicode() >= first && c.unicode() <= last; };
        auto holdsPlace = [&](const QString &text) { return std::any_of(text.begin(), text.end(), isPlace); };
        if (holdsPlace(templateText))
            return;
        QString text = templateText;
        for (int step = 0; step < 2 * columns; ++step) {
            const int column = step % columns;
            const QString &reference = step < columns ? names.at(column) : numbers.at(column);
            if (holdsPlace(reference))
                return;
            // A '$' of the template whose rest up to a cell begins the reference: the reference
            // could run on into that cell.
            for (int at = 0; at < text.size(); ++at) {
                if (text.at(at) != QLatin1Char('$'))
                    continue;
                int end = at;
                while (end < text.size() && !isPlace(text.at(end)))
                    ++end;
                if (end < text.size() && end - at < reference.size()
                    && QStringView(reference).startsWith(QStringView(text).mid(at, end - at)))
                    return;
            }
            text.replace(reference, QString(QChar(ushort(first + column))));
        }
        QString piece;
        for (const QChar c : qAsConst(text)) {
            if (!isPlace(c)) {
                piece.append(c);
                continue;
            }
            m_pieces.append(Piece{piece, c.unicode() - first});
            m_textLength += piece.size();
            piece.clear();
        }
        m_tail = piece;
        m_textLength += piece.size();
        m_usable = !m_pieces.isEmpty();
    }

    bool usable() const { return m_usable; }

    // The row's text, made at its length in one go; false where a cell it takes holds a '$' or the
    // text would be empty.
    bool text(const RowView &row, QString &out) const
    {
        int length = m_textLength;
        for (const Piece &piece : m_pieces) {
            const CellView cell = row.at(ColumnIndex(piece.column));
            if (cell.chars().contains(QLatin1Char('$')))
                return false;
            length += cell.size();
        }
        if (length == 0)
            return false;
        out = QString(length, Qt::Uninitialized);
        QChar *to = out.data();
        auto put = [&to](QStringView text) {
            std::copy(text.begin(), text.end(), to);
            to += text.size();
        };
        for (const Piece &piece : m_pieces) {
            put(piece.before);
            const CellView cell = row.at(ColumnIndex(piece.column));
            put(cell.chars());
        }
        put(m_tail);
        return true;
    }

private:
    struct Piece
    {
        QString before; // the template's text before the cell
        int column = 0;
    };
    QVector<Piece> m_pieces;
    QString m_tail;
    int m_textLength = 0;
    bool m_usable = false;
};

// The references of columns of these names, by name ("$(name)") and by number.
void referencesOf(const QStringList &columnNames, QStringList &names, QStringList &numbers)
{
    for (int c = 0; c < columnNames.size(); ++c) {
        names.append(Dataset::columnReferenceByName(columnNames.at(c)));
        numbers.append(Dataset::columnReference(ColumnIndex(c)));
    }
}

// The template with the row's values in place of the references: by the plan where it can, else
// by the steps themselves (names before numbers, columns left to right, each step working on the
// text the earlier ones left, so an inserted value can be replaced again by a later step). The
// first row goes through the steps, which also find the names several columns have (into
// ambiguous, null for any other row).
QString substituted(const RowView &row, const SubstitutePlan &plan, const QString &templateText,
                    const QStringList &names, const QStringList &numbers, QStringList *ambiguous)
{
    const QString marker = QStringLiteral("$(");
    QString made;
    if (!ambiguous && plan.usable() && plan.text(row, made))
        return made;
    const int columns = names.size();
    QString text = templateText;
    for (int c = 0; c < columns; ++c) {
        if (!text.contains(marker))
            break;
        const QString &reference = names.at(c);
        if (!text.contains(reference))
            continue;
        row.at(ColumnIndex(c)).withText([&](const QString &cell) { text.replace(reference, cell); });
        if (ambiguous) {
            for (int later = c + 1; later < columns; ++later) {
                if (names.at(later) == reference && !ambiguous->contains(reference))
                    ambiguous->append(reference);
            }
        }
    }
    for (int c = 0; c < columns; ++c) {
        if (!text.contains(marker))
            break;
        row.at(ColumnIndex(c)).withText([&](const QString &cell) { text.replace(numbers.at(c), cell); });
    }
    return text;
}

// The messages of a run over rows that found these names ambiguous.
void reportSubstituted(Transform &kind, const QStringList &ambiguous, qint64 rows)
{
    if (!ambiguous.isEmpty())
        kind.addWarning(QStringLiteral("Ambiguous column name(s): %1, first column with name used")
                            .arg(ambiguous.join(QStringLiteral(", "))));
    kind.setResultMessage(QStringLiteral("%1 evaluated").arg(formatInteger(rows, true)));
}

// The rows of a run: each row with the template, its values in place, after its cells. Each part
// makes its first row through the steps (its rows' place is known only once it is folded), so
// that the table's first row finds the ambiguous names as a run over the whole table does.
class SubstitutedRows : public RowMaker
{
public:
    SubstitutedRows(const QString &name, const QString &templateText)
        : m_name(name), m_template(templateText)
    {
    }

    bool start(QStringList &names, const QList<QStringList> &) override
    {
        referencesOf(names, m_names, m_numbers);
        m_plan = std::make_unique<SubstitutePlan>(m_template, m_names, m_numbers);
        names.append(m_name.isEmpty() ? QString::number(names.size() + 1) : m_name);
        return true;
    }

    class Texts : public Part
    {
    public:
        // Copies of their own, so that the threads share no count of references.
        QString templateText;
        QStringList names;
        QStringList numbers;
        QStringList ambiguous;
        qint64 rows = 0;
    };

    std::unique_ptr<Part> part() const override
    {
        auto texts = std::make_unique<Texts>();
        texts->templateText = DerivedColumnSupport::ownCopy(m_template);
        texts->names = DerivedColumnSupport::ownCopies(m_names);
        texts->numbers = DerivedColumnSupport::ownCopies(m_numbers);
        return texts;
    }

    void make(RowEditor row, int index, Part &part) const override
    {
        auto &texts = static_cast<Texts &>(part);
        QString text = substituted(row.view(), *m_plan, texts.templateText, texts.names, texts.numbers,
                                   index == 0 ? &texts.ambiguous : nullptr);
        row.appendText(std::move(text));
    }

    void fold(Part &part, qint64 first, int rows) override
    {
        auto &texts = static_cast<Texts &>(part);
        if (first == 0)
            m_ambiguous = texts.ambiguous;
        texts.ambiguous.clear();
        m_rows += rows;
    }

    bool report(Transform &kind) const override
    {
        reportSubstituted(kind, m_ambiguous, m_rows);
        return true;
    }

private:
    const QString m_name;
    const QString m_template;
    QStringList m_names;
    QStringList m_numbers;
    std::unique_ptr<SubstitutePlan> m_plan;
    QStringList m_ambiguous;
    qint64 m_rows = 0;
};

} // namespace

QSet<QString> TransformSubstitute::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"replaces", "text", "values", "scripting", "templates", "into",
                             "combines", "concatenates"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformSubstitute::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    auto *name = new Parameter(ParameterKind::Text, QLatin1String(key::NewName),
                               QStringLiteral("New column name"), QStringLiteral("Substitute"));
    name->setToolTip(QStringLiteral("The name for the new column."));
    addParameter(name);

    auto *script =
        new Parameter(ParameterKind::Script, QLatin1String(key::Script),
                      QStringLiteral("Substitution script"), inputs.isEmpty() ? nullptr : inputs.first());
    script->setValue(QStringLiteral("First column value is $(1)"));
    addParameter(script);
}


std::shared_ptr<RowMaker> TransformSubstitute::maker() const
{
    const Parameter *name = parameter(key::NewName);
    const Parameter *script = parameter(key::Script);
    if (!name || !script)
        return nullptr;
    return std::make_shared<SubstitutedRows>(name->stringValue(), script->stringValue());
}
