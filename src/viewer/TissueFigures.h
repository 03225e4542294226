#pragma once
// The two tissue figures of the current point, from the eight tissue values of its row in the
// tissue grid: their mean, and a stress figure that says which pair of neighbouring tissues
// carries the highest load and how the load falls off towards the slower ones.

#include <QHash>
#include <QString>

#include <array>
#include <functional>

namespace marlune {

using TissueValues = std::array<double, 8>;   // T1 to T8

// The tissue grid: 8000 rows and 12 columns of cell texts, the values of row r in columns 1 to 8.
class TissueGrid {
public:
    static constexpr int RowCount = 8000;
    static constexpr int ColumnCount = 12;

    QString text(int row, int col) const;
    void setText(int row, int col, const QString &text);
    // The eight values of a row: a cell that is not numeric counts as 0, and a row past the grid
    // reads as zeros.
    TissueValues values(int row) const;

private:
    QHash<int, QString> m_cells;
};

// The eight values from the texts of columns 1 to 8 of a row (`cell` gives a column's text): a
// text that is not numeric counts as 0.
TissueValues tissueValues(const std::function<QString(int col)> &cell);

// Figure 1: the mean of the eight values.
double tissuemean(const TissueValues &t);

// Figure 2: from the first pair of neighbours with the largest sum above 0.
double tissuestress(const TissueValues &t);

// A figure as shown: up to 15 significant digits, no trailing zeros (99, 4.5).
QString tissueFigureText(double figure);

} // namespace marlune
