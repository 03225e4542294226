#include "common/StoredDate.h"

#include "platform/Database.h"
#include "platform/Helpers.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <stdexcept>

namespace marlune {

namespace {

const char *const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

} // namespace

QLatin1String monthAbbreviation(int month)
{
    if (month < 1 || month > 12)
        return QLatin1String();
    return QLatin1String(kMonths[month - 1]);
}

int monthNumber(QStringView abbreviation)
{
    for (int i = 0; i < 12; ++i)
        if (abbreviation.compare(QLatin1String(kMonths[i]), Qt::CaseInsensitive) == 0)
            return i + 1;
    return 0;
}

QString storedDateText(const QDateTime &dateTime)
{
    const QDate date = dateTime.date();
    return QStringLiteral("%1/%2/%3 %4")
        .arg(monthAbbreviation(date.month()))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(dateTime.time().toString(QStringLiteral("HH:mm:ss")));
}

QDateTime parseStoredDate(const QString &text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return {};
    const QStringList d = parts.at(0).split(QLatin1Char('/'));
    if (d.size() != 3)
        return {};
    const int month = monthNumber(d.at(0));
    if (month == 0)
        return {};
    const QDate date(d.at(2).toInt(), month, d.at(1).toInt());
    if (!date.isValid())
        return {};
    QTime time(0, 0, 0);
    if (parts.size() > 1) {
        // An unreadable time leaves the date at midnight.
        const QTime read = QTime::fromString(parts.at(1), QStringLiteral("H:mm:ss"));
        if (read.isValid())
            time = read;
    }
    return QDateTime(date, time);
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
    return storedDateText(QDateTime(dayZero.addDays(qint64(days)), QTime(hours, minutes, secs)));
}

QString durationText(double startSeconds, double finishSeconds)
{
    const double duration = finishSeconds - startSeconds;
    // The minutes are a 32-bit whole number; a duration beyond them is an overflow.
    const std::optional<int> minutes = cLng(std::floor(duration / 60.0));
    if (!minutes)
        throw std::overflow_error("Overflow");
    const double seconds = duration - 60.0 * *minutes;
    return QString::number(*minutes) + QLatin1Char(':') + QString::number(qint64(seconds));
}

QString storedDateSortKey(const QString &text)
{
    const QString trimmed = text.trimmed();
    static const QRegularExpression re(
        QStringLiteral("^([A-Za-z]{3})/(\\d{1,2})/(\\d{4})(?:\\s+(\\d{1,2}):(\\d{2}):(\\d{2}))?"));
    const auto m = re.match(trimmed);
    const int month = m.hasMatch() ? monthNumber(m.capturedView(1)) : 0;
    if (month == 0)
        return QLatin1Char('~') + trimmed;
    return QStringLiteral("%1-%2-%3 %4:%5:%6")
        .arg(m.captured(3))
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(m.captured(2).toInt(), 2, 10, QLatin1Char('0'))
        .arg(m.captured(4).toInt(), 2, 10, QLatin1Char('0'))
        .arg(m.captured(5).toInt(), 2, 10, QLatin1Char('0'))
        .arg(m.captured(6).toInt(), 2, 10, QLatin1Char('0'));
}

QString storedDateOrder(const QString &field)
{
    return QStringLiteral("marlune_datekey(%1)").arg(field);
}

void addStoredDateOrder(Database &db)
{
    db.addTextFunction("marlune_datekey", storedDateSortKey);
}

} // namespace marlune
