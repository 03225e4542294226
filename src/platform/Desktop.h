#pragma once
// Documents and pictures open with the desktop's viewer (never through a shell). Tests install a
// hook that stands in for the desktop.

#include <QString>
#include <functional>

namespace marlune {

// Opens a local file with the desktop's viewer through xdg-open. `done` hears whether a program
// took it: false when xdg-open is missing or cannot start (at once), or when it ends with a
// failure (no program for the file, a missing file); true when it ends well, or is still running
// the viewer itself after a while (no desktop session). What xdg-open prints goes nowhere: the
// caller tells the user itself.
void openDocument(const QString &path, std::function<void(bool opened)> done);

// Replaces the desktop for tests: the hook answers at once whether the file opened. An empty
// function restores the desktop.
void setDocumentOpener(std::function<bool(const QString &)> opener);

} // namespace marlune
