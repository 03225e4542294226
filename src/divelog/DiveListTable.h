#pragma once
// The dive list without its window: the sort letters and dsort.txt, the headings, the cell
// formats by field position, the column widths and order, the load of main into rows of cell
// texts, and the summary boxes' values.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <array>

namespace marlune {

class Database;

// The list's orders. Any other mode orders by identifier.
enum DiveSortMode : int {
    SortById = 0,
    SortByLocation = 1,   // "l"
    SortByMaxDepth = 2,   // "m"
    SortByStartDate = 3,  // "d"
    SortBySite = 4,       // "s"
};

// The ORDER BY clause of a mode, appended to "SELECT * FROM main ". The depth is ordered as a
// number (a stored "9.5" before "12"); the start date by time, not by month name.
QString sortClause(int mode);

// The sort letter of a mode ("l", "m", "d", "s"; empty for the identifier order).
QString sortLetterOf(int mode);

// The mode the window loads with: the remembered letter text is searched for "s", then "m",
// then "l", then "d"; the first found decides. None of them: the identifier order.
int sortModeForLetter(const QString &sortLetter);

// dsort.txt: its first line (empty when the file is missing or unreadable), and the letter
// written back as one line ended by CR LF through the safe writer (a link of that name is
// replaced, never written through). Writing returns whether the file was written.
QString readSortLetter(const QString &path);
bool writeSortLetter(const QString &path, const QString &letter);

// The heading of a stored field name: a few names are replaced (compared exactly), the others
// are shown as they are.
QString headingOf(const QString &fieldName);

// A value as the list shows it in the column of field `position`. Null gives an empty cell.
// `displayUnits` "Feet" shows depths in whole feet, anything else in whole metres.
QString diveCellText(int position, const QVariant &value, const QString &displayUnits);

// The width (twips) of the column of field `position` when it is created; 0 hides it.
int columnWidthOf(int position);

// The field position shown in each grid column after the columns are rearranged: 0 DiveID,
// 1 duration, 2 maxdepth, 3 startdate, 4 Location, 5 weather, 6 dusage, 7 site, 8 department,
// 9 Username, 10 finisheddate, then fields 10 to 21, then 23 and later.
QVector<int> arrangedFields(int fieldCount);

// Grid columns the other parts of the list address.
inline constexpr int DiveIdColumn = 0;
inline constexpr int LocationColumn = 4;

// The list as loaded: headings and widths by grid column, one row of cell texts per dive.
struct DiveListTable {
    QStringList headings;
    QVector<int> widths;                 // twips; column 0 is hidden after the load
    QVector<QStringList> rows;           // cell texts by grid column
    int columnCount() const { return int(headings.size()); }
    int rowCount() const { return int(rows.size()); }
    QString diveId(int row) const { return rows.at(row).value(DiveIdColumn); }
    QString location(int row) const { return rows.at(row).value(LocationColumn); }
};

// Reads every row of main in the order of `mode` with one statement (kept in the shared SqlText)
// and fills `table`. Returns false, leaving `table` as it was, when main has
// no rows. A log that cannot be read throws DbError.
bool loadDiveList(Database &db, int mode, const QString &displayUnits, DiveListTable &table);

// The summary boxes, in this order, and the grid column each one shows.
inline constexpr std::array<const char *, 9> SummaryBoxes{
    "txtdiveid",   "txtduration",  "txtmaxdepth", "txttimedown",   "txtlocation",
    "txtstackhour", "txtinterval", "txtotu",      "txtatmospheric"};
inline constexpr std::array<int, 9> SummaryColumns{0, 1, 2, 3, 4, 6, 17, 18, 22};

// The summary boxes' texts for one row of cell texts (a column the row lacks gives "").
QStringList summaryOf(const QStringList &cells);

} // namespace marlune
