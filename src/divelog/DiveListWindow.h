#pragma once
// The dive list window `rbmain` "My Dives": the grid MSFlexGrid1 of every stored dive with its
// record checks, summary boxes and error panel; selection, opening, deletion, the CSV export and
// the e-mail panel. The rules live in DiveListTable, DiveListChecks, DiveListDeletion and
// DiveListExport; the window keeps the state the list shows and hands every computation to them.

#include "divelog/DiveListChecks.h"
#include "divelog/DiveListTable.h"
#include "platform/WindowRegistry.h"

#include <QAbstractTableModel>
#include <QMap>
#include <QTableView>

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

// The rows of the list and each row's paint; a cell's text and colours are computed when the
// view asks.
class DiveListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void setList(DiveListTable table, QVector<RowPaint> paints);
    const DiveListTable &table() const { return m_table; }
    QVector<RowPaint> &paints() { return m_paints; }
    const QVector<RowPaint> &paints() const { return m_paints; }
    void repaintRows();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    DiveListTable m_table;
    QVector<RowPaint> m_paints;
};

// The grid's view: keeps the grid's current row and the end row of its selection range as the
// mouse sets them, and reports releases, double clicks and keys to the window.
class DiveGridView : public QTableView {
    Q_OBJECT
public:
    explicit DiveGridView(QWidget *parent = nullptr);
    int row = -1;      // current row (rows counted from 0)
    int rowSel = -1;   // end row of the selection range
    void setCurrentRow(int r);
signals:
    void released(int shift);
    void gridClicked();
    void gridDoubleClicked();
    void deletePressed();
    void enterPressed();
    void popupRequested(const QPoint &globalPos);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_pressed = false;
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

    // Selection, opening, deletion and leaving.
    void MSFlexGrid1_MouseUp(int shift);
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

    DiveListModel *model = nullptr;
    DiveGridView *MSFlexGrid1 = nullptr;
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
    int m_heightTwips = 6855;
};

} // namespace marlune
