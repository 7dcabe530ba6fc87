/*
 * Creates and fills the options that the key-matching kinds share. addKeyParameters and
 * addCaseParameter declare them, guessKeys then picks starting columns, and orderInputsByPosition
 * later works on the same two key parameters. Nothing is kept here between calls: the parameters
 * live in the Transform passed in.
 */
#include "transforms/merge/KeyFilterSupport.h"

#include "transform/DataNode.h"
#include "transform/Parameter.h"
#include "transform/Transform.h"
#include "transforms/support/KeyDiagnostics.h"
#include "transforms/support/MergeSupport.h"

namespace {

namespace key = KeyFilterKey;

} // namespace

namespace KeyFilterSupport {

// Call this before adding other parameters: orderInputsByPosition finds the two keys by place, top
// first, not by name.
void addKeyParameters(Transform &transform, const QList<DataNode *> &inputs,
                      const QString &topTip, const QString &bottomTip)
{
    auto *top = new Parameter(ParameterKind::Column, QLatin1String(key::Column1),
                              QStringLiteral("Top key column"), inputs.isEmpty() ? nullptr : inputs.at(0));
    top->setToolTip(topTip);
    transform.addParameter(top);
    // With a single input, the top key is tied to it and this one gets a null input.
    auto *bottom =
        new Parameter(ParameterKind::Column, QLatin1String(key::Column2), QStringLiteral("Bottom key column"),
                      inputs.size() < 2 ? nullptr : inputs.at(1));
    bottom->setToolTip(bottomTip);
    transform.addParameter(bottom);
}

void addCaseParameter(Transform &transform, bool useSavedDefaults)
{
    auto *caseSensitive = new Parameter(ParameterKind::Bool, QLatin1String(key::CaseSensitive),
                                        QStringLiteral("case sensitive"), true);
    caseSensitive->setToolTip(QStringLiteral("Check for case sensitive text matching."));
    transform.applySavedDefault(useSavedDefaults, caseSensitive);
    transform.addParameter(caseSensitive);
}

void guessKeys(Transform &transform, bool useSavedDefaults)
{
    if (!useSavedDefaults)
        return;
    Parameter *top = transform.parameter(key::Column1);
    Parameter *bottom = transform.parameter(key::Column2);
    if (!KeyDiagnostics::guessKeyColumns(top, bottom, false)) {
        // Reached only when no pair was guessed; each side then falls back on its own, so one may
        // be set without the other.
        if (top)
            top->defaultToOnlyColumn();
        if (bottom)
            bottom->defaultToOnlyColumn();
    }
}

bool orderInputsByPosition(const Transform &transform, const QList<DataNode *> &inputs)
{
    const QList<Parameter *> list = transform.parameters();
    // Keeps at(0) and at(1) below within the list.
    if (inputs.isEmpty() || list.size() < 2)
        return false;
    return MergeSupport::swapKeysByPosition(list.at(0), list.at(1));
}

} // namespace KeyFilterSupport
