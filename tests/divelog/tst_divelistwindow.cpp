// The dive list window on a real dive log: its load and sort letter, the faulty rows and error
// panel, selection by real mouse events, opening, deletion, the CSV export, the e-mail panel
// and the empty-log message.

#include "DiveLogRows.h"

#include "app/MainWindow.h"
#include "divelog/DiveListExport.h"
#include "divelog/DiveListWindow.h"
#include "platform/Controls.h"
#include "platform/Helpers.h"
#include "platform/WindowRegistry.h"
#include "support/ModalScript.h"
#include "support/ShownText.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

using namespace marlune;
using namespace marlune::test;

namespace {

const QString NoDives = "No dives in database. Please download dives using Download to PC Window.";

// Every helper below reaches the window through form<DiveListWindow>() at the moment it is called,
// so after a delete that rebuilds the list they read the rebuilt window.
DiveListWindow &list()
{
    return form<DiveListWindow>();
}

// Collects the dive identifier of each table row from top to bottom, so the result is the order
// shown on screen; an empty log gives an empty list.
QStringList listedIds()
{
    QStringList ids;
    const DiveListTable &t = list().table();
    for (int r = 0; r < t.rowCount(); ++r)
        ids << t.diveId(r);
    return ids;
}

// Encodes the live window's row paints with one character per row: '.' for Normal, 'R' for Fault
// and 'B' for anything else. For example, three rows painted normal, fault and selected give
// ".RB".
QString paints()
{
    QString s;
    for (RowPaint p : list().paints())
        s += p == RowPaint::Normal ? '.' : p == RowPaint::Fault ? 'R' : 'B';
    return s;
}

// The centre of list row `r` (grid row r + 1) in the grid's viewport, scrolled into view.
QPoint rowCentre(int r)
{
    // Grid row 0 holds the headings, so list row r is grid row r + 1. Column 1 is used because
    // column 0 is hidden. Scrolling first makes cellCentre return a point inside the visible
    // viewport, which clickRow checks.
    Grid *grid = list().MSFlexGrid1;
    grid->scrollTo(grid->cells().index(r + 1, 1));
    return grid->cellCentre(r + 1, 1);
}

// Reverses the paint encoding for table-driven input: 'R' becomes Fault, 'B' becomes Selected and
// any other character becomes Normal. For example, ".BR" gives Normal, Selected, Fault.
QVector<RowPaint> paintsOf(const QString &text)
{
    QVector<RowPaint> out;
    for (QChar c : text)
        out << (c == 'R' ? RowPaint::Fault : c == 'B' ? RowPaint::Selected : RowPaint::Normal);
    return out;
}

// Uses the same encoding as paints(), but works on a plain vector, so applyRelease can be checked
// without a window.
QString paintText(const QVector<RowPaint> &paints)
{
    QString s;
    for (RowPaint p : paints)
        s += p == RowPaint::Normal ? '.' : p == RowPaint::Fault ? 'R' : 'B';
    return s;
}

// A left click on list row `r` with the keys `mods` held.
void clickRow(int r, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // When the point is outside the viewport, QVERIFY2 leaves only this helper. The calling test
    // is already marked failed but continues.
    const QPoint at = rowCentre(r);
    QVERIFY2(list().MSFlexGrid1->viewport()->rect().contains(at), "row not visible");
    // The click is sent to the viewport rather than the grid, because an item view receives its
    // mouse events on its viewport.
    QTest::mouseClick(list().MSFlexGrid1->viewport(), Qt::LeftButton, mods, at);
}

// If the window does not load, QVERIFY returns from this helper only. The caller then fails on its
// next check of list().
void showList()
{
    showForm<DiveListWindow>();
    QVERIFY(isLoaded<DiveListWindow>());
}

// Lets a window unloaded during a handler go.
void settle()
{
    // Windows released with deleteLater are destroyed only when their DeferredDelete events run.
    // Sending those events here lets the checks that follow see the window already gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// Each test function gets a fresh dive log folder and a recording mail sender from init().
// cleanup() removes the sender first and then drops the folder.
class TestDiveListWindow : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function. It sets FeatureFlag to 1, selects metric display units and
    // installs a sender that appends each mail request to m_mails instead of sending it.
    void init()
    {
        m_log = std::make_unique<DiveLogFolder>();
        app().FeatureFlag = 1;
        app().DisplayUnits = "metre";
        m_mails.clear();
        installMailSender(std::make_unique<RecordingMailSender>(&m_mails));
    }
    // Runs after every test function, even a failed one, so no recording sender or folder carries
    // over into the next test.
    void cleanup()
    {
        installMailSender(nullptr);
        m_log.reset();
    }

    void sortLetterAtLoadAndClose_data();
    void sortLetterAtLoadAndClose();
    void sortLetterReplacesAPlantedLink_data();
    void sortLetterReplacesAPlantedLink();
    void loadShowsFormatsAndLastRow();
    void faultyDiveIsRedWithItsPanel();
    void selection_data();
    void selection();
    void selectionByMouse();
    void headingStaysInSightOfALongList();
    void sortReloadAfterCtrlSelection();
    void openRefusedForMainFaultAllowedForGasFault();
    void enterOpensTheLastDive();
    void deletingThreeCtrlSelectedDives();
    void answeringNoDeletesNothing();
    void deleteWithoutSelection();
    void emptyLogMessage();
    void unreadableLogSaysSo();
    void csvExport();
    void csvBareNameGetsItsExtension();
    void emailPanel();
    void mainMenu();
    void popupMenu();
    void picturesRunTheirActions_data();
    void picturesRunTheirActions();
    void summaryBoxesShowTheirWholeText();
    void gatheredFiguresShowTheirDigits_data();
    void gatheredFiguresShowTheirDigits();

private:
    // Owns the test's dive log folder. Paths, the list of files in its subfolders and the queue of
    // expected dialog answers are all reached through it.
    std::unique_ptr<DiveLogFolder> m_log;
    // Filled by the recording sender, one entry per mail hand-off. It is emptied in init(), so
    // counts start at zero in every test.
    QList<MailRequest> m_mails;
};

// Each row gives the paints before a mouse release, the modifier value, the released row, the row
// where the drag ended, the expected paints afterwards and the expected state of Open.
void TestDiveListWindow::selection_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("shift");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("rangeEnd");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("open");   // 1 enabled, 0 disabled, -1 unchanged
    // A plain release keeps only the released row selected. Here rows 1–3 and 7 are cleared, row 4
    // is painted, and Open is enabled.
    QTest::newRow("plain clears shift range") << ".BBB...B" << 0 << 4 << 4 << "....B..." << 1;
    // A plain release on a red row paints that row selected, and the previously selected row 2
    // goes back to normal.
    QTest::newRow("plain clears a selected red row") << "R.B" << 0 << 0 << 0 << "B.." << 1;
    // The red row 0 is not involved in the release, so it stays red while the selection moves from
    // row 2 to row 1.
    QTest::newRow("plain keeps unselected red") << "R.B" << 0 << 1 << 1 << "RB." << 1;
    // A Ctrl release adds row 3 to the existing selection and disables Open, because more than one
    // row may now be selected.
    QTest::newRow("ctrl adds") << ".B.." << int(CtrlKey) << 3 << 3 << ".B.B" << 0;
    // Ctrl with a drag (current 3, range end 1) changes no paint and returns no value, so Open
    // keeps its state, shown as -1.
    QTest::newRow("ctrl on a dragged range does nothing") << ".B.." << int(CtrlKey) << 3 << 1 << ".B.."
                                                          << -1;
    // Shift covers the rows between the two ends whatever their order: ends 6 and 2 select rows 2
    // to 6.
    QTest::newRow("shift backwards") << "........" << int(ShiftKey) << 6 << 2 << "..BBBBB." << 0;
    // Shift keeps the earlier selection on row 0 and paints the red row 2 selected, because it
    // falls inside the range 2–4.
    QTest::newRow("shift forwards keeps others") << "B.R...." << int(ShiftKey) << 2 << 4 << "B.BBB.."
                                                 << 0;
    // A Shift range of a single row counts as one selection, so Open is enabled.
    QTest::newRow("shift on one row") << "...." << int(ShiftKey) << 1 << 1 << ".B.." << 1;
    // The value 4 is not treated as Shift or Ctrl, so the release acts as a plain one.
    QTest::newRow("alt counts as plain") << "BB.." << 4 << 2 << 2 << "..B." << 1;
    // With both keys held the release acts as a plain one on row 3, even though the drag ended at
    // row 0.
    QTest::newRow("shift and ctrl count as plain") << "BB.." << 3 << 3 << 0 << "...B" << 1;
    // As the row name says, the modifier value is masked with 7, so the extra bit 8 is dropped and
    // the release acts as Ctrl.
    QTest::newRow("masked with 7") << "...." << int(8 | CtrlKey) << 0 << 0 << "B..." << 0;
}

// Calls applyRelease directly on a paint vector. An empty optional means Open is left alone, which
// is compared as -1.
void TestDiveListWindow::selection()
{
    QFETCH(QString, before);
    QFETCH(int, shift);
    QFETCH(int, current);
    QFETCH(int, rangeEnd);
    QFETCH(QString, after);
    QFETCH(int, open);
    QVector<RowPaint> paints = paintsOf(before);
    const std::optional<bool> enabled = applyRelease(paints, shift, current, rangeEnd);
    QCOMPARE(paintText(paints), after);
    QCOMPARE(enabled ? int(*enabled) : -1, open);
}

// Each row gives the dsort.txt contents before loading (empty means the file is absent), the
// expected identifier order and the bytes the window writes when it closes.
void TestDiveListWindow::sortLetterAtLoadAndClose_data()
{
    QTest::addColumn<QByteArray>("file");     // empty: no dsort.txt
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<QByteArray>("written");
    const QStringList byId{"D0000001", "D0000002", "D0000003"};
    const QStringList bySite{"D0000003", "D0000001", "D0000002"};
    // With no file the list is in identifier order, and closing writes the letter "d".
    QTest::newRow("none: by identifier, then d") << QByteArray() << byId << QByteArray("d\r\n");
    QTest::newRow("s") << QByteArray("s\r\n") << bySite << QByteArray("s\r\n");
    // When both "m" and "s" are present, sorting by site wins, and only "s" is written back.
    QTest::newRow("ms: site first") << QByteArray("ms\r\n") << bySite << QByteArray("s\r\n");
    // Depths sort as numbers: 9.5, 12, 100 gives D2, D3, D1. As text, "100" would come before
    // "12".
    QTest::newRow("m") << QByteArray("m\r\n") << QStringList{"D0000002", "D0000003", "D0000001"}
                       << QByteArray("m\r\n");
    // Locations sort without regard to case: a.txt, m.txt, Z.txt. In plain code-point order
    // "Z.txt" would come first.
    QTest::newRow("l") << QByteArray("l\r\n") << QStringList{"D0000002", "D0000001", "D0000003"}
                       << QByteArray("l\r\n");
    // Dates sort by time: Dec 2023, Jan 2024, Feb 2024 gives D3, D1, D2, not the text order of the
    // month names.
    QTest::newRow("d") << QByteArray("d\r\n") << QStringList{"D0000003", "D0000001", "D0000002"}
                       << QByteArray("d\r\n");
}

void TestDiveListWindow::sortLetterAtLoadAndClose()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, order);
    QFETCH(QByteArray, written);
    addDive("D0000001", {{"site", "Bay"}, {"MaxDepth", "100"}, {"Location", "m.txt"},
                         {"startdate", "Jan/02/2024 10:00:00"}});
    addDive("D0000002", {{"site", "cove"}, {"MaxDepth", "9.5"}, {"Location", "a.txt"},
                         {"startdate", "Feb/02/2024 10:00:00"}});
    addDive("D0000003", {{"site", "Arch"}, {"MaxDepth", "12"}, {"Location", "Z.txt"},
                         {"startdate", "Dec/02/2023 10:00:00"}});
    // The file is removed first, so a letter left by an earlier data row cannot change this row's
    // result.
    QFile::remove(m_log->path("dsort.txt"));
    if (!file.isEmpty())
        QVERIFY(writeFile(m_log->path("dsort.txt"), file));
    showList();
    QCOMPARE(listedIds(), order);
    // The letter is written when the window unloads, so the file is read only after this call.
    unloadForm<DiveListWindow>();
    QCOMPARE(readFile(m_log->path("dsort.txt")), written);
}

void TestDiveListWindow::sortLetterReplacesAPlantedLink_data()
{
    QTest::addColumn<bool>("targetExists");
    QTest::addColumn<QByteArray>("written");
    // The loading reads the letter text through the link: "not the program's" holds an "s".
    QTest::newRow("link to a file") << true << QByteArray("s\r\n");
    QTest::newRow("link to no file yet") << false << QByteArray("d\r\n");
}

// A link is planted at the dsort.txt path. Its target either exists or does not, depending on the
// data row.
void TestDiveListWindow::sortLetterReplacesAPlantedLink()
{
    QFETCH(bool, targetExists);
    QFETCH(QByteArray, written);
    addDive("D0000001", {{"site", "Bay"}, {"Location", "m.txt"}});
    const PlantedLink link(m_log->path("dsort.txt"), targetExists);
    showList();
    unloadForm<DiveListWindow>();
    QString why;
    // replaced() reports whether the link was replaced by a file of its own. On failure, the
    // reason text is given as the failure message.
    QVERIFY2(link.replaced(&why), qPrintable(why));
    QCOMPARE(readFile(m_log->path("dsort.txt")), written);
}

// Loads two dives with feet selected and checks the headings, the formatted cells, the last-row
// selection and the summary boxes of that selected row.
void TestDiveListWindow::loadShowsFormatsAndLastRow()
{
    addDive("D0000001", {{"MaxDepth", "12.4"}, {"Duration", "45:30"}});
    addDive("D0000002", {{"MaxDepth", "20"}, {"Location", "second.txt"}, {"datmos", "1013"}});
    app().DisplayUnits = "Feet";
    // 12.4 m and 20 m are expected to show as 41ft and 66ft, that is, converted and rounded to
    // whole feet.
    showList();
    DiveListWindow &w = list();
    QCOMPARE(w.windowTitle(), QString("My Dives"));
    QCOMPARE(w.ListRowCount, 2);
    Grid *grid = w.MSFlexGrid1;
    // The grid has one heading row plus one row per dive, so two dives give 3 rows.
    QCOMPARE(grid->rows(), 3);
    QCOMPARE(grid->cols(), 27);
    QCOMPARE(grid->textMatrix(0, 4), QString("Dive Name"));
    QCOMPARE(grid->textMatrix(1, 2), QString("41ft"));
    // A duration of "45:30" shows as "45mins": the seconds part is dropped.
    QCOMPARE(grid->textMatrix(1, 1), QString("45mins"));
    QCOMPARE(grid->textMatrix(1, 0), QString("D0000001"));
    QVERIFY(!grid->colVisible(0));
    QVERIFY(!grid->colVisible(12));   // Startcode
    // Widths are given in twips, so the expected pixel width goes through the same twipsToPixels
    // conversion.
    QCOMPARE(grid->columnWidth(4), twipsToPixels(2500));
    QCOMPARE(grid->colAlignment(4), Qt::AlignCenter);
    // Right after loading, the last dive is selected. Its cells are painted blue with white text,
    // while row 1 has no background colour set.
    QCOMPARE(paints(), QString(".B"));
    QCOMPARE(grid->cellBackColor(2, 3), QColor(0, 0, 255));
    QCOMPARE(grid->cellForeColor(2, 3), QColor(255, 255, 255));
    QVERIFY(!grid->cellBackColor(1, 3).isValid());
    QCOMPARE(grid->row(), 2);
    QCOMPARE(w.summaryBoxes.value("txtdiveid")->text(), QString("D0000002"));
    QCOMPARE(w.summaryBoxes.value("txtlocation")->text(), QString("second.txt"));
    QCOMPARE(w.summaryBoxes.value("txtmaxdepth")->text(), QString("66ft"));
    QCOMPARE(w.summaryBoxes.value("txtatmospheric")->text(), QString("1013mBar"));
    QCOMPARE(app().CurrentDiveID, QString("D0000002"));
    // No dive is faulty, so the error panel stays hidden. The log is not empty, so the empty-log
    // timer is not started.
    QVERIFY(!w.Frame2->isVisible());
    QVERIFY(w.Label10->isVisible());
    QVERIFY(!w.Timer3->isActive());
}

// Removing a dive's GAS rows marks that dive faulty. The check also confirms the raw file ends up
// under corrupt/.
void TestDiveListWindow::faultyDiveIsRedWithItsPanel()
{
    addDive("D0000001");
    addDive("D0000002");
    addDive("D0000003");
    app().db().execute("DELETE FROM GAS WHERE diveid = 'D0000002'");
    QVERIFY(writeFile(m_log->path("old/D0000002.txt"), "raw two"));
    showList();
    DiveListWindow &w = list();
    // Only D0000002 is red. D0000003, the last row, is still the selected one.
    QCOMPARE(paints(), QString(".RB"));
    QCOMPARE(w.MSFlexGrid1->cellBackColor(2, 5), QColor(255, 0, 0));
    QVERIFY(w.Frame2->isVisible());
    QCOMPARE(w.Label17->text(), QString("Error message"));
    QCOMPARE(w.Label16->text(), QString("\rGas Profile not found !"));
    // The raw file from old/ reaches corrupt/ with the same bytes, and it is the only file there.
    QCOMPARE(readFile(m_log->path("corrupt/D0000002.txt")), QByteArray("raw two"));
    QCOMPARE(m_log->files("corrupt"), QStringList{"D0000002.txt"});
}

void TestDiveListWindow::headingStaysInSightOfALongList()
{
    // The loading scrolls the last dive to the top and a click far down selects it: the
    // headings stay in sight above the rows either way.
    for (int i = 1; i <= 60; ++i)
        addDive(QString("D%1").arg(i, 7, 10, QChar('0')));
    showList();
    DiveListWindow &w = list();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    Grid *grid = w.MSFlexGrid1;
    QCOMPARE(grid->textMatrix(0, 4), QString("Dive Name"));
    // The heading cell must lie inside the grid and above the viewport's top edge. The widget at
    // its centre must also be the header's viewport, which means no row covers it.
    const auto headingInSight = [grid] {
        const QRect heading = grid->cellRect(0, 4);
        return grid->rect().contains(heading) && heading.bottom() < grid->viewport()->y()
               && grid->childAt(heading.center()) == grid->horizontalHeader()->viewport();
    };
    // With 60 dives, loading scrolls the last one far enough that the top visible row is past 40.
    QVERIFY(grid->topRow() > 40);
    QVERIFY(grid->viewport()->geometry().contains(grid->cellRect(60, 4)));
    QVERIFY(headingInSight());
    // List row 40 is grid row 41, which holds the forty-first dive, D0000041.
    clickRow(40);
    QCOMPARE(w.summaryBoxes.value("txtdiveid")->text(), QString("D0000041"));
    QVERIFY(headingInSight());
}

// Applies the same release rules as selection(), but through real clicks on the grid, checking the
// Open button as it goes.
void TestDiveListWindow::selectionByMouse()
{
    for (int i = 1; i <= 8; ++i)
        addDive(QString("D%1").arg(i, 7, 10, QChar('0')));
    showList();
    DiveListWindow &w = list();
    QCOMPARE(paints(), QString(".......B"));
    clickRow(1);
    QCOMPARE(paints(), QString(".B......"));
    QCOMPARE(w.summaryBoxes.value("txtdiveid")->text(), QString("D0000002"));
    QVERIFY(w.cmdgo->isEnabled());
    // A Shift-click from row 1 to row 3 selects rows 1 to 3 and disables Open.
    clickRow(3, Qt::ShiftModifier);
    QCOMPARE(paints(), QString(".BBB...."));
    QVERIFY(!w.cmdgo->isEnabled());
    clickRow(4);
    QCOMPARE(paints(), QString("....B..."));
    QVERIFY(w.cmdgo->isEnabled());
    // Shift from row 7 back to row 3.
    clickRow(7);
    clickRow(3, Qt::ShiftModifier);
    QCOMPARE(paints(), QString("...BBBBB"));
    // A plain click on row 0 followed by a Ctrl-click on row 6 leaves exactly those two rows
    // selected.
    clickRow(0);
    clickRow(6, Qt::ControlModifier);
    QCOMPARE(paints(), QString("B.....B."));
    QVERIFY(!w.cmdgo->isEnabled());
    // With Open disabled (a Ctrl release) a double click opens nothing.
    QTest::mouseDClick(w.MSFlexGrid1->viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(6));
    // Without this, an unload started by the double click could still be pending when isLoaded is
    // checked.
    settle();
    QVERIFY(isLoaded<DiveListWindow>());
    QVERIFY(!WindowRegistry::instance().isLoaded("rbinterface"));
}

// Ctrl-selects two rows, then sorts by site: the sites a, b, c put the dives in the order D2, D3,
// D1.
void TestDiveListWindow::sortReloadAfterCtrlSelection()
{
    addDive("D0000001", {{"site", "c"}});
    addDive("D0000002", {{"site", "a"}});
    addDive("D0000003", {{"site", "b"}});
    showList();
    clickRow(0);
    clickRow(1, Qt::ControlModifier);
    QCOMPARE(paints(), QString("BB."));
    list().mnussite_Click();
    QCOMPARE(listedIds(), (QStringList{"D0000002", "D0000003", "D0000001"}));
    // Sorting drops the earlier selection and selects the new last row, whose dive, D0000001,
    // fills the summary boxes.
    QCOMPARE(paints(), QString("..B"));
    QCOMPARE(list().summaryBoxes.value("txtdiveid")->text(), QString("D0000001"));
    unloadForm<DiveListWindow>();
    // The sort chosen from the menu is the letter written when the window closes.
    QCOMPARE(readFile(m_log->path("dsort.txt")), QByteArray("s\r\n"));
}

// A fault in the main row blocks opening. A dive whose only fault is missing gases still opens,
// and the viewer reports that fault itself.
void TestDiveListWindow::openRefusedForMainFaultAllowedForGasFault()
{
    addDive("D0000001", {{"Version", "V"}});   // a main-row fault
    addDive("D0000002");
    app().db().execute("DELETE FROM GAS WHERE diveid = 'D0000002'");
    addDive("D0000003");
    showList();
    clickRow(0);
    // The expected message box is queued before the click that raises it, and the queue answers
    // it.
    m_log->dialogs().expectBox("System cannot open Dive Profile, Dive contains error !");
    list().cmdgo_Click();
    QCOMPARE(m_log->dialogs().boxes.last().text,
             QString("System cannot open Dive Profile, Dive contains error !"));
    QVERIFY(!WindowRegistry::instance().isLoaded("rbinterface"));
    QVERIFY(isLoaded<DiveListWindow>());

    clickRow(1);
    // The viewer opens on it and says itself that the dive has no gases.
    m_log->dialogs().expectBox("Bad record. Use Delete to remove");
    list().cmdgo_Click();
    // When opened from the Open button, the viewer and the list are both loaded.
    QVERIFY(WindowRegistry::instance().isLoaded("rbinterface"));
    QVERIFY(isLoaded<DiveListWindow>());   // stays behind the viewer
    QCOMPARE(app().CurrentDiveID, QString("D0000002"));
    QCOMPARE(app().CurrentSystemID, QString("QK3"));

    // A sound dive opened by a double click closes the list.
    WindowRegistry::instance().unload("rbinterface");
    clickRow(2);
    // A double click on a dive without faults opens the viewer and unloads the list.
    QTest::mouseDClick(list().MSFlexGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(2));
    settle();
    QVERIFY(WindowRegistry::instance().isLoaded("rbinterface"));
    QVERIFY(!isLoaded<DiveListWindow>());
    QCOMPARE(app().CurrentDiveID, QString("D0000003"));
}

// Return on the grid opens the current row, which after loading is the last dive.
void TestDiveListWindow::enterOpensTheLastDive()
{
    addDive("D0000001");
    addDive("D0000002");
    showList();
    app().CurrentSystemID = "Vezezuded";
    QTest::keyClick(list().MSFlexGrid1, Qt::Key_Return);
    settle();
    QVERIFY(!isLoaded<DiveListWindow>());
    QVERIFY(WindowRegistry::instance().isLoaded("rbinterface"));
    QCOMPARE(app().CurrentDiveID, QString("D0000002"));
    // The system identifier set before the key press is still the same after the dive opens.
    QCOMPARE(app().CurrentSystemID, QString("Vezezuded"));
}

// A Ctrl selection of rows 0, 2 and 4 is deleted with the Delete key after answering Yes. The
// remaining dives and their related rows are then checked.
void TestDiveListWindow::deletingThreeCtrlSelectedDives()
{
    for (int i = 1; i <= 5; ++i)
        addDive(QString("D%1").arg(i, 7, 10, QChar('0')));
    showList();
    clickRow(0);
    clickRow(2, Qt::ControlModifier);
    clickRow(4, Qt::ControlModifier);
    const QString question = "Are you sure you want to deleted the selected record(s)?";
    m_log->dialogs().expectBox(question, MsgAnswer::Yes);
    QTest::keyClick(list().MSFlexGrid1, Qt::Key_Delete);
    settle();
    QCOMPARE(m_log->dialogs().boxes.size(), 1);
    const MsgBoxRequest &box = m_log->dialogs().boxes.first();
    QCOMPARE(box.text, question);
    QCOMPARE(box.title, QString("Comfirmation"));
    QCOMPARE(box.buttons, MsgButtons::YesNo);
    // The confirmation box is a Yes/No box with No as the default button.
    QVERIFY(box.defaultNo);
    QCOMPARE(rows("SELECT DiveID FROM main ORDER BY DiveID"),
             (QList<QVariantList>{{"D0000002"}, {"D0000004"}}));
    // Only the gas and tissue rows of the two remaining dives are left, 6 in all.
    QCOMPARE(count("GAS") + count("tissue"), 6);
    // SERIALNO then holds D0000004, the highest identifier still in the log.
    QCOMPARE(rows("SELECT serial_no FROM SERIALNO").first().first().toString(), QString("D0000004"));
    // The list is rebuilt from the log.
    QVERIFY(isLoaded<DiveListWindow>());
    QCOMPARE(listedIds(), (QStringList{"D0000002", "D0000004"}));
    QCOMPARE(paints(), QString(".B"));
}

// Answering No leaves the dives, their gas rows and the list as they were. A second delete
// answered Yes removes the row that is still selected after loading.
void TestDiveListWindow::answeringNoDeletesNothing()
{
    addDive("D0000001");
    addDive("D0000002");
    showList();
    m_log->dialogs().expectBox("Are you sure you want to deleted the selected record(s)?",
                               MsgAnswer::No);
    list().cmdelete_Click();
    QCOMPARE(count("main"), 2);
    QCOMPARE(count("GAS"), 4);
    QCOMPARE(listedIds(), (QStringList{"D0000001", "D0000002"}));
    // Right after the load the last row is the selected one: Yes deletes it.
    m_log->dialogs().expectBox("Are you sure you want to deleted the selected record(s)?",
                               MsgAnswer::Yes);
    list().cmdelete_Click();
    settle();
    QCOMPARE(rows("SELECT DiveID FROM main"), (QList<QVariantList>{{"D0000001"}}));
}

// Setting every paint to Normal leaves no selected row, so delete asks for a selection and removes
// nothing.
void TestDiveListWindow::deleteWithoutSelection()
{
    addDive("D0000001");
    showList();
    list().paints().fill(RowPaint::Normal);
    m_log->dialogs().expectBox("Please reselect message to delete.");
    list().cmdelete_Click();
    QCOMPARE(m_log->dialogs().boxes.last().text, QString("Please reselect message to delete."));
    QCOMPARE(count("main"), 1);
}

// With an empty log the one-second timer is started at load time. The test calls its handler
// directly instead of waiting for it.
void TestDiveListWindow::emptyLogMessage()
{
    showList();
    QVERIFY(list().Timer3->isActive());
    QCOMPARE(list().Timer3->interval(), 1000);
    m_log->dialogs().expectBox(NoDives);
    list().Timer3_Timer();
    settle();
    QCOMPARE(m_log->dialogs().boxes.last().text, NoDives);
    QVERIFY(!isLoaded<DiveListWindow>());
}

// Dropping the main table makes loading fail. The message then joins a fixed line and the window's
// LoadError with CR LF.
void TestDiveListWindow::unreadableLogSaysSo()
{
    app().db().execute("DROP TABLE main");
    showList();
    QVERIFY(list().Timer3->isActive());
    QVERIFY(!list().LoadError.isEmpty());
    const QString text = "The dive log could not be read.\r\n" + list().LoadError;
    m_log->dialogs().expectBox(text);
    list().Timer3_Timer();
    settle();
    QCOMPARE(m_log->dialogs().boxes.last().text, text);
    QVERIFY(!isLoaded<DiveListWindow>());
}

// Exports three dives to a chosen path, then covers a cancelled dialog and a path that cannot be
// written.
void TestDiveListWindow::csvExport()
{
    addDive("D0000001", {{"Location", "Reef, north"}});
    addDive("D0000002");
    addDive("D0000003");
    showList();
    const QString path = m_log->path("dives.csv");
    m_log->dialogs().expectFile(path);
    m_log->dialogs().expectBox("Data saved to CSV file....!!");
    list().ExportDiveListCsv();
    QCOMPARE(m_log->dialogs().boxes.last().text, QString("Data saved to CSV file....!!"));
    QCOMPARE(m_log->dialogs().fileDialogs.last().filter,
             QString("Excel Files (*.csv)|*.csv|All Files (*.*)|*.*"));
    const QList<QStringList> lines = readCsv(QString::fromUtf8(readFile(path)));
    QCOMPARE(lines.size(), 4);
    // The location containing a comma comes back as one field in column 4, so the writer quotes it
    // in a way readCsv can parse.
    QCOMPARE(lines.at(1).at(4), QString("Reef, north"));
    QCOMPARE(lines.at(3).at(0), QString("D0000003"));

    // Cancelled, and a file that cannot be written.
    m_log->dialogs().expectFile(QString());
    m_log->dialogs().expectBox("Data is not saved to a file....!!");
    list().ExportDiveListCsv();
    QCOMPARE(m_log->dialogs().boxes.last().text, QString("Data is not saved to a file....!!"));
    m_log->dialogs().expectFile(m_log->path("no-folder/x.csv"));
    QString reason;   // the system's own reason for this path follows the message
    // Writing to a missing folder directly first captures the system's reason for this exact path.
    // The window's box is expected to repeat that reason after the message.
    QVERIFY(!writeDiveListCsv(m_log->path("no-folder/x.csv"), {}, {}, &reason));
    QVERIFY(!reason.isEmpty());
    m_log->dialogs().expectBox("Data is not saved to a file....!!\r\n" + reason);
    list().ExportDiveListCsv();
    // The failed export does not leave a file at that path.
    QVERIFY(!QFile::exists(m_log->path("no-folder/x.csv")));
}

// "Save as csv" with a name typed without an extension into the real dialog: the file gets
// ".csv", the extension of the dialog's filter.
void TestDiveListWindow::csvBareNameGetsItsExtension()
{
    addDive("D0000001");
    showList();
    // Real file dialogs replace the canned answers here, and ModalScript types the bare name into
    // the dialog.
    m_log->dialogs().useRealFileDialogs();
    m_log->dialogs().expectBox("Data saved to CSV file....!!");
    ModalScript script;
    script.then([&](QWidget *dialog) { typeAndAccept(dialog, m_log->path("dives")); });
    list().cmdSave->click();
    // No pending steps means the script's step ran, so the dialog was actually shown and accepted.
    QCOMPARE(script.pending(), 0);
    QVERIFY(!QFile::exists(m_log->path("dives")));
    // The file appears only under the ".csv" name and holds a header line plus one line for the
    // dive.
    QCOMPARE(readCsv(QString::fromUtf8(readFile(m_log->path("dives.csv")))).size(), 2);
}

// Picture5_Click with index 0 opens the mail panel and index 1 closes it, each changing the window
// height. Index 2 sends the selected dive's raw file.
void TestDiveListWindow::emailPanel()
{
    addDive("D0000001", {{"Location", "DIVE0001.txt"}});
    QVERIFY(writeFile(m_log->path("old/DIVE0001.txt"), "raw"));
    addDive("D0000002", {{"Location", "gone.txt"}});
    showList();
    DiveListWindow &w = list();
    QCOMPARE(w.heightTwips(), 6855);
    w.Picture5_Click(0);
    QCOMPARE(w.heightTwips(), 8895);
    QVERIFY(w.EmailPanel->isVisible());
    w.Picture5_Click(1);
    QCOMPARE(w.heightTwips(), 6930);
    QVERIFY(!w.EmailPanel->isVisible());
    // The first option is checked by default, and Text2 starts with the default address.
    QVERIFY(w.Option1[0]->isChecked());
    QCOMPARE(w.Text2->text(), QString("support@example.invalid"));

    clickRow(0);
    // With the second option checked, the address typed into Text2 becomes the recipient.
    w.Option1[1]->setChecked(true);
    w.Text2->setText("friend@example.invalid");
    w.Text3->setPlainText("Nice dive");
    w.Picture5_Click(2);
    QCOMPARE(m_mails.size(), 1);
    QCOMPARE(m_mails.first().recipient, QString("friend@example.invalid"));
    QCOMPARE(m_mails.first().subject, QString("Publish My Dive"));
    // The attachment is the file under old/ named by the dive's Location.
    QCOMPARE(m_mails.first().attachments, QStringList{m_log->path("old/DIVE0001.txt")});
    QVERIFY(m_mails.first().body.startsWith("    \r\nThis dive was sent by Marlune. \r\nThis message "
                                            "contains dive attachments.\r\nNice dive\r\nDiveID\r\n"
                                            "D0000001\r\n\r\n"));
    // With the first option checked again, the mail goes to the default address even though Text2
    // still holds the typed one.
    w.Option1[0]->setChecked(true);
    w.Picture5_Click(2);
    QCOMPARE(m_mails.last().recipient, QString("support@example.invalid"));

    // A dive without files is not sent.
    clickRow(1);
    const QString noFile =
        "Sorry, could not find dive file.\r\nThe location name should be the name of the file. "
        "However, if this has been changed, then the software can not automatically find the "
        "file.\r\nPlease try and locate manually if you can remember what the file name was "
        "originally, and send using your email software.";
    m_log->dialogs().expectBox(noFile);
    // D0000002's Location names no file under old/, so a box is shown and no mail is added. The
    // count stays at 2.
    w.Picture5_Click(2);
    QCOMPARE(m_log->dialogs().boxes.last().text, noFile);
    QCOMPARE(m_mails.size(), 2);
    // A hand-off that fails.
    installMailSender(std::make_unique<RecordingMailSender>(&m_mails, false));
    clickRow(0);
    const QString notSent = "Sorry - could not send mail.\r\nPlease check file name and send "
                            "manually using your email software.";
    m_log->dialogs().expectBox(notSent);
    w.Picture5_Click(2);
    QCOMPARE(m_log->dialogs().boxes.last().text, notSent);
}

// Closing returns to the main window. The file was removed beforehand, so the default letter "d"
// is written.
void TestDiveListWindow::mainMenu()
{
    addDive("D0000001");
    QFile::remove(m_log->path("dsort.txt"));
    showList();
    list().cmdclose_Click();
    settle();
    QVERIFY(!isLoaded<DiveListWindow>());
    QVERIFY(WindowRegistry::instance().isLoaded("main"));
    QCOMPARE(readFile(m_log->path("dsort.txt")), QByteArray("d\r\n"));
}

void TestDiveListWindow::popupMenu()
{
    addDive("D0000001");
    addDive("D0000002");
    showList();
    QMenu *popup = list().mnupopup;
    QStringList items;
    for (QAction *a : popup->actions())
        items << a->text();
    QCOMPARE(items, (QStringList{"&Profile", "&Delete", "&Error Code", "&Save in DB", "Save as &CSV"}));
    QVERIFY(!popup->isVisible());
    // A right click on row 0 shows the popup but leaves the selection on the last row.
    QTest::mouseClick(list().MSFlexGrid1->viewport(), Qt::RightButton, Qt::NoModifier, rowCentre(0));
    QVERIFY(popup->isVisible());
    // The right button selects nothing.
    QCOMPARE(paints(), QString(".B"));
    popup->hide();
    // "Save as CSV" runs the export.
    m_log->dialogs().expectFile(QString());
    m_log->dialogs().expectBox("Data is not saved to a file....!!");
    // The last action is "Save as CSV". The file dialog is answered with an empty path, which
    // cancels the export.
    popup->actions().last()->trigger();
    QCOMPARE(m_log->dialogs().boxes.last().text, QString("Data is not saved to a file....!!"));
}

// In the after column, "list" is followed by the list's height, or the column names the window
// that is loaded. The mail count and the count of dives in main follow.
void TestDiveListWindow::picturesRunTheirActions_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("box");        // the box the action shows, answered with No
    QTest::addColumn<bool>("fileDialog");    // the save dialog comes (and is cancelled)
    QTest::addColumn<QString>("after");      // loaded windows, list height, mails, dives
    QTest::newRow("Picture1 opens the dive") << "Picture1" << "" << false
                                             << "viewer, 0 mails, 2 dives";
    QTest::newRow("Picture2 deletes") << "Picture2"
                                      << "Are you sure you want to deleted the selected record(s)?"
                                      << false << "list 6855, 0 mails, 2 dives";
    QTest::newRow("Picture3 saves the CSV") << "Picture3" << "Data is not saved to a file....!!"
                                            << true << "list 6855, 0 mails, 2 dives";
    QTest::newRow("Picture4 returns to the menu") << "Picture4" << "" << false
                                                  << "main, 0 mails, 2 dives";
    QTest::newRow("Picture5_0 opens the mail panel") << "Picture5_0" << "" << false
                                                     << "list 8895, 0 mails, 2 dives";
    // The mail is sent because D0000002 has a raw file under old/. Closing the panel afterwards
    // gives a height of 6930.
    QTest::newRow("Picture5_2 sends the mail") << "Picture5_2" << "" << false
                                               << "list 6930, 1 mails, 2 dives";
}

void TestDiveListWindow::picturesRunTheirActions()
{
    QFETCH(QString, picture);
    QFETCH(QString, box);
    QFETCH(bool, fileDialog);
    QFETCH(QString, after);
    addDive("D0000001");
    addDive("D0000002");
    // This gives the last dive, the one selected after loading, a raw file to attach.
    QVERIFY(writeFile(m_log->path("old/D0000002.txt"), "raw"));
    showList();
    if (fileDialog)
        m_log->dialogs().expectFile(QString());
    if (!box.isEmpty())
        m_log->dialogs().expectBox(box, MsgAnswer::No);
    // The picture is found by its object name and must have an image set, so the click lands on a
    // visible picture.
    auto *target = list().findChild<ClickLabel *>(picture);
    QVERIFY(target);
    QVERIFY(!target->pixmap().isNull());
    if (picture == "Picture5_2")
        list().Picture5_Click(0);   // the send picture lies on the mail panel
    const QPoint centre = target->rect().center();
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, centre);
    settle();
    if (picture == "Picture5_2")
        list().Picture5_Click(1);
    WindowRegistry &w = WindowRegistry::instance();
    const QString shown = isLoaded<DiveListWindow>()
                              ? "list " + QString::number(list().heightTwips())
                          : w.isLoaded("rbinterface") ? QString("viewer")
                          : w.isLoaded("main")        ? QString("main")
                                                      : QString("none");
    QCOMPARE(QString("%1, %2 mails, %3 dives").arg(shown).arg(m_mails.size()).arg(count("main")),
             after);
    // Every queued file or box answer must have been used, so each picture raised exactly the
    // dialogs its row expects.
    QCOMPARE(m_log->dialogs().pending(), 0);
}

void TestDiveListWindow::summaryBoxesShowTheirWholeText()
{
    addDive("D0000001", {{"Location", "MyLatestDives123.txt"}, {"otu", "27"}, {"datmos", "1013"},
                         {"Dusage", "300"}});
    showList();
    // Box widths are only final once the window is shown and exposed, so measuring waits for that.
    list().show();
    QVERIFY(QTest::qWaitForWindowExposed(&list()));
    for (const char *name : SummaryBoxes) {
        const QLineEdit *box = list().summaryBoxes.value(name);
        QVERIFY(!box->text().isEmpty());
        // The text with the box's frame and margins must fit the box.
        QVERIFY2(box->fontMetrics().horizontalAdvance(box->text()) + 8 <= box->width(),
                 qPrintable(QString("%1 is %2 pixels wide for \"%3\"")
                                .arg(name)
                                .arg(box->width())
                                .arg(box->text())));
    }
}

// QTEST_MAIN creates the application and runs each private slot as a test. The definitions below
// it are still found through the class declaration.
QTEST_MAIN(TestDiveListWindow)
void TestDiveListWindow::gatheredFiguresShowTheirDigits_data()
{
    QTest::addColumn<QString>("units");
    QTest::addColumn<QString>("depth");
    QTest::addColumn<QString>("usage");
    QTest::newRow("metres") << "metre" << "12345678901278901234m" << "16666666666666665984mins";
    QTest::newRow("feet") << "Feet" << "40504197166471864320ft" << "16666666666666665984mins";
}

// A corrupt dive file whose DUsage and MaxD lines gather more than 20 digits, imported by the
// main window's importer: the grid, the summary boxes and the CSV show the figures' digits,
// never a number wrapped to a negative one.
void TestDiveListWindow::gatheredFiguresShowTheirDigits()
{
    QFETCH(QString, units);
    QFETCH(QString, depth);
    QFETCH(QString, usage);
    // Units are chosen through the main window's menu handlers rather than by setting DisplayUnits
    // directly.
    MainWindow &main = form<MainWindow>();
    if (units == "Feet")
        main.mnuFeet_Click();
    else
        main.mnuMetres_Click();
    m_log->addNewDataFile("MyLatestDives1.txt", "gathered-figures.txt");
    m_log->dialogs().expectBox("Dive(s) put into database.");
    // Command4 imports the new data file and reports with the expected box. Exactly one dive is
    // added to main.
    main.Command4_Click();
    QCOMPARE(count("main"), 1);
    // The importer gathers each pair of lines into one figure.
    QCOMPARE(rows("SELECT MaxDepth, Dusage FROM main"),
             (QList<QVariantList>{{"12345678901278901234", "999999999999999999999"}}));
    showList();
    DiveListWindow &w = list();
    Grid *grid = w.MSFlexGrid1;
    QCOMPARE(grid->textMatrix(0, 2), QString("MaxDepth"));
    QCOMPARE(grid->textMatrix(0, 6), QString("Usage hours"));
    // The grid cells and the summary boxes are expected to show the same text.
    QCOMPARE(grid->textMatrix(1, 2), depth);
    QCOMPARE(grid->textMatrix(1, 6), usage);
    QCOMPARE(w.summaryBoxes.value("txtmaxdepth")->text(), depth);
    QCOMPARE(w.summaryBoxes.value("txtstackhour")->text(), usage);
    // Wider than their boxes, the figures show their first digits, as the grid's cells do.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(::test::drawnFromStart(w.summaryBoxes.value("txtmaxdepth")), QString());
    QCOMPARE(::test::drawnFromStart(w.summaryBoxes.value("txtstackhour")), QString());

    const QString path = m_log->path("dives.csv");
    m_log->dialogs().expectFile(path);
    m_log->dialogs().expectBox("Data saved to CSV file....!!");
    // The CSV is expected to hold the same texts in columns 2 and 6 as the grid.
    w.ExportDiveListCsv();
    const QList<QStringList> lines = readCsv(QString::fromUtf8(readFile(path)));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(1).at(2), depth);
    QCOMPARE(lines.at(1).at(6), usage);
}

#include "tst_divelistwindow.moc"
