/*
 * Turns a dive's channel data into the texts of the viewer's data grid and gives the grid's shared
 * formatters. cellText is the entry point: row 0 yields the header from gridHeaderText; columns 0
 * to 4 and 12 to 15 are formatted in their own ways, and any other column is looked up through
 * plainChannel and shown with singleText. Time cells go through formatseconds. co2Shown scales the
 * CO2 channel by ambient pressure when asked.
 */
#include "viewer/DataGrid.h"

#include "platform/Helpers.h"
#include "viewer/ViewerFormat.h"

#include <cmath>

namespace marlune {

namespace {

// The channel shown unformatted in a column, or -1.
int plainChannel(int col)
{
    // Columns listed here map to one channel each; the two runs below add an offset instead, so
    // column 27 gives Tpm1 + 2 and column 22 gives ExtraO + 1.
    switch (col) {
    case 5: return WaterTemp;
    case 6: return AlarmCount;
    case 7: return FilterLevel;
    case 8: return Battery1;
    case 9: return Battery2;
    case 10: return HpDiluent;
    case 11: return HpOxygen;
    case 16: return Co2;
    case 17: return Co2Calc1;
    case 18: return Co2Calc2;
    case 19: return DepthMetres;
    case 20: return MarkFlag;
    case 33: return TpmPercentA;
    case 34: return TpmPercentB;
    case 35: return Spare59;
    case 36: return ExtraV;
    case 37: return ExtraT;
    case 38: return Spare62;
    case 39: return ExtraF;
    case 40: return Spare64;
    default: break;
    }
    if (col >= 21 && col <= 24)
        return ExtraO + (col - 21);
    if (col >= 25 && col <= 32)
        return Tpm1 + (col - 25);
    return -1;
}

} // namespace

QString gridHeaderText(int col)
{
    // The table has exactly GridColumnCount entries, so any in-range column indexes it; the empty
    // entries are the columns with no header text.
    static const char *const headers[GridColumnCount] = {
        "Time", "Depth", "Gas", "PO2", "Ceiling", "Temp", "#errors", "Filter%", "Bat1", "Bat2",
        "HPdil", "HPo2", "Cella", "Cellb", "Cellc", "Setpoint", "CO2", "", "", "",
        "", "", "", "", "", "TPM1", "TPM2", "TPM3", "TPM4", "TPM5",
        "TPM6", "TPM7", "TPM8", "TPM%a", "TPM%b", "", "v", "t", "o", "f",
        "", "", "", ""};
    return col >= 0 && col < GridColumnCount ? QString::fromLatin1(headers[col]) : QString();
}

int gridColumnWidthTwips(int col)
{
    return col == 0 ? 720 : 680;
}

QString cellText(const GridSource &source, int row, int col)
{
    if (row == 0)
        return gridHeaderText(col);
    const ProfileChannels &ch = source.channels;
    switch (col) {
    case 0:
        if (!isNumeric(source.intervalText))
            return QString();
        // The time is the row number times the interval, so row 7 at interval "10" gives "70" and
        // then "00:01:10"; the 'g' format with 15 digits keeps a fractional interval's product
        // intact before formatseconds rounds it.
        return formatseconds(QString::number(row * val(source.intervalText), 'g', 15));
    // The depth and ceiling plots are stored with the opposite sign, so they are negated for
    // display.
    case 1: return singleText(-ch.at(DepthPlot, row));
    case 2: return source.gases.nameOf(ch.at(GasNumber, row));
    case 3: return fixedText(ch.at(Ppo2, row), 2);
    case 4: return singleText(-ch.at(CeilingPlot, row));
    case 12: return fixedText(ch.at(CellA, row), 2);
    case 13: return fixedText(ch.at(CellB, row), 2);
    case 14: return fixedText(ch.at(CellC, row), 2);
    case 15: return fixedText(ch.at(Setpoint, row), 2);
    default: break;
    }
    const int channel = plainChannel(col);
    // Columns with no channel, and out-of-range columns, give an empty cell.
    return channel < 0 ? QString() : singleText(ch.at(channel, row));
}

QString formatseconds(const QString &secondsText)
{
    if (!isNumeric(secondsText))
        return QString();
    const double whole = roundHalfEven(val(secondsText));
    // The 1e15 bound keeps the cast to long long in range; NaN and infinities give an empty text.
    if (!std::isfinite(whole) || std::fabs(whole) > 1e15)
        return QString();
    const long long s = static_cast<long long>(whole);
    const long long m = s / 60;   // whole minutes, the fraction cut off
    const long long sec = s - m * 60;
    long long h = 0;
    long long min = m;
    // Hours are split off only from 60 minutes up. For 3725 s: m = 62 and sec = 5, then h = 1 and
    // min = 2, which gives "01:02:05".
    if (m > 59) {
        h = m / 60;
        min = m - h * 60;
    }
    const auto part = [](long long v) {
        // Only single-digit values get a leading zero, so 100 hours shows as "100".
        return (v < 10 ? QStringLiteral("0") : QString()) + QString::number(v);
    };
    return part(h) + QLatin1Char(':') + part(min) + QLatin1Char(':') + part(sec);
}

double co2Shown(const ProfileChannels &channels, int position, bool pamb)
{
    const double co2 = channels.at(Co2, position);
    if (!pamb)
        return co2;
    // At 20 m the factor is 20 × 0.1 + 1.01 = 3.01, so a reading of 1.0 is shown as 3.01.
    return co2 * (channels.at(DepthMetres, position) * 0.1 + 1.01);
}

} // namespace marlune
