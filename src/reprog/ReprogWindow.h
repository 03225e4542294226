#pragma once
// The reprogramming window `ReProg_Link`. It takes over from the main window and shows the main
// window again when it closes. Its port, the firmware exchange and its lights grow here.

#include "platform/WindowRegistry.h"

namespace marlune {

class ReprogWindow : public Form {
    Q_OBJECT
public:
    static constexpr const char *FormName = "ReProg_Link";
    ReprogWindow();
    void formUnload() override;
};

} // namespace marlune
