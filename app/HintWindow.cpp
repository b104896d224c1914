/*
 * Builds the modal error window: a bold label that shows the program's HintMessage and a centred
 * Close button. The label is refreshed on every show and again on every activation, so a message
 * changed while the window stays open appears once the window is activated again.
 */
#include "app/HintWindow.h"

#include <QEvent>
#include <QFont>

#include "app/VexBench.h"

namespace vex {

namespace {

// A pixel size of zero or less keeps the default font's size and only makes it bold.
QFont BoldFont(int pixelSize = 0) {
    QFont font;
    font.setBold(true);
    if (pixelSize > 0) font.setPixelSize(pixelSize);
    return font;
}

}  // namespace

THintForm1::THintForm1(VexBench& app)
    : ui::Form(app.services.dialogs), Label1(new ui::Label(this)), Button1(new ui::Button(this)), app_(app) {
    SetCaption("Err message");
    SetClientSize(397, 141);

    Label1->setFont(BoldFont(16));
    Label1->SetBounds(16, 24, 365, 24);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    Button1->setFont(BoldFont());
    Button1->SetCaption("Close");
    constexpr int kButtonWidth = 75;
    // (397 - 75) / 2 = 161, which centres the button in the 397-pixel client width.
    Button1->SetBounds((397 - kButtonWidth) / 2, 84, kButtonWidth, 25);
    Button1->OnClick = [this] { Button1Click(); };

    // A modal showing always shows the window anew, so the show hook
    // refreshes the text for every report.
    OnShow = [this] { FormActivate(); };
}

void THintForm1::FormActivate() { Label1->SetCaption(app_.HintMessage); }

void THintForm1::Button1Click() { Close(); }

void THintForm1::changeEvent(QEvent* event) {
    ui::Form::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

}  // namespace vex
