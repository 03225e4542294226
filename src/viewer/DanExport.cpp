/*
 * Exports one dive as DAN DL7 text: danDiveFromLog gathers the main row and GAS rows, and danDl7
 * joins them with the profile channels. danDl7 checks the start and interval before writing
 * anything, then writes the headers, one profile line per sample, and the trailer. The helpers
 * above it format the dive number, gas codes, elapsed minutes and depths as those lines need them.
 */
#include "viewer/DanExport.h"

#include "common/StoredDate.h"
#include "platform/Database.h"
#include "platform/Helpers.h"
#include "viewer/ExportUnits.h"
#include "viewer/ViewerFormat.h"
#include "viewer/ViewerGases.h"

#include <algorithm>

namespace marlune {

namespace {

const QLatin1String kNull("\"\"");
const QLatin1String kEnd("\r\n");

// Fourteen digits with no separators, as the header and trailer lines take them.
QString stamp(const QDateTime &t)
{
    return t.toString(QStringLiteral("yyyyMMddHHmmss"));
}

QString twoDigits(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

// A temperature in whole degrees; one beyond the 32-bit whole numbers is no temperature and is
// written as unknown.
QString wholeText(std::optional<int> v)
{
    return v ? QString::number(*v) : QString(kNull);
}

} // namespace

QString danDiveNumber(const QString &diveId)
{
    // " D0000012 " trims to "D0000012"; i stops at 1 and end at 8, giving "0000012" and then "12".
    // Only the first run of digits counts: "D12X34" gives "12".
    const QString id = diveId.trimmed();
    qsizetype i = 0;
    while (i < id.size() && !id.at(i).isDigit())
        ++i;
    qsizetype end = i;
    while (end < id.size() && id.at(end) >= QLatin1Char('0') && id.at(end) <= QLatin1Char('9'))
        ++end;
    // A first digit outside ASCII 0 to 9 stops end at once, so the result is empty.
    if (end == i)
        return QString();
    QString digits = id.mid(i, end - i);
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    return digits;
}

QString danGasCode(int n2, int he)
{
    // Oxygen is what N2 and He leave: 79/0 gives 21 and so "1"; 64/0 gives "2.36"; 40/35 gives O2
    // 25 and so "6.250400".
    const int o2 = 100 - n2 - he;
    // Two digits cannot hold 100 % oxygen: "2.100" would read as nitrox 10.
    if (n2 < 0 || he < 0 || o2 < 0 || o2 > 99)
        return QString();
    if (he == 0)
        return o2 == 21 ? QStringLiteral("1") : QStringLiteral("2.") + twoDigits(o2);
    return QStringLiteral("6.") + twoDigits(o2) + QLatin1Char('0') + twoDigits(n2)
           + QLatin1Char('0');
}

QString danElapsedText(double minutes)
{
    // Fifteen significant digits: 70/60 prints "1.16666666666667", cut after the dot plus four
    // places to "1.1666"; a whole 2 gets ".0" appended.
    QString text = QString::number(minutes, 'g', 15);
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return text + QStringLiteral(".0");
    // Four decimals at every length: a longer dive's minutes keep the steps of its interval.
    return text.left(dot + 5);
}

QString danDepthText(double metres)
{
    // Trailing zeros and then a bare dot are removed: 12.190 gives "12.19" and 3.00 gives "3". A
    // small negative value that rounds to zero would read "-0" and is written as "0".
    QString text = QString::number(roundHalfEven(metres, 2), 'f', 2);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

std::vector<DanGas> readDanGases(Database &db, const QString &diveId)
{
    std::vector<DanGas> gases;
    Recordset rs;
    rs.open(db, QStringLiteral("SELECT * FROM GAS  where DiveID = ?"), {diveId});
    // At most DanGasRows rows are read; danDl7 looks a sample's gas number up as a position in
    // this list.
    while (!rs.eof() && int(gases.size()) < DanGasRows) {
        DanGas g;
        g.n2 = cInt16(rs.text(2));
        g.he = cInt16(rs.text(3));
        // A share out of range is read as air, as the viewer's gas list reads it.
        if (g.n2 && g.he && (*g.n2 > 100 || *g.he > 100 || *g.n2 < 0 || *g.he < 0)) {
            g.n2 = 79;
            g.he = 0;
        }
        gases.push_back(g);
        rs.moveNext();
    }
    return gases;
}

DanDive danDiveFromLog(Database &db, const QString &diveId)
{
    DanDive dive;
    dive.diveId = diveId;
    Recordset row;
    row.open(db, QStringLiteral("SELECT * FROM main WHERE DiveID = ?"), {diveId});
    // Without a main row the start stays invalid, so danDl7 refuses the dive; airTemperature is
    // never set here.
    if (!row.eof()) {
        dive.interval = row.text(QStringLiteral("Interval")).trimmed();
        dive.start = parseStoredDate(row.text(QStringLiteral("startdate")));
        dive.exit = parseStoredDate(row.text(QStringLiteral("finisheddate")));
        dive.maxDepth = row.value(QStringLiteral("MaxDepth"));
    }
    dive.gases = readDanGases(db, diveId);
    return dive;
}

DanFile danDl7(const DanDive &dive, const ProfileChannels &channels, bool channelsFeet,
               const QDateTime &exportTime)
{
    DanFile file;
    if (!dive.start.isValid()) {
        file.error = QString::fromLatin1(DanMsgBadStart);
        return file;
    }
    const std::optional<double> interval = cDbl(dive.interval);
    // Zero passes: every elapsed time is then 0.0 and no ascent is ever flagged fast.
    if (!interval || *interval < 0) {
        file.error = QString::fromLatin1(DanMsgBadInterval);
        return file;
    }
    QString number = danDiveNumber(dive.diveId);
    if (number.isEmpty())
        number = kNull;

    QString out;
    out += QStringLiteral("FSH|^~<>{}|QKMR01|ZXU|") + stamp(exportTime) + QLatin1Char('|') + kEnd;
    out += QStringLiteral("ZRH|^~<>{}|QK32RB|000000000000|MSWG|ThM|C|bar|L|") + kEnd;
    out += QStringLiteral("ZAR{}") + kEnd;
    out += QStringLiteral("ZDH|1|") + number + QStringLiteral("|I|Q")
           + QString::number(*interval, 'g', 15) + QStringLiteral("S|") + stamp(dive.start)
           + QLatin1Char('|')
           + (dive.airTemperature ? wholeText(cLng(*dive.airTemperature)) : QString(kNull))
           + QLatin1Char('|') + kEnd;
    out += QStringLiteral("ZDP{") + kEnd;

    // A 20-second interval gives 0.3333 minutes a record.
    const double minutesPerRecord = *interval / 60;
    double previousDepth = 0;
    std::optional<int> previousGas;
    std::optional<int> lowestTemp;
    // p walks the channel positions 4 to samplecount inclusive, and k numbers the lines from 0, so
    // the first line is at 0.0 and the next at 0.3333 for 20 seconds.
    for (int p = 4, k = 0; p <= channels.samplecount; ++p, ++k) {
        const SampleUnits u = sampleUnits(channels, p, channelsFeet);
        // The depth is rounded before the ascent test, so the test sees the depths as they are
        // printed.
        const double depth = roundHalfEven(u.depthMetres, 2);

        // The gas code stands on the first line and where the gas changes.
        std::optional<int> gas = ViewerGases::gasIndex(channels.at(GasNumber, p));
        // A gas number beyond the rows read, or 10 or more, counts as no gas and leaves the gas
        // field empty.
        if (gas && *gas >= std::min<int>(DanGasRows, int(dive.gases.size())))
            gas.reset();
        QString gasCode;
        // A change to an unknown gas, or to a row whose shares are not numbers, also writes an
        // empty code; previousGas follows every sample.
        if (k == 0 || gas != previousGas) {
            if (gas) {
                const DanGas &g = dive.gases[size_t(*gas)];
                if (g.n2 && g.he)
                    gasCode = danGasCode(*g.n2, *g.he);
            }
        }
        previousGas = gas;

        const double po2 = channels.at(Ppo2, p);
        // A pO2 below 0.0001 counts as none and leaves the field empty.
        const QString po2Text = po2 < 0.0001 ? QString() : fixedText(po2, 2);

        // Ascent faster than 10 m a minute.
        const bool fast = minutesPerRecord > 0 && (previousDepth - depth) / minutesPerRecord > 10.0;
        previousDepth = depth;

        // Samples without a whole temperature leave the lowest one unchanged; if none has one, the
        // trailer writes "".
        const std::optional<int> temp = cLng(u.tempC);
        if (temp)
            lowestTemp = lowestTemp ? std::min(*lowestTemp, *temp) : *temp;

        out += QLatin1Char('|') + danElapsedText(k * *interval / 60) + QLatin1Char('|')
               + danDepthText(depth) + QLatin1Char('|') + gasCode + QLatin1Char('|') + po2Text
               + QLatin1Char('|') + (fast ? QLatin1Char('T') : QLatin1Char('F'))
               + QStringLiteral("|F||") + wholeText(temp) + QLatin1Char('|') + kEnd;
    }
    out += QStringLiteral("ZDP}") + kEnd;

    const std::optional<double> maxDepth =
        dive.maxDepth.isNull() ? std::nullopt : cDbl(dive.maxDepth.toString());
    out += QStringLiteral("ZDT|1|") + number + QLatin1Char('|')
           + (maxDepth ? danDepthText(*maxDepth) : QString(kNull)) + QLatin1Char('|')
           + (dive.exit.isValid() ? stamp(dive.exit) : QString(kNull)) + QLatin1Char('|')
           + wholeText(lowestTemp) + QLatin1Char('|') + kEnd;
    file.bytes = out.toLatin1();
    return file;
}

} // namespace marlune
