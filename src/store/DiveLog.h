#pragma once
// The dive log's identifier counter, the one-field update and the start and finish conversion.

#include <QString>
#include <QVariant>

namespace marlune {
class Database;
}

namespace marlune {

// The identifier that follows the stored counter value `serialNo` (Null gives D0000002, an empty
// text or "D0000000" gives D0000001, D0000009 gives D0000010, D9999999 gives 10000000).
QString nextDiveId(const QVariant &serialNo);

// Issues the next DiveID by that rule and stores it in SERIALNO.serial_no. Returns it. Throws
// DbError.
QString issueNextDiveId(Database &db);

// Issues the next DiveID, stores it in SERIALNO.serial_no and in CurrentDiveID, and adds the
// dive's main row with diveid and Version set. Returns the new identifier. Throws DbError.
QString NewDiveRecord(const QString &version);

// Sets serial_no to the highest stored DiveID ("D0000000" for an empty log). Throws DbError.
void UpdateSerialNo();

// The stored startdate text of the latest dive by time: the last row of main in the stored
// date order (storedDateOrder), the one stored last among equal times. Throws DbError when main
// has no row.
QString latestStartDate();

// The one-field update: puts the main row of `diveId` (blanks trimmed) into editing, assigns
// `field` and updates. Throws DbError when the dive has no row.
void updateDiveField(const QString &diveId, const QString &field, const QVariant &value);

// Convert the shared StartTime / FinishTime from device time to stored date text in place
// (deviceTimeText); on a text that is not a number they throw and the variable keeps its text.
void ConvertStartTime();
void ConvertFinishTime();

} // namespace marlune
