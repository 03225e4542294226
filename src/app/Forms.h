#pragma once
// Every window of the program, registered by name.

#include "platform/WindowRegistry.h"

namespace marlune {

// Registers every window. A window whose own code is not there yet is a plain empty window of
// that name, so the start-up and shutdown order can run.
void registerForms();

// An empty window standing for one whose own code comes later.
class PlaceholderForm : public Form {
    Q_OBJECT
public:
    PlaceholderForm(const QString &name, const QString &caption);
};

} // namespace marlune
