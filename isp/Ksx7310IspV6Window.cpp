// "KSX 7310 ISP v6.0"
#include "isp/Ksx7310IspV6Window.h"

namespace vex {

TSflashVEK::TSflashVEK(VexContext& app) : TSflash(app, kKsx7310V60) {}

}  // namespace vex
