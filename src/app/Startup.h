#pragma once

#include <QLocale>

// The whole program: prepares the process, creates the application, reads the command line and
// then either runs the document on the console (ConsoleRun, no window at all) or creates the main
// window and runs the event loop. Returns the process's exit code; a console run and a command-line
// error end the process at once instead, without tearing anything down.
int runProgram(int &argc, char **argv);

// What every start takes from the preferences before a document is read: the locale is written
// back so that it is stored from the first start on, the interface font, the start date of the
// processed-rows count and the table storage choice. Returns the preferred locale, which the caller
// makes the default.
QLocale applyStartPreferences();
