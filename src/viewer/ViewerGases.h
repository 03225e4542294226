#pragma once
// The dive's gases as the viewer keeps them: the names of gases 0 to 20 and the N2, He and O2
// percentages, state and operating depth of gases 0 to 30, with the gas list text.

#include <QString>

#include <array>
#include <optional>

namespace marlune {

struct ViewerGases {
    static constexpr int NameCount = 21;
    static constexpr int GasCount = 31;

    std::array<QString, NameCount> gasname;
    std::array<int, GasCount> gasn2{};
    std::array<int, GasCount> gashe{};
    std::array<int, GasCount> gaso2{};
    std::array<int, GasCount> gasstate{};
    std::array<int, GasCount> gasmoddepth{};   // whole metres, or whole feet

    // The gas of a sample's gas number (the nearest whole number, halves to even), when it is
    // one of the named gases 0 to 20.
    static std::optional<int> gasIndex(double gasNumber);
    // Its name; empty for a number outside the table.
    QString nameOf(double gasNumber) const;
};

// A gas's name: "TX" O2 "/" He with helium, "Air" for 79 % N2, else "NX" O2 (TX21/35, Air, NX32).
QString gasNameText(int n2, int he, int o2);

// Names gases 0 to 9 from their percentages.
void nameGases(ViewerGases &gases);

// A gas's operating depth from its stored tenths of a metre: whole metres, or whole feet.
int gasModDepth(int depthTenths, bool feet);

// Line i (0 to 9) of the gas list, without its line end: "0: Air  66m  On".
QString gasListLine(const ViewerGases &gases, int i, bool feet);
// The ten lines, each ended by CR LF.
QString gasListText(const ViewerGases &gases, bool feet);

} // namespace marlune
