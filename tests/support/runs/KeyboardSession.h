#pragma once
// The fixture of a session a test runs on Xvfb with the X server's keyboard as its response device
// (see SessionSubject.h): skipped without an X server; the response devices registered and the
// keyboard's name found for the test's time. Include it after the test framework and after every Qt
// header.

#include "presentation/input/X11Input.h"

#include <gtest/gtest.h>

#include "support/runs/SessionSubject.h"

namespace tp::test {

class KeyboardSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!x11input::available())
            GTEST_SKIP() << "no X server";
        ASSERT_GE(RegisterHID(), 2);
        registered = true;
        keyboard = coreKeyboardName();
        ASSERT_FALSE(keyboard.isEmpty());
    }

    // After the test's session is gone.
    void TearDown() override
    {
        if (registered)
            UnregisterHID();
    }

    QString keyboard;

private:
    bool registered = false;
};

}  // namespace tp::test
