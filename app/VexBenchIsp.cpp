// The program object as the ISP runs' host: the steps around a run, taken
// through the ISP windows' services, the repaint, the writer key setting
// and the file dates as the ISP windows show them.
#include "app/VexBench.h"
#include "isp/FileDate.h"
#include "isp/IspRunSteps.h"
#include "isp/WriterEntryKey.h"
#include "platform/IniFile.h"

namespace vex {

void VexBench::PrepareForIspRun() { IspRunStart(ForIsp()); }

void VexBench::RecoverFromIspRun() { IspRunEnd(ForIsp()); }

void VexBench::StopMonitorForIspRun() { StopMonitorForIsp(ForIsp()); }

void VexBench::RepaintDuringIspRun() { ProcessMessages(); }

uint16_t VexBench::WriterEntryKey() {
    return ReadWriterEntryKey(platform::IniFile(settings.DefaultIniFilePath()));
}

std::optional<std::string> VexBench::FileTimeText(const std::string& path) { return FileDateText(path); }

}  // namespace vex
