#pragma once
// The importer on the main window's controls: Command4_Click runs it.

#include "store/Importer.h"

namespace marlune {

class MainWindow;

// One call of the importer with the main window's file list, progress frame, labels and stop
// button. Does nothing while an import runs.
void runImport(MainWindow &w);

// The program's importer: its field buffer, keyword accumulator and RunId outlive each run.
Importer &mainImporter();

} // namespace marlune
