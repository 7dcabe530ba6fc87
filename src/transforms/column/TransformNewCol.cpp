#include "transforms/column/TransformNewCol.h"

#include "data/Dataset.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"
#include "transform/RowMaker.h"
#include "transforms/support/DerivedColumnSupport.h"

#include <vector>

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char NewName[] = "New_Name";
constexpr char NewValue[] = "New_Value";
} // namespace key

} // namespace

QSet<QString> TransformNewCol::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"new", "inserts", "creates", "mutate", "adds", "expand"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformNewCol::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);

    auto *name = new Parameter(ParameterKind::Text, QLatin1String(key::NewName),
                               QStringLiteral("New column name"), QString());
    name->setToolTip(QStringLiteral("The name for the new column."));
    addParameter(name);

    auto *value = new Parameter(ParameterKind::Text, QLatin1String(key::NewValue),
                                QStringLiteral("New column value"), QString());
    value->setToolTip(QStringLiteral("Value to populate the new column."));
    applySavedDefault(useSavedDefaults, value);
    addParameter(value);
}

// The rows of a run: each row with the fixed text after its cells. Column references are written
// as they stand: the value is a fixed text.
class TransformNewCol::Rows : public RowMaker
{
public:
    Rows(const QString &name, const QString &value) : m_name(name), m_value(value) {}

    bool start(QStringList &names, const QList<QStringList> &) override
    {
        names.append(m_name.isEmpty() ? QString::number(names.size() + 1) : m_name);
        return true;
    }

    class Value : public Part
    {
    public:
        // The part's own copy: shared with every thread, the text's count would be written by
        // all cores for every row made.
        QString text;
    };

    std::unique_ptr<Part> part() const override
    {
        auto value = std::make_unique<Value>();
        value->text = DerivedColumnSupport::ownCopy(m_value);
        return value;
    }

    void make(RowEditor row, int, Part &part) const override
    {
        row.appendText(static_cast<Value &>(part).text);
    }

    void fold(Part &, qint64, int) override {}

    bool report(Transform &kind) const override
    {
        kind.setResultMessage(QStringLiteral("1 col added"));
        return true;
    }

private:
    const QString m_name;
    const QString m_value;
};


std::shared_ptr<RowMaker> TransformNewCol::maker() const
{
    const Parameter *name = parameter(key::NewName);
    const Parameter *value = parameter(key::NewValue);
    if (!name || !value)
        return nullptr;
    return std::make_shared<Rows>(name->stringValue(), value->stringValue());
}
