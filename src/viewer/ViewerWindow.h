#pragma once
// The profile viewer `rbinterface`. While it is loaded `ViewerOpen` is set; its unloading closes
// the details window. The profile, graph, panel, replay and exports grow here.

#include "platform/WindowRegistry.h"

namespace marlune {

class ViewerWindow : public Form {
    Q_OBJECT
public:
    static constexpr const char *FormName = "rbinterface";
    ViewerWindow();
    void formLoad() override;
    void formUnload() override;
};

} // namespace marlune
