#pragma once
// The profile graph's data: the chart array built from the channels and the ticked channel
// boxes (one column a series, one row a sample, empty cells undrawn), the zoomed tenth of it,
// and the gas strip's caption that names each gas where it comes into use.

#include "viewer/ProfileChannels.h"
#include "viewer/ViewerGases.h"

#include <QString>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace marlune {

// Rows 0 to `lastRow`, columns 0 to 40; a cell holds a value or is empty (NaN). The cells are
// kept column by column, and a column that was never written takes no room.
class ChartArray {
public:
    static constexpr int ColumnCount = 41;
    static constexpr int DepthColumn = 1;   // drawn against the depth axis on the right

    ChartArray() : ChartArray(0) {}
    explicit ChartArray(int lastRow) : m_rows(std::max(0, lastRow) + 1) {}
    int rowCount() const { return m_rows; }   // row 0 included
    int lastRow() const { return m_rows - 1; }
    double at(int row, int col) const
    {
        if (row < 0 || row >= m_rows || col < 0 || col >= ColumnCount || m_cols[col].empty())
            return std::numeric_limits<double>::quiet_NaN();
        return m_cols[col][std::size_t(row)];
    }
    bool isEmpty(int row, int col) const { return std::isnan(at(row, col)); }
    void set(int row, int col, double value)
    {
        if (row < 0 || row >= m_rows || col < 0 || col >= ColumnCount)
            return;
        column(col)[std::size_t(row)] = value;
    }
    // A column's cells, rows 0 to lastRow; empty when the column was never written.
    const std::vector<double> &cells(int col) const { return m_cols[col]; }
    // Whether a column holds any value.
    bool columnUsed(int col) const;
    // Fills column `col` from `value(row)` for rows 1 to lastRow (row 0 stays empty).
    template <class F> void fillColumn(int col, F &&value)
    {
        std::vector<double> &c = column(col);
        for (int r = 1; r < m_rows; ++r)
            c[std::size_t(r)] = value(r);
    }

private:
    std::vector<double> &column(int col)
    {
        std::vector<double> &c = m_cols[col];
        if (c.empty())
            c.assign(std::size_t(m_rows), std::numeric_limits<double>::quiet_NaN());
        return c;
    }
    int m_rows;
    std::array<std::vector<double>, ColumnCount> m_cols;
};

// The tick states of the channel boxes: check[1] to check[14] for Check1 to Check14 and
// check15[0..2] for the three "TPM 0/1/2" boxes.
struct ChartBoxes {
    std::array<bool, 15> check{};
    std::array<bool, 3> check15{};
};

// The chart array of samples 1 to `samplecount`: the ticked channels in their columns, every
// other cell, row 0 and column 0 empty. Where several boxes fill columns 25 to 32, the last
// ticked of TPM, TPM 0, TPM 1, TPM 2 wins.
ChartArray buildChartArray(const ProfileChannels &channels, int samplecount,
                           const ChartBoxes &boxes);

// The zoomed view: the tenth `panpage` (1 to 10) of the chart array, rows 1 to nint(n / 10)
// taken from row s + 1 on, s = nint(n / 10 x (panpage - 1)); rows past `samplecount` are empty.
ChartArray chartWindow(const ChartArray &chart, int samplecount, int panpage);

// The gas strip's caption: the first shown sample's gas name and a blank, then each change of
// gas at the character column proportional to its place in the shown span (135 characters for
// the whole dive, 92 for a zoomed tenth), at least one blank after the previous name and never
// more than 90 blanks at once. Every sample is named. With nothing to show, `caption` stays.
QString gasStripCaption(const ProfileChannels &channels, const ViewerGases &gases,
                        int samplecount, int zoomfactor, int panpage, const QString &caption);

// The design text of the strip before the first plot: "1234567890" to 100 characters.
QString gasStripDesignText();

} // namespace marlune
