#include "transforms/format/TransformExtract.h"

#include "data/Dataset.h"
#include "transform/Parameter.h"
#include "transforms/format/FormatSupport.h"

#include <QRegularExpression>

QSet<QString> TransformExtract::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"extracts", "lengths", "text", "starts", "ends", "offsets", "matches",
                             "regex", "regular", "expression"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformExtract::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    addParameter(FormatSupport::makeColumnsParameter(inputs));

    const QStringList ways = {QStringLiteral("Text"), QStringLiteral("Regex")};
    auto *using_ = new Parameter(ParameterKind::Selection, QStringLiteral("Using"),
                                 QStringLiteral("Using"), ways.first(), ways);
    using_->setToolTip(QStringLiteral("Whether to extract as text or as a regular expression."));
    applySavedDefault(useSavedDefaults, using_);
    addParameter(using_);

    auto *length = new Parameter(ParameterKind::Int, QStringLiteral("Length"),
                                 QStringLiteral("Length"), 10);
    length->setIntMinimum(0);
    length->setIntMaximum(999999999);
    length->setToolTip(QStringLiteral("The number of characters to extract."));
    applySavedDefault(useSavedDefaults, length);
    addParameter(length);

    const QStringList ends = {QStringLiteral("Start"), QStringLiteral("End")};
    auto *from = new Parameter(ParameterKind::Selection, QStringLiteral("From"),
                               QStringLiteral("From"), ends.first(), ends);
    from->setToolTip(QStringLiteral("Whether to extract from the start or end of value."));
    applySavedDefault(useSavedDefaults, from);
    addParameter(from);

    auto *offset = new Parameter(ParameterKind::Int, QStringLiteral("Offset"),
                                 QStringLiteral("Offset"), 0);
    offset->setIntMinimum(0);
    offset->setIntMaximum(999999999);
    offset->setToolTip(QStringLiteral("If From=Start, the offset index of the first character from "
                                      "the start.\nIf From=End, the offset of the last character "
                                      "from the end."));
    applySavedDefault(useSavedDefaults, offset);
    addParameter(offset);

    auto *matching = new Parameter(ParameterKind::Text, QStringLiteral("Matching"),
                                   QStringLiteral("Matching"), QStringLiteral("^.*$"));
    matching->setToolTip(QStringLiteral("Data matching this regular expression will be extracted."));
    applySavedDefault(useSavedDefaults, matching);
    addParameter(matching);

    auto *caseSensitive = new Parameter(ParameterKind::Bool, QStringLiteral("Case_Sensitive"),
                                        QStringLiteral("case sensitive"), true);
    caseSensitive->setToolTip(QStringLiteral("Check for case sensitive matching."));
    applySavedDefault(useSavedDefaults, caseSensitive);
    addParameter(caseSensitive);
}

QList<EnabledOption> TransformExtract::parameterEnabledStates() const
{
    QList<EnabledOption> states;
    const Parameter *using_ = parameter(QStringLiteral("Using"));
    if (!using_)
        return states;
    const bool regex = using_->selectedIndex() == 1;
    states.append({QStringLiteral("Length"), regex ? 0 : 1});
    states.append({QStringLiteral("From"), regex ? 0 : 1});
    states.append({QStringLiteral("Offset"), regex ? 0 : 1});
    states.append({QStringLiteral("Matching"), regex ? 1 : 0});
    states.append({QStringLiteral("Case_Sensitive"), regex ? 1 : 0});
    return states;
}

Dataset TransformExtract::execute(const QList<DataNode *> &inputs)
{
    Dataset out;
    if (inputs.size() != 1)
        return out;
    const Parameter *columnsParameter = parameter(QStringLiteral("Columns"));
    const Parameter *usingParameter = parameter(QStringLiteral("Using"));
    const Parameter *lengthParameter = parameter(QStringLiteral("Length"));
    const Parameter *fromParameter = parameter(QStringLiteral("From"));
    const Parameter *offsetParameter = parameter(QStringLiteral("Offset"));
    const Parameter *matchingParameter = parameter(QStringLiteral("Matching"));
    const Parameter *caseParameter = parameter(QStringLiteral("Case_Sensitive"));
    if (!columnsParameter || !usingParameter || !lengthParameter || !fromParameter
        || !offsetParameter || !matchingParameter || !caseParameter) {
        setResultMessage(QStringLiteral("No changes"));
        return out;
    }
    out = inputs.first()->dataset();
    const QList<ColumnIndex> columns = FormatSupport::selectedColumns(columnsParameter, out);
    const bool regexMode = usingParameter->selectedIndex() == 1;
    const int length = qMax(0, lengthParameter->intValue());
    const int offset = qMax(0, offsetParameter->intValue());
    const bool fromEnd = fromParameter->selectedIndex() == 1;
    QRegularExpression expression;
    if (regexMode) {
        expression.setPattern(matchingParameter->stringValue());
        if (!caseParameter->boolValue())
            expression.setPatternOptions(QRegularExpression::CaseInsensitiveOption);
    }
    if (columns.isEmpty()) {
        setResultMessage(QStringLiteral("No changes"));
        return out;
    }
    // A pattern that does not compile would otherwise empty every value without a word.
    if (regexMode && !expression.isValid()) {
        addWarning(QStringLiteral("Invalid regular expression '%1': %2 (values left unchanged)")
                       .arg(expression.pattern(), expression.errorString()));
        setResultMessage(QStringLiteral("No changes"));
        return out;
    }

    qint64 changed = 0;
    qint64 unchanged = 0;
    if (regexMode) {
        FormatSupport::rewriteCells(
            *this, out, columns,
            [&expression](const QString &value) {
                const QRegularExpressionMatch match = expression.match(value);
                if (!match.hasMatch())
                    return QString();
                for (int group = 1; group <= match.lastCapturedIndex(); ++group) {
                    if (match.capturedStart(group) >= 0)
                        return match.captured(1);
                }
                return match.captured(0);
            },
            changed, unchanged);
    } else {
        FormatSupport::rewriteCells(
            *this, out, columns,
            [length, offset, fromEnd](const QString &value) {
                const qint64 size = value.size();
                if (fromEnd) {
                    const qint64 end = size - offset;
                    if (end <= 0)
                        return QString();
                    const qint64 start = qMax<qint64>(0, end - length);
                    return value.mid(int(start), int(end - start));
                }
                if (offset >= size)
                    return QString();
                const qint64 end = qMin<qint64>(size, qint64(offset) + length);
                return value.mid(offset, int(end - offset));
            },
            changed, unchanged);
    }
    setResultMessage(FormatSupport::changedMessage(changed, unchanged));
    return out;
}
