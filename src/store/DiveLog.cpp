#include "store/DiveLog.h"

#include "common/AppState.h"
#include "common/StoredDate.h"
#include "platform/Helpers.h"

#include <cmath>
#include <stdexcept>


namespace marlune {

QString nextDiveId(const QVariant &serialNo)
{
    const QString working = serialNo.isNull() ? QStringLiteral("1") : right(serialNo.toString(), 7);
    // The whole part of the value plus one, in a double: seven characters such as "9.9e300" hold
    // more than 64 bits, whose wrap would issue a negative identifier. Beyond a double (9e99999)
    // there is no sum: an overflow, for the caller's error handling.
    const double whole = std::trunc(val(working));
    const QString sum = std::fabs(whole) < 9.2e18 ? QString::number(qint64(whole) + 1)
                                                : wholeNumberText(whole + 1);
    if (sum.isEmpty())
        throw std::overflow_error("Overflow");
    if (sum.size() <= 7)
        return QLatin1Char('D') + sum.rightJustified(7, QLatin1Char('0'));
    return sum;
}

QString issueNextDiveId(Database &db)
{
    AppState &s = app();
    Recordset counter;
    s.SqlText = QStringLiteral("SELECT * FROM SERIALNO");
    counter.open(db, s.SqlText);
    counter.moveFirst();
    const QString id = nextDiveId(counter.value(QStringLiteral("serial_no")));

    s.SqlText = QStringLiteral("SELECT * FROM serialno ");
    counter.open(db, s.SqlText);
    counter.moveFirst();
    counter.edit();
    counter.setValue(QStringLiteral("serial_no"), id);
    counter.update();
    return id;
}

QString NewDiveRecord(const QString &version)
{
    AppState &s = app();
    Database &db = s.db();
    const QString id = issueNextDiveId(db);

    // A set opened only to add a row needs none of the stored rows.
    s.SqlText = QStringLiteral("SELECT * FROM MAIN WHERE 1 = 0");
    Recordset dive;
    dive.open(db, s.SqlText);
    dive.addNew();
    dive.setValue(QStringLiteral("diveid"), id);
    dive.setValue(QStringLiteral("Version"), version);
    dive.update();
    s.CurrentDiveID = id;
    return id;
}

void UpdateSerialNo()
{
    AppState &s = app();
    Database &db = s.db();
    // Only the last row of the identifier order is used: read that one alone, the order
    // reversed. Rows with equal identifiers come in the order they were stored, so among them
    // the last one stored is the last.
    s.SqlText = QStringLiteral("SELECT DiveID FROM main order by DiveID DESC, rowid DESC LIMIT 1");
    Recordset rs;
    rs.open(db, s.SqlText);
    QString value = QStringLiteral("D0000000");
    if (rs.recordCount() > 0) {
        rs.moveFirst();
        value = rs.text(QStringLiteral("diveid"));
    }
    s.SqlText = QStringLiteral("SELECT * FROM serialno ");
    rs.open(db, s.SqlText);
    rs.moveFirst();
    rs.edit();
    rs.setValue(QStringLiteral("serial_no"), value);
    rs.update();
}

QString latestStartDate()
{
    AppState &s = app();
    // The last row of the date order, read alone as in UpdateSerialNo.
    s.SqlText = QStringLiteral("SELECT startdate FROM MAIN  order by ")
                + storedDateOrder(QStringLiteral("Startdate"))
                + QStringLiteral(" DESC, rowid DESC LIMIT 1");
    Recordset dives;
    dives.open(s.db(), s.SqlText);
    dives.moveFirst();
    return dives.text(QStringLiteral("startdate"));
}

void updateDiveField(const QString &diveId, const QString &field, const QVariant &value)
{
    AppState &s = app();
    s.SqlText = QStringLiteral("SELECT * FROM MAIN  where DiveID = ? ");
    Recordset dive;
    dive.open(s.db(), s.SqlText, {diveId.trimmed()});
    dive.moveFirst();
    dive.edit();
    dive.setValue(field, value);
    dive.update();
}

void ConvertStartTime()
{
    app().StartTime = deviceTimeText(app().StartTime);
}

void ConvertFinishTime()
{
    app().FinishTime = deviceTimeText(app().FinishTime);
}

} // namespace marlune
