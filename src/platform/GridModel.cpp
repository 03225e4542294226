/*
 * Presents a grid of rows and columns to Qt views as a flat table model and keeps each cell's text
 * and colours sparsely: every row has a vector of cells that stays empty until a cell in that row
 * is written, then grows to the full column count. Reads go to the stored cell first, then to the
 * cell provider, then to an empty or invalid value. data() adds the fixed colours for fixed rows
 * and columns on top of that. Every setter emits dataChanged over the cells it touched so that
 * views repaint them, and releaseMarking turns a mouse release into a range of rows to mark.
 */
#include "platform/GridModel.h"

#include <stdexcept>

namespace marlune {

// Both default colours are invalid, so a provider that overrides only cellText leaves every colour
// to the grid.
QColor GridCellProvider::cellBackColor(int, int) const
{
    return {};
}

QColor GridCellProvider::cellForeColor(int, int) const
{
    return {};
}

GridModel::GridModel(QObject *parent) : QAbstractTableModel(parent) {}

void GridModel::setRows(int rows)
{
    rows = qMax(0, rows);
    if (rows > m_rows) {
        // Inserts positions m_rows to rows-1 (3 to 5 rows inserts rows 3 and 4). The new rows get
        // empty cell vectors, so they read through to the provider.
        beginInsertRows(QModelIndex(), m_rows, rows - 1);
        m_rows = rows;
        m_cells.resize(size_t(rows));
        endInsertRows();
    } else if (rows < m_rows) {
        // Shrinking from 5 to 3 removes rows 3 and 4 and destroys their stored cells with them.
        beginRemoveRows(QModelIndex(), rows, m_rows - 1);
        m_rows = rows;
        m_cells.resize(size_t(rows));
        endRemoveRows();
    }
}

void GridModel::setCols(int cols)
{
    cols = qMax(0, cols);
    if (cols > m_cols) {
        beginInsertColumns(QModelIndex(), m_cols, cols - 1);
        m_cols = cols;
        // New columns start left and vertically centred. Row vectors are not grown here;
        // cellToWrite grows a row only when it is written.
        m_alignment.resize(size_t(cols), Qt::AlignLeft | Qt::AlignVCenter);
        endInsertColumns();
    } else if (cols < m_cols) {
        beginRemoveColumns(QModelIndex(), cols, m_cols - 1);
        m_cols = cols;
        m_alignment.resize(size_t(cols));
        // Cells cut off are gone: a column added later starts empty.
        for (std::vector<Cell> &row : m_cells)
            if (row.size() > size_t(cols))
                row.resize(size_t(cols));
        endRemoveColumns();
    }
}

void GridModel::setFixedRows(int rows)
{
    m_fixedRows = qMax(0, rows);
    // A change in fixed status can change the background and foreground that data() reports for
    // any cell, so the whole grid is signalled. An empty grid is skipped because index(-1, -1)
    // would be invalid.
    if (m_rows > 0 && m_cols > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, m_cols - 1));
}

void GridModel::setFixedCols(int cols)
{
    m_fixedCols = qMax(0, cols);
    if (m_rows > 0 && m_cols > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, m_cols - 1));
}

void GridModel::setFixedColors(const QColor &back, const QColor &fore)
{
    m_fixedBack = back;
    m_fixedFore = fore;
}

bool GridModel::inside(int row, int col) const
{
    return row >= 0 && row < m_rows && col >= 0 && col < m_cols;
}

void GridModel::requireInside(int row, int col) const
{
    if (!inside(row, col))
        throw std::out_of_range("Subscript out of range");
}

const GridModel::Cell *GridModel::storedCell(int row, int col) const
{
    if (!inside(row, col))
        return nullptr;
    const std::vector<Cell> &cells = m_cells[size_t(row)];
    // A row that was never written, or was written before the columns grew, is shorter than col.
    // It reads as having no cell, so reads fall through to the provider.
    return size_t(col) < cells.size() ? &cells[size_t(col)] : nullptr;
}

GridModel::Cell &GridModel::cellToWrite(int row, int col)
{
    // The check comes before any resize, so an out-of-range write throws and leaves storage
    // unchanged.
    requireInside(row, col);
    std::vector<Cell> &cells = m_cells[size_t(row)];
    // The first write in a row sizes it to the full m_cols, so later writes in that row need no
    // further growth.
    if (cells.size() <= size_t(col))
        cells.resize(size_t(m_cols));
    return cells[size_t(col)];
}

void GridModel::cellChanged(int row, int firstCol, int lastCol, const QList<int> &roles)
{
    emit dataChanged(index(row, firstCol), index(row, lastCol), roles);
}

QString GridModel::textMatrix(int row, int col) const
{
    // hasText tells a written empty text from an unwritten cell, so setTextMatrix(r, c, "") hides
    // the provider's text for that cell.
    if (const Cell *cell = storedCell(row, col); cell && cell->hasText)
        return cell->text;
    if (m_provider && inside(row, col))
        return m_provider->cellText(row, col);
    return QString();
}

void GridModel::setTextMatrix(int row, int col, const QString &text)
{
    Cell &cell = cellToWrite(row, col);
    cell.text = text;
    cell.hasText = true;
    cellChanged(row, col, col, {Qt::DisplayRole});
}

QColor GridModel::cellBackColor(int row, int col) const
{
    // An invalid stored colour falls through to the provider. This is how setting an invalid
    // colour returns the cell to its default.
    if (const Cell *cell = storedCell(row, col); cell && cell->back.isValid())
        return cell->back;
    if (m_provider && inside(row, col))
        return m_provider->cellBackColor(row, col);
    return {};
}

void GridModel::setCellBackColor(int row, int col, const QColor &color)
{
    cellToWrite(row, col).back = color;
    cellChanged(row, col, col, {Qt::BackgroundRole});
}

QColor GridModel::cellForeColor(int row, int col) const
{
    if (const Cell *cell = storedCell(row, col); cell && cell->fore.isValid())
        return cell->fore;
    if (m_provider && inside(row, col))
        return m_provider->cellForeColor(row, col);
    return {};
}

void GridModel::setCellForeColor(int row, int col, const QColor &color)
{
    cellToWrite(row, col).fore = color;
    cellChanged(row, col, col, {Qt::ForegroundRole});
}

void GridModel::setRowColors(int row, const QColor &back, const QColor &fore, int firstCol)
{
    firstCol = qMax(0, firstCol);
    // A negative firstCol is clamped to 0. A firstCol past the last column does nothing and does
    // not throw.
    if (firstCol >= m_cols)
        return;
    // Checks the row before the loop, so a bad row throws before any cell is changed.
    requireInside(row, firstCol);
    for (int c = firstCol; c < m_cols; ++c) {
        Cell &cell = cellToWrite(row, c);
        cell.back = back;
        cell.fore = fore;
    }
    // Sends one signal for the whole span instead of one per cell.
    cellChanged(row, firstCol, m_cols - 1, {Qt::BackgroundRole, Qt::ForegroundRole});
}

Qt::Alignment GridModel::colAlignment(int col) const
{
    // An out-of-range column reads as the default alignment instead of throwing.
    if (col < 0 || col >= m_cols)
        return Qt::AlignLeft | Qt::AlignVCenter;
    return m_alignment[size_t(col)];
}

void GridModel::setColAlignment(int col, Qt::Alignment alignment)
{
    // Column 0..m_cols-1 is checked together with row 0, so this also throws while the grid has no
    // rows.
    requireInside(0, col);
    m_alignment[size_t(col)] = alignment;
    if (m_rows > 0)
        emit dataChanged(index(0, col), index(m_rows - 1, col), {Qt::TextAlignmentRole});
}

void GridModel::setCellProvider(std::shared_ptr<const GridCellProvider> provider)
{
    m_provider = std::move(provider);
    providerChanged();
}

void GridModel::providerChanged()
{
    if (m_rows > 0 && m_cols > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, m_cols - 1));
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_cols;
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row();
    const int col = index.column();
    // A cell is fixed when it lies in the first m_fixedRows rows or the first m_fixedCols columns.
    // With one of each, (0,5) and (3,0) are fixed but (3,5) is not.
    const bool fixed = row < m_fixedRows || col < m_fixedCols;
    switch (role) {
    case Qt::DisplayRole:
        return textMatrix(row, col);
    case Qt::BackgroundRole: {
        const QColor c = cellBackColor(row, col);
        // The cell's own or the provider's colour wins; the fixed colour is used only when both
        // are invalid.
        if (c.isValid())
            return c;
        return fixed && m_fixedBack.isValid() ? QVariant(m_fixedBack) : QVariant();
    }
    case Qt::ForegroundRole: {
        const QColor c = cellForeColor(row, col);
        if (c.isValid())
            return c;
        return fixed && m_fixedFore.isValid() ? QVariant(m_fixedFore) : QVariant();
    }
    case Qt::TextAlignmentRole:
        return int(colAlignment(col));
    default:
        return {};
    }
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    // Cells are enabled but neither selectable nor editable.
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

ReleaseMarking releaseMarking(int shift, int row, int rowSel)
{
    // Only the low three bits count. For example, shift 1, row 7, rowSel 3 gives rows 3 to 7.
    // Shift 2 with row 7 and rowSel 3 returns lastRow -1, so nothing is marked. Shift 3 or 4 falls
    // to the default: clear, then mark row.
    switch (shift & 7) {
    case 1:
        return {false, qMin(row, rowSel), qMax(row, rowSel)};
    case 2:
        if (rowSel == row)
            return {false, row, row};
        return {};
    default:
        return {true, row, row};
    }
}

} // namespace marlune
