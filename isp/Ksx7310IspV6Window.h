#pragma once
// "KSX 7310 ISP v6.0": an earlier edition of the "KSX 7310 ISP" window made
// for one customer: the same window body, set up by the v6.0 description,
// with its own unit state. It is created hidden with the other windows and
// no command shows it; while visible, the ISP hot key and Space run it.
//
// Its file buttons load without length rules and store nothing; its verify
// follows the erase type: byte sums after "Page Erase", CRC-8 after
// "Mass Erase".

#include "isp/Ksx7310IspWindow.h"

namespace vex {

class TSflashVEK : public TSflash {
public:
    explicit TSflashVEK(VexContext& app);

    // "64K" and "64~96": a cancelled dialog loads the bank's current file again.
    void Button1Click() override;
    void Button2Click() override;

private:
    // Loads the second bank from its path: false when the load failed.
    bool LoadSecondBank();
    // Loads a bank with the edition's loader: on success its path shown,
    // pages, length, check value and loaded flag. False when it failed.
    bool AcceptBank(int bank);
    // Sets "Bank2 truesize" to the second bank's length in whole KB.
    void FitSizeCombo();
};

}  // namespace vex
