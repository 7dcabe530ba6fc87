#include "transform/TransformSettings.h"

#include "settings/Settings.h"

// The settings object is looked up at every use: switching stores replaces it.
namespace TransformSettings {

QStringList dateFormats()
{
    return Settings::current()->dateFormats();
}

QString firstDateFormat()
{
    return Settings::current()->firstDateFormat();
}

bool hasOptionDefault(const QString &typeName, const QString &key)
{
    return Settings::current()->hasTransformOptionDefault(typeName, key);
}

QVariant optionDefault(const QString &typeName, const QString &key)
{
    return Settings::current()->transformOptionDefault(typeName, key);
}

void setOptionDefault(const QString &typeName, const QString &key, const QVariant &value)
{
    Settings::current()->setTransformOptionDefault(typeName, key, value);
}

} // namespace TransformSettings
