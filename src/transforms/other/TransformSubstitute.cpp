#include "transforms/other/TransformSubstitute.h"

#include "data/Conversion.h"
#include "data/Dataset.h"
#include "data/TableAccess.h"
#include "transform/Parameter.h"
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

Dataset TransformSubstitute::execute(const QList<DataNode *> &inputs)
{
    Dataset out;
    if (inputs.size() != 1)
        return out;
    InputTable source(inputs.first());
    const Dataset &input = source.table();
    const Parameter *name = parameter(key::NewName);
    const Parameter *script = parameter(key::Script);
    MIROVANE_CHECK(name && script, out = input; return out);

    const QString templateText = script->stringValue();
    const int columns = input.columnCount();
    QStringList nameReferences;
    QStringList numberReferences;
    for (int c = 0; c < columns; ++c) {
        nameReferences.append(Dataset::columnReferenceByName(input.columnName(ColumnIndex(c))));
        numberReferences.append(Dataset::columnReference(ColumnIndex(c)));
    }
    const QString marker = QStringLiteral("$(");
    // A name that more than one column has, as the first row's texts find it.
    QStringList ambiguous;
    const SubstitutePlan plan(templateText, nameReferences, numberReferences);
    out = FormatSupport::withColumnByRanges(*this, source, [&] {
        // Copies of their own, so that the threads share no count of references.
        return [&, ownTemplate = DerivedColumnSupport::ownCopy(templateText),
                names = DerivedColumnSupport::ownCopies(nameReferences),
                numbers = DerivedColumnSupport::ownCopies(numberReferences)](int r) {
            const RowView row = rowView(input, RowIndex(r));
            // The first row goes through the steps, which also find the names several columns have.
            QString made;
            if (r > 0 && plan.usable() && plan.text(row, made))
                return made;
            QString text = ownTemplate;
            // Names before numbers, columns left to right, each step working on the text the
            // earlier ones left, so an inserted value can be replaced again by a later step.
            for (int c = 0; c < columns; ++c) {
                if (!text.contains(marker))
                    break;
                const QString &reference = names.at(c);
                if (!text.contains(reference))
                    continue;
                row.at(ColumnIndex(c)).withText([&](const QString &cell) { text.replace(reference, cell); });
                if (r == 0) {
                    for (int later = c + 1; later < columns; ++later) {
                        if (names.at(later) == reference && !ambiguous.contains(reference))
                            ambiguous.append(reference);
                    }
                }
            }
            for (int c = 0; c < columns; ++c) {
                if (!text.contains(marker))
                    break;
                row.at(ColumnIndex(c)).withText([&](const QString &cell) { text.replace(numbers.at(c), cell); });
            }
            return text;
        };
    });
    const ColumnIndex last = out.lastColumnIndex();

    if (!ambiguous.isEmpty())
        addWarning(QStringLiteral("Ambiguous column name(s): %1, first column with name used")
                       .arg(ambiguous.join(QStringLiteral(", "))));
    if (!name->stringValue().isEmpty())
        out.setColumnName(last, name->stringValue());
    setResultMessage(QStringLiteral("%1 evaluated").arg(formatInteger(out.rowCount(), true)));
    return out;
}
