// The flex grid: its cells, colours, sizes, current cell, selection range from real mouse
// events, top row, and a provider-backed grid of the viewer's size.
#include "platform/Grid.h"
#include "platform/GridModel.h"
#include "platform/Helpers.h"
#include "support/PaintRegions.h"

#include <QHeaderView>
#include <QPaintEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

using namespace marlune;

Q_DECLARE_METATYPE(QList<int>)

namespace {

const QColor kBlue(0, 0, 255);
const QColor kWhite(255, 255, 255);
const QColor kYellow(255, 255, 0);

// Computes "row,col" for every cell and counts how often it was asked.
class CountingProvider : public GridCellProvider {
public:
    QString cellText(int row, int col) const override
    {
        ++calls;
        return QStringLiteral("%1,%2").arg(row).arg(col);
    }
    QColor cellBackColor(int row, int) const override { return row % 2 ? kYellow : QColor(); }
    mutable qint64 calls = 0;
};

// A shown grid of ten rows and four columns, one fixed row and column, whose mouse releases
// mark rows blue by the release rules, as the dive windows do.
struct MarkingGrid {
    Grid grid;
    QList<int> shifts;   // the shift state of every release

    MarkingGrid()
    {
        grid.setRows(10);
        grid.setCols(4);
        for (int r = 0; r < grid.rows(); ++r)
            grid.setTextMatrix(r, 0, QStringLiteral("R%1").arg(r));
        QObject::connect(&grid, &Grid::mouseUp, &grid, [this](int, int shift) {
            shifts << shift;
            const ReleaseMarking m = releaseMarking(shift, grid.row(), grid.rowSel());
            if (m.clearFirst) {
                for (int r = 1; r < grid.rows(); ++r)
                    if (grid.cellBackColor(r, 1) == kBlue)
                        grid.setRowColors(r, QColor(), QColor());
            }
            for (int r = qMax(1, m.firstRow); r <= qMin(grid.rows() - 1, m.lastRow); ++r)
                grid.setRowColors(r, kBlue, kWhite);
        });
        grid.resize(500, 400);
        grid.show();
    }
    QList<int> marked() const
    {
        QList<int> out;
        for (int r = 1; r < grid.rows(); ++r)
            if (grid.cellBackColor(r, 1) == kBlue)
                out << r;
        return out;
    }
};

} // namespace

class TestGrid : public QObject {
    Q_OBJECT
private slots:
    void texts();
    void shrinkingCutsCellsOff();
    void outsideTheGrid();
    void colours();
    void rowColoursLeaveTheFirstColumns();
    void alignment();
    void providerCells();
    void releaseRules_data();
    void releaseRules();
    void widths_data();
    void widths();
    void fitWidensOnly();
    void rowHeight();
    void settingRowCollapsesTheRange();
    void mouseSelection_data();
    void mouseSelection();
    void doubleClickAndKeys();
    void viewerSizedProviderGrid();
    void fixedCellsStayInSight_data();
    void fixedCellsStayInSight();
    void fixedCellsDrawnInTheBands();
    void fixedCellClick();
    void fixedSizes();
    void fixedRowsCanBeUnfixed();
    void bandsRepaintOnlyTheirChangedCells_data();
    void bandsRepaintOnlyTheirChangedCells();
};

void TestGrid::texts()
{
    GridModel m;
    m.setRows(3);
    m.setCols(2);
    QCOMPARE(m.rowCount(), 3);
    QCOMPARE(m.columnCount(), 2);
    m.setTextMatrix(0, 0, QStringLiteral("Dive No"));
    m.setTextMatrix(2, 1, QStringLiteral("45:7"));
    QCOMPARE(m.textMatrix(0, 0), QStringLiteral("Dive No"));
    QCOMPARE(m.textMatrix(2, 1), QStringLiteral("45:7"));
    QCOMPARE(m.textMatrix(1, 1), QString());
    QCOMPARE(m.data(m.index(2, 1)).toString(), QStringLiteral("45:7"));
    // A row added at the end is empty; the others keep their texts.
    m.setRows(4);
    QCOMPARE(m.textMatrix(3, 1), QString());
    QCOMPARE(m.textMatrix(2, 1), QStringLiteral("45:7"));
}

void TestGrid::shrinkingCutsCellsOff()
{
    GridModel m;
    m.setRows(3);
    m.setCols(3);
    m.setTextMatrix(2, 2, QStringLiteral("old"));
    m.setCellBackColor(1, 2, kYellow);
    m.setTextMatrix(1, 0, QStringLiteral("kept"));
    m.setCols(1);
    m.setRows(2);
    m.setCols(3);
    m.setRows(3);
    // Cells cut off do not come back when the grid grows again.
    QCOMPARE(m.textMatrix(2, 2), QString());
    QVERIFY(!m.cellBackColor(1, 2).isValid());
    QCOMPARE(m.textMatrix(1, 0), QStringLiteral("kept"));
}

void TestGrid::outsideTheGrid()
{
    GridModel m;
    m.setRows(2);
    m.setCols(2);
    QCOMPARE(m.textMatrix(2, 0), QString());
    QCOMPARE(m.textMatrix(0, -1), QString());
    QVERIFY(!m.cellBackColor(5, 5).isValid());
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, m.setTextMatrix(2, 0, QStringLiteral("x")));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, m.setCellBackColor(0, 2, kBlue));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, m.setRowColors(2, kBlue, kWhite));
    Grid g;
    g.setRows(2);
    g.setCols(2);
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, g.setRow(2));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, g.setColWidth(2, 900));
}

void TestGrid::colours()
{
    GridModel m;
    m.setRows(3);
    m.setCols(3);
    m.setFixedRows(1);
    m.setFixedCols(1);
    m.setFixedColors(Qt::gray, Qt::black);
    m.setCellBackColor(1, 1, kBlue);
    m.setCellForeColor(1, 1, kWhite);
    QCOMPARE(m.cellBackColor(1, 1), kBlue);
    QCOMPARE(m.cellForeColor(1, 1), kWhite);
    QCOMPARE(m.data(m.index(1, 1), Qt::BackgroundRole).value<QColor>(), kBlue);
    QCOMPARE(m.data(m.index(1, 1), Qt::ForegroundRole).value<QColor>(), kWhite);
    // The grid's own colour: nothing reported, nothing drawn but the view's.
    QVERIFY(!m.cellBackColor(2, 2).isValid());
    QVERIFY(!m.data(m.index(2, 2), Qt::BackgroundRole).isValid());
    // Fixed cells draw in the fixed colours unless given their own.
    QCOMPARE(m.data(m.index(0, 2), Qt::BackgroundRole).value<QColor>(), QColor(Qt::gray));
    QCOMPARE(m.data(m.index(2, 0), Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
    QVERIFY(!m.cellBackColor(0, 2).isValid());
    m.setCellBackColor(0, 2, kYellow);
    QCOMPARE(m.data(m.index(0, 2), Qt::BackgroundRole).value<QColor>(), kYellow);
    // An invalid colour gives the cell back the grid's own.
    m.setCellBackColor(1, 1, QColor());
    QVERIFY(!m.cellBackColor(1, 1).isValid());
    QCOMPARE(m.cellForeColor(1, 1), kWhite);
}

void TestGrid::rowColoursLeaveTheFirstColumns()
{
    GridModel m;
    m.setRows(3);
    m.setCols(4);
    m.setCellBackColor(2, 0, kYellow);
    m.setCellBackColor(2, 3, kYellow);
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    m.setRowColors(2, kBlue, kWhite, 1);
    QCOMPARE(m.cellBackColor(2, 0), kYellow);
    for (int c = 1; c < 4; ++c) {
        QCOMPARE(m.cellBackColor(2, c), kBlue);
        QCOMPARE(m.cellForeColor(2, c), kWhite);
    }
    QVERIFY(!m.cellBackColor(1, 1).isValid());
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).value<QModelIndex>(), m.index(2, 1));
    QCOMPARE(changed.at(0).at(1).value<QModelIndex>(), m.index(2, 3));
    m.setRowColors(2, QColor(), QColor(), 1);
    for (int c = 1; c < 4; ++c)
        QVERIFY(!m.cellBackColor(2, c).isValid());
    QCOMPARE(m.cellBackColor(2, 0), kYellow);
}

void TestGrid::alignment()
{
    GridModel m;
    m.setRows(2);
    m.setCols(2);
    QCOMPARE(m.data(m.index(1, 1), Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft | Qt::AlignVCenter));
    m.setColAlignment(1, Qt::AlignCenter);
    QCOMPARE(m.colAlignment(1), Qt::Alignment(Qt::AlignCenter));
    QCOMPARE(m.data(m.index(0, 1), Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    QCOMPARE(m.data(m.index(1, 0), Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft | Qt::AlignVCenter));
}

void TestGrid::providerCells()
{
    GridModel m;
    m.setRows(5);
    m.setCols(3);
    auto provider = std::make_shared<CountingProvider>();
    m.setCellProvider(provider);
    QCOMPARE(m.textMatrix(4, 2), QStringLiteral("4,2"));
    QCOMPARE(m.cellBackColor(3, 0), kYellow);
    QVERIFY(!m.cellBackColor(2, 0).isValid());
    // A cell's own text and colours come before the provider's.
    m.setTextMatrix(4, 2, QStringLiteral("own"));
    m.setCellBackColor(3, 0, kBlue);
    QCOMPARE(m.textMatrix(4, 2), QStringLiteral("own"));
    QCOMPARE(m.cellBackColor(3, 0), kBlue);
    QCOMPARE(m.textMatrix(4, 1), QStringLiteral("4,1"));
    // The provider is not asked outside the grid.
    const qint64 before = provider->calls;
    QCOMPARE(m.textMatrix(5, 0), QString());
    QCOMPARE(provider->calls, before);
}

void TestGrid::releaseRules_data()
{
    QTest::addColumn<int>("shift");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("rowSel");
    QTest::addColumn<bool>("clearFirst");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::newRow("plain") << 0 << 5 << 5 << true << 5 << 5;
    QTest::newRow("plain after a drag marks the row only") << 0 << 3 << 6 << true << 3 << 3;
    QTest::newRow("shift down") << 1 << 3 << 7 << false << 3 << 7;
    QTest::newRow("shift back up") << 1 << 7 << 3 << false << 3 << 7;
    QTest::newRow("ctrl on one row") << 2 << 4 << 4 << false << 4 << 4;
    QTest::newRow("ctrl with a drag marks nothing") << 2 << 3 << 5 << false << 0 << -1;
    QTest::newRow("alt is plain") << 4 << 2 << 2 << true << 2 << 2;
    QTest::newRow("shift with ctrl is plain") << 3 << 2 << 6 << true << 2 << 2;
    QTest::newRow("only the low three bits count") << 9 << 2 << 6 << false << 2 << 6;
}

void TestGrid::releaseRules()
{
    QFETCH(int, shift);
    QFETCH(int, row);
    QFETCH(int, rowSel);
    QFETCH(bool, clearFirst);
    QFETCH(int, first);
    QFETCH(int, last);
    const ReleaseMarking m = releaseMarking(shift, row, rowSel);
    QCOMPARE(m.clearFirst, clearFirst);
    if (last < first) {
        QVERIFY(m.lastRow < m.firstRow);
    } else {
        QCOMPARE(m.firstRow, first);
        QCOMPARE(m.lastRow, last);
    }
}

void TestGrid::widths_data()
{
    QTest::addColumn<int>("twips");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<int>("readBack");
    QTest::newRow("1800") << 1800 << 120 << 1800;
    QTest::newRow("900") << 900 << 60 << 900;
    QTest::newRow("680 rounds down to whole pixels") << 680 << 45 << 675;
    QTest::newRow("one pixel") << 15 << 1 << 15;
    QTest::newRow("below a pixel hides") << 14 << 0 << 0;
    QTest::newRow("zero hides") << 0 << 0 << 0;
}

void TestGrid::widths()
{
    QFETCH(int, twips);
    QFETCH(int, pixels);
    QFETCH(int, readBack);
    Grid g;
    g.setRows(2);
    g.setCols(3);
    g.setColWidth(1, twips);
    QCOMPARE(g.colWidth(1), readBack);
    QCOMPARE(g.colVisible(1), pixels > 0);
    QCOMPARE(g.isColumnHidden(1), pixels == 0);
    if (pixels > 0)
        QCOMPARE(g.columnWidth(1), pixels);
    // A hidden column shows again at a width above 0.
    g.setColWidth(1, 900);
    QVERIFY(g.colVisible(1));
    QCOMPARE(g.columnWidth(1), 60);
}

void TestGrid::fitWidensOnly()
{
    Grid g;
    g.setRows(3);
    g.setCols(3);
    const QString date = QStringLiteral("Sep/30/2027 23:59:59");
    g.setTextMatrix(0, 1, QStringLiteral("Start Date"));
    g.setTextMatrix(2, 1, date);
    g.setColWidth(1, 300);
    g.fitColWidth(1);
    QVERIFY(g.columnWidth(1) > QFontMetrics(g.font()).horizontalAdvance(date));
    g.setColWidth(1, 9000);
    g.fitColWidth(1);
    QCOMPARE(g.colWidth(1), 9000);
    // A hidden column stays hidden.
    g.setColWidth(2, 0);
    g.setTextMatrix(1, 2, date);
    g.fitColWidth(2);
    QVERIFY(!g.colVisible(2));
}

void TestGrid::rowHeight()
{
    Grid g;
    g.setRows(3);
    g.setCols(2);
    g.setRowHeight(2, 300);
    QCOMPARE(g.rowHeight(2), 300);
    QCOMPARE(g.QTableView::rowHeight(2), 20);
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, g.setRowHeight(3, 300));
}

void TestGrid::settingRowCollapsesTheRange()
{
    MarkingGrid f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
    QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, Qt::NoModifier, f.grid.cellCentre(2, 1));
    QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, Qt::ShiftModifier, f.grid.cellCentre(6, 2));
    QCOMPARE(f.grid.row(), 2);
    QCOMPARE(f.grid.rowSel(), 6);
    QCOMPARE(f.grid.col(), 1);
    QCOMPARE(f.grid.colSel(), 2);
    f.grid.setRow(4);
    QCOMPARE(f.grid.row(), 4);
    QCOMPARE(f.grid.rowSel(), 4);
    f.grid.setCurrentCell(3, 3);
    QCOMPARE(f.grid.currentIndex(), f.grid.cells().index(3, 3));
    QCOMPARE(f.grid.colSel(), 3);
    // Cutting rows off keeps the current cell inside the grid.
    f.grid.setRows(2);
    QCOMPARE(f.grid.row(), 1);
    QCOMPARE(f.grid.rowSel(), 1);
}

void TestGrid::mouseSelection_data()
{
    // Each step: a row, optionally after "S" (Shift), "C" (Ctrl), "A" (Alt) or "SC"; "3-6" is a
    // press on row 3 dragged to row 6.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<int>>("marked");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("rowSel");
    QTest::addColumn<QList<int>>("shifts");
    QTest::newRow("plain click") << QStringList{"5"} << QList<int>{5} << 5 << 5 << QList<int>{0};
    QTest::newRow("shift-click back up marks the range")
        << QStringList{"7", "S3"} << QList<int>{3, 4, 5, 6, 7} << 7 << 3 << QList<int>{0, 1};
    QTest::newRow("plain click after a shift range") << QStringList{"2", "S4", "5"} << QList<int>{5} << 5 << 5
                                                     << QList<int>{0, 1, 0};
    QTest::newRow("shift keeps rows marked before")
        << QStringList{"2", "C8", "S6"} << QList<int>{2, 6, 7, 8} << 8 << 6 << QList<int>{0, 2, 1};
    QTest::newRow("ctrl adds a row") << QStringList{"2", "C4"} << QList<int>{2, 4} << 4 << 4 << QList<int>{0, 2};
    QTest::newRow("ctrl with a drag marks nothing")
        << QStringList{"2", "C3-6"} << QList<int>{2} << 3 << 6 << QList<int>{0, 2};
    QTest::newRow("plain drag marks the pressed row") << QStringList{"3-6"} << QList<int>{3} << 3 << 6
                                                      << QList<int>{0};
    QTest::newRow("alt counts as plain") << QStringList{"2", "A4"} << QList<int>{4} << 4 << 4 << QList<int>{0, 4};
    QTest::newRow("shift with ctrl counts as plain")
        << QStringList{"2", "SC4"} << QList<int>{2} << 2 << 4 << QList<int>{0, 3};
}

void TestGrid::mouseSelection()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<int>, marked);
    QFETCH(int, row);
    QFETCH(int, rowSel);
    QFETCH(QList<int>, shifts);
    MarkingGrid f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
    QWidget *viewport = f.grid.viewport();
    for (QString step : steps) {
        Qt::KeyboardModifiers modifiers;
        while (!step.isEmpty() && step.at(0).isLetter()) {
            const QChar key = step.at(0);
            modifiers |= key == QLatin1Char('S') ? Qt::ShiftModifier
                : key == QLatin1Char('C')        ? Qt::ControlModifier
                                                 : Qt::AltModifier;
            step.remove(0, 1);
        }
        const QStringList rows = step.split(QLatin1Char('-'));
        const QPoint from = f.grid.cellCentre(rows.first().toInt(), 2);
        const QPoint to = f.grid.cellCentre(rows.last().toInt(), 2);
        if (rows.size() == 1) {
            QTest::mouseClick(viewport, Qt::LeftButton, modifiers, from);
        } else {
            QTest::mousePress(viewport, Qt::LeftButton, modifiers, from);
            QTest::mouseMove(viewport, to);
            QTest::mouseRelease(viewport, Qt::LeftButton, modifiers, to);
        }
    }
    QCOMPARE(f.marked(), marked);
    QCOMPARE(f.grid.row(), row);
    QCOMPARE(f.grid.rowSel(), rowSel);
    QCOMPARE(f.shifts, shifts);
    QCOMPARE(f.grid.currentIndex().row(), row);
}

void TestGrid::doubleClickAndKeys()
{
    MarkingGrid f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
    QSignalSpy clicks(&f.grid, &Grid::click);
    QSignalSpy doubles(&f.grid, &Grid::dblClick);
    QSignalSpy ups(&f.grid, &Grid::mouseUp);
    QSignalSpy keys(&f.grid, &Grid::keyDown);
    QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, Qt::NoModifier, f.grid.cellCentre(3, 1));
    QCOMPARE(clicks.size(), 1);
    QCOMPARE(ups.size(), 1);
    QCOMPARE(ups.last().at(0).toInt(), 1);
    QTest::mouseDClick(f.grid.viewport(), Qt::LeftButton, Qt::NoModifier, f.grid.cellCentre(4, 1));
    QCOMPARE(doubles.size(), 1);
    QCOMPARE(f.grid.row(), 4);
    const qsizetype clicksBefore = clicks.size();
    // The right button releases the mouse but is no click.
    QTest::mouseClick(f.grid.viewport(), Qt::RightButton, Qt::NoModifier, f.grid.cellCentre(6, 1));
    QCOMPARE(ups.last().at(0).toInt(), 2);
    QCOMPARE(clicks.size(), clicksBefore);
    QTest::keyClick(&f.grid, Qt::Key_Delete, Qt::ControlModifier);
    // The Ctrl key itself comes first, as a key of its own.
    QCOMPARE(keys.size(), 2);
    QCOMPARE(keys.at(0).at(0).toInt(), int(Qt::Key_Control));
    QCOMPARE(keys.at(1).at(0).toInt(), int(Qt::Key_Delete));
    QCOMPARE(keys.at(1).at(1).toInt(), 2);
    // The arrow keys move the current cell, and the range with it.
    QTest::keyClick(&f.grid, Qt::Key_Down);
    QCOMPARE(f.grid.row(), 7);
    QCOMPARE(f.grid.rowSel(), 7);
}

void TestGrid::viewerSizedProviderGrid()
{
    Grid g;
    g.setRows(32103);
    g.setCols(44);
    auto provider = std::make_shared<CountingProvider>();
    g.setCellProvider(provider);
    g.resize(800, 500);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    g.viewport()->repaint();
    QCOMPARE(g.rows(), 32103);
    QCOMPARE(g.cells().rowCount(), 32103);
    QCOMPARE(g.textMatrix(32102, 43), QStringLiteral("32102,43"));
    // Only the cells on screen were computed, never the 1.4 million of the grid.
    QVERIFY(provider->calls > 0);
    QVERIFY2(provider->calls < 20000, qPrintable(QString::number(provider->calls)));

    g.setTopRow(30000);
    QCOMPARE(g.topRow(), 30000);
    QCOMPARE(g.rowAt(0), 30000);
    // The top row follows the scroll bar, too: it is the first row the view shows.
    g.verticalScrollBar()->setValue(120);
    QCOMPARE(g.topRow(), g.rowAt(0));
    QVERIFY(g.topRow() >= 120);
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, g.setTopRow(32103));

    // A marked row on the big grid stores colours for that row only.
    g.setRowColors(30002, kBlue, kWhite, 1);
    QCOMPARE(g.cellBackColor(30002, 43), kBlue);
    QVERIFY(!g.cellBackColor(30002, 0).isValid());
    QCOMPARE(g.cellBackColor(30003, 5), kYellow);
    QCOMPARE(g.textMatrix(30001, 2), QStringLiteral("30001,2"));
}

namespace {

// A shown grid of 200 rows and 30 columns, each cell holding "row,col".
void fillAndShow(Grid &g, int fixedRows, int fixedCols)
{
    g.setRows(200);
    g.setCols(30);
    g.setFixedRows(fixedRows);
    g.setFixedCols(fixedCols);
    for (int r = 0; r < g.rows(); ++r)
        for (int c = 0; c < g.cols(); ++c)
            g.setTextMatrix(r, c, QStringLiteral("%1,%2").arg(r).arg(c));
    g.resize(420, 300);
    g.show();
}

// The strip of the grid as shown, from its top (left) edge `size` pixels down (across), as far
// as its cells reach (not into the scroll bars, which move as it scrolls).
QImage topStrip(Grid &g, int size)
{
    return g.grab().toImage().copy(0, 0, g.viewport()->geometry().right() + 1, size);
}

QImage leftStrip(Grid &g, int size)
{
    return g.grab().toImage().copy(0, 0, size, g.viewport()->geometry().bottom() + 1);
}

} // namespace

void TestGrid::fixedCellsStayInSight_data()
{
    QTest::addColumn<int>("fixedRows");
    QTest::addColumn<int>("fixedCols");
    QTest::newRow("one fixed row and column") << 1 << 1;
    QTest::newRow("one fixed row, no fixed column") << 1 << 0;
    QTest::newRow("two fixed rows and columns") << 2 << 2;
}

void TestGrid::fixedCellsStayInSight()
{
    // What the grid shows across its top and down its left side, as far as its fixed rows and
    // columns reach, does not change however far it scrolls.
    QFETCH(int, fixedRows);
    QFETCH(int, fixedCols);
    Grid g;
    fillAndShow(g, fixedRows, fixedCols);
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    int top = g.frameWidth();
    for (int r = 0; r < fixedRows; ++r)
        top += twipsToPixels(g.rowHeight(r));
    int left = g.frameWidth();
    for (int c = 0; c < fixedCols; ++c)
        left += twipsToPixels(g.colWidth(c));

    const QImage topBefore = topStrip(g, top);
    const QImage leftBefore = leftStrip(g, left);
    g.setTopRow(150);
    QCOMPARE(g.topRow(), 150);
    QCOMPARE(g.rowAt(0), 150);
    QCOMPARE(topStrip(g, top), topBefore);
    if (fixedCols > 0) {
        // At the top again, the fixed columns show as before however far right it scrolls.
        g.setTopRow(fixedRows);
        g.horizontalScrollBar()->setValue(g.horizontalScrollBar()->maximum());
        QVERIFY(g.columnAt(0) > 15);
        QCOMPARE(leftStrip(g, left), leftBefore);
    }
}

void TestGrid::fixedCellsDrawnInTheBands()
{
    Grid g;
    fillAndShow(g, 1, 1);
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    g.setTopRow(170);
    // The heading cell lies inside the grid, above the scrolled cells, in the top band.
    const QRect heading = g.cellRect(0, 2);
    QVERIFY(g.rect().contains(heading));
    QVERIFY(heading.bottom() < g.viewport()->y());
    QCOMPARE(g.childAt(heading.center()), g.horizontalHeader()->viewport());
    // A row's fixed cell lies left of its scrolled cells, beside them.
    const QRect name = g.cellRect(172, 0);
    const QRect cell = g.cellRect(172, 1);
    QVERIFY(name.right() < g.viewport()->x());
    QCOMPARE(name.top(), cell.top());
    QCOMPARE(g.childAt(name.center()), g.verticalHeader()->viewport());
    QVERIFY(g.rect().contains(g.cellRect(0, 0)));
    QVERIFY(g.cellRect(0, 0).right() < heading.left());
    // The band draws the cells' own texts and colours.
    g.setCellBackColor(0, 2, kYellow);
    QCoreApplication::processEvents();
    const QImage shown = g.grab().toImage();
    QCOMPARE(shown.pixelColor(heading.left() + 2, heading.top() + 2), kYellow);
    g.setTextMatrix(0, 2, QString());
    g.setCellBackColor(0, 2, QColor());
    QCoreApplication::processEvents();
    const QImage blank = g.grab().toImage().copy(heading);
    QVERIFY(shown.copy(heading) != blank);
    QVERIFY(g.grab().toImage().copy(g.cellRect(0, 3)) != blank);
    // A cell outside the grid has no place.
    QVERIFY(g.cellRect(200, 1).isEmpty());
}

void TestGrid::fixedCellClick()
{
    // A click on a fixed cell makes it the current cell, as a click on the cells below does.
    MarkingGrid f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
    QSignalSpy clicks(&f.grid, &Grid::click);
    QSignalSpy ups(&f.grid, &Grid::mouseUp);
    QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, Qt::NoModifier, f.grid.cellCentre(5, 2));
    QWidget *band = f.grid.horizontalHeader()->viewport();
    QTest::mouseClick(band, Qt::LeftButton, Qt::NoModifier,
                      band->mapFrom(&f.grid, f.grid.cellRect(0, 2).center()));
    QCOMPARE(f.grid.row(), 0);
    QCOMPARE(f.grid.col(), 2);
    QCOMPARE(clicks.size(), 2);
    QCOMPARE(ups.size(), 2);
    QWidget *side = f.grid.verticalHeader()->viewport();
    QTest::mouseClick(side, Qt::LeftButton, Qt::ShiftModifier,
                      side->mapFrom(&f.grid, f.grid.cellRect(7, 0).center()));
    QCOMPARE(f.grid.row(), 0);
    QCOMPARE(f.grid.rowSel(), 7);
    QCOMPARE(f.grid.colSel(), 0);
    QCOMPARE(ups.last().at(1).toInt(), 1);
    const QPoint corner = f.grid.cellRect(0, 0).center();
    QWidget *cornerWidget = f.grid.childAt(corner);
    QVERIFY(cornerWidget);
    QTest::mouseDClick(cornerWidget, Qt::LeftButton, Qt::NoModifier, cornerWidget->mapFrom(&f.grid, corner));
    QCOMPARE(f.grid.row(), 0);
    QCOMPARE(f.grid.col(), 0);
}

void TestGrid::fixedSizes()
{
    Grid g;
    g.setRows(5);
    g.setCols(4);
    g.resize(400, 300);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    g.setColWidth(0, 900);
    QCOMPARE(g.colWidth(0), 900);
    QVERIFY(g.colVisible(0));
    QCOMPARE(g.verticalHeader()->width(), 60);
    g.setRowHeight(0, 600);
    QCOMPARE(g.rowHeight(0), 600);
    QCOMPARE(g.horizontalHeader()->height(), 40);
    QCOMPARE(g.cellRect(0, 0).size(), QSize(60, 40));
    // A fixed column widens to its texts as any other does.
    g.setTextMatrix(3, 0, QStringLiteral("Sep/30/2027 23:59:59"));
    g.fitColWidth(0);
    QVERIFY(g.verticalHeader()->width() > QFontMetrics(g.font()).horizontalAdvance(g.textMatrix(3, 0)));
    // Width 0 hides it: the band goes.
    g.setColWidth(0, 0);
    QVERIFY(!g.colVisible(0));
    QCOMPARE(g.colWidth(0), 0);
    QVERIFY(g.verticalHeader()->isHidden());
    QVERIFY(g.cellRect(2, 0).isEmpty());
}

void TestGrid::fixedRowsCanBeUnfixed()
{
    Grid g;
    fillAndShow(g, 1, 1);
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    g.setColWidth(0, 900);
    g.setFixedRows(0);
    g.setFixedCols(0);
    QVERIFY(g.horizontalHeader()->isHidden());
    QVERIFY(g.verticalHeader()->isHidden());
    g.setTopRow(0);
    QCOMPARE(g.rowAt(0), 0);
    QCOMPARE(g.columnAt(0), 0);
    QCOMPARE(g.columnWidth(0), 60);
    QCOMPARE(g.colWidth(0), 900);
    // Fixed again, row 0 leaves the scrolled rows; rows cut off and added stay below it.
    g.setFixedRows(1);
    g.setRows(1);
    g.setRows(50);
    QCOMPARE(g.rowAt(0), 1);
    QVERIFY(!g.horizontalHeader()->isHidden());
}

void TestGrid::bandsRepaintOnlyTheirChangedCells_data()
{
    // A cell's new colour; which parts of the bands repaint: the top band's column, the side
    // band's row (-1: that band stays as it is).
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("topColumn");
    QTest::addColumn<int>("sideRow");
    QTest::newRow("scrollable cell") << 5 << 2 << -1 << -1;
    QTest::newRow("fixed column") << 5 << 0 << -1 << 5;
    QTest::newRow("fixed row") << 0 << 2 << 2 << -1;
}

void TestGrid::bandsRepaintOnlyTheirChangedCells()
{
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(int, topColumn);
    QFETCH(int, sideRow);
    MarkingGrid f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
    QCoreApplication::processEvents();
    QWidget *top = f.grid.horizontalHeader()->viewport();
    QWidget *side = f.grid.verticalHeader()->viewport();
    test::PaintRegions paints;
    f.grid.setCellBackColor(row, col, kBlue);
    QCoreApplication::processEvents();
    const auto bandRect = [&](QWidget *band, int r, int c) {
        return QRect(band->mapFrom(&f.grid, f.grid.cellRect(r, c).topLeft()), f.grid.cellRect(r, c).size());
    };
    if (topColumn < 0)
        QVERIFY(paints.of(top).isEmpty());
    else
        QCOMPARE(paints.of(top).boundingRect().intersected(top->rect()),
                 bandRect(top, 0, topColumn).intersected(top->rect()));
    if (sideRow < 0)
        QVERIFY(paints.of(side).isEmpty());
    else
        QCOMPARE(paints.of(side).boundingRect().intersected(side->rect()),
                 bandRect(side, sideRow, 0).intersected(side->rect()));
    // The change shows.
    QCOMPARE(f.grid.grab().toImage().pixelColor(f.grid.cellRect(row, col).center()), kBlue);
}

QTEST_MAIN(TestGrid)
#include "tst_grid.moc"
