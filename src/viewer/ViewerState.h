#pragma once
// What the viewer keeps across its closing: the members its loading leaves, the zoom and pan,
// the replay speed, the dive's text file, its gases and profile channels, and the
// viewer's own unit choice. One instance for the whole run; the window reads and writes it.

#include "viewer/ProfileChannels.h"
#include "viewer/ViewerGases.h"

#include <QString>

namespace marlune {

struct ViewerState {
    QString dbtxtfile;          // the dive's text file in dbtxt
    int badfile = 0;            // 1 when the reader found no dive text file
    int zoomfactor = 1;         // 1 the whole dive, 10 one tenth of it
    int panpage = 0;            // the tenth shown when zoomed (1 to 10); 0 before the first plot
    int playspeed = 1;          // replay step, samples a tick
    int playbusy = 0;           // a replay tick is running
    int shownpoint = 1;         // the sample the point text last described
    double currentsetpoint = 1.0;
    int loadstage = 0;          // 1 while the loading sets the unit options, 2 afterwards
    int CurrentPoint = 0;       // the current sample: the data grid's current row

    // "Feet" or "metre" once the user chose in the viewer; empty until then. The viewer's
    // loading takes it in preference to table Display.
    QString ViewerUnits;

    ViewerGases gases;
    ProfileChannels channels;   // with samplecount
};

ViewerState &viewerState();

// Back to the start values of a run (tests start every case from them).
void resetViewerState();

} // namespace marlune
