#pragma once

#include <QString>

// Whether one parameter (by key) is enabled given the current values of the others.
struct EnabledOption
{
    QString key;
    int enabled = 1; // 0 disabled, anything else enabled
};
