#include "transforms/other/TransformUUID.h"

#include "data/Dataset.h"
#include "transform/Parameter.h"
#include "transform/RowMaker.h"
#include "transforms/support/DerivedColumnSupport.h"
#include "transforms/support/FormatSupport.h"

#include <QUuid>

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char NewName[] = "New_Name";
constexpr char Format[] = "Format";
} // namespace key

// The form of the identifiers the option at index names.
QUuid::StringFormat formAt(int index)
{
    static const QUuid::StringFormat forms[] = {QUuid::WithBraces, QUuid::WithoutBraces, QUuid::Id128};
    return forms[index >= 0 && index < 3 ? index : 0];
}

// The rows of a run: each row with a new identifier after its cells. Every identifier is drawn on
// its own from the system's generator, so parts may draw theirs on different threads.
class IdentifiedRows : public RowMaker
{
public:
    IdentifiedRows(const QString &name, int format) : m_name(name), m_format(format) {}

    bool start(QStringList &names, const QList<QStringList> &) override
    {
        names.append(m_name.isEmpty() ? QString::number(names.size() + 1) : m_name);
        return true;
    }

    std::unique_ptr<Part> part() const override { return std::make_unique<Part>(); }
    void make(RowEditor row, int, Part &) const override
    {
        row.appendText(QUuid::createUuid().toString(formAt(m_format)));
    }
    void fold(Part &, qint64, int) override {}

    bool report(Transform &kind) const override
    {
        kind.setResultMessage(QStringLiteral("1 col added"));
        return true;
    }

private:
    const QString m_name;
    const int m_format;
};

} // namespace

QSet<QString> TransformUUID::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"globally", "guid", "identifier", "universally", "unique", "uuid"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformUUID::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    auto *name = new Parameter(ParameterKind::Text, QLatin1String(key::NewName),
                               QStringLiteral("New column name"), QStringLiteral("UUID"));
    name->setToolTip(QStringLiteral("The name for the new column."));
    addParameter(name);

    const QStringList forms = {QStringLiteral("Standard"), QStringLiteral("Without braces"),
                               QStringLiteral("Without braces or dashes")};
    auto *format = new Parameter(ParameterKind::Selection, QLatin1String(key::Format),
                                 QStringLiteral("Format"), forms.first(), forms);
    format->setToolTip(QStringLiteral("Format of the UUIDs."));
    applySavedDefault(useSavedDefaults, format);
    addParameter(format);
}


// Every identifier is drawn on its own from the system's generator, so parts of the rows may draw
// theirs on different cores.
std::shared_ptr<RowMaker> TransformUUID::maker() const
{
    const Parameter *name = parameter(key::NewName);
    const Parameter *format = parameter(key::Format);
    if (!name || !format)
        return nullptr;
    return std::make_shared<IdentifiedRows>(name->stringValue(), format->selectedIndex());
}
