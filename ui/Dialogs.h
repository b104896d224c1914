#pragma once
// Message boxes, modal windows and the common dialogs. Every window runs them
// through one Dialogs, so that the programs show real dialogs (QtDialogs) and
// tests answer them (ScriptedDialogs).

#include <optional>
#include <string>
#include <vector>

#include "ui/Colors.h"

namespace ui {

class Form;

// Buttons, icon and default button of a message box, as the Windows flags.
inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_OKCANCEL = 0x1;
inline constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
inline constexpr unsigned MB_YESNOCANCEL = 0x3;
inline constexpr unsigned MB_YESNO = 0x4;
inline constexpr unsigned MB_RETRYCANCEL = 0x5;
inline constexpr unsigned MB_ICONERROR = 0x10;
inline constexpr unsigned MB_ICONHAND = MB_ICONERROR;
inline constexpr unsigned MB_ICONSTOP = MB_ICONERROR;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONWARNING = 0x30;
inline constexpr unsigned MB_ICONEXCLAMATION = MB_ICONWARNING;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;
inline constexpr unsigned MB_ICONASTERISK = MB_ICONINFORMATION;
inline constexpr unsigned MB_DEFBUTTON1 = 0x000;
inline constexpr unsigned MB_DEFBUTTON2 = 0x100;
inline constexpr unsigned MB_DEFBUTTON3 = 0x200;
inline constexpr unsigned MB_TYPEMASK = 0x00F;
inline constexpr unsigned MB_ICONMASK = 0x0F0;
inline constexpr unsigned MB_DEFMASK = 0xF00;

// The button the user chose in a message box.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// How a modal window ended: the modal result of the button that closed it,
// mrCancel when it was closed otherwise.
inline constexpr int mrNone = 0;
inline constexpr int mrOk = IDOK;
inline constexpr int mrCancel = IDCANCEL;
inline constexpr int mrAbort = IDABORT;
inline constexpr int mrRetry = IDRETRY;
inline constexpr int mrIgnore = IDIGNORE;
inline constexpr int mrYes = IDYES;
inline constexpr int mrNo = IDNO;

// The answers a message box of these flags offers, in the order of its
// buttons; an unknown button type is taken as MB_OK.
std::vector<int> MessageBoxAnswers(unsigned flags);
// "IDYES", "IDNO", ...; the number for other values.
std::string AnswerName(int id);

struct FileDialogOptions {
    // Pairs of description and patterns, all separated by '|':
    // "Text files (*.txt)|*.txt|All files|*.*". Patterns of one pair are
    // separated by ';'.
    std::string filter;
    int filterIndex = 1;  // the pair shown first, counted from 1
    std::string initialDir;
    std::string fileName;    // proposed name
    std::string defaultExt;  // added to a typed name without one ("txt")
    std::string title;       // empty: the dialog's usual title
    bool overwritePrompt = false;  // save: ask before replacing a file
    // When set, receives the filter the user left selected (counted from 1)
    // once a file was chosen.
    int* chosenFilterIndex = nullptr;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // Returns the IDxxx of the chosen button.
    virtual int MessageBox(const std::string& text, const std::string& caption, unsigned flags) = 0;
    // An OK box with the program's title as caption.
    virtual void ShowMessage(const std::string& text) = 0;
    // Shows the form modally until it has a modal result; returns it.
    virtual int ShowModal(Form& form) = 0;
    // The chosen path, or nothing when the user cancels.
    virtual std::optional<std::string> OpenFile(const FileDialogOptions& options) = 0;
    virtual std::optional<std::string> SaveFile(const FileDialogOptions& options) = 0;
    // The chosen colour, or nothing when the user cancels.
    virtual std::optional<BgrColor> ChooseColor(BgrColor initial) = 0;
    // The entered text, or nothing when the user cancels.
    virtual std::optional<std::string> InputQuery(const std::string& caption, const std::string& prompt,
                                                  const std::string& value) = 0;
    // The system's warning sound.
    virtual void Beep() {}
};

}  // namespace ui
