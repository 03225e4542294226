#include "store/DiveLog.h"

#include "common/AppState.h"
#include "common/StoredDate.h"
#include "platform/Helpers.h"


namespace marlune {

QString nextDiveId(const QVariant &serialNo)
{
    const QString working = serialNo.isNull() ? QStringLiteral("1") : right(serialNo.toString(), 7);
    const QString sum = QString::number(static_cast<long long>(val(working)) + 1);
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
    s.SqlText = QStringLiteral("SELECT * FROM main order by DiveID ");
    Recordset rs;
    rs.open(db, s.SqlText);
    QString value = QStringLiteral("D0000000");
    if (rs.recordCount() > 0) {
        rs.moveLast();
        value = rs.text(QStringLiteral("diveid"));
    }
    s.SqlText = QStringLiteral("SELECT * FROM serialno ");
    rs.open(db, s.SqlText);
    rs.moveFirst();
    rs.edit();
    rs.setValue(QStringLiteral("serial_no"), value);
    rs.update();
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
