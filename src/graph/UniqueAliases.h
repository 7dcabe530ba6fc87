#pragma once

#include <QHash>
#include <QSet>
#include <QString>

// Aliases made one after another from file paths, each the first of "name", "name1", "name2"...
// that no item has and none made before took; name is the file's base name, cut to 30
// characters. The numbers a name tried are not tried again: naming many items costs their count.
class UniqueAliases
{
public:
    explicit UniqueAliases(QSet<QString> taken) : m_taken(std::move(taken)) {}

    QString take(const QString &path);
    // Candidates looked at so far.
    qint64 candidatesTried() const { return m_tried; }

private:
    QSet<QString> m_taken;
    QHash<QString, int> m_nextNumber;
    qint64 m_tried = 0;
};
