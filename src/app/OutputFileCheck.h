#pragma once

#include <QString>

class GraphScene;

// The warning about files that more than one output or chart of the scene writes, one line per
// such file with its count; empty when every file is written once.
QString duplicateOutputFilesWarning(const GraphScene &scene);
