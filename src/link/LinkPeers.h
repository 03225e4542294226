#pragma once
// The windows of the folders above link/ that the link window hands work to. The link window
// reaches each by its name through the window registry (`peer<I>()`), never by including its
// header; the window class derives from the interface here and takes its FormName from it, so
// the name is written once.

#include "link/LiveReadings.h"

#include <QColor>
#include <QString>

namespace marlune {

// The main window `main`.
class MainWindowPeer {
public:
    static constexpr const char *FormName = "main";
    virtual ~MainWindowPeer() = default;
    // Shows `text` in the dashboard's help area (`lbltotaldive`).
    virtual void showHelpText(const QString &text) = 0;
    // Shows the main window at normal size and imports the downloaded dives at once.
    virtual void importDownloadedDives() = 0;
    // The importer ("import dives").
    virtual void Command4_Click() = 0;
    // Hands the instrument to the reprogramming window and unloads the main window.
    virtual void mnuReprogIR_Click() = 0;
};

// The connection tips window `frmTip`.
class TipsWindowPeer {
public:
    static constexpr const char *FormName = "frmTip";
    virtual ~TipsWindowPeer() = default;
    virtual void DoNextTip() = 0;
};

// The settings window `GasBlend`.
class SettingsWindowPeer {
public:
    static constexpr const char *FormName = "GasBlend";
    virtual ~SettingsWindowPeer() = default;
    // The settings record the instrument sent: shown in the window's record box `Text8(1)`,
    // then stored and read back as the current record (`mnuopensource` with 1).
    virtual void showSettingsRecord(const QString &record) = 0;
    virtual void readSettingsRecord() = 0;
    // The readings panel `Label16(0..30)` as it stands, and a reading put into it: the panel's
    // captions and visibility, the link status copied into `Label7`, the window widened so that
    // the panel shows.
    virtual ReadingsPanel readingsPanel() const = 0;
    virtual void showReadings(const ReadingsPanel &panel, const QString &status, const QColor &statusColour) = 0;
};

} // namespace marlune
