#pragma once
// The viewer's unit factors, each where it applies.

namespace marlune {

// Profile depths and ceilings in feet (reader, point text): the instrument's own convention of
// 3.2098 feet a metre (as its gas table's 32.098 feet a bar).
inline constexpr double ProfileFeetPerMetre = 3.2098;

// The header's maximum depth and the gas list's operating depths in feet.
inline constexpr double HeaderFeetPerMetre = 3.28084;

// Cylinder pressures in psi.
inline constexpr double PsiPerBar = 14.7;

} // namespace marlune
