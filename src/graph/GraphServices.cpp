#include "graph/GraphServices.h"

#include "app/Application.h"
#include "settings/Colors.h"
#include "settings/Settings.h"

Settings *graphSettings()
{
    return Settings::current();
}

Colors *graphColors()
{
    if (Application *application = Application::instance())
        return application->colors();
    // Scenes outside the program (tests, tools) draw with the colours the settings choose.
    static Colors fallback;
    return &fallback;
}
