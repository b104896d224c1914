/*
 * Maps a track-bar position 0 to 10 to its delay factor by table index.
 */
#include "link/IicSpeed.h"

namespace vex {

uint32_t IicDelayFactorForPosition(int position) {
    static const uint32_t factors[] = {0, 1, 2, 5, 10, 20, 40, 80, 160, 240, 320};
    if (position < 0 || position > 10) return factors[2];
    return factors[position];
}

}  // namespace vex
