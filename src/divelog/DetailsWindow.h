#pragma once
// The dive details window `rbdetails` "Dive and Log details": the stored header values of the
// current dive, its name, department, site, weather, buddies, note, comments and pictures.
// Every unloading captures the window and then saves its boxes into the dive's rows.

#include "platform/WindowRegistry.h"

#include <QPlainTextEdit>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenuBar;
class QPushButton;
class QToolButton;

namespace marlune {

class ClickLabel;
struct DiveDetails;

// A multi-line text box that keeps its text exactly as set (CR LF line ends and all); what the
// user types replaces it, with CR LF line ends. `maxTyped` above 0 limits how long typing may
// make the text.
class NoteBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit NoteBox(int maxTyped, QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const { return m_text; }

private:
    void typed();

    QString m_text;
    int m_maxTyped = 0;
    int m_changeAt = 0;
    bool m_setting = false;
};

class DetailsWindow : public Form {
    Q_OBJECT
public:
    static constexpr const char *FormName = "rbdetails";
    DetailsWindow();

    void formLoad() override;
    void formUnload() override;
    void formActivate() override;

    // The reactions of the window's buttons and menus.
    void cmdSave_Click();
    void FormPrint_Click();
    void Cmdcancel_Click();
    void cmdadd_Click();
    void cmdremove_Click();
    void Image1_Click(int index);
    void Txtdiver_KeyPress();
    void Txtdiver_LostFocus();

    // The text a print failure is reported with, before " - Printer Not Found".
    static QString printFailureText();

    // Left panel.
    QLineEdit *txtdiveid = nullptr;
    QLineEdit *txtversion = nullptr;
    QLineEdit *txtduration = nullptr;
    QLineEdit *txtDivedate = nullptr;
    QLineEdit *txttimeup = nullptr;
    QLineEdit *txtmaxdepth = nullptr;
    QLabel *lblmaxdepth = nullptr;
    QLineEdit *txtinterval = nullptr;
    QLineEdit *Txtdiver = nullptr;
    QLineEdit *txtotu = nullptr;
    QLineEdit *txtatmos = nullptr;
    QLineEdit *txtdusageh = nullptr;
    QLineEdit *txtlocation = nullptr;
    QComboBox *Cbodepartment = nullptr;
    QComboBox *Cbosite = nullptr;
    QComboBox *cbowhether = nullptr;
    QComboBox *cbobuddy = nullptr;
    QListWidget *List1 = nullptr;
    QPushButton *cmdadd = nullptr;
    QPushButton *cmdremove = nullptr;
    QLineEdit *txtsuit = nullptr;

    // Right panel "Note".
    NoteBox *txtdivenote = nullptr;
    NoteBox *txtcomments = nullptr;
    NoteBox *txtsitenote = nullptr;
    ClickLabel *Image1[3] = {};
    ClickLabel *Label5[3] = {};

    // The picture buttons and the hidden command buttons.
    QToolButton *Picture2 = nullptr;   // "Save changes"
    QToolButton *Picture3 = nullptr;   // "Print the Dive"
    QToolButton *Picture4 = nullptr;   // "Returns to previous screen"
    QPushButton *cmdSave = nullptr;
    QPushButton *FormPrint = nullptr;
    QPushButton *Cmdcancel = nullptr;
    QPushButton *cmdclose = nullptr;
    QMenuBar *menuBar = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi();
    void loadDive();
    void fillLookup(QComboBox *combo, const QString &statement, const QString &field);
    void FillBuddies();
    void showPicture(int slot, const QString &path);
    DiveDetails boxValues() const;
};

} // namespace marlune
