#pragma once
// `BlinkForm` "!! DO NOT TURN OFF !!": the warning the firmware transfer blinks while it runs.
// It has no behaviour of its own; the reprogramming window shows and unloads it.

#include "platform/WindowRegistry.h"

namespace marlune {

class BlinkForm : public Form {
    Q_OBJECT
public:
    static constexpr const char *FormName = "BlinkForm";
    BlinkForm();
};

} // namespace marlune
