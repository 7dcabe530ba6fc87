#pragma once

#include <QtGlobal>

// The kind of a transform option. The numbers are stored in documents ("type" attribute):
// never renumber.
enum class ParameterKind : qint32 {
    Column = 0,
    Columns = 1,
    SortColumns = 2,
    FilterTerms = 3,
    ColumnOrder = 4,
    Bool = 5,
    Selection = 6,
    Text = 7,
    Int = 8,
    Char = 9,
    IfTable = 10,
    ColumnsToKeep = 11,
    Script = 12,
    RenameColumns = 13,
    RowSplitter = 14,
    UniqueOptions = 15,
    ReplaceTerms = 16,
    Real = 17,
    LongText = 18,
    VerifyRules = 19,
    Label = 20,
    Date = 21,
    PivotColumns = 22,
    Locale = 23
};

// Where the options form puts the parameter's label.
enum class LabelPlacement { Beside = 0, CheckBoxText = 1, None = 4 };

// Kinds whose value names columns of the column source: these are bound to an input.
bool isColumnParameterKind(ParameterKind kind);
LabelPlacement labelPlacementOf(ParameterKind kind);
