#include "transforms/column/TransformConcat.h"

#include "data/Conversion.h"
#include "data/Dataset.h"
#include "transform/DataNode.h"
#include "transform/NewColumnName.h"
#include "transform/Parameter.h"
#include "transforms/column/DerivedColumnSupport.h"
#include "transforms/format/FormatSupport.h"

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char AutoNewName[] = "Auto_New_Name";
constexpr char Delimiter[] = "Delimiter";
constexpr char NewName[] = "New_Name";
constexpr char KeepEmpty[] = "Keep_Empty";
constexpr char Columns[] = "Columns";
} // namespace key

} // namespace

QSet<QString> TransformConcat::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"concatenates", "merges", "joins", "unite", "delimiters", "combine"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformConcat::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);

    NewColumnName::addParameters(*this, useSavedDefaults);

    auto *columns = new Parameter(ParameterKind::Columns, QLatin1String(key::Columns),
                                  QStringLiteral("Columns"), inputs.isEmpty() ? nullptr : inputs.first());
    columns->defaultToOnlyColumn();
    addParameter(columns);

    auto *delimiter = new Parameter(ParameterKind::Text, QLatin1String(key::Delimiter),
                                    QStringLiteral("Delimiter"), QStringLiteral(","));
    delimiter->setTextRequired(false);
    delimiter->setToolTip(QStringLiteral("Choose the text to place between values concatenated in "
                                         "the new column (optional), e.g. a Comma."));
    applySavedDefault(useSavedDefaults, delimiter);
    addParameter(delimiter);

    auto *keepEmpty = new Parameter(ParameterKind::Bool, QLatin1String(key::KeepEmpty),
                                    QStringLiteral("keep empty values"), false);
    keepEmpty->setToolTip(QStringLiteral(
        "Check to concatenate empty values. NB/ Values containing whitespace are not empty."));
    applySavedDefault(useSavedDefaults, keepEmpty);
    addParameter(keepEmpty);
}

QList<EnabledOption> TransformConcat::parameterEnabledStates() const
{
    const Parameter *automatic = parameter(key::AutoNewName);
    const Parameter *delimiter = parameter(key::Delimiter);
    if (!automatic || !parameter(key::NewName) || !delimiter || !parameter(key::KeepEmpty))
        return {};
    return {{QLatin1String(key::NewName), !automatic->boolValue()},
            {QLatin1String(key::KeepEmpty), !delimiter->stringValue().isEmpty()}};
}

Dataset TransformConcat::execute(const QList<DataNode *> &inputs)
{
    Dataset out;
    if (inputs.size() != 1)
        return out;
    const Parameter *automatic = parameter(key::AutoNewName);
    const Parameter *newName = parameter(key::NewName);
    const Parameter *columnsParameter = parameter(key::Columns);
    const Parameter *delimiterParameter = parameter(key::Delimiter);
    const Parameter *keepEmptyParameter = parameter(key::KeepEmpty);
    MIROVANE_CHECK(automatic && newName && columnsParameter && delimiterParameter && keepEmptyParameter,
                   return out);

    InputTable source(inputs.first());
    const Dataset &input = source.table();

    QList<int> columns;
    for (int number : columnsParameter->columnNumbers(true)) {
        if (number >= 1 && number <= input.columnCount())
            columns.append(number - 1);
    }
    if (columns.isEmpty()) {
        out = input;
        out.appendColumn();
        setResultMessage(QStringLiteral("No changes"));
        return out;
    }

    const QString delimiter = delimiterParameter->stringValue();
    const bool keepEmpty = keepEmptyParameter->boolValue();
    out = FormatSupport::withColumnByRanges(*this, source, [&] {
        return [&](int r) {
            const QStringList &row = input.row(RowIndex(r));
            int length = 0;
            for (int column : qAsConst(columns))
                length += row.at(column).size() + delimiter.size();
            QString joined;
            joined.reserve(length);
            bool first = true;
            for (int column : qAsConst(columns)) {
                const QString &value = row.at(column);
                if (value.isEmpty() && !keepEmpty)
                    continue;
                if (!first)
                    joined += delimiter;
                joined += value;
                first = false;
            }
            return joined.isEmpty() ? QString() : joined;
        };
    });

    QString name = newName->stringValue();
    if (automatic->boolValue()) {
        QStringList parts;
        for (int column : qAsConst(columns))
            parts.append(input.columnName(ColumnIndex(column)));
        name = parts.join(QStringLiteral(" + "));
    }
    DerivedColumnSupport::nameLastColumn(out, name);
    setResultMessage(QStringLiteral("Concatenated %1 %2")
                         .arg(formatInteger(columns.size(), true),
                              DerivedColumnSupport::countWord(columns.size(), QStringLiteral("col"),
                                                              QStringLiteral("cols"))));
    return out;
}
