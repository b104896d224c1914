#pragma once
// The board as the windows reach it: the board's handle (the board link
// app/ owns, seen through device/BoardBus, whose bus sequences are device/'s
// functions), the model detection, the clock and pacer every wait goes
// through, the connection window's link choice, and the guard of the
// user-interface thread around bus work. The program object implements it
// (its link choice); each test builds its own.

#include "device/BoardBus.h"
#include "device/ModelDetection.h"
#include "link/LinkChoice.h"
#include "link/Pacer.h"
#include "platform/Clock.h"

namespace vex {

class BoardLink;

class BoardAccess {
public:
    BoardAccess(BoardLink& boardLink, platform::Clock& clock, Pacer& pacer);
    virtual ~BoardAccess();
    BoardAccess(const BoardAccess&) = delete;
    BoardAccess& operator=(const BoardAccess&) = delete;

    platform::Clock& clock;
    Pacer& pacer;
    // What the windows hand to device/'s bus sequences.
    BoardBus bus;
    // The model detection every window calls; the main window shows its
    // result and holds its lock.
    ModelDetection models;

    // The connection window's "Communication" item: a link to hand to the
    // board link, never read.
    virtual LinkKind LinkChoice() = 0;

    // Lets the user-interface thread repaint and take input in the middle of
    // a long handler. Never called while the bus is held.
    void ProcessMessages();
    // True while ProcessMessages runs: a handler reached from there (a queued
    // key or click) must not start a bus operation inside the one that
    // yielded, so it returns at once.
    bool Yielding() const { return yielding_ > 0; }
    // The first call of a handler that starts bus work: arms the link's
    // one-time notice for this user action, and tells whether the work may
    // start (not while another handler yields). When it may, a user action
    // begins: a serial port that does not open is told once in it.
    bool StartBusAction();
    // The same for a handler that arms no notice (a key, a cell's edit, a
    // list's choice).
    bool StartBusActionWithoutNotice();

private:
    int yielding_ = 0;
};

}  // namespace vex
