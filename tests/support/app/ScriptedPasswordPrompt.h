#pragma once
// The preference lock's password prompt answered from a script, and the pass phrase the lock's
// tests derive its key from (the application's name, major version and a network address).

#include "app/preferences/PreferenceLock_p.h"

#include <QString>

#include <deque>

namespace tp::test {

inline const QString kLockPassPhrase = QStringLiteral("Tessaphorine 1 52:54:00:12:34:56");

// Answers each prompt with the next of answers, or with nothing once they run out; counts prompts.
class ScriptedPasswordPrompt : public PasswordPrompt {
public:
    std::deque<QString> answers;
    int asked = 0;

    QString runPasswordSheet() override
    {
        ++asked;
        if (answers.empty())
            return {};
        const QString answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

}  // namespace tp::test
