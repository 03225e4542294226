#include "platform/Grid.h"

#include "platform/Helpers.h"
#include "platform/Guarded.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>

#include <stdexcept>
#include <QScrollBar>

namespace marlune {

namespace {

int shiftState(Qt::KeyboardModifiers modifiers)
{
    int shift = 0;
    if (modifiers & Qt::ShiftModifier)
        shift |= 1;
    if (modifiers & Qt::ControlModifier)
        shift |= 2;
    if (modifiers & Qt::AltModifier)
        shift |= 4;
    return shift;
}

} // namespace

Grid::Grid(QWidget *parent) : QTableView(parent), m_model(new GridModel(this))
{
    setModel(m_model);
    // Fixed rows and columns are cells of the grid, drawn in the header's colours; the
    // table's own headers are not used.
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The marking is the window's, in cell colours.
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setWordWrap(false);
    m_model->setFixedColors(palette().color(QPalette::Button), palette().color(QPalette::ButtonText));
    m_model->setRows(2);
    m_model->setCols(2);
    m_model->setFixedRows(1);
    m_model->setFixedCols(1);
    // The keyboard moves the current cell through the view.
    connectGuarded(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                if (!current.isValid() || (current.row() == m_row && current.column() == m_col))
                    return;
                m_row = m_rowSel = current.row();
                m_col = m_colSel = current.column();
            });
}

void Grid::setRows(int rows)
{
    m_model->setRows(rows);
    if (m_row >= rows || m_rowSel >= rows) {
        m_row = qMin(m_row, qMax(0, rows - 1));
        m_rowSel = qMin(m_rowSel, qMax(0, rows - 1));
        showCurrent();
    }
}

void Grid::setCols(int cols)
{
    m_model->setCols(cols);
    if (m_col >= cols || m_colSel >= cols) {
        m_col = qMin(m_col, qMax(0, cols - 1));
        m_colSel = qMin(m_colSel, qMax(0, cols - 1));
        showCurrent();
    }
}

int Grid::colWidth(int col) const
{
    if (col < 0 || col >= cols())
        return 0;
    return isColumnHidden(col) ? 0 : pixelsToTwips(columnWidth(col));
}

void Grid::setColWidth(int col, int twips)
{
    if (col < 0 || col >= cols())
        throw std::out_of_range("Subscript out of range");
    const int pixels = twipsToPixels(twips);
    setColumnHidden(col, pixels <= 0);
    if (pixels > 0)
        setColumnWidth(col, pixels);
}

void Grid::fitColWidth(int col)
{
    if (col < 0 || col >= cols() || isColumnHidden(col))
        return;
    const QFontMetrics metrics(font());
    // The cell's text margins on both sides, as the style draws them.
    const int margins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 2;
    int widest = 0;
    for (int r = 0; r < rows(); ++r)
        widest = qMax(widest, metrics.horizontalAdvance(textMatrix(r, col)));
    if (widest + margins > columnWidth(col))
        setColumnWidth(col, widest + margins);
}

int Grid::rowHeight(int row) const
{
    if (row < 0 || row >= rows())
        return 0;
    return pixelsToTwips(QTableView::rowHeight(row));
}

void Grid::setRowHeight(int row, int twips)
{
    if (row < 0 || row >= rows())
        throw std::out_of_range("Subscript out of range");
    QTableView::setRowHeight(row, twipsToPixels(twips));
}

void Grid::setRow(int row)
{
    if (row < 0 || row >= rows())
        throw std::out_of_range("Subscript out of range");
    m_row = m_rowSel = row;
    showCurrent();
}

void Grid::setCol(int col)
{
    if (col < 0 || col >= cols())
        throw std::out_of_range("Subscript out of range");
    m_col = m_colSel = col;
    showCurrent();
}

void Grid::setCurrentCell(int row, int col)
{
    setRow(row);
    setCol(col);
}

int Grid::topRow() const
{
    return verticalScrollBar()->value();
}

void Grid::setTopRow(int row)
{
    if (row < 0 || row >= rows())
        throw std::out_of_range("Subscript out of range");
    verticalScrollBar()->setValue(row);
}

QPoint Grid::cellCentre(int row, int col) const
{
    return QPoint(columnViewportPosition(col) + columnWidth(col) / 2,
                  rowViewportPosition(row) + QTableView::rowHeight(row) / 2);
}

void Grid::showCurrent()
{
    if (m_row < rows() && m_col < cols())
        selectionModel()->setCurrentIndex(m_model->index(m_row, m_col), QItemSelectionModel::NoUpdate);
}

void Grid::pressAt(const QPoint &pos, Qt::KeyboardModifiers modifiers)
{
    const int r = rowAt(pos.y());
    const int c = columnAt(pos.x());
    // Shift extends the range from the current cell; a plain press moves both.
    const bool extend = modifiers & Qt::ShiftModifier;
    if (r >= 0) {
        m_rowSel = r;
        if (!extend)
            m_row = r;
    }
    if (c >= 0) {
        m_colSel = c;
        if (!extend)
            m_col = c;
    }
    showCurrent();
}

void Grid::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    m_pressed = true;
    m_doubleClicked = false;
    pressAt(event->position().toPoint(), event->modifiers());
}

void Grid::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    const QPoint pos = event->position().toPoint();
    const int r = rowAt(pos.y());
    const int c = columnAt(pos.x());
    if (r >= 0)
        m_rowSel = r;
    if (c >= 0)
        m_colSel = c;
}

void Grid::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressed = false;
    const int button = event->button() == Qt::RightButton ? 2 : event->button() == Qt::MiddleButton ? 4 : 1;
    emit mouseUp(button, shiftState(event->modifiers()));
    if (button == 1 && !m_doubleClicked)
        emit click();
    m_doubleClicked = false;
}

void Grid::mouseDoubleClickEvent(QMouseEvent *event)
{
    m_pressed = true;
    m_doubleClicked = true;
    pressAt(event->position().toPoint(), event->modifiers());
    emit dblClick();
}

void Grid::keyPressEvent(QKeyEvent *event)
{
    emit keyDown(event->key(), shiftState(event->modifiers()));
    QTableView::keyPressEvent(event);
}

} // namespace marlune
