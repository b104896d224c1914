#include "link/ScalerModels.h"

namespace vex {

int32_t ModelSlotFor(uint8_t scalerType) {
    static const int32_t slots[] = {6, 7, 4, 5, 3, 2, 0, 1, 9, 10, 11};
    return scalerType < sizeof slots / sizeof slots[0] ? slots[scalerType] : 10;
}

uint8_t ScalerTypeForId(uint8_t id) {
    switch (id >> 4) {
        case 0x0: return id == 0x03 ? kFallbackScalerType : 8;
        case 0x1:
        case 0x2: return 1;
        case 0x3: return 3;
        case 0x4: return 4;
        case 0x9: return 0;
        case 0xA: return 2;
        case 0xD: return 6;
        case 0xE: return 7;
        default: return kFallbackScalerType;
    }
}

uint8_t PageSelectRegisterFor(uint8_t scalerType) {
    if (scalerType >= 5 && scalerType <= 7) return 0xA0;
    if (scalerType >= 8 && scalerType <= 10) return 0x9F;
    return 0;
}

}  // namespace vex
