#include "divelog/DiveListTable.h"

#include "common/AppState.h"
#include "common/StoredDate.h"
#include "platform/Database.h"
#include "platform/Helpers.h"
#include "store/SafeWrite.h"

#include <QFile>
#include <QHash>
#include <cmath>

namespace marlune {

QString sortClause(int mode)
{
    switch (mode) {
    case SortByLocation:
        return QStringLiteral(" ORDER BY location asc ");
    case SortByMaxDepth:
        return QStringLiteral(" ORDER BY CAST(maxdepth AS REAL) asc, maxdepth asc ");
    case SortByStartDate:
        return QStringLiteral(" ORDER BY ") + storedDateOrder(QStringLiteral("startdate"))
               + QStringLiteral(" asc ");
    case SortBySite:
        return QStringLiteral(" ORDER BY site asc ");
    default:
        return QStringLiteral(" ORDER BY diveid ");
    }
}

QString sortLetterOf(int mode)
{
    switch (mode) {
    case SortByLocation:
        return QStringLiteral("l");
    case SortByMaxDepth:
        return QStringLiteral("m");
    case SortByStartDate:
        return QStringLiteral("d");
    case SortBySite:
        return QStringLiteral("s");
    default:
        return QString();
    }
}

int sortModeForLetter(const QString &sortLetter)
{
    static const int order[] = {SortBySite, SortByMaxDepth, SortByLocation, SortByStartDate};
    for (int mode : order)
        if (sortLetter.contains(sortLetterOf(mode)))
            return mode;
    return SortById;
}

QString readSortLetter(const QString &path)
{
    // Read at every start: only a small regular file (a link to one counts), never waiting on
    // what else may stand under the name (a FIFO would stop the program there).
    QByteArray bytes;
    if (readSmallFile(path, 64 * 1024, &bytes, true) != SmallFileRead::Read)
        return QString();
    const qsizetype end = bytes.indexOf('\n');
    QByteArray line = end < 0 ? bytes : bytes.left(end + 1);
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromLatin1(line);
}

bool writeSortLetter(const QString &path, const QString &letter)
{
    return writeFileSafely(path, letter.toLatin1() + "\r\n");
}

QString headingOf(const QString &fieldName)
{
    static const QHash<QString, QString> replaced{
        {QStringLiteral("Suit"), QStringLiteral("S\\N")},
        {QStringLiteral("coments"), QStringLiteral("Comments")},
        {QStringLiteral("Username"), QStringLiteral("User Name")},
        {QStringLiteral("datmos"), QStringLiteral("Atmospheric")},
        {QStringLiteral("sitenote"), QStringLiteral("Site Notes")},
        {QStringLiteral("Divenote"), QStringLiteral("Dive Notes")},
        {QStringLiteral("otu"), QStringLiteral("OTU")},
        {QStringLiteral("Dstack"), QStringLiteral("Stack Use")},
        {QStringLiteral("Dusage"), QStringLiteral("Usage hours")},
        {QStringLiteral("Location"), QStringLiteral("Dive Name")},
    };
    return replaced.value(fieldName, fieldName);
}

namespace {

// A number shown with the format "0": whole units, halves away from zero. A figure as stored is
// rounded on its own digits, so one of any length shows as written; a figure that is computed
// (or written with an exponent) shows every digit of its double. Never through a 64-bit integer,
// whose wrap would show a large figure as a negative one. A figure beyond a double has no digits
// and stays as stored.
QString computedWhole(double value, const QString &text)
{
    const QString whole = wholeNumberText(std::round(value));
    return whole.isEmpty() ? text : whole;
}

QString wholeNumber(const QString &text)
{
    if (const std::optional<QString> digits = roundedDecimalText(text))
        return *digits;
    return computedWhole(val(text), text);
}

} // namespace

QString diveCellText(int position, const QVariant &value, const QString &displayUnits)
{
    if (value.isNull())
        return QString();
    const QString text = value.toString();
    switch (position) {
    case 9: // maxdepth, metres
        if (!isNumeric(text))
            return text;
        if (displayUnits == QLatin1String("Feet"))
            return computedWhole(val(text) * 3.28084, text) + QStringLiteral("ft");
        return wholeNumber(text) + QStringLiteral("m");
    case 8: { // duration, minutes ":" seconds
        const qsizetype colon = text.indexOf(QLatin1Char(':'));
        return (colon < 0 ? text : text.left(colon)) + QStringLiteral("mins");
    }
    case 16: // interval
        return text + QStringLiteral("secs");
    case 21: // datmos
        return text + QStringLiteral("mBar");
    case 22: // dusage, minutes
        if (isNumeric(text))
            return computedWhole(val(text) / 60.0, text) + QStringLiteral("mins");
        return text;
    default:
        return text;
    }
}

int columnWidthOf(int position)
{
    switch (position) {
    case 0: case 8: case 9: case 22:
        return 900;
    case 1: case 2: case 3: case 5: case 6: case 7: case 10:
        return 2000;
    case 4:
        return 2500;
    case 11: case 18: case 19: case 20:
        return 0;
    default:
        return 1100;
    }
}

QVector<int> arrangedFields(int fieldCount)
{
    QVector<int> fields;
    for (int i = 0; i < fieldCount; ++i)
        fields << i;
    // Each move takes the column now at the first position to the second.
    static const int moves[][2] = {{8, 1}, {9, 2}, {8, 3}, {7, 4}, {7, 5}, {22, 6}};
    for (const auto &m : moves) {
        if (m[0] >= fields.size() || m[1] >= fields.size())
            continue;
        const int f = fields.takeAt(m[0]);
        fields.insert(m[1], f);
    }
    return fields;
}

bool loadDiveList(Database &db, int mode, const QString &displayUnits, DiveListTable &table)
{
    AppState &s = app();
    s.SqlText = QStringLiteral("SELECT * FROM main ") + sortClause(mode);
    Recordset rs;
    rs.open(db, s.SqlText);
    if (rs.bof() && rs.eof())
        return false;

    const int fieldCount = rs.fieldCount();
    const QVector<int> order = arrangedFields(fieldCount);
    DiveListTable loaded;
    for (int field : order) {
        loaded.headings << headingOf(rs.fieldName(field));
        loaded.widths << columnWidthOf(field);
    }
    loaded.widths[DiveIdColumn] = 0;
    loaded.rows.reserve(rs.recordCount());
    rs.moveFirst();
    while (!rs.eof()) {
        QStringList cells;
        cells.reserve(fieldCount);
        for (int field : order)
            cells << diveCellText(field, rs.value(field), displayUnits);
        loaded.rows << cells;
        rs.moveNext();
    }
    table = std::move(loaded);
    return true;
}

QStringList summaryOf(const QStringList &cells)
{
    QStringList texts;
    for (int column : SummaryColumns)
        texts << cells.value(column);
    return texts;
}

} // namespace marlune
