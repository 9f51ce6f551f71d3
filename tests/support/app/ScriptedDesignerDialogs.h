#pragma once
// The designer's dialogs answered by a script: the scripted dialog service, with the designer's
// sheets recorded, the session sheet answering the queued codes and the preference lock answering the queued results (passed when the queue is
// empty).

#include "app/common/DesignerDialogs.h"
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
    // The session sheet: each showing is counted (and whether it was attached) and answers the
    // queued codes, a cancel when the queue is empty.
    std::deque<int> sessionSheetAnswers;
    std::vector<bool> sessionSheets;

    void showSheet(Sheet sheet) override { shown.push_back(sheet); }
    void hideSheet(Sheet sheet) override { hidden.push_back(sheet); }
    int runSessionSheet(SessionInformationDataSource&, bool attached) override
    {
        sessionSheets.push_back(attached);
        return take(sessionSheetAnswers, 0);
    }
    bool isPasswordSet() const override { return passwordSet; }
    bool checkUnlockAuthorization() override
    {
        ++unlockChecks;
        return take(unlockAnswers, true);
    }
};

}  // namespace tp::test
