#pragma once
// What an MCU ISP unit takes from its window and gives back to it: the
// choices its loads and operations follow, the kinds of its loads and writer
// steps, and what its loads leave for the window to show.

#include <array>
#include <optional>
#include <string>

namespace vex {

// The window's choices, taken as they are when a load or a run starts.
struct McuIspChoices {
    bool pageErase = false;  // "Page Erase", else "Mass Erase"
    // The extend bank's size combo (items "1" to "32", index = KB - 1): its
    // item index (-1 for a typed text that is no item) and its text.
    int extendSizeIndex = 31;
    std::string extendSizeText = "32";
    bool extendTrueSize = false;  // "Extend true size"
    bool writerDownload = false;  // the download type "1 To 4 Writer"
};

// The writer firmware files of the file chooser: chip M1's pair (the
// KSX7310 writer's only one) and the KSX7320 writer chip M2's.
enum class WriterFile { M1File1, M1File2, M2File1, M2File2 };
inline constexpr int kWriterFiles = 4;

// What an image fill places: writer file 1 into image A, writer file 2 into
// image B, a 64 KB target bank or the extend bank across both images.
enum class WriterFill { File1, File2, TargetBank, ExtendBank };

// The writer banks, programmed from image A and image B.
enum class WriterBank { A, B };

// The two chips of the KSX7320 writer.
enum class WriterChip { M1, M2 };

// What the unit's loads gave the window to show since it last took it: a
// bank's "File Len", "Prom Len" and sum boxes, and the extend bank's size
// combo moved to the smallest size that holds the file (stored as the
// chip's setting when the size chosen was too small for it).
struct McuShown {
    static constexpr int kBanks = 3;
    std::array<std::optional<std::string>, kBanks> fileLength, promLength, sum;
    std::optional<int> extendSizeIndex;
    bool storeExtendSize = false;
};

}  // namespace vex
