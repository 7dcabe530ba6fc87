/*
 * Program entry: startProcess() runs first, then runProgram() supplies the exit code.
 */
#include "app/ProcessStart.h"
#include "app/Startup.h"

int main(int argc, char *argv[])
{
    startProcess();
    return runProgram(argc, argv);
}
