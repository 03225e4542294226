#pragma once
// Every window of the program, registered by name.

#include "platform/WindowRegistry.h"

namespace marlune {

// Registers every window.
void registerForms();

} // namespace marlune
