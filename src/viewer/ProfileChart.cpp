/*
 * Builds the graph's data. buildChartArray fills one column for each ticked channel box from the
 * channels, for rows 1 to samplecount. chartWindow copies one tenth of that array for the zoomed
 * view. gasStripCaption places each gas name at a character column that follows its place in the
 * shown span.
 */
#include "viewer/ProfileChart.h"

#include "platform/Helpers.h"
#include "viewer/DataGrid.h"

namespace marlune {

namespace {

int nint(double x)
{
    // Rounds halves to even.
    return int(roundHalfEven(x));
}

// The eight thermistor columns and the first channel of the set that fills them.
constexpr int TpmFirstColumn = 25;

} // namespace

bool ChartArray::columnUsed(int col) const
{
    // An out-of-range column counts as unused.
    if (col < 0 || col >= ColumnCount)
        return false;
    for (double v : m_cols[col])
        if (!std::isnan(v))
            return true;
    return false;
}

ChartArray buildChartArray(const ProfileChannels &channels, int samplecount,
                           const ChartBoxes &boxes)
{
    // A negative sample count gives an array holding only row 0.
    const int n = std::max(0, samplecount);
    ChartArray chart(n);
    const auto &b = boxes.check;
    // The thermistor set that fills columns 25 to 32: the last ticked in box order.
    int tpm = -1;
    if (b[6])
        tpm = Tpm1;
    if (boxes.check15[0])
        tpm = TpmPhase0;
    if (boxes.check15[1])
        tpm = TpmPhase1;
    if (boxes.check15[2])
        tpm = TpmPhase2;

    const auto column = [&](int col, int channel) {
        chart.fillColumn(col, [&](int r) { return double(channels.at(channel, r)); });
    };
    if (b[1])
        column(1, DepthPlot);
    if (b[2])
        column(2, GasNumber);
    if (b[3])
        column(3, Ppo2);
    if (b[5])
        column(5, WaterTemp);
    // Box numbers and columns differ: box 12 fills column 7, and box 11 (below) fills column 4.
    if (b[12])
        column(7, FilterLevel);
    if (b[7]) {
        column(8, Battery1);
        column(9, Battery2);
    }
    if (b[8]) {
        column(10, HpDiluent);
        column(11, HpOxygen);
    }
    if (b[9]) {
        column(12, CellA);
        column(13, CellB);
        column(14, CellC);
    }
    if (b[10])
        column(15, Setpoint);
    if (b[11])
        column(4, CeilingPlot);
    // Box 13 decides how co2Shown gives the CO2 column's value.
    if (b[14])
        chart.fillColumn(16, [&](int r) { return co2Shown(channels, r, b[13]); });
    if (tpm >= 0)
        for (int k = 0; k < 8; ++k)
            column(TpmFirstColumn + k, tpm + k);
    return chart;
}

ChartArray chartWindow(const ChartArray &chart, int samplecount, int panpage)
{
    const double w = std::max(0, samplecount) / 10.0;
    // With 1000 samples and panpage 3: w = 100, s = 200 and 100 rows, so window row 1 is chart row
    // 201.
    const int s = nint(w * (panpage - 1));
    const int rows = nint(w);
    ChartArray window(rows);
    // Only columns 1 to 39 are copied; columns 0 and 40 stay empty.
    for (int c = 1; c <= 39; ++c)
        for (int i = 1; i <= rows; ++i)
            if (i + s <= samplecount)
                window.set(i, c, chart.at(i + s, c));
    return window;
}

QString gasStripCaption(const ProfileChannels &channels, const ViewerGases &gases,
                        int samplecount, int zoomfactor, int panpage, const QString &caption)
{
    const auto nameAt = [&](int j) {
        return j >= 1 && j <= samplecount ? gases.nameOf(channels.at(GasNumber, j)) : QString();
    };
    const bool zoomed = zoomfactor == 10;
    const double w = double(samplecount) / std::max(1, zoomfactor);
    // The strip's width in characters: 135 for the whole dive, 92 for a tenth.
    const int k = zoomed ? 92 : 135;
    const int shown = nint(w);
    QString text = caption;
    QString last;
    // A sample with the same gas number as the one before has the same name.
    bool lastInside = false;
    float lastNumber = 0;
    for (int i = 1; i <= shown; ++i) {
        const int j = zoomed ? nint(w * (panpage - 1) + i) : i;
        const bool inside = j >= 1 && j <= samplecount;
        const float number = inside ? channels.at(GasNumber, j) : 0.0f;
        // A sample whose gas number and in-range state match the one before is skipped without
        // looking up its name.
        if (i > 1 && inside == lastInside && number == lastNumber)
            continue;
        lastInside = inside;
        lastNumber = number;
        const QString name = nameAt(j);
        // The first sample replaces the caption with its gas name and a blank.
        if (i == 1) {
            last = name;
            text = last + QLatin1Char(' ');
            continue;
        }
        if (name == last)
            continue;
        last = name;
        // With w = 1000 and k = 135, a change at sample 500 lands at column 68; if the text is 6
        // characters long, 62 blanks go in first.
        int pad = nint(i / w * k) - int(text.size());
        pad = std::clamp(pad, 1, 90);
        text += QString(pad, QLatin1Char(' ')) + last;
    }
    return text;
}

QString gasStripDesignText()
{
    return QStringLiteral("1234567890").repeated(10);
}

} // namespace marlune
