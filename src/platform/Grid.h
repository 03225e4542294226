#pragma once
// The flex grid: the grid control every window shows its tables in, over a QTableView and a
// GridModel. It speaks the grid's vocabulary: rows and columns with fixed ones first, the text
// matrix, cell colours, column widths and row heights in twips (15 twips a pixel; a width of 0
// hides the column), column alignment, the current cell (Row, Col), the other end of the
// selection range (RowSel, ColSel) and the top row.
//
// The mouse sets the current cell and the range as the flex grid does: a press moves Row/Col
// and RowSel/ColSel to the cell, a Shift-press moves only RowSel/ColSel, a drag moves
// RowSel/ColSel. The window reacts to `mouseUp` with the shift state; releaseMarking() gives
// the rows its release marks when the selection shows as row colours. The view's own
// selection is off.

#include "platform/GridModel.h"

#include <QTableView>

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
    void setFixedRows(int rows) { m_model->setFixedRows(rows); }
    int fixedCols() const { return m_model->fixedCols(); }
    void setFixedCols(int cols) { m_model->setFixedCols(cols); }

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
    bool colVisible(int col) const { return !isColumnHidden(col); }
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

    // The first row shown at the top of the view.
    int topRow() const;
    void setTopRow(int row);

    // The centre of a cell in the view's viewport, for tests that click it.
    QPoint cellCentre(int row, int col) const;

signals:
    // Button 1 left, 2 right, 4 middle; shift 1 Shift, 2 Ctrl, 4 Alt, added up.
    void mouseUp(int button, int shift);
    // After the left button's release (not the one that ends a double click).
    void click();
    void dblClick();
    // Any key pressed while the grid has the focus, with the shift state as for the mouse.
    void keyDown(int key, int shift);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void pressAt(const QPoint &pos, Qt::KeyboardModifiers modifiers);
    void showCurrent();

    GridModel *m_model = nullptr;
    int m_row = 0;
    int m_col = 0;
    int m_rowSel = 0;
    int m_colSel = 0;
    bool m_pressed = false;
    bool m_doubleClicked = false;
};

} // namespace marlune
