#pragma once
// The reprogramming window `ReProg_Link`. It takes over the instrument from the main window: its
// loading opens its own port on the number saved in comport.txt, and its closing saves a changed
// port number and shows the main window again. The firmware exchange and its lights grow here.

#include "platform/WindowRegistry.h"

class QLineEdit;

namespace marlune {

class CommPort;

class ReprogWindow : public Form {
    Q_OBJECT
public:
    static constexpr const char *FormName = "ReProg_Link";
    ReprogWindow();
    void formLoad() override;
    void formUnload() override;

    // "Set Port": opens MSComm1 on the number in Text7.
    void Command6_Click();

    CommPort *MSComm1 = nullptr;
    QLineEdit *Text7 = nullptr;     // port number typed by the user
    QLineEdit *Text8 = nullptr;     // port number in use

private:
    QString m_savedPort;
};

} // namespace marlune
