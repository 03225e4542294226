#pragma once
#include <QString>

namespace marlune {

// The folder where everything the program keeps lives: $MARLUNE_HOME when set, otherwise
// $XDG_DATA_HOME/marlune (normally ~/.local/share/marlune).
QString programFolder();

// programFolder() + "/" + name.
QString programPath(const QString &name);

// Lays the installed defaults out into the program folder: creates the folder and the folders
// the program writes to, and copies every default file that is not there yet (never over an
// existing file). The dive log is created from its schema text when the folder holds neither a
// log nor a backup of one. Returns false when the folder cannot be created.
bool layOutProgramFolder();

// Folders under the program folder that the program writes to.
QStringList programSubfolders();

// Whether a name stored in the dive log (a dive's Location or dbtxtname) may be used as a file
// name within one of the program folder's folders: a plain name, no folder separator, no "..",
// not "." and not empty.
bool isPlainFileName(const QString &name);

} // namespace marlune
