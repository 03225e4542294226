#pragma once
// The name of a window capture's JPEG in the folder `jpg`, from the viewer's location name.

#include <QString>

namespace marlune {

// Index 0 (the viewer): the location without its last 3 characters followed by "jpg"
// ("DIVE0001.txt" gives "DIVE0001.jpg"). Index 1 (the details window): without its last 4
// characters followed by "d.jpg" ("DIVE0001d.jpg"). Empty, so that no JPEG is written, when
// the location is too short to lose those characters or is not a plain file name (it holds a
// path separator or is "." or "..").
QString captureJpegName(const QString &location, int index);

} // namespace marlune
