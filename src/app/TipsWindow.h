#pragma once
// The connection tips window `frmTip`: one tip of TIPOFDAY.TXT at a time.

#include "link/LinkPeers.h"
#include "platform/UserSettings.h"
#include "platform/WindowRegistry.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace marlune {

class ClickLabel;

// Its name comes from TipsWindowPeer, the part of it the link window reaches.
class TipsWindow : public Form, public TipsWindowPeer {
    Q_OBJECT
public:
    TipsWindow();
    void formLoad() override;

    void DoNextTip() override;
    void DoPreviousTip();
    void DisplayCurrentTip();
    bool LoadTips(const QString &path);
    void chkLoadTipsAtStartup_Click();

    ClickLabel *lblTipText = nullptr;
    ClickLabel *Image1 = nullptr;
    QPushButton *cmdNextTip = nullptr;
    QPushButton *Command1 = nullptr;      // "&Previous Tip"
    QCheckBox *chkLoadTipsAtStartup = nullptr;
    QPushButton *cmdOK = nullptr;
    QLabel *Shape1 = nullptr;
};

} // namespace marlune
