#include "platform/UserSettings.h"

#include "platform/Helpers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace marlune {

QSettings userSettings()
{
    return QSettings(QSettings::UserScope, QStringLiteral("marlune"), QStringLiteral("marlune"));
}

int showTipsAtStartup()
{
    const QVariant v = userSettings().value(QStringLiteral("Options/Show Tips at Startup"));
    if (!v.isValid())
        return 1;
    const QString text = v.toString();
    if (!isNumeric(text))
        return 0;
    // The whole part, held to an int before the cast: a stored 1e20 reads as a large number, not
    // a wrapped one (which could be 0 and hide the window).
    return int(std::clamp(std::trunc(val(text)), double(std::numeric_limits<int>::min()),
                          double(std::numeric_limits<int>::max())));
}

void storeShowTipsAtStartup(const QString &value)
{
    QSettings s = userSettings();
    s.setValue(QStringLiteral("Options/Show Tips at Startup"), value);
}

} // namespace marlune
