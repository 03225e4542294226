#pragma once
// The per-user settings the program keeps outside its program folder (QSettings, organisation
// and application "marlune"; tests run with QStandardPaths' test mode, so they never reach the
// person's own file).

#include <QSettings>
#include <QString>

namespace marlune {

// The per-user settings store.
QSettings userSettings();

// "Show Tips at Startup" (section "Options"): "1" shows, "0" not; missing reads as 1, a text
// that is not a number as 0.
int showTipsAtStartup();
void storeShowTipsAtStartup(const QString &value);

} // namespace marlune
