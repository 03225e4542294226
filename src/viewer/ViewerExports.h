#pragma once
// The viewer's exports, prints and hand-offs: "Save Csv" of the dive record, "DAN" (DL7),
// printing the window and the data grid, the spreadsheet switch, the hidden "RnD" channel item,
// and the passing on to the dive list and the details window. Each takes what it needs from the
// window; the window wires its buttons, pictures and menu items to them.

#include "viewer/ProfileChannels.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <functional>

class QAction;
class QWidget;

namespace marlune {

class Grid;
class ViewerWindow;

inline constexpr char ExportMsgNotSaved[] = "Data is not saved to a file....!!";
inline constexpr char PrintMsgNotFound[] = " - Printer Not Found";
inline constexpr char PrintMsgCancelled[] = "Cancel was selected.";
inline constexpr char PrintMsgFailed[] = "Printer error";

// The shown dive as the exports read it.
struct ExportSource {
    const ProfileChannels &channels;   // positions 4 to samplecount are exported
    bool channelsFeet = false;         // the channels were read in feet, psi and Fahrenheit
    QString diveId;                    // CurrentDiveID
    QString viewerUnits;               // the viewer's own unit choice ("Feet", "metre" or empty)
    Grid *grid = nullptr;              // the data grid: an export makes row 0 its current row
};

// The units of the record CSV: the viewer's choice when it made one, else table Display. The
// shared units word is left as it is.
bool recordCsvFeet(const QString &viewerUnits);

// "Save Csv" (cmdSave, Picture2, mnudivesavecsv): the save dialog, then the file written whole
// (through a temporary file) and "Dive Record save as file <name>". A cancel writes nothing and
// says so; a failure is reported and leaves no file.
void ExportDiveRecordCsv(const ExportSource &source);

// "DAN" (Command4, Picture11, mnudivedan): the second save dialog, then the DL7 file of the dive
// in metres, bar and Celsius; `now` gives the export time. No message on success.
void ExportDan(const ExportSource &source,
               const std::function<QDateTime()> &now = [] { return QDateTime::currentDateTime(); });

// "p" / "&Print Screen" (cmdsavegraph, Picture3, mnudiveprint): the printer dialog, the data grid
// made visible (it stays so), the window repainted and printed. A cancel or a printer that
// cannot print shows "<description> - Printer Not Found", the grid visible.
void cmdsavegraph_Click(QWidget *window, QWidget *grid);

// "Print &Spreadsheet": the data grid as drawn, at the top left of a page of the printer chosen.
void mnuPrintspreadsheet_Click(QWidget *grid);

// "&Spreadsheet" (checkable; Qt has reversed its mark on the click): the grid shown exactly when
// the item carries the mark.
void mnuSpread_Click(const QAction *mnuSpread, QWidget *grid);

// "RnD" (checkable, in the hidden "&RnD" menu; Qt has reversed its mark on the click): marked,
// it shows the boxes "TPM 1" and "TPM 2"; unmarked, it hides "TPM 0" to "TPM 2" and "Pamb".
void mnuRD_Click(const QAction *mnuRD, const std::array<QWidget *, 3> &check15, QWidget *check13);

// "Dive List", its picture and "&Exit": the viewer closed (its closing runs), then the dive list.
void cmdclose_Click();
// "INFO", its picture and "&Dive Details": the details window shown or brought forward.
void Command1_Click();
// "Gas" and "Tissue": the viewer closed.
void cmdgas_Click();

// Adds the viewer's "&Dive" and "&View" menus, the hidden "&RnD" menu and the command frame
// `Frame1` with its buttons ("Dive List", "INFO", "Gas", "Tissue", "Save Csv", "DAN", "p") and
// pictures (Picture2 "Save as CSV", Picture3 print, Picture4 dive list, Picture5 details,
// Picture11 DAN), wired to the reactions above. "Save as CSV", "Save &Csv" and "&View" stay
// hidden or unavailable until the loading offers them.
void wireViewerExports(ViewerWindow &window);

// The loading's part in these commands: with `featureFlag` 1 "Save as CSV" is shown and "&View"
// and "Save &Csv" made available; "&Spreadsheet" loses its mark and the command frame is shown.
void loadViewerExports(ViewerWindow &window, int featureFlag);

} // namespace marlune
