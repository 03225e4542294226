// A window-free source that reaches a window header through a header of its own.
#include "reaches-window.h"
#include <QString>
