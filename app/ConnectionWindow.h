#pragma once
// "Configuration": the connection window, the application's main window: the user picks the
// link and the ISP type here and opens the register bench, the ISP and EDID
// windows and the advanced settings. At its first showing it restores the
// settings of itself and of the advanced window; closing it ends the program.

#include <cstdint>
#include <memory>
#include <string>

#include "ui/Button.h"
#include "ui/Form.h"
#include "ui/Panel.h"
#include "ui/RadioGroup.h"

namespace vex {

class VexBench;

class TfConfigForm : public ui::Form {
public:
    static constexpr uint8_t kDeviceNodesChanged = 7;

    explicit TfConfigForm(VexBench& app);
    ~TfConfigForm() override;

    ui::RadioGroup* rgCom;
    ui::RadioGroup* rgISP;
    ui::Button* ButtonConfiguration;
    ui::Button* ButtonIsp;
    ui::Button* ButtonEDID;
    ui::Panel* Advanced;

    void FormCreate();
    void FormShow();
    void FormClose();
    // At the program's end: what a close in the middle of a run left until
    // the run returned (the direct mode, the bridge's rate and the bridge,
    // the hot key).
    void FinishCloseAfterRun();
    void FormDestroy();

    void rgComClick();
    void rgISPClick();
    void ButtonConfigurationClick();
    void ButtonIspClick();
    void ButtonEDIDClick();
    void AdvancedClick();
    void AdvancedMouseDown();
    void AdvancedMouseUp();

    // The system hot key and the device-change notification.
    void OnHotKey();
    void OnDeviceChange(uint32_t eventCode);

    void SendUsbRate(uint8_t rate);
    void ShowVersion();
    // What the bridge probe found, with a temporary device object: a bridge
    // (found), or none. A bridge another program holds is not found and
    // nothing was sent to it; inUse then says so, for the user.
    struct BridgeProbeResult {
        bool found = false;
        std::string inUse;
    };
    BridgeProbeResult BridgeProbe();

    void SetParam(const int32_t* value, const std::string& name);
    void LoadParam(uint32_t* value, const std::string& name);

    uint8_t FirstIspClick = 1;

private:
    void StopDebugMonitor();
    // The rest of the close: the IIC Device tab's direct mode left, the
    // Serial Flash window's ticks saved, the bridge at rate 20 and closed,
    // the hot key given up.
    void LetGoOfTheBoard();
    bool boardLeftToRun_ = false;

    VexBench& app_;
};

}  // namespace vex
