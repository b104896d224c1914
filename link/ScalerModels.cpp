#include "link/ScalerModels.h"

namespace vex {

int32_t ModelSlotFor(uint8_t scalerType) {
    static const int32_t slots[] = {6, 7, 4, 5, 3, 2, 0, 1, 9, 10, 11};
    return scalerType < sizeof slots / sizeof slots[0] ? slots[scalerType] : 10;
}

}  // namespace vex
