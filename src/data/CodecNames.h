#pragma once

#include <QStringList>

// The names of the available text codecs, each codec once under the first of its names met, sorted by
// plain text order. Collected once per process.
QStringList codecNames();
