/*
 * Deletes the dives selected in the list: for each row it sets CurrentDiveID to the row's
 * identifier, removes a selected dive's text file from new, then its stored rows, and brings the
 * identifier counter up to date after each deletion. A blank identifier instead purges rows that
 * belong to no dive.
 */
#include "divelog/DiveListDeletion.h"

#include "common/AppState.h"
#include "common/ProgramFolder.h"
#include "store/DiveDeletion.h"
#include "store/DiveLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

namespace marlune {

namespace {

// The Location of the stored dive `id`, or nothing when main has no row of it.
std::optional<QString> storedLocation(const QString &id)
{
    AppState &s = app();
    s.SqlText = QStringLiteral("SELECT COUNT(*) FROM main  WHERE  DiveID = ?");
    Recordset counted;
    counted.open(s.db(), s.SqlText, {id});
    counted.moveFirst();
    // Counting first means a dive with no main row gives nothing, instead of reading a field from
    // an empty result.
    if (counted.value(0).toLongLong() == 0)
        return std::nullopt;
    s.SqlText = QStringLiteral("select * FROM main WHERE DiveID = ?");
    Recordset dive;
    dive.open(s.db(), s.SqlText, {id});
    dive.moveFirst();
    return dive.text(QStringLiteral("Location"));
}

// Removes new/`location` when it is a plain "*.txt" file name of a file there.
void removeNewFile(const QString &programFolder, const QString &location)
{
    // Only a plain name ending in ".txt", in any letter case, is removed; for example "dive7.TXT"
    // counts, but "dive7.log" does not.
    if (!isPlainFileName(location) || !location.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive))
        return;
    const QString path = QDir(programFolder).filePath(QStringLiteral("new/") + location);
    if (QFileInfo(path).isFile())
        QFile::remove(path);
}

} // namespace

int deleteSelectedDives(const QStringList &diveIds, const QVector<bool> &selected,
                        const QString &programFolder)
{
    AppState &s = app();
    int deleted = 0;
    for (int r = 0; r < diveIds.size(); ++r) {
        s.CurrentDiveID = diveIds.at(r);
        // A blank row purges whether or not it is selected, and it is never counted as deleted.
        if (s.CurrentDiveID.isEmpty()) {
            PurgeBlankDive();
            continue;
        }
        // A row past the end of a shorter `selected` reads as false, so it is skipped.
        if (!selected.value(r))
            continue;
        // The Location is read from main before DeleteDiveRecords removes that row; after the
        // deletion it can no longer be found.
        if (const auto location = storedLocation(s.CurrentDiveID))
            removeNewFile(programFolder, *location);
        DeleteDiveRecords();
        UpdateSerialNo();
        ++deleted;
    }
    return deleted;
}

} // namespace marlune
