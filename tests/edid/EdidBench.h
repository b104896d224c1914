#pragma once
// The started vexbench with the EDID window shown by the connection
// window's "EDID Update", on a chosen link, and the user's ways into it.

#include <QTimer>
#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "edid/EdidFileErrorWindow.h"
#include "edid/EdidResultWindow.h"
#include "edid/EdidWindow.h"
#include "edid/codec/EdidTextFile.h"
#include "link/HexText.h"
#include "link/LinkKind.h"
#include "tests/bench/MainWindowBench.h"
#include "tests/edid/EdidFixtures.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/ComboBox.h"
#include "ui/Edit.h"
#include "ui/Label.h"
#include "ui/Memo.h"
#include "ui/RadioGroup.h"
#include "ui/StringGrid.h"

namespace testing_support {

struct EdidBench : MainWindowBench {
    explicit EdidBench(int link = vex::kCommIic) {
        SetLink(link);
        app.fConfigForm->ButtonEDIDClick();
        ClearLogs();
    }
    void SetLink(int link) {
        app.fConfigForm->rgCom->SetItemIndex(link);
        vex::SetCommType(app.link, link);
    }

    vex::TfEDID& Edid() { return *app.fEDID; }
    std::array<uint8_t, 256>& Image() { return Edid().EdidImage.Data; }
    std::string Cell(int offset) { return Edid().sgCR->Cells(offset % 16 + 1, offset / 16 + 1); }
    void Use256(bool on) { Edid().cbEDID_length->SetItemIndex(on ? 1 : 0); }
    void UsePage(int size) { Edid().cbByte_Num->SetItemIndex(size == 16 ? 1 : 0); }

    // Puts bytes into the image through "Open File", as a user would: a file
    // of them opened in the length that holds them all, the length then put
    // back as it was.
    void LoadImage(const std::vector<uint8_t>& bytes) {
        const std::filesystem::path file = systemFolder.path() / "loaded.ksx";
        std::ofstream(file, std::ios::binary) << edid::EdidTextFileText(bytes);
        const int length = Edid().cbEDID_length->ItemIndex();
        if (bytes.size() > 128) Use256(true);
        dialogs.AnswerOpenFile(file.string());
        Edid().tlOpenClick();
        Edid().cbEDID_length->SetItemIndex(length);
    }

    // Types text into the cell of offset, then Enter.
    void TypeAt(int offset, const std::string& text) {
        Edid().sgCR->ClickCell(offset % 16 + 1, offset / 16 + 1);
        Edid().sgCR->TypeText(text);
    }

    // What the result window says, when it is showing.
    std::string Result() {
        vex::TForm1& form = *app.Form1;
        return form.Visible() ? form.Label1->Caption() : "";
    }
    void CloseResult() { app.Form1->Button1->Click(); }

    // Transactions of the PC's bus that address the part (write or read).
    std::vector<std::string> EepromTransactions() const {
        std::vector<std::string> out;
        for (const auto& t : Transactions())
            if (t.rfind("S @A0", 0) == 0 || t.rfind("S @A1", 0) == 0) out.push_back(t);
        return out;
    }

    // The bulk OUT blocks the bridge received, cut to their first n bytes.
    std::vector<std::vector<uint8_t>> UsbBlocks(size_t n) const {
        std::vector<std::vector<uint8_t>> out;
        for (const auto& e : board.usbBridge.OutBlocks())
            out.emplace_back(e.bytes.begin(), e.bytes.begin() + std::min(n, e.bytes.size()));
        return out;
    }
};

}  // namespace testing_support
