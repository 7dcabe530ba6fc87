/*
 * Keeps the one installed set of windows and falls back to a shared instance whose methods do
 * nothing, so callers can use the result without a null check.
 */
#include "panels/TableWindows.h"

namespace {

TableWindows *installed = nullptr;

} // namespace

TableWindows::~TableWindows() = default;

void TableWindows::showRowValues(QWidget *, DataTableModel *, int)
{
}

void TableWindows::showColumnValues(QWidget *, DataTableModel *, int)
{
}

void TableWindows::showDrilldown(QWidget *, const Dataset &, const QList<RowIndex> &)
{
}

TableWindows *TableWindows::current()
{
    static TableWindows none;
    return installed ? installed : &none;
}

void TableWindows::setCurrent(TableWindows *windows)
{
    installed = windows;
}
