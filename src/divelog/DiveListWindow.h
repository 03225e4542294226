#pragma once
// The dive list window `rbmain` "My Dives": the grid MSFlexGrid1 of every stored dive with its
// record checks, summary boxes and error panel; selection, opening, deletion, the CSV export and
// the e-mail panel. The rules live in DiveListTable, DiveListChecks, DiveListDeletion and
// DiveListExport; the window keeps the state the list shows and hands every computation to them.

#include "divelog/DiveListChecks.h"
#include "divelog/DiveListTable.h"
#include "platform/Grid.h"
#include "platform/WindowRegistry.h"

#include <QMap>
#include <optional>
#include <memory>

class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QRadioButton;
class QTextEdit;
class QTimer;
class QWidget;

namespace marlune {

class ClickLabel;

// Shift state of a mouse release, masked with 7: 1 Shift, 2 Ctrl; anything else is plain.
enum ReleaseShift : int { ShiftKey = 1, CtrlKey = 2 };

// The selection a mouse release leaves on `paints` (rows counted from 0): the rows the grid's
// release marking gives (releaseMarking) are painted SelectionBlue, after a plain release
// every selected row returns to the grid's colours first. `currentRow` is the grid's current
// row, `rangeEndRow` the end row of its selection range. Returns whether "Open" is enabled
// afterwards, or nothing when it keeps its state: Shift enables it only on a single row, Ctrl
// disables it when it marks a row, a plain release enables it.
std::optional<bool> applyRelease(QVector<RowPaint> &paints, int shift, int currentRow,
                                 int rangeEndRow);

// The list's cells for the grid: row 0 the headings, row r + 1 the dive of list row r, each
// computed with its colours when the view asks.
class DiveListGridCells : public GridCellProvider {
public:
    DiveListTable table;
    QVector<RowPaint> paints;           // by list row (grid row - 1)
    QString cellText(int row, int col) const override;
    QColor cellBackColor(int row, int col) const override;
    QColor cellForeColor(int row, int col) const override;
};

class DiveListWindow : public Form {
    Q_OBJECT
public:
    static constexpr const char *FormName = "rbmain";
    DiveListWindow();
    void formLoad() override;
    void formUnload() override;

    // Load and the four sort reactions.
    void LoadDiveList(int sortMode);
    void mnuslocation_Click();
    void mnusmd_Click();
    void mnusdate_Click();
    void mnussite_Click();
    void ShowDiveSummary();
    void Timer3_Timer();
    // Lists the log again inside the open window, in the order of the last load, as the sort
    // menu does; the window keeps its visibility and its sort letter. The import calls it
    // when it has stored dives while the list is loaded.
    void ReloadDiveList();

    // Selection, opening, deletion and leaving.
    void MSFlexGrid1_MouseUp(int button, int shift);
    void MSFlexGrid1_KeyDown(int key);
    void MSFlexGrid1_Click();
    void MSFlexGrid1_DblClick();
    void MSFlexGrid1_Enter();
    void cmdgo_Click();
    void mnuerrorcode_Click();
    void cmdelete_Click();
    void cmdclose_Click();

    // CSV and e-mail.
    void ExportDiveListCsv();
    void Picture5_Click(int index);

    // The window's height in twips (the e-mail panel shows at 8895).
    int heightTwips() const { return m_heightTwips; }

    QString SortLetter;
    int SelectedRow = -1;              // rows counted from 0
    int ListRowCount = 0;
    QString LoadError;                 // why the log could not be read, when it could not

    // The listed dives and their paints; list row r is grid row r + 1.
    const DiveListTable &table() const { return m_cells->table; }
    QVector<RowPaint> &paints() { return m_cells->paints; }
    const QVector<RowPaint> &paints() const { return m_cells->paints; }
    // The list row of the grid's current row, -1 on the heading row.
    int currentListRow() const;

    Grid *MSFlexGrid1 = nullptr;
    QMap<QString, QLineEdit *> summaryBoxes;
    QWidget *Frame2 = nullptr;
    QLabel *Label17 = nullptr;
    QLabel *Label16 = nullptr;
    QPushButton *cmdgo = nullptr;
    QPushButton *cmdelete = nullptr;
    QPushButton *cmdclose = nullptr;
    QPushButton *cmdSave = nullptr;
    ClickLabel *Label8 = nullptr;
    ClickLabel *Label9 = nullptr;
    ClickLabel *Label10 = nullptr;
    ClickLabel *Label11 = nullptr;
    // The pictures beside the labels: Picture1 opens, Picture2 deletes, Picture3 saves the CSV,
    // Picture4 returns to the main window, Picture5[0] opens or closes the e-mail panel and
    // Picture5[2] sends the mail.
    ClickLabel *Picture1 = nullptr;
    ClickLabel *Picture2 = nullptr;
    ClickLabel *Picture3 = nullptr;
    ClickLabel *Picture4 = nullptr;
    ClickLabel *Picture5[3] = {nullptr, nullptr, nullptr};
    QWidget *EmailPanel = nullptr;
    QRadioButton *Option1[2] = {nullptr, nullptr};
    QLineEdit *Text2 = nullptr;
    QTextEdit *Text3 = nullptr;
    QPushButton *Command1 = nullptr;
    QTimer *Timer3 = nullptr;
    QMenu *mnupopup = nullptr;
    QAction *mnuSaveSpread = nullptr;

private:
    void buildControls();
    void setHeightTwips(int twips);
    void loadWithLetter();
    void showViewer();
    bool currentRowSelected() const;
    void repaintRows();
    std::shared_ptr<DiveListGridCells> m_cells = std::make_shared<DiveListGridCells>();
    int m_heightTwips = 6855;
    int m_sortMode = SortById;         // the order of the last load
};

} // namespace marlune
