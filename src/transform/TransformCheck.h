#pragma once

#include <QtGlobal>

// A check of what cannot happen inside a kind's member function (an own option missing, a
// table shorter than its own index): when cond is false the run logs the condition with file
// and line, fails with a message, and does what action says, usually `return out`. Never use it
// on what the user chose or the input holds; those get messages of their own.
#define MIROVANE_CHECK(cond, action)                                                                         \
    if (Q_LIKELY(cond)) {                                                                                    \
    } else {                                                                                                 \
        this->failCheck(#cond, __FILE__, __LINE__);                                                          \
        action;                                                                                              \
    }                                                                                                        \
    do {                                                                                                     \
    } while (0)
