#pragma once
// "EDID": one EDID image of 128 or 256 bytes in a hex grid, its text files,
// its checksums, the checksum calculator, and the transfers to and from the
// monitor's EDID EEPROM over the selected link.

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ui/Form.h"

class QPainter;
class QRect;
class QToolBar;

namespace ui {
class Button;
class CheckBox;
class ComboBox;
class Edit;
class Memo;
class PageControl;
class RadioGroup;
class StringGrid;
class TabSheet;
class UpDown;
enum class UpDownButton;
struct DrawState;
}  // namespace ui

namespace vex {

class BoardAccess;
class Notices;
struct CellRecord;
class TForm1;
class DescriptorEditor;

// The window's image, shared by all its handlers.
struct EdidImageState {
    std::array<uint8_t, 256> Data{};
    // Data as it was before the last Read EEPROM that read the part.
    std::array<uint8_t, 256> Backup{};
    int Length = 128;
    int BaseSlot = 0;
    int ExtSlot = 0;
    bool ColorMark = false;
    // No read has reached its grid refresh yet: no colour marks.
    bool FirstDisplay = true;
    // "Open File" or a read has put a new image under the fields; until the
    // next "BIN to GUI" (or "GUI to BIN") the editors store nothing.
    bool FieldsBehind = false;
    // The bytes the window was given and shows: by a read, a file, "GUI to
    // BIN", "UpdateCheckSum", an Enter or a Write EEPROM that took the
    // typed text. The others hold no value (zero at start, blank in the
    // grid): Write EEPROM sends none of them.
    std::bitset<256> Given;
    // The cells typed into since their byte was last shown there: they show
    // the typed text, which the image takes only at Enter or Write EEPROM.
    std::bitset<256> Typed;
    // The bytes the grid put into the image (Enter, a typed cell taken,
    // UpdateCheckSum) since the field pages last showed them: a field
    // page's store leaves them, so no page puts back its older copy.
    std::bitset<256> GridNewer;
    void Give(int first, int count) {
        for (int i = first; i < first + count && i < 256; ++i) Given.set(static_cast<size_t>(i));
    }
};

class TfEDID : public ui::Form {
public:
    static constexpr int kTabBinConfig = 0;
    static constexpr int kTabGetCheckSum = 1;
    // The calculator's buffer; only the first 127 bytes are summed.
    static constexpr int kCalculatorBytes = 300;

    explicit TfEDID(BoardAccess& board, Notices& notices, CellRecord& cells);
    ~TfEDID() override;

    EdidImageState EdidImage;
    // The result window; the program sets it after creating both.
    TForm1* Form1 = nullptr;

    QToolBar* ToolBar1;
    ui::Button* tlOpen;
    ui::Button* tlSave;
    ui::Button* BtoG;
    ui::Button* GtoB;
    ui::Button* ReadEE;
    ui::Button* WriteEE;
    ui::PageControl* PageControl1;
    std::array<ui::TabSheet*, 9> Pages{};

    // "BIN/Programing Config"
    ui::StringGrid* sgCR;
    ui::Edit* slv_addr;
    ui::RadioGroup* cbEDID_length;
    ui::ComboBox* cbByte_Num;
    ui::Button* UpdateCheckSum;
    ui::Edit* eOldCheckSum1;
    ui::Edit* eNewCheckSum1;
    ui::Edit* eOldCheckSum2;
    ui::Edit* eNewCheckSum2;
    ui::CheckBox* ColorMark;

    // "Get CheckSum"
    ui::Memo* mEDID_Data1;
    ui::Memo* mEDID_Data2;
    ui::Button* bGet_EDID_Data1;
    ui::Button* bGet_EDID_Data2;
    ui::Edit* eGet_EDID_Data1;
    ui::Edit* eGet_EDID_Data2;
    ui::Button* Button3;
    ui::Button* Button4;

    // "Vendor ID/Version"
    ui::Edit* ID_name1;
    ui::Edit* ID_name2;
    ui::Edit* ID_name3;
    ui::Edit* ID_code1;
    ui::Edit* ID_SN;
    ui::Edit* week;
    ui::Edit* year;
    ui::Edit* version;
    ui::Edit* revision;
    ui::ComboBox* cbSignal;
    ui::RadioGroup* rgSig_Lel;
    ui::CheckBox* cbSetup;
    ui::CheckBox* cbSS;
    ui::CheckBox* cbCS;
    ui::CheckBox* cbSOG;
    ui::CheckBox* cbSerration;
    ui::Edit* max_h;
    ui::Edit* max_v;
    ui::Edit* gamma;
    ui::CheckBox* cbStandby;
    ui::CheckBox* cbSuspend;
    ui::CheckBox* cbActive_off;
    ui::RadioGroup* rgDis_Typ;
    ui::CheckBox* cbColor_space;
    ui::CheckBox* cbPT;
    ui::CheckBox* cbGTF;
    // "Display Parameter/Color" and "Standard Timing"
    ui::Edit* Rxhex;
    ui::Edit* Ryhex;
    ui::Edit* Gxhex;
    ui::Edit* Gyhex;
    ui::Edit* Bxhex;
    ui::Edit* Byhex;
    ui::Edit* Wxhex;
    ui::Edit* Wyhex;
    std::array<ui::CheckBox*, 17> EstablishedTimings{};  // CheckBox1 to CheckBox17
    std::array<ui::Edit*, 8> STHn{};                     // STH1 to STH8
    std::array<ui::Edit*, 8> STRn{};                     // STR1 to STR8
    std::array<ui::RadioGroup*, 8> rgARn{};              // rgAR1 to rgAR8
    // "Descriptor/Checksum"
    std::unique_ptr<DescriptorEditor> Descriptor;
    ui::Edit* ext_flag;
    ui::Edit* checksum;
    ui::CheckBox* cbCKSUM;

    // "(EXT)Tag/SVD/SAD"
    ui::Edit* ext_tag;
    ui::Edit* rev_n;
    ui::Edit* offset;
    ui::CheckBox* cbUnderscan;
    ui::CheckBox* cbBasic_audio;
    ui::CheckBox* cb444;
    ui::CheckBox* cb422;
    ui::Edit* num_native;
    ui::Edit* VTC;
    ui::Edit* TN_SVD;
    ui::Edit* N_SVD;
    ui::UpDown* UpDown1;
    ui::ComboBox* VIDC;
    ui::CheckBox* CheckBox25;
    ui::Edit* ATC;
    ui::Edit* TN_SAD;
    ui::Edit* N_SAD;
    ui::UpDown* UpDown2;
    ui::ComboBox* cbAFC;
    ui::ComboBox* cbMax_chn;
    std::array<ui::CheckBox*, 7> RateBoxes{};  // bits 6 to 0: CheckBox29, 28, 30, 31, 32, 33, 34
    ui::CheckBox* CheckBox35;
    ui::CheckBox* CheckBox36;
    ui::CheckBox* CheckBox37;
    ui::Edit* max_br;
    // "(EXT)SADB/VSDB"
    ui::Edit* SATC;
    ui::Edit* TN_SADB;
    std::array<ui::CheckBox*, 7> SpeakerBoxes{};  // bits 6 to 0: CheckBox38 to CheckBox44
    ui::Edit* VSTC;
    ui::Edit* TN_VSDB;
    ui::Edit* reg_id;
    std::array<ui::Edit*, 28> VendorEdits{};  // Edit67-73, Edit75-81, Edit83-89, Edit91-97
    // "(EXT)Descriptor/Checksum"
    std::unique_ptr<DescriptorEditor> Descriptor_e;
    ui::Edit* checksum1;
    ui::CheckBox* cbCKSUM1;

    void FormCreate();
    void sgCRSelectCell(int col, int row, bool& canSelect);
    void sgCRSetEditText(int col, int row, const std::string& text);
    void sgCRKeyPress(char& key);
    void sgCRDrawCell(int col, int row, const QRect& rect, const ui::DrawState& state, QPainter& painter);
    void ColorMarkClick();
    void tlOpenClick();
    void tlSaveClick();
    void UpdateCheckSumClick();
    void bGet_EDID_Data1Click();
    void bGet_EDID_Data2Click();
    void Button3Click();
    void Button4Click();
    void ReadEEClick();
    void WriteEEClick();

    // The converters.
    void GtoBClick();
    void BtoGClick();
    // The descriptor slot editors.
    void cbDesAddChange();
    void cbDesAdd_eChange();
    void rgDES1Click();
    void rgDES1_eClick();
    void rbACClick();
    void rbAC_eClick();
    void rgDTSClick();
    void rgDTS_eClick();
    void UpDown3Click(ui::UpDownButton button);
    void UpDown3_eClick(ui::UpDownButton button);
    // The extension's descriptor lists.
    void UpDown1Click(ui::UpDownButton button);
    void VIDCChange();
    void CheckBox25Click();
    void UpDown2Click(ui::UpDownButton button);
    void cbAFCChange();

    // The panel of an editor into slot i of its block, and back. An
    // extension slot that does not exist is neither stored nor loaded (the
    // load hides the editor's groups).
    void DescriptorSlotStore(DescriptorEditor& editor, int slot);
    void DescriptorSlotLoad(DescriptorEditor& editor, int slot);
    // The image byte slot i of the extension starts at, for d; none when
    // it does not exist.
    static std::optional<int> ExtensionSlotStart(int d, int slot);

    // Whether the grid draws the cell red: the mark is on, a read has been
    // shown, and the byte differs from the one before that read.
    bool CellMarked(int col, int row) const;
    // Writes byte i's two hex digits into its cell.
    void ShowByte(int i);
    // Cell i's text.
    std::string CellText(int i) const;
    // The image takes the value cell i shows (its first two hex digits), as
    // given; the cell must not be blank. The byte taken.
    uint8_t TakeCell(int i);
    // An action that uses the image, and what it does not do when refused:
    // {"Write", "not sent"}.
    struct ImageUse {
        const char* action;
        const char* outcome;
    };
    // The image takes the text typed without Enter into cells 0 .. last, as
    // Enter would, so what an action checks, saves, converts or writes is
    // what the grid shows. A cell typed blank, or with text that is no hex
    // byte, holds no value: nothing is taken, the message names the cells
    // (with the action and its outcome), and false.
    bool TakeTypedCells(const ImageUse& use, int last);

private:
    // The row pitch of the field pages.
    static constexpr int kRow = 24;

    void BuildToolBar();
    void BuildConfigPage(ui::TabSheet& page);
    void BuildCheckSumPage(ui::TabSheet& page);
    void BuildVendorPage(ui::TabSheet& page);
    void BuildDisplayPage(ui::TabSheet& page);
    void BuildStandardTimingPage(ui::TabSheet& page);
    void BuildDescriptorPage(ui::TabSheet& page);
    void BuildTagPage(ui::TabSheet& page);
    void BuildSpeakerVendorPage(ui::TabSheet& page);
    void BuildExtDescriptorPage(ui::TabSheet& page);
    void WireDescriptorEditor(DescriptorEditor& editor, bool extension);
    // Runs a handler's work; a field refused shows its message (a hex field
    // that shows no number named with the action) and ends it.
    void Guarded(const std::function<void()>& work, const ImageUse& use = kFieldChange);
    static constexpr ImageUse kFieldChange{"Field change", "not stored"};
    // False, with the message, while the fields show an earlier image or
    // the image cannot take what the grid shows within the image's length
    // (TakeTypedCells).
    bool FieldsCurrent();
    // Runs a field page's store into the image: the bytes the grid changed
    // since the pages showed them keep the grid's value, and every byte that
    // changed is shown. A hex field that shows no number changes nothing.
    void StoreFields(const std::function<void()>& store);
    // The pages now show bytes first .. first + count - 1 of the image.
    void FieldsShown(int first, int count);
    // Shows (and gives) every byte that differs from `before`, except in a
    // cell typed into past the image's length, whose text stays pending.
    void ShowChanged(const std::array<uint8_t, 256>& before);
    // The base block's fields, bytes 8 to 53, both ways.
    void EncodeBaseFields();
    void DecodeBaseFields();
    // The CEA steps of the converters.
    void EncodeExtension();
    void DecodeExtension();
    // The extension's numbers as the list handlers read them.
    struct ListCounts;
    ListCounts ReadListCounts();
    void CheckBlockRoom(const ListCounts& counts);
    void StoreSad(const ListCounts& counts);
    void ShowSvd(int n);
    void ShowSad(int audioStart, int n, bool afterCombo);
    void ApplySadShowRules(uint8_t byte2, bool afterCombo);
    // The SVD and SAD handlers' common start: the fields current, the
    // list's (the SADs' when audio, else the SVDs') tag and number in range,
    // room for the blocks; then edit.
    void EditList(bool audio, const std::function<void(const ListCounts&)>& edit);
    // The SVD the video fields give: the code and the native flag.
    uint8_t SvdFromFields() const;
    void CheckBitRate() const;
    // The extension's d from "Byte number offset" (refused outside 0-255).
    int OffsetField() const;
    // The descriptor editor's current slot and its start in the image.
    int& CurrentSlot(const DescriptorEditor& editor);
    void SlotChange(DescriptorEditor& editor);
    void PairStep(DescriptorEditor& editor, ui::UpDownButton button);
    // EdidImage.Length from "EDID length".
    void TakeLength();
    // The length "EDID length" shows.
    int LengthChosen() const;
    // The slave address edit's byte; nothing, with a message naming it
    // (ACTION not sent), when it shows none.
    std::optional<uint8_t> SlaveAddress(const char* action);
    int PageSize() const;
    void ShowResult(const std::string& text);
    void FileError(const std::string& error);
    // The write's page loop and read-back; the result text.
    std::string WriteAndVerify(uint8_t slave, int pageSize);

    BoardAccess& board_;
    Notices& notices_;
    CellRecord& cells_;
    // The code sets controls: the check boxes' handlers store nothing.
    bool showing_ = false;
    // The code the VIC and audio format combos stand for while they show no
    // item: one the lists lack, kept until the user picks an item.
    int unlistedVic_ = 0;
    int unlistedFormat_ = 0;
};

}  // namespace vex
