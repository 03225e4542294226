#pragma once
// The dates of the dive log: the stored date text "mmm/dd/yyyy hh:mm:ss" with English month
// abbreviations, the instrument's device time (seconds since 12/31/1991 00:00:00) and the
// duration text of a dive. Every reader and writer of these texts goes through here.

#include <QDateTime>
#include <QLatin1String>
#include <QString>

namespace marlune {

class Database;

// The month abbreviation of month 1 to 12 ("Jan" to "Dec"); empty for any other number.
QLatin1String monthAbbreviation(int month);

// The month (1 to 12) of an abbreviation, compared without regard to case; 0 when it is none.
int monthNumber(QStringView abbreviation);

// A date and time as the stored text "mmm/dd/yyyy hh:mm:ss" (day and time padded to two
// digits, the year to four).
QString storedDateText(const QDateTime &dateTime);

// The stored text read back: blanks around it are ignored, the month abbreviation may be in
// any case, a missing or unreadable time is midnight. Invalid when the text is not a date.
QDateTime parseStoredDate(const QString &text);

// Device time (decimal seconds since 12/31/1991 00:00:00) as stored date text.
// Throws std::invalid_argument when the text is not a number or the date falls outside the
// calendar.
QString deviceTimeText(const QString &seconds);

// The duration of a dive from its start to its finish in seconds: whole minutes (rounded
// down), ":" and the seconds left, neither padded (2707 s: "45:7"; -30 s: "-1:30").
// Throws std::overflow_error when the minutes lie beyond the 32-bit whole numbers.
QString durationText(double startSeconds, double finishSeconds);

// The sort key of a stored date text: "yyyy-mm-dd hh:mm:ss", so that dates order by time and
// not by month name; a text that is not a date gets "~" before it and sorts after every date.
QString storedDateSortKey(const QString &text);

// The sort key of a stored date field for ORDER BY: "ORDER BY " + storedDateOrder("startdate")
// orders by time. Only the program's fixed field names go in; the connection must have had
// addStoredDateOrder.
QString storedDateOrder(const QString &field);

// Adds the SQL function storedDateOrder uses to a connection (AppState does so for the dive
// log it opens).
void addStoredDateOrder(Database &db);

} // namespace marlune
