#pragma once
// What the OD tab needs of Qt's events beyond the kit's hooks: the pointer
// moving over the grid with the button held, and F3 on the step "OK" and
// "SingleWrite(F3)" buttons.

#include <QObject>

namespace vex {

class OdPage;

class OdPageEvents : public QObject {
public:
    explicit OdPageEvents(OdPage& page);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    OdPage& page_;
};

}  // namespace vex
