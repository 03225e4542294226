#pragma once
// The chosen download's marks without a window: the window reads each dive row's marks from its
// grid, and the choice of the row asked for next is made from them alone.

#include <QList>
#include <optional>

namespace marlune {

// The marks of one dive row.
struct RowMarks {
    bool first = false;   // the row's first dive cell is marked
    bool any = false;     // any of the row's dive cells is marked
};

struct NextMarkedRow {
    bool more = false;                // some cell of some row is still marked
    std::optional<qsizetype> index;   // the first row whose first cell is marked
};

// The row asked for after a reply, `rows` in grid order.
NextMarkedRow nextMarkedRow(const QList<RowMarks> &rows);
// How many rows have their first cell marked: the dives the download will ask for.
qsizetype markedRowCount(const QList<RowMarks> &rows);

} // namespace marlune
