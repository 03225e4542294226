#pragma once
// The connection tips window `frmTip`: one tip of TIPOFDAY.TXT at a time.

#include "platform/WindowRegistry.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace marlune {

class ClickLabel;

// The per-user setting "Show Tips at Startup" (section "Options"): "1" shows, "0" not; missing
// reads as 1, a text that is not a number as 0.
int showTipsAtStartup();
void storeShowTipsAtStartup(const QString &value);

class TipsWindow : public Form {
    Q_OBJECT
public:
    static constexpr const char *FormName = "frmTip";
    TipsWindow();
    void formLoad() override;

    void DoNextTip();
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
