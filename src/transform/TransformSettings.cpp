#include "transform/TransformSettings.h"

#include "app/Application.h"
#include "settings/Settings.h"

// The settings object is looked up at every use: switching stores replaces it.
namespace TransformSettings {

QStringList dateFormats()
{
    return Application::settings()->dateFormats();
}

QString firstDateFormat()
{
    return Application::settings()->firstDateFormat();
}

bool hasOptionDefault(const QString &typeName, const QString &key)
{
    return Application::settings()->hasTransformOptionDefault(typeName, key);
}

QVariant optionDefault(const QString &typeName, const QString &key)
{
    return Application::settings()->transformOptionDefault(typeName, key);
}

void setOptionDefault(const QString &typeName, const QString &key, const QVariant &value)
{
    Application::settings()->setTransformOptionDefault(typeName, key, value);
}

} // namespace TransformSettings
