#pragma once
// The designer's dialogs answered by a script: the scripted dialog service, with the designer's
// sheets recorded and the preference lock answering the queued results (passed when the queue is
// empty).

#include "app/designer/DesignerDialogs.h"
#include "support/ScriptedDialogs.h"

#include <deque>
#include <vector>

namespace tp::test {

class ScriptedDesignerDialogs : public ScriptedDialogsOf<DesignerDialogs> {
public:
    std::vector<Sheet> shown;
    std::vector<Sheet> hidden;
    bool passwordSet = false;
    std::deque<bool> unlockAnswers;
    int unlockChecks = 0;

    void showSheet(Sheet sheet) override { shown.push_back(sheet); }
    void hideSheet(Sheet sheet) override { hidden.push_back(sheet); }
    bool isPasswordSet() const override { return passwordSet; }
    bool checkUnlockAuthorization() override
    {
        ++unlockChecks;
        return take(unlockAnswers, true);
    }
};

}  // namespace tp::test
