#pragma once

#include <QFont>

// The interface font: the system font, one point larger when below 10 points. Items and notes are
// drawn with it, and it is the default of the interface font preference.
QFont defaultInterfaceFont();
// The interface font in a monospaced family; the default of the data font preference.
QFont defaultMonospaceFont();
