#include "transform/MadeColumns.h"

#include "data/TableAccess.h"
#include "transform/RowMaker.h"

void placeMadeColumns(Dataset &table, const RowMaker &maker, const QStringList &before, const QStringList &names)
{
    const auto *placing = dynamic_cast<const PlacesColumns *>(&maker);
    if (placing) {
        RowList made = takeRowList(table);
        placing->placeColumns(table, names);
        setRowList(table, std::move(made));
        return;
    }
    if (names.size() != before.size()) {
        // The count changes while the table has no rows: every row already holds its cells. Columns
        // added are named by their numbers unless named otherwise below.
        const bool headed = table.hasHeader();
        QStringList header = table.header();
        RowList rows = takeRowList(table);
        table.setColumnCount(names.size());
        setRowList(table, std::move(rows));
        if (headed) {
            while (header.size() < names.size())
                header.append(QString());
            header.erase(header.begin() + names.size(), header.end());
            table.setHeader(header);
        }
    }
    // Each column the maker names otherwise than the table does, as a kind names one.
    if (names != before) {
        const QStringList now = table.columnNames();
        for (int c = 0; c < names.size(); ++c) {
            if (names.at(c) != now.at(c))
                table.setColumnName(ColumnIndex(c), names.at(c));
        }
    }
}
