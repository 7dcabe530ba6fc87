#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

// The preferences the transform framework reads, in one place: the candidate date formats and
// the remembered option values of each transform kind.
namespace TransformSettings {

QStringList dateFormats();
QString firstDateFormat();
bool hasOptionDefault(const QString &typeName, const QString &key);
QVariant optionDefault(const QString &typeName, const QString &key);
void setOptionDefault(const QString &typeName, const QString &key, const QVariant &value);

} // namespace TransformSettings
