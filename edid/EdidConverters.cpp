// "EDID": the two converters "GUI to BIN" and "BIN to GUI", and the
// descriptor slot editors' slot model, slot change and pair arrows.

#include <span>

#include "context/Notices.h"
#include "edid/DescriptorEditor.h"
#include "edid/EdidWindow.h"
#include "edid/FieldText.h"
#include "edid/codec/EdidChecksum.h"
#include "platform/AsciiText.h"
#include "ui/CheckBox.h"
#include "ui/ComboBox.h"
#include "ui/Conversions.h"
#include "ui/Dialogs.h"
#include "ui/Edit.h"
#include "ui/RadioButton.h"
#include "ui/RadioGroup.h"
#include "ui/UpDown.h"

namespace vex {

namespace {

constexpr int kBaseSlotStart = 0x36;
constexpr int kLastSlotStart = 237;
constexpr const char* kFieldsBehindMessage = "The fields show an earlier image: press BIN to GUI first.";

}  // namespace

void TfEDID::Guarded(const std::function<void()>& work, const ImageUse& use) {
    try {
        work();
    } catch (const HexFieldRefused& e) {
        notices_.dialogs.ShowMessage(e.Text(use.action, use.outcome));
    } catch (const ui::ConversionError& e) {
        notices_.dialogs.ShowMessage(e.what());
    }
}

bool TfEDID::FieldsCurrent() {
    if (EdidImage.FieldsBehind) {
        notices_.dialogs.ShowMessage(kFieldsBehindMessage);
        return false;
    }
    // The fields store into and load from the image the grid shows; cells
    // past the image's length are no part of it.
    return TakeTypedCells(kFieldChange, LengthChosen() - 1);
}

void TfEDID::StoreFields(const std::function<void()>& store) {
    const std::array<uint8_t, 256> before = EdidImage.Data;
    // What a store wrote before a decimal field refused it stays (and is
    // shown); a hex field that shows no number changes nothing.
    const auto settle = [&] {
        for (size_t i = 0; i < before.size(); ++i) {
            if (EdidImage.GridNewer.test(i)) EdidImage.Data[i] = before[i];
        }
        ShowChanged(before);
    };
    try {
        store();
    } catch (const HexFieldRefused&) {
        EdidImage.Data = before;
        throw;
    } catch (...) {
        settle();
        throw;
    }
    settle();
}

void TfEDID::FieldsShown(int first, int count) {
    for (int i = first; i < first + count && i < 256; ++i) EdidImage.GridNewer.reset(static_cast<size_t>(i));
}

void TfEDID::ShowChanged(const std::array<uint8_t, 256>& before) {
    for (size_t i = 0; i < before.size(); ++i) {
        if (EdidImage.Data[i] == before[i] || EdidImage.Typed.test(i)) continue;
        ShowByte(static_cast<int>(i));
        EdidImage.Give(static_cast<int>(i), 1);
    }
}

void TfEDID::WireDescriptorEditor(DescriptorEditor& e, bool extension) {
    if (extension) {
        e.cbDesAdd->OnChange = [this] { cbDesAdd_eChange(); };
        e.rgDES1->OnClick = [this] { rgDES1_eClick(); };
        e.rgDTS->OnClick = [this] { rgDTS_eClick(); };
        e.UpDown3->OnClick = [this](ui::UpDownButton b) { UpDown3_eClick(b); };
        for (ui::RadioButton* r : {e.rbAC, e.rbBAC, e.rbDC, e.rbDS}) r->OnClick = [this] { rbAC_eClick(); };
    } else {
        e.cbDesAdd->OnChange = [this] { cbDesAddChange(); };
        e.rgDES1->OnClick = [this] { rgDES1Click(); };
        e.rgDTS->OnClick = [this] { rgDTSClick(); };
        e.UpDown3->OnClick = [this](ui::UpDownButton b) { UpDown3Click(b); };
        for (ui::RadioButton* r : {e.rbAC, e.rbBAC, e.rbDC, e.rbDS}) r->OnClick = [this] { rbACClick(); };
    }
}

// ---- The slot model ----

std::optional<int> TfEDID::ExtensionSlotStart(int d, int slot) {
    // d 1-3 would lay the slot over the extension's header; 0 has no slots.
    const int start = 128 + d + 18 * slot;
    if (d < 4 || slot < 0 || start > kLastSlotStart) return std::nullopt;
    return start;
}

int& TfEDID::CurrentSlot(const DescriptorEditor& editor) {
    return &editor == Descriptor.get() ? EdidImage.BaseSlot : EdidImage.ExtSlot;
}

void TfEDID::DescriptorSlotStore(DescriptorEditor& editor, int slot) {
    int start = kBaseSlotStart + 18 * slot;
    if (&editor == Descriptor_e.get()) {
        const std::optional<int> at = ExtensionSlotStart(OffsetField(), slot);
        if (!at) return;
        start = *at;
    }
    editor.Store(std::span<uint8_t, edid::kSlotSize>(EdidImage.Data.data() + start, edid::kSlotSize));
}

void TfEDID::DescriptorSlotLoad(DescriptorEditor& editor, int slot) {
    int start = kBaseSlotStart + 18 * slot;
    if (&editor == Descriptor_e.get()) {
        std::optional<int> at;
        try {
            at = ExtensionSlotStart(OffsetField(), slot);
        } catch (const ui::ConversionError&) {
        }
        if (!at) {
            editor.HideAll();
            return;
        }
        start = *at;
    }
    editor.Load(std::span<const uint8_t, edid::kSlotSize>(EdidImage.Data.data() + start, edid::kSlotSize));
    FieldsShown(start, edid::kSlotSize);
}

void TfEDID::SlotChange(DescriptorEditor& editor) {
    int& current = CurrentSlot(editor);
    const int chosen = editor.ChosenSlot();
    Guarded([&] {
        if (!FieldsCurrent()) {
            editor.cbDesAdd->SetItemIndex(current);
            return;
        }
        try {
            if (&editor == Descriptor_e.get()) OffsetField();  // a bad offset ends the change before the store
            StoreFields([&] { DescriptorSlotStore(editor, current); });
        } catch (const ui::ConversionError&) {
            // The panel still shows the old slot: the combo goes back to it.
            editor.cbDesAdd->SetItemIndex(current);
            throw;
        }
        current = chosen;
        DescriptorSlotLoad(editor, current);
    });
}

void TfEDID::cbDesAddChange() { SlotChange(*Descriptor); }
void TfEDID::cbDesAdd_eChange() { SlotChange(*Descriptor_e); }
void TfEDID::rgDES1Click() { Descriptor->ShowKind(); }
void TfEDID::rgDES1_eClick() { Descriptor_e->ShowKind(); }
void TfEDID::rbACClick() { Descriptor->ShowSync(); }
void TfEDID::rbAC_eClick() { Descriptor_e->ShowSync(); }
void TfEDID::rgDTSClick() { Descriptor->ShowDataType(); }
void TfEDID::rgDTS_eClick() { Descriptor_e->ShowDataType(); }

void TfEDID::PairStep(DescriptorEditor& editor, ui::UpDownButton button) {
    Guarded([&] {
        if (!FieldsCurrent()) return;
        if (editor.rgDTS->ItemIndex() != DescriptorEditor::kStandardTimingsItem) return;
        int start = kBaseSlotStart + 18 * EdidImage.BaseSlot;
        if (&editor == Descriptor_e.get()) {
            const std::optional<int> at = ExtensionSlotStart(OffsetField(), EdidImage.ExtSlot);
            if (!at) return;
            start = *at;
        }
        const std::span<uint8_t, edid::kSlotSize> slot(EdidImage.Data.data() + start, edid::kSlotSize);
        int n = editor.PairNumber();
        StoreFields([&] {
            editor.StorePair(slot, n);
            slot[17] = edid::kLineFeed;
        });
        if (button == ui::UpDownButton::Up && n < edid::kLastPair) ++n;
        if (button == ui::UpDownButton::Down && n > edid::kFirstPair) --n;
        editor.num_st->SetText(std::to_string(n));
        editor.LoadPair(slot, n);
        FieldsShown(start + edid::PairOffset(n), 2);
    });
}

void TfEDID::UpDown3Click(ui::UpDownButton button) { PairStep(*Descriptor, button); }
void TfEDID::UpDown3_eClick(ui::UpDownButton button) { PairStep(*Descriptor_e, button); }

// ---- The converters ----

void TfEDID::GtoBClick() {
    const ImageUse use{"GUI to BIN", "not done"};
    Guarded(
        [&] {
            TakeLength();
            // The header and the bytes no field covers are the grid's.
            if (!TakeTypedCells(use, EdidImage.Length - 1)) return;
            auto& data = EdidImage.Data;
            const std::array<uint8_t, 256> before = data;
            StoreFields([&] {
                EncodeBaseFields();
                DescriptorSlotStore(*Descriptor, EdidImage.BaseSlot);
                DescriptorSlotStore(*Descriptor_e, EdidImage.ExtSlot);
                data[126] = static_cast<uint8_t>(IntField(*ext_flag) & 0xFF);
                if (!cbCKSUM->Checked()) data[127] = static_cast<uint8_t>(HexField(*checksum, 2));
                EncodeExtension();
            });
            // The generated checksums sum the blocks as they now are, with
            // the bytes the grid kept.
            if (cbCKSUM->Checked()) data[127] = edid::EdidBlockChecksum(std::span<const uint8_t>(data).first(127));
            if (cbCKSUM1->Checked())
                data[255] = edid::EdidBlockChecksum(std::span<const uint8_t>(data).subspan(128, 127));
            ShowChanged(before);
            for (int i = 0; i < EdidImage.Length; ++i) ShowByte(i);
            EdidImage.Give(0, EdidImage.Length);
            EdidImage.FieldsBehind = false;
        },
        use);
}

void TfEDID::BtoGClick() {
    if (!TakeTypedCells({"BIN to GUI", "not done"}, LengthChosen() - 1)) return;
    EdidImage.FieldsBehind = false;
    // The extension's data blocks are laid anew in the image: the grid
    // shows them where Write EEPROM and Save File take them.
    const std::array<uint8_t, 256> before = EdidImage.Data;
    DecodeBaseFields();
    ext_flag->SetText(std::to_string(EdidImage.Data[126]));
    checksum->SetText(platform::HexText(EdidImage.Data[127], 2));
    DecodeExtension();
    Descriptor->cbDesAdd->SetItemIndex(EdidImage.BaseSlot);
    DescriptorSlotLoad(*Descriptor, EdidImage.BaseSlot);
    Descriptor_e->cbDesAdd->SetItemIndex(EdidImage.ExtSlot);
    DescriptorSlotLoad(*Descriptor_e, EdidImage.ExtSlot);
    ShowChanged(before);
    // The fields show the image; what the grid changed before is theirs.
    EdidImage.GridNewer.reset();
}

}  // namespace vex
