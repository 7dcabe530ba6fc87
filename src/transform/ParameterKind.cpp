/*
 * Answers two independent questions about an option kind, whether its value names input columns
 * and where the form puts its label, each by a switch whose default also takes a kind newly added
 * to the enum: not a column kind, label beside the editor.
 */
#include "transform/ParameterKind.h"

bool isColumnParameterKind(ParameterKind kind)
{
    switch (kind) {
    case ParameterKind::Column:
    case ParameterKind::Columns:
    case ParameterKind::SortColumns:
    case ParameterKind::FilterTerms:
    case ParameterKind::ColumnOrder:
    case ParameterKind::IfTable:
    case ParameterKind::ColumnsToKeep:
    case ParameterKind::Script:
    case ParameterKind::RenameColumns:
    case ParameterKind::RowSplitter:
    case ParameterKind::UniqueOptions:
    case ParameterKind::VerifyRules:
    case ParameterKind::PivotColumns:
        return true;
    default:
        return false;
    }
}

// Not the same list as the column kinds: Column and PivotColumns name columns yet take the default
// here, while ReplaceTerms names none and still has no label.
LabelPlacement labelPlacementOf(ParameterKind kind)
{
    switch (kind) {
    case ParameterKind::Bool:
        return LabelPlacement::CheckBoxText;
    case ParameterKind::Columns:
    case ParameterKind::SortColumns:
    case ParameterKind::FilterTerms:
    case ParameterKind::ColumnOrder:
    case ParameterKind::IfTable:
    case ParameterKind::ColumnsToKeep:
    case ParameterKind::Script:
    case ParameterKind::RenameColumns:
    case ParameterKind::RowSplitter:
    case ParameterKind::UniqueOptions:
    case ParameterKind::ReplaceTerms:
    case ParameterKind::VerifyRules:
        return LabelPlacement::None;
    default:
        return LabelPlacement::Beside;
    }
}
