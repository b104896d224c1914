#pragma once
// "Advanced Setting ": serial port and baud rate, ISP options, the
// printer-port I2C speed and the USB bridge rate, the debug slave's address,
// the register-help file and the lock on the full register document, and
// the hand-over to the driver-setup program. Its controls are the live
// source of these settings; every change is stored at once.

#include <cstdint>

#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/ComboBox.h"
#include "ui/Edit.h"
#include "ui/Form.h"
#include "ui/GroupBox.h"
#include "ui/Label.h"
#include "ui/RadioGroup.h"
#include "ui/TrackBar.h"

namespace vex {

class VexBench;

class TAdvancedSetting : public ui::Form {
public:
    static constexpr int kDesignedWidth = 303;
    static constexpr int kDesignedHeight = 668;
    // How far the window shrinks once the full-document lock area is gone.
    static constexpr int kLockAreaHeight = 66;

    explicit TAdvancedSetting(VexBench& app);

    // Group "RS232 Settings"; read by the serial link.
    ui::GroupBox* GroupBoxRs232;
    ui::ComboBox* cbCom_Port;
    ui::ComboBox* cbBaud;

    // "DDC Slave Address" and the custom address in hex.
    ui::RadioGroup* RadioGroup1;
    ui::Edit* Edit2;

    // "ISP Options"; read by the ISP windows and the hot key.
    ui::GroupBox* GroupBoxIsp;
    ui::CheckBox* CheckBoxAutoSearch;
    ui::CheckBox* UseHotKey;

    // IIC speed (printer-port I2C edge delay) and USB bridge rate.
    ui::GroupBox* GroupBoxIicSpeed;
    ui::Label* Label3;
    ui::TrackBar* TrackBar1;
    ui::GroupBox* GroupBoxUsbSpeed;
    ui::Label* Label10;
    ui::TrackBar* TrackBar2;

    // "Spec Help Document Directory"; every register-help call reads Edit1.
    ui::GroupBox* GroupBoxHelpPath;
    ui::Edit* Edit1;
    ui::Button* Button1;

    // The full-document help lock.
    ui::GroupBox* GroupBoxFullSpec;
    ui::Label* LabelPassWord;
    ui::CheckBox* CheckBoxCheckFullspec;
    ui::Edit* EditPassWord;
    ui::Button* PasswordOK;

    ui::Button* Button2;

    // Failed passwords since the program started.
    int32_t PasswordFailures = 0;

    // Window events.
    void FormCreate();
    void FormShow();

    // Control events.
    void CheckBoxAutoSearchClick();
    void UseHotKeyClick();
    void cbCom_PortChange();
    void cbBaudChange();
    void TrackBar1Change();
    // Also called by the ISP windows at the end of a run to restore the
    // bridge rate.
    void TrackBar2Change();
    void Button1Click();
    void Edit1Change();
    void Button2Click();
    void RadioGroup1Click();
    void Edit2Change();
    void EditPassWordKeyPress(char& key);
    void EditPassWordChange();
    void CheckBoxCheckFullspecMouseUp(Qt::MouseButton button, int x, int y);
    void PasswordOKClick();

private:
    void CreateControls();
    void ConnectHandlers();
    // The link fields the bus code reads, changed under the bus mutex.
    void SetIicDelayFactor(int position);
    void RestoreSlaveAddress();
    void ArrangeLockArea();
    // Acts on a key typed for the password: Enter checks it.
    void CheckHelpPassword(char key);
    // Hides the lock area for good and shrinks the window.
    void ShowHelpLock();
    // Stores an index-like setting that comes from a check box.
    void StoreChecked(const char* name, const ui::CheckBox& box);

    VexBench& app_;
};

}  // namespace vex
