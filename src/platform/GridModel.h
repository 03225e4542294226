#pragma once
// The cells of a flex grid as a table model: rows and columns (fixed ones included, row 0 and
// column 0 first), each cell's text and its back and fore colour, and each column's alignment.
// A small grid holds the texts it is given; a big one takes a cell provider that computes a
// cell when the view asks. Either way the model keeps one entry per row and stores cells only
// for rows that were written to, never one item per cell of the grid.

#include <QAbstractTableModel>
#include <QColor>
#include <QString>

#include <memory>
#include <vector>

namespace marlune {

// Computes the cells of a grid too big to hold them (the viewer's samples, the dive list).
// Rows and columns are the grid's own numbers, fixed ones included.
class GridCellProvider {
public:
    virtual ~GridCellProvider() = default;
    virtual QString cellText(int row, int col) const = 0;
    // An invalid colour leaves the cell in the grid's own colour.
    virtual QColor cellBackColor(int row, int col) const;
    virtual QColor cellForeColor(int row, int col) const;
};

class GridModel : public QAbstractTableModel {
public:
    explicit GridModel(QObject *parent = nullptr);

    int rows() const { return m_rows; }
    // Rows added are empty; rows cut off lose their cells.
    void setRows(int rows);
    int cols() const { return m_cols; }
    void setCols(int cols);
    // Fixed rows and columns come first and show in the fixed colours unless given their own.
    int fixedRows() const { return m_fixedRows; }
    void setFixedRows(int rows);
    int fixedCols() const { return m_fixedCols; }
    void setFixedCols(int cols);
    void setFixedColors(const QColor &back, const QColor &fore);

    // A cell's text: its own when one was written, otherwise the provider's. A cell outside
    // the grid reads empty; writing one throws std::out_of_range.
    QString textMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString &text);
    // A cell's colours: its own, otherwise the provider's; invalid means the grid's own colour
    // (the fixed colours for fixed cells are not reported here). Setting an invalid colour
    // gives the cell back the grid's own.
    QColor cellBackColor(int row, int col) const;
    void setCellBackColor(int row, int col, const QColor &color);
    QColor cellForeColor(int row, int col) const;
    void setCellForeColor(int row, int col, const QColor &color);
    // Row state as colours: columns `firstCol` to the last of `row` get both colours (invalid
    // ones give back the grid's own).
    void setRowColors(int row, const QColor &back, const QColor &fore, int firstCol = 0);

    Qt::Alignment colAlignment(int col) const;
    void setColAlignment(int col, Qt::Alignment alignment);

    // Cells nobody wrote are asked of the provider; null for none.
    void setCellProvider(std::shared_ptr<const GridCellProvider> provider);
    const std::shared_ptr<const GridCellProvider> &cellProvider() const { return m_provider; }
    // The provider's cells changed: the view asks again.
    void providerChanged();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    struct Cell {
        QString text;
        QColor back;
        QColor fore;
        bool hasText = false;
    };
    bool inside(int row, int col) const;
    void requireInside(int row, int col) const;
    const Cell *storedCell(int row, int col) const;
    Cell &cellToWrite(int row, int col);
    void cellChanged(int row, int firstCol, int lastCol, const QList<int> &roles);

    int m_rows = 0;
    int m_cols = 0;
    int m_fixedRows = 0;
    int m_fixedCols = 0;
    QColor m_fixedBack;
    QColor m_fixedFore;
    // One entry per row; a row's cells exist only once one of them was written.
    std::vector<std::vector<Cell>> m_cells;
    std::vector<Qt::Alignment> m_alignment;
    std::shared_ptr<const GridCellProvider> m_provider;
};

// The rows a mouse release marks in a grid whose selection shows as row colours, by the
// release's shift state masked with 7 (1 Shift, 2 Ctrl, any other value plain): Shift marks
// every row from Row to RowSel, both included, whichever way they lie; Ctrl marks Row when
// RowSel equals it (a drag marks nothing); plain first clears the old marking, then marks Row.
struct ReleaseMarking {
    bool clearFirst = false;
    int firstRow = 0;
    int lastRow = -1;   // below firstRow: no row is marked
};
ReleaseMarking releaseMarking(int shift, int row, int rowSel);

} // namespace marlune
