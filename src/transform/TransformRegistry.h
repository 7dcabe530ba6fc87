#pragma once

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

class Transform;

// One prototype of each transform kind, sorted by display name ignoring case, found by the exact
// type name stored in documents. New items get a clone of a prototype; prototypes never get
// parameters.
class TransformRegistry
{
public:
    TransformRegistry() = default;
    TransformRegistry(TransformRegistry &&) = default;
    TransformRegistry &operator=(TransformRegistry &&) = default;
    ~TransformRegistry();

    // Adds a prototype in display-name order; a second prototype with a type name already held
    // is refused (false).
    bool add(std::unique_ptr<Transform> prototype);

    const std::vector<std::unique_ptr<Transform>> &prototypes() const { return m_prototypes; }
    int count() const { return static_cast<int>(m_prototypes.size()); }
    // The prototype with exactly this type name (case-sensitive), or null.
    const Transform *find(const QString &typeName) const;
    // The prototype with this type id, or null.
    const Transform *findById(int typeId) const;
    // A clone of that prototype, or null for an unknown type name.
    std::unique_ptr<Transform> create(const QString &typeName) const;

private:
    std::vector<std::unique_ptr<Transform>> m_prototypes;
    // Documents name the kind of each of their items, and may hold a great many.
    QHash<QString, const Transform *> m_byTypeName;
};
