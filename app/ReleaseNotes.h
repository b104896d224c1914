#pragma once
// The release notes of vexbench, one text per version, as the About window
// shows them: a heading, the numbered corrections, the numbered new functions.

#include <string>
#include <string_view>
#include <vector>

namespace vex {

// The lines of one version's notes ("V6.4"); empty for an unknown version.
std::vector<std::string> ReleaseNoteLines(std::string_view version);

}  // namespace vex
