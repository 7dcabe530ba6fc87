/*
 * Adds to a kind the two options that name its new column, the switch for an automatic name first
 * and the name after it. The switch goes through the saved defaults before it is added; the name
 * does not, and starts as the kind's display name.
 */
#include "transform/NewColumnName.h"

#include "transform/Parameter.h"
#include "transform/Transform.h"

namespace NewColumnName {

void addParameters(Transform &transform, bool useSavedDefaults)
{
    auto *automatic = new Parameter(ParameterKind::Bool, QStringLiteral("Auto_New_Name"),
                                    QStringLiteral("automatic new column name"), true);
    automatic->setToolTip(QStringLiteral("Uncheck to manually set the new column name."));
    transform.applySavedDefault(useSavedDefaults, automatic);
    transform.addParameter(automatic);

    auto *name = new Parameter(ParameterKind::Text, QStringLiteral("New_Name"),
                               QStringLiteral("New column name"), transform.displayName());
    name->setToolTip(QStringLiteral("The name for the new column."));
    transform.addParameter(name);
}

} // namespace NewColumnName
