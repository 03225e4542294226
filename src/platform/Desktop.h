#pragma once
// Documents and pictures open with the desktop's viewer (never through a shell). Tests install a
// hook that records what would have opened.

#include <QString>
#include <functional>

namespace marlune {

// Opens a local file with the desktop's viewer; returns whether the desktop took it.
bool openDocument(const QString &path);

// Replaces the desktop for tests; an empty function restores it.
void setDocumentOpener(std::function<bool(const QString &)> opener);

} // namespace marlune
