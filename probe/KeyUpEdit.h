#pragma once
// A one-line edit that also reports the release of a key, with the key's
// virtual-key code (Enter is 13), as the settings window's address box
// needs.

#include <functional>

#include "ui/Edit.h"

namespace probe {

class KeyUpEdit : public ui::Edit {
public:
    using ui::Edit::Edit;
    std::function<void(int key)> OnKeyUp;

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
};

}  // namespace probe
