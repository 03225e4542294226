/*
 * Both functions read the marks in one pass. more turns true on any mark in any row, while index
 * keeps only the earliest row whose first cell is marked, so more can be true with no index.
 */
#include "link/DownloadMarks.h"

namespace marlune {

NextMarkedRow nextMarkedRow(const QList<RowMarks> &rows)
{
    NextMarkedRow next;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        next.more = next.more || rows[i].any;
        if (rows[i].first && !next.index)
            next.index = i;
    }
    return next;
}

qsizetype markedRowCount(const QList<RowMarks> &rows)
{
    qsizetype count = 0;
    for (const RowMarks &row : rows)
        count += row.first ? 1 : 0;
    return count;
}

} // namespace marlune
