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

QString deviceTimeText(const QString &seconds)
{
    if (!isNumeric(seconds))
        throw std::invalid_argument("Type mismatch");
    const double s = val(seconds);
    const double days = std::floor(s / 86400.0);
    // The calendar runs from Jan/01/0100 to Dec/31/9999; beyond it the conversion fails, as a
    // date overflow does. The limits are days counted from the device's day zero.
    static const QDate dayZero(1991, 12, 31);
    static const double firstDay = double(dayZero.daysTo(QDate(100, 1, 1)));
    static const double lastDay = double(dayZero.daysTo(QDate(9999, 12, 31)));
    if (!std::isfinite(s) || days < firstDay || days > lastDay)
        throw std::invalid_argument("Overflow");
    const double rest = s - 86400.0 * days;
    const int hours = int(rest / 3600.0);
    const double rest2 = rest - 3600.0 * hours;
    const int minutes = int(rest2 / 60.0);
    const int secs = int(rest2 - 60.0 * minutes);
    const QDateTime t(dayZero.addDays(qint64(days)), QTime(hours, minutes, secs));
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
