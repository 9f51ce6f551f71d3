#pragma once
// The fixture of a method's session on Xvfb (see KeyboardSession.h), with the runner's and the
// methods' creators registered as at start-up for the test's time. The test adds the creator of its
// procedure and runs a SessionRun. Include it after the test framework and after every Qt header.

#include "methods/startup/MethodsStartUp.h"
#include "runner/startup/RunnerStartUp.h"

#include <gtest/gtest.h>

#include "support/runs/KeyboardSession.h"

namespace tp::test {

class MethodSession : public KeyboardSession {
protected:
    void SetUp() override
    {
        KeyboardSession::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        startUpRunner();
        startUpMethods();
    }

    ScopedEventCreators restoreCreators;
};

}  // namespace tp::test
