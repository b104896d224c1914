#pragma once
// The tool bar's "Open File" and "Save File" on the Control Register and IIC
// Device tabs: page files (".ksx", 256 raw bytes) and register scripts
// (".pro") with their output.
// This is its frame: its work comes with its later work.

namespace vex {

class VexContext;
class TfMainForm;

class PageFiles {
public:
    PageFiles(VexContext& app, TfMainForm& frame);

    void tlOpenClick();
    void tlSaveClick();

private:
    VexContext& app_;
    TfMainForm& frame_;
};

}  // namespace vex
