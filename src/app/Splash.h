#pragma once
// The splash window `frmSplash`: the program's first window.

#include "platform/WindowRegistry.h"

class QFrame;
class QLabel;
class QPushButton;
class QTimer;

namespace marlune {

class SplashWindow : public Form {
    Q_OBJECT
public:
    static constexpr const char *FormName = "frmSplash";
    SplashWindow();
    void formLoad() override;

    // Timer1 (1500 ms): goes on to the getting-started window.
    void Timer1_Timer();
    // A click on the frame: close the splash and show frmGetS.
    void Frame1_Click();
    // "FIX DATABASE": copy a chosen dive log over rb.mdb.
    void Command1_Click();
    // A key press anywhere in the window ends the program.
    void keyPressed();

    QTimer *Timer1 = nullptr;
    QFrame *Frame1 = nullptr;
    QPushButton *Command1 = nullptr;
    QLabel *lblProductName = nullptr;
    QLabel *lblVersion = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace marlune
