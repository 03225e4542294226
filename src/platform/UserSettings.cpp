#include "platform/UserSettings.h"

#include "platform/Helpers.h"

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
    return isNumeric(text) ? int(val(text)) : 0;
}

void storeShowTipsAtStartup(const QString &value)
{
    QSettings s = userSettings();
    s.setValue(QStringLiteral("Options/Show Tips at Startup"), value);
}

} // namespace marlune
