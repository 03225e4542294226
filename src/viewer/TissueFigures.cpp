/*
 * Stores the tissue grid's cell texts sparsely under the key row * 12 + col. It derives the two
 * tissue figures from the eight values a row holds in columns 1 to 8, read through tissueValues
 * and passed to tissuemean and tissuestress.
 */
#include "viewer/TissueFigures.h"

#include "platform/Helpers.h"

#include <algorithm>

namespace marlune {

QString TissueGrid::text(int row, int col) const
{
    // Cells outside the 8000 by 12 grid read as empty and writes to them are ignored; an unset
    // cell also reads as an empty text.
    if (row < 0 || row >= RowCount || col < 0 || col >= ColumnCount)
        return QString();
    return m_cells.value(row * ColumnCount + col);
}

void TissueGrid::setText(int row, int col, const QString &text)
{
    if (row < 0 || row >= RowCount || col < 0 || col >= ColumnCount)
        return;
    m_cells.insert(row * ColumnCount + col, text);
}

TissueValues TissueGrid::values(int row) const
{
    return tissueValues([this, row](int col) { return text(row, col); });
}

TissueValues tissueValues(const std::function<QString(int col)> &cell)
{
    TissueValues t{};
    for (int n = 1; n <= 8; ++n) {
        const QString text = cell(n);
        t[n - 1] = isNumeric(text) ? val(text) : 0.0;
    }
    return t;
}

double tissuemean(const TissueValues &t)
{
    double sum = 0;
    for (double v : t)
        sum += v;
    return sum / 8;
}

double tissuestress(const TissueValues &t)
{
    const auto T = [&t](int n) { return t[n - 1]; };
    const auto P = [&T](int n) { return T(n) + T(n + 1); };
    int lead = 0;
    double most = 0;
    for (int n = 1; n <= 7; ++n) {
        // The strict comparison keeps the first of equal sums, and lead stays 0 when no pair sum
        // is above 0.
        if (P(n) > most) {
            most = P(n);
            lead = n;
        }
    }
    switch (lead) {
    case 7:
        if (T(7) - 5 < T(8)) {
            // With P(7) = 21 and P(4) = 19, r = 0.05 and the figure is (0.085 - 0.05) * 800 = 28,
            // then kept within 0 to 50.
            const double r = (P(7) - P(4)) / (P(7) + P(4));
            return std::clamp((0.085 - r) * 800, 0.0, 50.0);
        }
        return 45;
    case 6: return T(7) < T(6) ? 55 : 50;
    case 5: return T(6) <= T(5) ? 65 : 60;
    case 4: return T(5) > T(4) ? 70 : 75;
    case 3: return T(4) > T(3) ? 80 : 85;
    case 2: return T(3) > T(2) ? 90 : 95;
    case 0: return T(2) > T(1) ? 97 : 99;
    default: return -1;   // pair 1
    }
}

QString tissueFigureText(double figure)
{
    return QString::number(figure, 'g', 15);
}

} // namespace marlune
