#include "viewer/ProfileChannels.h"

#include <algorithm>

namespace marlune {

void ProfileChannels::reserve(int position)
{
    if (position < int(alarmtext.size()))
        return;
    // Grow in steps so that a long dive does not resize on every sample.
    const std::size_t size =
        std::max({std::size_t(position) + 1, 2 * alarmtext.size(), std::size_t(1024)});
    for (std::vector<float> &c : values)
        c.resize(size, 0.0f);
    alarmtext.resize(size);
}

void ProfileChannels::clearPosition(int position)
{
    reserve(position);
    for (std::vector<float> &c : values)
        c[position] = 0.0f;
    alarmtext[position].clear();
}

} // namespace marlune
