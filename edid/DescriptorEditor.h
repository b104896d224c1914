#pragma once
// One 18-byte descriptor slot editor of the "EDID" window: the slot combo,
// the kind radio, the detailed timing fields with their flags, and the
// monitor descriptor header with its seven data panels. The window makes it
// twice, for the base block's slots and for the extension's.

#include <cstdint>
#include <string>
#include <vector>

#include "edid/codec/EdidFields.h"

class QWidget;

namespace ui {
class CheckBox;
class ComboBox;
class Edit;
class GroupBox;
class Panel;
class RadioButton;
class RadioGroup;
class UpDown;
enum class UpDownButton;
}  // namespace ui

namespace vex {

class DescriptorEditor {
public:
    // Builds the controls on parent; slotItems are the slot combo's items.
    DescriptorEditor(QWidget* parent, const std::vector<std::string>& slotItems);

    // The kinds of the "Data Type Select" radio.
    static constexpr int kSerialNumberItem = 0;
    static constexpr int kDataStringItem = 1;
    static constexpr int kRangeLimitsItem = 2;
    static constexpr int kNameItem = 3;
    static constexpr int kColorPointItem = 4;
    static constexpr int kStandardTimingsItem = 5;
    static constexpr int kManufacturerItem = 6;
    static constexpr int kUnusedItem = 7;

    // The panel into the slot, in the kind the kind radio names. A field that
    // is not a number raises ui::ConversionError; the bytes written before it
    // keep their values.
    void Store(edid::Slot slot) const;
    // The slot into the panel: its kind, its fields, the groups shown.
    void Load(edid::ConstSlot slot);
    // No slot: every group disabled and hidden, the fields kept.
    void HideAll();

    // The kind radio's groups; the sync check boxes of the checked sync radio;
    // the tag text and the panel of the "Data Type Select" item.
    void ShowKind();
    void ShowSync();
    void ShowDataType();

    // The shown standard timing pair into pair num_st, and back; num_st
    // outside 9-14 is refused with ui::ConversionError.
    int PairNumber() const;
    void StorePair(edid::Slot slot, int pair) const;
    void LoadPair(edid::ConstSlot slot, int pair);

    // The slot combo's index, no selection counting as slot 0.
    int ChosenSlot() const;

    ui::ComboBox* cbDesAdd;
    ui::RadioGroup* rgDES1;
    // Detailed timing: the timing groups.
    ui::Panel* Panel26;
    ui::Edit* Edit1;  // pixel clock, MHz
    ui::Edit* Edit2;
    ui::Edit* Edit3;
    ui::Edit* Edit4;
    ui::Edit* Edit5;
    ui::Edit* Edit6;
    ui::Edit* Edit7;
    ui::Edit* Edit8;
    ui::Edit* Edit9;
    ui::Edit* Edit10;
    ui::Edit* Edit11;
    ui::Edit* Edit12;
    ui::Edit* Edit13;
    ui::CheckBox* cbInt;
    ui::GroupBox* GroupBox2;
    ui::RadioButton* rbAC;
    ui::RadioButton* rbBAC;
    ui::RadioButton* rbDC;
    ui::RadioButton* rbDS;
    ui::CheckBox* CheckBox18;
    ui::CheckBox* CheckBox19;
    ui::CheckBox* CheckBox20;
    ui::CheckBox* CheckBox21;
    ui::CheckBox* CheckBox22;
    ui::RadioGroup* rgStereo;
    // Monitor descriptor.
    ui::Panel* Panel23;
    ui::Edit* Edit14;
    ui::Edit* Edit15;
    ui::Edit* Edit16;
    ui::Edit* Edit17;
    ui::RadioGroup* rgDTS;
    ui::Panel* Panel27;
    ui::Edit* Edit18;
    ui::Panel* Panel28;
    ui::Edit* Edit19;
    ui::GroupBox* GroupBox3;
    std::vector<ui::Edit*> RangeEdits;  // Edit22 to Edit34
    ui::Panel* Panel29;
    ui::Edit* Edit20;
    ui::GroupBox* GroupBox4;
    std::vector<ui::Edit*> ColorEdits;  // Edit35 to Edit42
    ui::Panel* Panel22;
    ui::Edit* num_st;
    ui::UpDown* UpDown3;
    ui::Edit* STH;
    ui::Edit* STR;
    ui::RadioGroup* rgAR;
    ui::Panel* Panel30;
    std::vector<ui::Edit*> ManufacturerEdits;  // Edit21, Edit55 to Edit66

    // The seven data panels in "Data Type Select" order (none for "Unused").
    std::vector<QWidget*> DataPanels() const;

private:
    // The row pitch of the slot editor's fields.
    static constexpr int kRow = 23;

    void BuildTiming(QWidget* parent);
    void BuildMonitor(QWidget* parent);
    void ShowTimingGroups(bool show);
    void ShowDataPanel(int item);
    void StoreTiming(edid::Slot slot) const;
    void StoreMonitor(edid::Slot slot) const;
    void LoadTiming(edid::ConstSlot slot);
    void LoadMonitor(edid::ConstSlot slot);
};

}  // namespace vex
