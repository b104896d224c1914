#pragma once
// The started vexbench on a board with a scaler of one model, with the main
// window opened by the connection window's "Configuration" button, and the
// user's ways into it: tabs, list choices, keys.

#include <QCoreApplication>
#include <QTabBar>
#include <QTimer>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/ControlRegisterPage.h"
#include "bench/IicDevicePage.h"
#include "bench/MainWindow.h"
#include "bench/TimingControlPage.h"
#include "tools/DccPage.h"
#include "tools/DebugMessagePage.h"
#include "tools/GammaPage.h"
#include "tools/HdcpPage.h"
#include "tools/OdPage.h"
#include "tools/PhaseSearchPage.h"
#include "tests/support/SimModels.h"
#include "app/ConnectionWindow.h"
#include "tests/support/VexFixture.h"
#include "ui/UserInput.h"

namespace testing_support {

struct MainWindowBench : VexFixture {
    explicit MainWindowBench(int model = 1, ui::Dialogs* realDialogs = nullptr, const PortOnWiring& portOnWiring = {})
        : VexFixture(model, realDialogs, std::nullopt, nullptr, portOnWiring) {
        Start();
        app.fConfigForm->ButtonConfigurationClick();
        // The timing panel's own port reads after a page change registers
        // of the page; tests of the panel switch it on themselves.
        Main().controlRegister->Timinginfo->SetChecked(false);
        ClearLogs();
    }

    vex::TfMainForm& Main() { return *app.fMainForm; }

    void ClearLogs() {
        board.pcBus.ClearLog();
        board.usbBridge.ClearLog();
        board.serialPeer.ClearReceivedFrames();
        dialogs.ClearCalls();
    }

    // The user ends the program by closing the connection window. The close
    // ends the application's event loop, so it runs inside one as in the
    // program: a close outside it would end every modal loop the test
    // process runs later (a real message box) at once. The result of the
    // loop: 0 when the close ended it.
    int CloseConnectionWindow() {
        QTimer close;
        close.setSingleShot(true);
        QObject::connect(&close, &QTimer::timeout, [this] { app.fConfigForm->Close(); });
        QTimer hang;  // a close that does not end the loop fails instead of hanging
        hang.setSingleShot(true);
        QObject::connect(&hang, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        close.start(0);
        hang.start(10000);
        return QCoreApplication::exec();
    }

    // A click on the tab of page index.
    void PickTab(int index) {
        QTabBar& bar = *Main().sgTC->tabBar();
        ui::ClickAt(bar, bar.tabRect(index).center());
    }

    // The user picks an item with the arrow keys, as from the keyboard.
    static void Pick(ui::ComboBox& list, int index) {
        list.SetItemIndex(index > 0 ? index - 1 : 1);
        ui::SendKey(list, index > 0 ? Qt::Key_Down : Qt::Key_Up);
    }

    // A key pressed while the register grid has the focus.
    void Press(int qtKey) { ui::SendKey(*Main().controlRegister->sgCR, qtKey); }

    // Transactions of the PC's bus, one string each ("S @6A+ 80+ 01+ P").
    std::vector<std::string> Transactions() const { return board.pcBus.Transactions(); }

    // The scaler's registers as the selected page shows them.
    std::array<uint8_t, 256> ScalerView() const { return board.scaler.View(); }

    // The register grid's 256 data cells, register by register.
    std::array<std::string, 256> GridCells() {
        std::array<std::string, 256> cells;
        for (int reg = 0; reg < 256; ++reg) cells[reg] = Main().controlRegister->sgCR->Cells(reg % 16 + 1, reg / 16 + 1);
        return cells;
    }

    // Bytes as the grid shows them: two upper-case hex digits.
    static std::array<std::string, 256> HexCells(const std::array<uint8_t, 256>& bytes) {
        std::array<std::string, 256> cells;
        for (int reg = 0; reg < 256; ++reg) {
            char text[3];
            std::snprintf(text, sizeof text, "%02X", bytes[reg]);
            cells[reg] = text;
        }
        return cells;
    }
};

}  // namespace testing_support
