#pragma once

#include <QString>

// The palette's categories; All is only the palette's choice of every category.
enum class TransformCategory { All = 0, Merge = 1, Column = 2, Row = 3, Format = 4, Analysis = 5, Other = 6 };

// The category's name, with the menu accelerator when asked; any value outside 0 to 5 gives Other.
QString transformCategoryName(int category, bool withAccelerator);
