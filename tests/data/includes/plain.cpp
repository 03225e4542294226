// A window-free source that includes only Core headers and a header of its own.
#include "plain.h"
#include <QString>
#include <QtCore/QList>
