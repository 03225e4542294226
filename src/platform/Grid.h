#pragma once
// The flex grid: the grid control every window shows its tables in, over a QTableView and a
// GridModel. It speaks the grid's vocabulary: rows and columns with fixed ones first, the text
// matrix, cell colours, column widths and row heights in twips (15 twips a pixel; a width of 0
// hides the column), column alignment, the current cell (Row, Col), the other end of the
// selection range (RowSel, ColSel) and the top row.
//
// Fixed rows and columns stay in sight however far the grid scrolls: the view hides them among
// its rows and columns, and draws their cells in its header bands instead (the fixed rows across
// the top, the fixed columns down the left side, the cells both fixed in the corner). They are
// still rows and columns of the grid: row 0 is the fixed row, Rows counts it, TextMatrix(0, c)
// reads it, and a click on a fixed cell makes it the current cell as a click on any other does.
//
// The mouse sets the current cell and the range as the flex grid does: a press moves Row/Col
// and RowSel/ColSel to the cell, a Shift-press moves only RowSel/ColSel, a drag moves
// RowSel/ColSel. The window reacts to `mouseUp` with the shift state; releaseMarking() gives
// the rows its release marks when the selection shows as row colours. The view's own
// selection is off.

#include "platform/GridModel.h"

#include <QTableView>

#include <vector>

class QPainter;

namespace marlune {

class Grid : public QTableView {
    Q_OBJECT
public:
    explicit Grid(QWidget *parent = nullptr);

    GridModel &cells() { return *m_model; }
    const GridModel &cells() const { return *m_model; }

    int rows() const { return m_model->rows(); }
    void setRows(int rows);
    int cols() const { return m_model->cols(); }
    void setCols(int cols);
    int fixedRows() const { return m_model->fixedRows(); }
    void setFixedRows(int rows);
    int fixedCols() const { return m_model->fixedCols(); }
    void setFixedCols(int cols);

    QString textMatrix(int row, int col) const { return m_model->textMatrix(row, col); }
    void setTextMatrix(int row, int col, const QString &text) { m_model->setTextMatrix(row, col, text); }
    QColor cellBackColor(int row, int col) const { return m_model->cellBackColor(row, col); }
    void setCellBackColor(int row, int col, const QColor &c) { m_model->setCellBackColor(row, col, c); }
    QColor cellForeColor(int row, int col) const { return m_model->cellForeColor(row, col); }
    void setCellForeColor(int row, int col, const QColor &c) { m_model->setCellForeColor(row, col, c); }
    void setRowColors(int row, const QColor &back, const QColor &fore, int firstCol = 0)
    {
        m_model->setRowColors(row, back, fore, firstCol);
    }
    Qt::Alignment colAlignment(int col) const { return m_model->colAlignment(col); }
    void setColAlignment(int col, Qt::Alignment a) { m_model->setColAlignment(col, a); }
    void setCellProvider(std::shared_ptr<const GridCellProvider> provider)
    {
        m_model->setCellProvider(std::move(provider));
    }
    void providerChanged() { m_model->providerChanged(); }

    // Widths and heights in twips. A width of 0 hides the column; a width above 0 shows it.
    int colWidth(int col) const;
    void setColWidth(int col, int twips);
    bool colVisible(int col) const;
    // Widens the column, never narrows it, so that each of its texts fits at the grid's font.
    void fitColWidth(int col);
    int rowHeight(int row) const;
    void setRowHeight(int row, int twips);

    // The current cell. Setting Row or Col also moves RowSel or ColSel there.
    int row() const { return m_row; }
    void setRow(int row);
    int col() const { return m_col; }
    void setCol(int col);
    void setCurrentCell(int row, int col);
    int rowSel() const { return m_rowSel; }
    int colSel() const { return m_colSel; }

    // The first scrollable row shown, just below the fixed rows. A row above the first
    // scrollable one scrolls to the top.
    int topRow() const;
    void setTopRow(int row);

    // The centre of a scrollable cell in the view's viewport, for tests that click it.
    QPoint cellCentre(int row, int col) const;
    // Where a cell is drawn, in the grid's own coordinates (fixed cells in the header bands);
    // empty for a cell hidden or outside the grid.
    QRect cellRect(int row, int col) const;

signals:
    // Button 1 left, 2 right, 4 middle; shift 1 Shift, 2 Ctrl, 4 Alt, added up.
    void mouseUp(int button, int shift);
    // After the left button's release (not the one that ends a double click).
    void click();
    void dblClick();
    // Any key pressed while the grid has the focus, with the shift state as for the mouse.
    void keyDown(int key, int shift);

protected:
    void updateGeometries() override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    friend class FixedBand;
    friend class FixedCorner;

    // The mouse on cell (row, col); -1 where the pointer is beside every row or column.
    void pressCell(int row, int col, Qt::KeyboardModifiers modifiers, bool doubleClick);
    void dragToCell(int row, int col);
    void releaseButton(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void showCurrent();

    // The fixed rows and columns that exist (a grid may have fewer rows than fixed ones), their
    // sizes in pixels, and the sizes of the bands they fill.
    int shownFixedRows() const;
    int shownFixedCols() const;
    int fixedRowHeight(int row) const { return m_fixedRowHeight[size_t(row)]; }
    int fixedColWidth(int col) const { return m_fixedColWidth[size_t(col)]; }
    int fixedBandHeight() const;
    int fixedBandWidth() const;
    // The fixed row or column at a distance from the band's start, or -1.
    int fixedRowAt(int y) const;
    int fixedColAt(int x) const;
    // A column's width in pixels, fixed or not (0 when hidden).
    int widthPixels(int col) const;
    // Hides the fixed rows and columns among the view's own and shows the bands that draw them.
    void applyFixed();
    void paintFixedCell(QPainter &painter, const QRect &rect, int row, int col) const;

    GridModel *m_model = nullptr;
    QWidget *m_corner = nullptr;
    std::vector<int> m_fixedRowHeight;   // pixels, one a fixed row
    std::vector<int> m_fixedColWidth;    // pixels, one a fixed column; 0 hides it
    int m_row = 0;
    int m_col = 0;
    int m_rowSel = 0;
    int m_colSel = 0;
    bool m_pressed = false;
    bool m_doubleClicked = false;
};

} // namespace marlune
