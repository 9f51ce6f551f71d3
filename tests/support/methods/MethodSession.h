#pragma once
// The fixture of a method's session on Xvfb (see SessionSubject.h): skipped without an X server; the
// response devices registered and the X server's keyboard found, and the runner's and the methods'
// creators registered as at start-up, for the test's time. The test adds the creator of its
// procedure and runs a SessionRun. Include it after the test framework and after every Qt header.

#include "methods/startup/MethodsStartUp.h"
#include "presentation/input/X11Input.h"
#include "runner/startup/RunnerStartUp.h"

#include <gtest/gtest.h>

#include "support/runs/SessionSubject.h"

namespace tp::test {

class MethodSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!x11input::available())
            GTEST_SKIP() << "no X server";
        ASSERT_GE(RegisterHID(), 2);
        registered = true;
        keyboard = coreKeyboardName();
        ASSERT_FALSE(keyboard.isEmpty());
        startUpRunner();
        startUpMethods();
    }

    // After the test's session is gone; the creators are restored after this.
    void TearDown() override
    {
        if (registered)
            UnregisterHID();
    }

    ScopedEventCreators restoreCreators;
    QString keyboard;

private:
    bool registered = false;
};

}  // namespace tp::test
