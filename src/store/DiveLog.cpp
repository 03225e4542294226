#include "store/DiveLog.h"

#include "common/AppState.h"
#include "platform/Helpers.h"

#include <QDateTime>
#include <cmath>
#include <stdexcept>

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

QString deviceTimeText(const QString &seconds)
{
    if (!isNumeric(seconds))
        throw std::invalid_argument("Type mismatch");
    const double s = val(seconds);
    const double days = std::floor(s / 86400.0);
    // Beyond the calendar's range the conversion fails, as a date overflow does.
    if (!std::isfinite(s) || days < -657434 || days > 2958464)
        throw std::invalid_argument("Overflow");
    const double rest = s - 86400.0 * days;
    const int hours = int(rest / 3600.0);
    const double rest2 = rest - 3600.0 * hours;
    const int minutes = int(rest2 / 60.0);
    const int secs = int(rest2 - 60.0 * minutes);
    const QDateTime t(QDate(1991, 12, 31).addDays(qint64(days)), QTime(hours, minutes, secs));
    static const char *months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return QStringLiteral("%1/%2/%3 %4")
        .arg(QLatin1String(months[t.date().month() - 1]))
        .arg(t.date().day(), 2, 10, QLatin1Char('0'))
        .arg(t.date().year(), 4, 10, QLatin1Char('0'))
        .arg(t.time().toString(QStringLiteral("HH:mm:ss")));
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
