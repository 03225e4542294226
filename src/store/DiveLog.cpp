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
    s.SqlText = QStringLiteral("SELECT * FROM SERIALNO");
    s.DiveRecordset.open(db, s.SqlText);
    s.DiveRecordset.moveFirst();
    const QString id = nextDiveId(s.DiveRecordset.value(QStringLiteral("serial_no")));

    s.SqlText = QStringLiteral("SELECT * FROM serialno ");
    s.DiveRecordset.open(db, s.SqlText);
    s.DiveRecordset.moveFirst();
    s.DiveRecordset.edit();
    s.DiveRecordset.setValue(QStringLiteral("serial_no"), id);
    s.DiveRecordset.update();
    return id;
}

QString NewDiveRecord(const QString &version)
{
    AppState &s = app();
    Database &db = s.db();
    const QString id = issueNextDiveId(db);

    // A set opened only to add a row needs none of the stored rows.
    s.SqlText = QStringLiteral("SELECT * FROM MAIN WHERE 1 = 0");
    s.DiveRecordset.open(db, s.SqlText);
    s.DiveRecordset.addNew();
    s.DiveRecordset.setValue(QStringLiteral("diveid"), id);
    s.DiveRecordset.setValue(QStringLiteral("Version"), version);
    s.DiveRecordset.update();
    s.CurrentDiveID = id;
    return id;
}

void UpdateSerialNo()
{
    AppState &s = app();
    Database &db = s.db();
    s.SqlText = QStringLiteral("SELECT * FROM main order by DiveID ");
    s.DiveRecordset.open(db, s.SqlText);
    QString value = QStringLiteral("D0000000");
    if (s.DiveRecordset.recordCount() > 0) {
        s.DiveRecordset.moveLast();
        value = s.DiveRecordset.text(QStringLiteral("diveid"));
    }
    s.SqlText = QStringLiteral("SELECT * FROM serialno ");
    s.DiveRecordset.open(db, s.SqlText);
    s.DiveRecordset.moveFirst();
    s.DiveRecordset.edit();
    s.DiveRecordset.setValue(QStringLiteral("serial_no"), value);
    s.DiveRecordset.update();
}

void updateDiveField(const QString &diveId, const QString &field, const QVariant &value)
{
    AppState &s = app();
    s.SqlText = QStringLiteral("SELECT * FROM MAIN  where DiveID = ? ");
    s.DiveRecordset.open(s.db(), s.SqlText, {diveId.trimmed()});
    s.DiveRecordset.moveFirst();
    s.DiveRecordset.edit();
    s.DiveRecordset.setValue(field, value);
    s.DiveRecordset.update();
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
