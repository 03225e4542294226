#pragma once
// The dive list's deletion of the selected dives, without any window.

#include <QString>
#include <QStringList>
#include <QVector>

namespace marlune {

// Walks the listed rows in order (`diveIds` by row, `selected` by row). A row without an
// identifier purges the rows that belong to no dive and the walk goes on. A selected row's dive
// loses its file in `programFolder`/new (a "*.txt" file named as its Location, when that is a
// plain file name) and then its stored rows (DeleteDiveRecords), after which the identifier
// counter names the highest remaining dive (UpdateSerialNo). Returns the number of dives deleted.
// A database failure reaches the caller; the dives deleted before it stay deleted.
int deleteSelectedDives(const QStringList &diveIds, const QVector<bool> &selected,
                        const QString &programFolder);

} // namespace marlune
