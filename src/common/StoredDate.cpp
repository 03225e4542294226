#include "common/StoredDate.h"

#include "platform/Database.h"
#include "platform/Helpers.h"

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
    // Read by hand rather than by a regular expression: the dashboard and the dive list compute
    // this key for every stored dive. The text is "mmm/d/yyyy" or "mmm/dd/yyyy" (three letters
    // and ASCII digits), then, when it follows, blanks and "h:mm:ss" or "hh:mm:ss"; anything
    // after those is ignored.
    const QString trimmed = text.trimmed();
    const QStringView t(trimmed);
    const qsizetype n = t.size();
    const auto digit = [&](qsizetype i) { return i < n && t[i] >= u'0' && t[i] <= u'9'; };
    const auto letter = [&](qsizetype i) {
        return i < n && ((t[i] >= u'a' && t[i] <= u'z') || (t[i] >= u'A' && t[i] <= u'Z'));
    };
    const auto at = [&](qsizetype i, char16_t c) { return i < n && t[i] == c; };
    // One or two digits ending before `end`: their value, and the position of `end` in `p`.
    const auto shortNumber = [&](qsizetype &p, char16_t end) {
        int value = -1;
        if (digit(p) && at(p + 1, end)) {
            value = t[p].unicode() - u'0';
            p += 1;
        } else if (digit(p) && digit(p + 1) && at(p + 2, end)) {
            value = (t[p].unicode() - u'0') * 10 + (t[p + 1].unicode() - u'0');
            p += 2;
        }
        return value;
    };

    int month = 0;
    int day = -1;
    qsizetype p = 4;
    if (letter(0) && letter(1) && letter(2) && at(3, u'/'))
        month = monthNumber(t.first(3));
    if (month != 0)
        day = shortNumber(p, u'/');
    if (day < 0 || !(digit(p + 1) && digit(p + 2) && digit(p + 3) && digit(p + 4)))
        return QLatin1Char('~') + trimmed;
    const qsizetype year = p + 1;

    int hour = 0, minute = 0, second = 0;
    qsizetype q = year + 4;
    const qsizetype blanks = q;
    while (q < n && (t[q] == u' ' || (t[q] >= u'\t' && t[q] <= u'\r')))
        ++q;
    if (q > blanks) {
        const int h = shortNumber(q, u':');
        if (h >= 0 && digit(q + 1) && digit(q + 2) && at(q + 3, u':') && digit(q + 4)
            && digit(q + 5)) {
            hour = h;
            minute = (t[q + 1].unicode() - u'0') * 10 + (t[q + 2].unicode() - u'0');
            second = (t[q + 4].unicode() - u'0') * 10 + (t[q + 5].unicode() - u'0');
        }
    }

    // "yyyy-mm-dd hh:mm:ss"
    char key[19];
    for (int i = 0; i < 4; ++i)
        key[i] = char(t[year + i].unicode());
    const auto two = [&key](int position, int value) {
        key[position] = char('0' + value / 10);
        key[position + 1] = char('0' + value % 10);
    };
    key[4] = '-';
    two(5, month);
    key[7] = '-';
    two(8, day);
    key[10] = ' ';
    two(11, hour);
    key[13] = ':';
    two(14, minute);
    key[16] = ':';
    two(17, second);
    return QString::fromLatin1(key, sizeof key);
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
