/*
 * Builds the texts of the dive's gases: names from the N2, He and O2 percentages, operating depths
 * from tenths of a metre, and the ten-line gas list. Sample gas numbers reach the name table
 * through nearestWhole, so only 0 to 20 find a name.
 */
#include "viewer/ViewerGases.h"

#include "platform/Helpers.h"
#include "viewer/UnitFactors.h"
#include "viewer/ViewerFormat.h"

namespace marlune {

std::optional<int> ViewerGases::gasIndex(double gasNumber)
{
    int g = 0;
    // 2.5 rounds to 2 and is accepted; 20.6 rounds to 21 and is refused, as is any negative
    // result.
    if (!nearestWhole(gasNumber, g) || g < 0 || g >= NameCount)
        return std::nullopt;
    return g;
}

QString ViewerGases::nameOf(double gasNumber) const
{
    const std::optional<int> g = gasIndex(gasNumber);
    return g ? gasname[*g] : QString();
}

QString gasNameText(int n2, int he, int o2)
{
    // Helium is checked first, so He of 1 or more gives TX even with 79 % N2.
    if (he >= 1)
        return QStringLiteral("TX%1/%2").arg(o2).arg(he);
    if (n2 == 79)
        return QStringLiteral("Air");
    return QStringLiteral("NX%1").arg(o2);
}

void nameGases(ViewerGases &gases)
{
    // Only 0 to 9 are named; names 10 to 20 keep whatever they held.
    for (int i = 0; i <= 9; ++i)
        gases.gasname[i] = gasNameText(gases.gasn2[i], gases.gashe[i], gases.gaso2[i]);
}

int gasModDepth(int depthTenths, bool feet)
{
    // 660 tenths is 66 m; in feet it is 66 times HeaderFeetPerMetre, then rounded half to even.
    const double metres = depthTenths / 10.0;
    return int(roundHalfEven(feet ? metres * HeaderFeetPerMetre : metres));
}

QString gasListLine(const ViewerGases &gases, int i, bool feet)
{
    // The depth is printed as stored and its suffix comes only from feet, so the stored depths
    // must have been computed in the same unit; a state of 1 shows On, any other value Off.
    return QString::number(i) + QLatin1String(": ")
           + gasNameText(gases.gasn2[i], gases.gashe[i], gases.gaso2[i]) + QLatin1String("  ")
           + QString::number(gases.gasmoddepth[i]) + QLatin1String(feet ? "ft" : "m")
           + QLatin1String(gases.gasstate[i] == 1 ? "  On" : "  Off");
}

QString gasListText(const ViewerGases &gases, bool feet)
{
    QString text;
    for (int i = 0; i <= 9; ++i)
        text += gasListLine(gases, i, feet) + QLatin1String("\r\n");
    return text;
}

} // namespace marlune
