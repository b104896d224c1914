#pragma once
// "KSX 7310 ISP v6.0": an earlier edition of the "KSX 7310 ISP" window made
// for one customer: the same window body, set up by the v6.0 description,
// with its own unit state. It is created hidden with the other windows and
// no command shows it; while visible, the ISP hot key and Space run it.

#include "isp/Ksx7310IspWindow.h"

namespace vex {

class TSflashVEK : public TSflash {
public:
    explicit TSflashVEK(VexContext& app);
};

}  // namespace vex
