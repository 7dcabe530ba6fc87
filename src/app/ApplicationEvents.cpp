/*
 * Processes pending events after a heartbeat, which is skipped without an Application.
 */
#include "app/Application.h"

void Application::pumpEvents()
{
    if (Application *application = instance())
        emit application->heartBeat();
    QCoreApplication::processEvents();
}
