#pragma once

#include "data/CellKey.h"

#include <QMultiHash>

// Result cell (row, column), or whole result row (row, -1), to the input rows it summarises.
using DrilldownMap = QMultiHash<CellKey, RowIndex>;
