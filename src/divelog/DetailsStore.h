#pragma once
// The dive details window's reading and writing of the dive log: the lookup lists, the dive's
// buddies and the saving of the window's boxes. Plain functions on a database, no window.

#include "platform/Database.h"

#include <QString>
#include <QStringList>

namespace marlune {

// What saving writes: the nine fields of the dive's `main` row and the dive's buddy list.
struct DiveDetails {
    QString UserName;
    QString department;
    QString site;
    QString Location;
    QString weather;
    QString Suit;
    QString divenote;
    QString sitenote;
    QString Coments;
    QStringList buddies;
};

// The non-Null values of `field` in the rows of `statement`, in the order returned.
QStringList lookupValues(Database &db, const QString &statement, const QString &field);

// The dive's buddies (`buddylist` rows), in the order returned; none for an empty identifier.
QStringList diveBuddies(Database &db, const QString &diveId);

// Writes the details of dive `diveId` as one unit of work: the nine fields of its `main` row,
// a new `department`, `site` or `weather` row for a text not blank and not stored yet (compared
// without regard to case), the dive's `buddylist` rows rewritten one per entry, and a `buddy`
// row for each entry not stored yet. Every value is bound, so apostrophes are stored as typed.
// Throws DbError (and changes nothing) when a statement fails or the dive has no row.
void saveDiveDetails(Database &db, const QString &diveId, const DiveDetails &details);

} // namespace marlune
