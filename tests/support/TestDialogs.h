#pragma once
// ScriptedDialogs whose failures (a dialog without an answer, an answer
// never used) fail the running test.

#include <gtest/gtest.h>

#include "ui/ScriptedDialogs.h"

namespace testing_support {

class TestDialogs : public ui::ScriptedDialogs {
public:
    TestDialogs() : ui::ScriptedDialogs([](const std::string& message) { ADD_FAILURE() << message; }) {}
};

}  // namespace testing_support
