#include "graph/UniqueAliases.h"

#include <QFileInfo>

QString UniqueAliases::take(const QString &path)
{
    const QString base = QFileInfo(path).baseName().left(30);
    // Taken names stay taken, so a name's first free number never goes down.
    int &number = m_nextNumber[base];
    for (;; ++number) {
        ++m_tried;
        const QString candidate = number == 0 ? base : base + QString::number(number);
        if (!m_taken.contains(candidate)) {
            m_taken.insert(candidate);
            return candidate;
        }
    }
}
