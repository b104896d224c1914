#include "probe/DDcToolWindow.h"

#include "probe/ProbeProgram.h"
#include "probe/Version.h"
#include "ui/Dialogs.h"

namespace probe {

DDcTool::DDcTool(ProbeProgram& program) : WorkingFrame(program, "Ddc Write Tool") {
    program.Ddc.ShowMessage = [this](const std::string& text) {
        FormDialogs().MessageBox(text, kProgramTitle, ui::MB_OK);
    };
}

}  // namespace probe
