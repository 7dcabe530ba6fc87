#pragma once

// The whole program: prepares the process, creates the application and the main window with the
// command-line arguments, and runs the event loop. Returns the process's exit code. A command-line
// run ends the process inside the main window's construction instead.
int runProgram(int &argc, char **argv);
