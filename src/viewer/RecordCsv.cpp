/*
 * Builds the dive record CSV from the viewer's channels. recordFields turns one sample position
 * into its 41 fields, and recordCsvLine drops field 6 and the unused unit member of each pair,
 * then joins the rest with commas. recordCsv writes the header and then one such line per
 * position. The header names and the kept fields both come to 35, so the columns stay aligned only
 * while leftOut and recordCsvHeader agree.
 */
#include "viewer/RecordCsv.h"

#include "platform/Database.h"
#include "viewer/ExportUnits.h"
#include "viewer/ViewerFormat.h"

namespace marlune {

namespace {

// The captions of the viewer's channel labels 0 to 14.
const char *const kLabelCaptions[15] = {"Time",   "Depth", "Gas",   "PPO2",  "Ceiling",
                                        "Temp",   "Stk Tm", "Bat2V", "Bat1V", "HPDil",
                                        "HPO2",   "PPO2a", "PPO2b", "PPO2c", "SetPoint"};

// Leading and trailing blanks (spaces only) removed.
QString trimBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text.at(start) == QLatin1Char(' '))
        ++start;
    while (end > start && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(start, end - start);
}

// Whether field `i` stays out of a line in the given units.
bool leftOut(int i, bool feet)
{
    // Field 6 is dropped in both unit systems. In feet the metric members 2, 7, 9, 13 and 15 are
    // dropped, and in metres their imperial partners 3, 8, 10, 14 and 16, so 35 of the 41 fields
    // remain.
    if (i == 6)
        return true;
    static const int metric[] = {2, 7, 9, 13, 15};
    for (int m : metric) {
        if (i == (feet ? m : m + 1))
            return true;
    }
    return false;
}

} // namespace

QString recordCsvHeader()
{
    QString line = QStringLiteral("Dive ID,");
    for (int i = 0; i < 15; ++i) {
        // Label 4 (Ceiling) is skipped here and added after the set point, where its field 21 sits
        // in a line; label 0 becomes Record ID.
        if (i == 4)
            continue;
        line += (i == 0 ? QStringLiteral("Record ID") : QString::fromLatin1(kLabelCaptions[i]))
                + QLatin1Char(',');
    }
    line += QStringLiteral("Ceiling");
    for (int i = 1; i <= 11; ++i)
        line += QStringLiteral(",Alarm%1").arg(i);
    for (int i = 1; i <= 8; ++i)
        line += QStringLiteral(",T-stick%1").arg(i);
    return line;
}

QStringList recordFields(const ProfileChannels &channels, bool channelsFeet,
                         const QString &diveId, int position, bool feet)
{
    const SampleUnits u = sampleUnits(channels, position, channelsFeet);
    const auto plain = [&](int channel) { return singleText(channels.at(channel, position)); };
    const auto two = [&](int channel) { return fixedText(channels.at(channel, position), 2); };

    QStringList f;
    f.reserve(RecordFieldCount);
    f << diveId << QString::number(position);
    f << singleText(u.depthMetres) << singleText(u.depthFeet);
    f << plain(GasNumber) << two(Ppo2) << QString();
    f << singleText(u.tempC) << singleText(u.tempF);
    f << QString() << QString();   // stack time: no channel holds it
    f << plain(Battery2) << plain(Battery1);
    f << singleText(u.hpDiluentBar) << singleText(u.hpDiluentPsi);
    f << singleText(u.hpOxygenBar) << singleText(u.hpOxygenPsi);
    f << two(CellA) << two(CellB) << two(CellC) << two(Setpoint);
    f << singleText(feet ? u.ceilingFeet : u.ceilingMetres);

    QStringList alarms = channels.alarmText(position).split(QStringLiteral("\r\n"));
    // For "A\r\nB\r\n" the split gives A, B and an empty last item, which is removed. An empty
    // text gives one empty item, so no alarms remain. Only the first 11 alarms are kept, and
    // missing ones stay empty.
    alarms.removeLast();   // the text ends with a line end (or is empty)
    for (int i = 0; i < 11; ++i)
        f << (i < alarms.size() ? alarms.at(i) : QString());
    for (int i = 0; i < 8; ++i)
        f << plain(Tpm1 + i);
    return f;
}

QString recordCsvLine(const QStringList &fields, bool feet)
{
    QString line;
    for (int i = 0; i < fields.size(); ++i) {
        if (leftOut(i, feet))
            continue;
        // The line ends with a comma once a field is in, so this only strips spaces at the start
        // of the first kept field.
        line = trimBlanks(line);
        line += fields.at(i) + QLatin1Char(',');
    }
    return line;
}

QByteArray recordCsv(const ProfileChannels &channels, bool channelsFeet, const QString &diveId,
                     bool feet)
{
    QByteArray out = recordCsvHeader().toLatin1() + "\r\n";
    // Positions below 4 hold no real samples; when samplecount is below 4 the file is the header
    // alone.
    for (int p = 4; p <= channels.samplecount; ++p) {
        out += recordCsvLine(recordFields(channels, channelsFeet, diveId, p, feet), feet).toLatin1();
        out += "\r\n";
    }
    return out;
}

QString displayTableUnits(Database &db)
{
    Recordset display;
    display.open(db, QStringLiteral("SELECT * FROM Display "));
    return display.eof() ? QString() : display.text(QStringLiteral("display"));
}

} // namespace marlune
