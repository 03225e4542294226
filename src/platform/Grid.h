#pragma once
// The grid's vocabulary on QTableWidget: a cell exists as soon as it is addressed.

#include <QTableWidget>

namespace marlune {

// The item of a cell, created empty when the cell has none yet.
inline QTableWidgetItem *gridCell(QTableWidget *grid, int row, int column)
{
    QTableWidgetItem *item = grid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        grid->setItem(row, column, item);
    }
    return item;
}

} // namespace marlune
