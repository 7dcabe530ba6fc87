/*
 * Holds the prototypes in a vector sorted by display name, which owns them, with a hash beside it
 * for lookup by type name. add fills both together, and create clones what find returns. The hash
 * keeps plain pointers, which stay good when the vector grows because each prototype has its own
 * heap block.
 */
#include "transform/TransformRegistry.h"

#include "transform/Transform.h"

#include <algorithm>

// Deleting through unique_ptr needs the complete Transform, which the header only declares.
TransformRegistry::~TransformRegistry() = default;

bool TransformRegistry::add(std::unique_ptr<Transform> prototype)
{
    if (!prototype || find(prototype->typeName()))
        return false;
    const QString name = prototype->displayName();
    // After every prototype whose name sorts before or equal to it, so equal names keep the
    // order in which they were added.
    auto position = std::upper_bound(
        m_prototypes.begin(), m_prototypes.end(), name,
        [](const QString &value, const std::unique_ptr<Transform> &element) {
            return QString::compare(value, element->displayName(), Qt::CaseInsensitive) < 0;
        });
    // Must come before the next statement, whose move empties prototype.
    m_byTypeName.insert(prototype->typeName(), prototype.get());
    m_prototypes.insert(position, std::move(prototype));
    return true;
}

const Transform *TransformRegistry::find(const QString &typeName) const
{
    return m_byTypeName.value(typeName, nullptr);
}

const Transform *TransformRegistry::findById(int typeId) const
{
    for (const auto &prototype : m_prototypes) {
        if (prototype->typeId() == typeId)
            return prototype.get();
    }
    return nullptr;
}

std::unique_ptr<Transform> TransformRegistry::create(const QString &typeName) const
{
    const Transform *prototype = find(typeName);
    return prototype ? prototype->clone() : nullptr;
}
