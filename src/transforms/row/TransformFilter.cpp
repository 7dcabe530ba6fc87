#include "transforms/row/TransformFilter.h"

#include "data/Dataset.h"
#include "transform/DataNode.h"
#include "transform/FilterOperator.h"
#include "transform/FilterTerms.h"
#include "transform/Parameter.h"
#include "transforms/row/KeptRows.h"
#include "transforms/row/RowSummary.h"

QSet<QString> TransformFilter::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"filters", "filtering", "matching", "matches", "keeps", "removes", "all",
                             "any", "regular", "regex", "grep", "selects", "sumif", "countif"})
        words.insert(QLatin1String(word));
    return words;
}

QString TransformFilter::description() const
{
    return QStringLiteral("Filter rows by text, date or numeric values in selected columns.");
}

void TransformFilter::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    DataNode *source = inputs.isEmpty() ? nullptr : inputs.first();

    auto *terms = new Parameter(ParameterKind::FilterTerms, QStringLiteral("Columns"),
                                QStringLiteral("Filtering"), source);
    addParameter(terms);

    auto *caseSensitive = new Parameter(ParameterKind::Bool, QStringLiteral("Case_Sensitive"),
                                        QStringLiteral("case sensitive"), QVariant(true));
    caseSensitive->setToolTip(QStringLiteral("Check for case sensitive text matching."));
    applySavedDefault(useSavedDefaults, caseSensitive);
    addParameter(caseSensitive);

    auto *disable = new Parameter(ParameterKind::Bool, QStringLiteral("Disable"),
                                  QStringLiteral("disable filtering"), QVariant(false));
    disable->setHighlightWhenChecked(true);
    disable->setToolTip(QStringLiteral(
        "Check to disable filtering (which means that transform does nothing)."));
    addParameter(disable);
}

QList<EnabledOption> TransformFilter::parameterEnabledStates() const
{
    QList<EnabledOption> states;
    const Parameter *disable = parameter(QStringLiteral("Disable"));
    if (!disable || !parameter(QStringLiteral("Columns")))
        return states;
    const int enabled = disable->boolValue() ? 0 : 1;
    states.append({QStringLiteral("Columns"), enabled});
    states.append({QStringLiteral("Case_Sensitive"), enabled});
    return states;
}

Dataset TransformFilter::execute(const QList<DataNode *> &inputs)
{
    Dataset out;
    const Parameter *termsParameter = parameter(QStringLiteral("Columns"));
    const Parameter *caseParameter = parameter(QStringLiteral("Case_Sensitive"));
    const Parameter *disableParameter = parameter(QStringLiteral("Disable"));
    if (inputs.size() != 1 || !termsParameter || !caseParameter || !disableParameter)
        return out;
    const Dataset &in = inputs.first()->dataset();

    if (disableParameter->boolValue()) {
        out = in;
        addWarning(QStringLiteral("Filtering is disabled"));
    } else {
        const FilterTerms terms = termsParameter->filterTermsValue();
        if (terms.isDefault()) {
            out = in;
        } else {
            out.setColumnCount(in.columnCount());
            const int rowCount = in.rowCount();
            if (rowCount > 0) {
                const ColumnReferences references(in.columnNameIndex());
                const auto dateFormats = detectDateFormats(in, terms.columnIndexes(in));
                const bool caseSensitive = caseParameter->boolValue();
                KeptRows kept(in.columnCount());
                for (int r = 0; r < rowCount; ++r) {
                    if (r % 1000 == 0)
                        emit processed(double(r) / rowCount);
                    if (terms.matchesRow(in, references, r, dateFormats, caseSensitive))
                        kept.append(in.row(r));
                }
                kept.moveInto(out);
            }
            // The caches hold every distinct text of the run; they must not outlive it.
            clearComparisonCaches();
            out.setColumnIds(in.columnIds());
            if (in.hasHeader())
                out.setHeader(in.header());
        }
    }
    setResultMessage(RowSummary::removed(in.rowCount() - out.rowCount()));
    return out;
}
