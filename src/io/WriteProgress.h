#pragma once

#include <functional>

// Progress of a write, called now and then with the row reached and the row count. Empty for none.
using WriteProgress = std::function<void(int row, int rowCount)>;
