/*
 * Shortens cell text by a fixed number of characters at one end. createParameters sets up the
 * length and the end, and maker turns them into a function built by chopping, which a
 * RewrittenRows receives with the columns option. The function holds copies of both settings and
 * no other state, so each result depends on its own cell's text alone.
 */
#include "transforms/format/TransformChop.h"

#include "data/Dataset.h"
#include "transform/Parameter.h"
#include "transforms/support/FormatSupport.h"
#include "transforms/support/RewrittenRows.h"

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char Columns[] = "Columns";
constexpr char Length[] = "Length";
constexpr char From[] = "From";
} // namespace key

// A cell's text without length characters at its start or end.
auto chopping(int length, bool fromEnd)
{
    return [length, fromEnd](const QString &value) {
        // With length 2, "abcdef" keeps 4: "abcd" when cut at the end, "cdef" at the start. With
        // length 10 the difference is -4, raised to 0 for an empty result; left and right would
        // return the whole text for a negative count.
        const int keep = qMax(0, value.size() - length);
        return fromEnd ? value.left(keep) : value.right(keep);
    };
}

} // namespace

QSet<QString> TransformChop::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"chops", "removes", "characters", "lengths", "starts", "ends"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformChop::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    addParameter(FormatSupport::makeColumnsParameter(inputs));

    auto *length = new Parameter(ParameterKind::Int, QLatin1String(key::Length), QStringLiteral("Length"), 1);
    length->setIntMinimum(0);
    length->setIntMaximum(999999999);
    length->setToolTip(QStringLiteral("The number of characters to remove."));
    applySavedDefault(useSavedDefaults, length);
    addParameter(length);

    // maker compares the position with 1 to mean "End", so this order matters.
    const QStringList ends = {QStringLiteral("Start"), QStringLiteral("End")};
    auto *from = new Parameter(ParameterKind::Selection, QLatin1String(key::From), QStringLiteral("From"),
                               ends.first(), ends);
    from->setToolTip(QStringLiteral("Whether to remove from the start or end."));
    applySavedDefault(useSavedDefaults, from);
    addParameter(from);
}


std::shared_ptr<RowMaker> TransformChop::maker() const
{
    const Parameter *columns = parameter(key::Columns);
    const Parameter *length = parameter(key::Length);
    const Parameter *from = parameter(key::From);
    if (!columns || !length || !from)
        return nullptr;
    auto convert = chopping(length->intValue(), from->selectedIndex() == 1);
    // A length below 1 removes nothing, which the last argument reports.
    return std::make_shared<RewrittenRows<decltype(convert)>>(
        *columns, convert, length->intValue() < 1);
}
