/*
 * Implements the grid control as a QTableView whose fixed rows and columns are hidden among the
 * view's own and drawn instead by two FixedBand headers and a FixedCorner widget. Those helpers
 * call back into Grid, which befriends them, for sizes and painting. The fixed sizes live in pixel
 * vectors on the grid. applyFixed must run after any change to the fixed counts, their sizes or
 * the model's rows and columns, so that hiding, band visibility and geometry stay in step. Mouse
 * events from the view, the bands and the corner all go through pressCell, dragToCell and
 * releaseButton, which move the current cell and the range end and emit the signals.
 */
#include "platform/Grid.h"

#include "platform/Helpers.h"
#include "platform/Guarded.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

#include <stdexcept>

namespace marlune {

namespace {

// Folds Qt modifiers into the grid's shift number: Shift 1, Ctrl 2, Alt 4, added up, so Ctrl+Alt
// gives 2|4 = 6; mouseUp and keyDown both report it.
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

// A header band of the grid that draws the fixed cells: across the top, for each column the
// cells of the fixed rows stacked; down the left side, for each row the cells of the fixed
// columns side by side. The band follows the view's column widths, row heights and scrolling
// as a header does; the mouse on it works as on the cells.
class FixedBand : public QHeaderView {
public:
    // The band takes its section sizes from the view and must not be clicked or resized by the
    // user; a minimum of 0 keeps a narrow column or row from being widened to a header's default
    // minimum.
    FixedBand(Qt::Orientation orientation, Grid *grid) : QHeaderView(orientation, grid), m_grid(grid)
    {
        setSectionsClickable(false);
        setHighlightSections(false);
        setSectionResizeMode(QHeaderView::Fixed);
        setMinimumSectionSize(0);
    }

    // length() is the sum of the sections along the band; the thickness is the total of the fixed
    // row heights (top band) or fixed column widths (left band), which the table view reserves as
    // its margin when it lays out its headers.
    QSize sizeHint() const override
    {
        return orientation() == Qt::Horizontal ? QSize(length(), m_grid->fixedBandHeight())
                                               : QSize(m_grid->fixedBandWidth(), length());
    }

protected:
    // The band draws only the fixed cells: a change to other cells leaves it as it is, and a
    // change to one of its sections redraws that section alone.
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &) override
    {
        // An invalid index gives no range to test, so the whole band is redrawn. topLeft holds the
        // range's lowest row or column, so a first index past the fixed ones means nothing in the
        // band changed.
        const bool horizontal = orientation() == Qt::Horizontal;
        if (!topLeft.isValid() || !bottomRight.isValid()) {
            viewport()->update();
            return;
        }
        const int fixedFirst = horizontal ? topLeft.row() : topLeft.column();
        if (fixedFirst >= (horizontal ? m_grid->shownFixedRows() : m_grid->shownFixedCols()))
            return;
        // In the top band a section is a column, in the left band a row; a range over several
        // sections redraws the whole band, and a single section only its strip.
        const int first = horizontal ? topLeft.column() : topLeft.row();
        const int last = horizontal ? bottomRight.column() : bottomRight.row();
        if (first != last) {
            viewport()->update();
            return;
        }
        const int at = sectionViewportPosition(first);
        if (isSectionHidden(first) || at < 0)
            return;
        viewport()->update(horizontal ? QRect(at, 0, sectionSize(first), viewport()->height())
                                      : QRect(0, at, viewport()->width(), sectionSize(first)));
    }

    // In the top band each section is a column whose fixed-row cells stack down from the top: with
    // fixed rows of 20 and 18 pixels, they start at rect.top() and rect.top() + 20. The left band
    // places fixed-column cells side by side; a zero-width column draws nothing and moves x by 0.
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        if (orientation() == Qt::Horizontal) {
            int y = rect.top();
            for (int r = 0; r < m_grid->shownFixedRows(); ++r) {
                const int h = m_grid->fixedRowHeight(r);
                m_grid->paintFixedCell(*painter, QRect(rect.left(), y, rect.width(), h), r, logicalIndex);
                y += h;
            }
        } else {
            int x = rect.left();
            for (int c = 0; c < m_grid->shownFixedCols(); ++c) {
                const int w = m_grid->fixedColWidth(c);
                if (w > 0)
                    m_grid->paintFixedCell(*painter, QRect(x, rect.top(), w, rect.height()), logicalIndex, c);
                x += w;
            }
        }
    }

    // Both coordinates become a grid cell: along the band a section index, across it a fixed row
    // or column, so a press here acts as a press on that cell.
    void mousePressEvent(QMouseEvent *event) override
    {
        m_grid->pressCell(rowAt(event->position().toPoint()), colAt(event->position().toPoint()),
                          event->modifiers(), false);
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        m_grid->dragToCell(rowAt(event->position().toPoint()), colAt(event->position().toPoint()));
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        m_grid->releaseButton(event->button(), event->modifiers());
    }
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        m_grid->pressCell(rowAt(event->position().toPoint()), colAt(event->position().toPoint()),
                          event->modifiers(), true);
    }

private:
    // logicalIndexAt and fixedRowAt both give -1 beyond the last section or row, which pressCell
    // and dragToCell read as leaving that axis alone.
    int rowAt(const QPoint &p) const
    {
        return orientation() == Qt::Horizontal ? m_grid->fixedRowAt(p.y()) : logicalIndexAt(p.y());
    }
    int colAt(const QPoint &p) const
    {
        return orientation() == Qt::Horizontal ? logicalIndexAt(p.x()) : m_grid->fixedColAt(p.x());
    }

    Grid *m_grid = nullptr;
};

// The cells that are in a fixed row and a fixed column, where the two bands meet.
class FixedCorner : public QWidget {
public:
    explicit FixedCorner(Grid *grid) : QWidget(grid), m_grid(grid) {}

protected:
    // Paints every cell that is both fixed row and fixed column, starting at the widget's own
    // top-left, in the same order as the bands.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        int y = 0;
        for (int r = 0; r < m_grid->shownFixedRows(); ++r) {
            int x = 0;
            for (int c = 0; c < m_grid->shownFixedCols(); ++c) {
                const int w = m_grid->fixedColWidth(c);
                if (w > 0)
                    m_grid->paintFixedCell(painter, QRect(x, y, w, m_grid->fixedRowHeight(r)), r, c);
                x += w;
            }
            y += m_grid->fixedRowHeight(r);
        }
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        const QPoint p = event->position().toPoint();
        m_grid->pressCell(m_grid->fixedRowAt(p.y()), m_grid->fixedColAt(p.x()), event->modifiers(), false);
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        const QPoint p = event->position().toPoint();
        m_grid->dragToCell(m_grid->fixedRowAt(p.y()), m_grid->fixedColAt(p.x()));
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        m_grid->releaseButton(event->button(), event->modifiers());
    }
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        const QPoint p = event->position().toPoint();
        m_grid->pressCell(m_grid->fixedRowAt(p.y()), m_grid->fixedColAt(p.x()), event->modifiers(), true);
    }

private:
    Grid *m_grid = nullptr;
};

// The vertical scroll bar repaints only when its handle moves: on a long grid a scroll of a
// few rows leaves the handle where it was, and the bar stands over the whole height of the grid.
class GridScrollBar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

protected:
    // A value change is dropped when the handle's rectangle is unchanged and neither the old nor
    // the new value lies at an end. Transient scroll bars, which the style shows on each scroll,
    // are always passed on. Any other change records the handle and forwards.
    void sliderChange(SliderChange change) override
    {
        const QRect handle = handleRect();
        const bool atEnd = value() == minimum() || value() == maximum();
        if (change == SliderValueChange && handle == m_handle && !atEnd && !m_atEnd
            && !style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, this))
            return;
        m_handle = handle;
        m_atEnd = atEnd;
        QScrollBar::sliderChange(change);
    }
    // Records the state actually painted, so the next sliderChange compares against what is on
    // screen.
    void paintEvent(QPaintEvent *event) override
    {
        m_handle = handleRect();
        m_atEnd = value() == minimum() || value() == maximum();
        QScrollBar::paintEvent(event);
    }

private:
    QRect handleRect() const
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider,
                                       this);
    }

    QRect m_handle;
    bool m_atEnd = true;   // the arrows may show the ends: a value there redraws the whole bar
};

// The scroll bar, the bands and the corner are installed before the model, so the view lays out
// with them from the start. The corner stays hidden until updateGeometries finds both bands shown.
Grid::Grid(QWidget *parent) : QTableView(parent), m_model(new GridModel(this))
{
    setVerticalScrollBar(new GridScrollBar(Qt::Vertical, this));
    setHorizontalHeader(new FixedBand(Qt::Horizontal, this));
    setVerticalHeader(new FixedBand(Qt::Vertical, this));
    setCornerButtonEnabled(false);
    m_corner = new FixedCorner(this);
    m_corner->hide();
    setModel(m_model);
    // Default row height: the font's line height plus 6 pixels; fixed rows added later take their
    // heights from this.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The marking is the window's, in cell colours.
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setWordWrap(false);
    m_model->setFixedColors(palette().color(QPalette::Button), palette().color(QPalette::ButtonText));
    // The grid starts as 2×2 with one fixed row and one fixed column; rows and columns come first,
    // since setFixedRows and setFixedCols read the existing sizes into their vectors.
    m_model->setRows(2);
    m_model->setCols(2);
    setFixedRows(1);
    setFixedCols(1);
    // The keyboard moves the current cell through the view.
    connectGuarded(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                // Setting the current cell from code also lands here; the equality test makes that
                // a no-op. A keyboard move sets both the current cell and the range end.
                if (!current.isValid() || (current.row() == m_row && current.column() == m_col))
                    return;
                m_row = m_rowSel = current.row();
                m_col = m_colSel = current.column();
            });
    // The bands redraw their own cells when they change (above), the corner its own; rows or
    // columns that come back after a cut are fixed again.
    connectGuarded(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft) {
                // Only topLeft is read: the corner repaints when a changed range starts inside it.
                if (topLeft.row() < fixedRows() && topLeft.column() < fixedCols())
                    m_corner->update();
            });
    // A row or column inserted or removed can shift which rows and columns are fixed, so the
    // hiding and the bands are redone.
    connectGuarded(m_model, &QAbstractItemModel::rowsInserted, this, [this] { applyFixed(); });
    connectGuarded(m_model, &QAbstractItemModel::columnsInserted, this, [this] { applyFixed(); });
    connectGuarded(m_model, &QAbstractItemModel::rowsRemoved, this, [this] { applyFixed(); });
    connectGuarded(m_model, &QAbstractItemModel::columnsRemoved, this, [this] { applyFixed(); });
}

// Negative counts become 0. Going from 3 fixed rows to 1 restores rows 1 and 2 to the view at
// their stored heights; this must run before the vector shrinks, or the heights are lost. Going
// from 1 to 3 copies the view's heights of rows 1 and 2 into the vector; slots for rows the grid
// lacks get the default height.
void Grid::setFixedRows(int rows)
{
    rows = qMax(0, rows);
    const int old = fixedRows();
    // A row that stops being fixed comes back among the view's rows at its height; one that
    // becomes fixed takes its height into the band.
    for (int r = rows; r < old && r < this->rows(); ++r) {
        setRowHidden(r, false);
        QTableView::setRowHeight(r, m_fixedRowHeight[size_t(r)]);
    }
    m_fixedRowHeight.resize(size_t(rows), verticalHeader()->defaultSectionSize());
    for (int r = old; r < rows && r < this->rows(); ++r)
        m_fixedRowHeight[size_t(r)] = QTableView::rowHeight(r);
    m_model->setFixedRows(rows);
    applyFixed();
}

// A stored width of 0 keeps a column hidden when it stops being fixed; a hidden column that
// becomes fixed is stored as width 0, which keeps it out of the band.
void Grid::setFixedCols(int cols)
{
    cols = qMax(0, cols);
    const int old = fixedCols();
    for (int c = cols; c < old && c < this->cols(); ++c) {
        const int w = m_fixedColWidth[size_t(c)];
        setColumnHidden(c, w <= 0);
        if (w > 0)
            setColumnWidth(c, w);
    }
    m_fixedColWidth.resize(size_t(cols), horizontalHeader()->defaultSectionSize());
    for (int c = old; c < cols && c < this->cols(); ++c)
        m_fixedColWidth[size_t(c)] = isColumnHidden(c) ? 0 : columnWidth(c);
    m_model->setFixedCols(cols);
    applyFixed();
}

// Caps the fixed count at the rows that exist: 1 fixed row on an empty grid gives 0, so the
// drawing and hit-testing loops never index a missing row.
int Grid::shownFixedRows() const
{
    return qMin(fixedRows(), rows());
}

int Grid::shownFixedCols() const
{
    return qMin(fixedCols(), cols());
}

// Zero when no fixed row exists or all have height 0; applyFixed then hides the top band.
int Grid::fixedBandHeight() const
{
    int h = 0;
    for (int r = 0; r < shownFixedRows(); ++r)
        h += fixedRowHeight(r);
    return h;
}

int Grid::fixedBandWidth() const
{
    int w = 0;
    for (int c = 0; c < shownFixedCols(); ++c)
        w += fixedColWidth(c);
    return w;
}

// Walks the fixed rows, adding heights: with heights 20 and 18, y = 25 falls in row 1, y = 40
// gives -1. A row of height 0 never matches.
int Grid::fixedRowAt(int y) const
{
    for (int r = 0, top = 0; r < shownFixedRows(); top += fixedRowHeight(r), ++r)
        if (y >= top && y < top + fixedRowHeight(r))
            return r;
    return -1;
}

int Grid::fixedColAt(int x) const
{
    for (int c = 0, left = 0; c < shownFixedCols(); left += fixedColWidth(c), ++c)
        if (x >= left && x < left + fixedColWidth(c))
            return c;
    return -1;
}

// Only hides; rows and columns that stop being fixed are shown again by setFixedRows and
// setFixedCols. Each band shows only when it has size. The bands and corner are then re-laid out
// and redrawn, as their sizes and contents may have changed.
void Grid::applyFixed()
{
    for (int r = 0; r < shownFixedRows(); ++r)
        if (!isRowHidden(r))
            setRowHidden(r, true);
    for (int c = 0; c < shownFixedCols(); ++c)
        if (!isColumnHidden(c))
            setColumnHidden(c, true);
    horizontalHeader()->setVisible(fixedBandHeight() > 0);
    verticalHeader()->setVisible(fixedBandWidth() > 0);
    updateGeometries();
    horizontalHeader()->viewport()->update();
    verticalHeader()->viewport()->update();
    m_corner->update();
}

// The table view first places its headers by their size hints; the corner then covers the meeting
// of the two bands, raised above them so it is not painted over.
void Grid::updateGeometries()
{
    QTableView::updateGeometries();
    // The corner lies where the two bands meet.
    const bool both = !horizontalHeader()->isHidden() && !verticalHeader()->isHidden();
    m_corner->setVisible(both);
    if (both) {
        m_corner->setGeometry(verticalHeader()->x(), horizontalHeader()->y(), verticalHeader()->width(),
                              horizontalHeader()->height());
        m_corner->raise();
    }
}

// With the grid lines on, the delegate gets the rect minus one pixel on the right and bottom, and
// the lines take that last column and row, in the style's grid colour and the view's pen style.
void Grid::paintFixedCell(QPainter &painter, const QRect &rect, int row, int col) const
{
    // As the view draws a cell: the delegate inside the grid lines, the lines right and below.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int line = showGrid() ? 1 : 0;
    option.rect = rect.adjusted(0, 0, -line, -line);
    const QModelIndex index = m_model->index(row, col);
    itemDelegateForIndex(index)->paint(&painter, option, index);
    if (line) {
        const QColor lineColour = QColor::fromRgba(
            static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
        painter.save();
        painter.setPen(QPen(lineColour, 1, gridStyle()));
        painter.drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
        painter.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
        painter.restore();
    }
}

// Pulls the current row and the range end into the new range: shrinking from 10 rows to 4 with the
// current row at 7 leaves it at 3; with 0 rows both become 0 and showCurrent returns early.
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

// 0 for a column outside the grid or hidden; a fixed column's width comes from the stored vector,
// since the view hides it.
int Grid::widthPixels(int col) const
{
    if (col < 0 || col >= cols())
        return 0;
    if (col < fixedCols())
        return fixedColWidth(col);
    return isColumnHidden(col) ? 0 : columnWidth(col);
}

int Grid::colWidth(int col) const
{
    return pixelsToTwips(widthPixels(col));
}

bool Grid::colVisible(int col) const
{
    return widthPixels(col) > 0;
}

// A width that converts to 0 or less hides the column. A fixed column only stores its width and
// redraws the bands, since the view keeps it hidden.
void Grid::setColWidth(int col, int twips)
{
    if (col < 0 || col >= cols())
        throw std::out_of_range("Subscript out of range");
    const int pixels = qMax(0, twipsToPixels(twips));
    if (col < fixedCols()) {
        m_fixedColWidth[size_t(col)] = pixels;
        applyFixed();
        return;
    }
    setColumnHidden(col, pixels <= 0);
    if (pixels > 0)
        setColumnWidth(col, pixels);
}

// A hidden column is left hidden. The text margin is twice the style's focus-frame margin plus 1,
// plus 2: a margin of 2 gives 8 pixels. Every row is measured, fixed ones included, and the width
// only grows.
void Grid::fitColWidth(int col)
{
    if (!colVisible(col))
        return;
    const QFontMetrics metrics(font());
    // The cell's text margins on both sides, as the style draws them.
    const int margins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 2;
    int widest = 0;
    for (int r = 0; r < rows(); ++r)
        widest = qMax(widest, metrics.horizontalAdvance(textMatrix(r, col)));
    if (widest + margins <= widthPixels(col))
        return;
    if (col < fixedCols()) {
        m_fixedColWidth[size_t(col)] = widest + margins;
        applyFixed();
    } else {
        setColumnWidth(col, widest + margins);
    }
}

// 0 outside the grid; a fixed row's height comes from the vector, not from the view that hides it.
int Grid::rowHeight(int row) const
{
    if (row < 0 || row >= rows())
        return 0;
    return pixelsToTwips(row < fixedRows() ? fixedRowHeight(row) : QTableView::rowHeight(row));
}

void Grid::setRowHeight(int row, int twips)
{
    if (row < 0 || row >= rows())
        throw std::out_of_range("Subscript out of range");
    if (row < fixedRows()) {
        m_fixedRowHeight[size_t(row)] = qMax(0, twipsToPixels(twips));
        applyFixed();
        return;
    }
    QTableView::setRowHeight(row, twipsToPixels(twips));
}

// Throws as the grid does for a bad subscript; otherwise the range end moves with the current row,
// and the view is told the new current cell.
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

// The vertical bar scrolls one item a step over the rows the view shows, so its value counts from
// just after the hidden fixed rows. With one fixed row, value 3 is row 4; the result is capped at
// rows − 1 and is 0 on an empty grid.
int Grid::topRow() const
{
    // The view counts the rows it shows: the fixed ones it hides come before its first.
    return qMax(0, qMin(verticalScrollBar()->value() + shownFixedRows(), rows() - 1));
}

// The inverse of topRow: a row at or above the last fixed one gives value 0, the top.
void Grid::setTopRow(int row)
{
    if (row < 0 || row >= rows())
        throw std::out_of_range("Subscript out of range");
    verticalScrollBar()->setValue(qMax(0, row - shownFixedRows()));
}

// Uses the view's own positions and sizes, so only a scrollable, shown cell gives a point inside
// the viewport.
QPoint Grid::cellCentre(int row, int col) const
{
    return QPoint(columnViewportPosition(col) + columnWidth(col) / 2,
                  rowViewportPosition(row) + QTableView::rowHeight(row) / 2);
}

// A fixed row's top starts at the top band and adds the heights of the fixed rows above it; a
// scrollable row's starts at the viewport and adds its position there. Columns work the same way
// with the left band.
QRect Grid::cellRect(int row, int col) const
{
    if (row < 0 || row >= rows() || col < 0 || col >= cols())
        return {};
    const bool fixedRow = row < fixedRows();
    const bool fixedCol = col < fixedCols();
    int top = 0;
    int height = 0;
    if (fixedRow) {
        top = horizontalHeader()->y();
        for (int r = 0; r < row; ++r)
            top += fixedRowHeight(r);
        height = fixedRowHeight(row);
    } else {
        top = viewport()->y() + rowViewportPosition(row);
        height = isRowHidden(row) ? 0 : QTableView::rowHeight(row);
    }
    int left = 0;
    int width = 0;
    if (fixedCol) {
        left = verticalHeader()->x();
        for (int c = 0; c < col; ++c)
            left += fixedColWidth(c);
        width = fixedColWidth(col);
    } else {
        left = viewport()->x() + columnViewportPosition(col);
        width = widthPixels(col);
    }
    if (width <= 0 || height <= 0)
        return {};
    return QRect(left, top, width, height);
}

// NoUpdate makes the cell current without selecting it. The currentChanged handler sees the same
// row and column and returns. A fixed column is hidden, so the view would not scroll to it; the
// first shown column on that row is scrolled to instead.
void Grid::showCurrent()
{
    if (m_row >= rows() || m_col >= cols())
        return;
    const QModelIndex current = m_model->index(m_row, m_col);
    const bool moved = currentIndex() != current;
    selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    // The view scrolls to a new current cell, but not to one in a column it hides: a current
    // cell in a fixed column still brings its row into sight.
    if (moved && isVisible() && m_col < fixedCols() && !isRowHidden(m_row)) {
        const int shownCol = columnAt(0);
        if (shownCol >= 0)
            scrollTo(m_model->index(m_row, shownCol));
    }
}

// m_pressed lets a following move drag the range end. A -1 row or column leaves that coordinate as
// it was.
void Grid::pressCell(int row, int col, Qt::KeyboardModifiers modifiers, bool doubleClick)
{
    setFocus(Qt::MouseFocusReason);
    m_pressed = true;
    m_doubleClicked = doubleClick;
    // Shift extends the range from the current cell; a plain press moves both.
    const bool extend = modifiers & Qt::ShiftModifier;
    if (row >= 0) {
        m_rowSel = row;
        if (!extend)
            m_row = row;
    }
    if (col >= 0) {
        m_colSel = col;
        if (!extend)
            m_col = col;
    }
    showCurrent();
    // A double click also marks itself, so the release that ends it emits no click.
    if (doubleClick)
        emit dblClick();
}

void Grid::dragToCell(int row, int col)
{
    if (!m_pressed)
        return;
    if (row >= 0)
        m_rowSel = row;
    if (col >= 0)
        m_colSel = col;
}

void Grid::releaseButton(Qt::MouseButton pressed, Qt::KeyboardModifiers modifiers)
{
    m_pressed = false;
    // The right button maps to 2 and the middle to 4; any other button, the left one included,
    // reports 1.
    const int button = pressed == Qt::RightButton ? 2 : pressed == Qt::MiddleButton ? 4 : 1;
    emit mouseUp(button, shiftState(modifiers));
    if (button == 1 && !m_doubleClicked)
        emit click();
    m_doubleClicked = false;
}

// The view's own press handling is not called, so its selection and current-cell logic never runs
// on the mouse. rowAt and columnAt give -1 outside the cells.
void Grid::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    pressCell(rowAt(pos.y()), columnAt(pos.x()), event->modifiers(), false);
}

void Grid::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    dragToCell(rowAt(pos.y()), columnAt(pos.x()));
}

void Grid::mouseReleaseEvent(QMouseEvent *event)
{
    releaseButton(event->button(), event->modifiers());
}

void Grid::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    pressCell(rowAt(pos.y()), columnAt(pos.x()), event->modifiers(), true);
}

// The signal goes out before the view handles the key, so its own navigation then moves the
// current cell through currentChanged.
void Grid::keyPressEvent(QKeyEvent *event)
{
    emit keyDown(event->key(), shiftState(event->modifiers()));
    QTableView::keyPressEvent(event);
}

} // namespace marlune
