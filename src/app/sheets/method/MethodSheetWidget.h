#pragma once
// The method sheet's window: the tabs "Constant Stimuli" (with the levels pane), "Staircase",
// "Bayesian", "Trial Design" (with the trial design pane) and "Examples" over the method sheet's
// form model. The panes' editors become the sheet's while the window lives.

#include "app/sheets/CategorySheetDialog_p.h"
#include "model/services/ConnectionScope.h"
#include "widgets/forms/FormRows.h"

#include <functional>

namespace tp {

class ConstantStimuliLevelsPane;
class MethodSheet;
class TrialDesignPane;

class MethodSheetWidget : public CategorySheetDialog {
    Q_OBJECT

public:
    // The help button's tag in the designer's context help.
    static constexpr int helpTag = 3;

    explicit MethodSheetWidget(SheetsHost& designer, QWidget* parent = nullptr);
    ~MethodSheetWidget() override;

    void refresh() override;

    ConstantStimuliLevelsPane* levelsPane() const { return levels; }
    TrialDesignPane* trialDesignPane() const { return design; }

private:
    QWidget* makeConstantTab();
    QWidget* makeStaircaseTab();
    QWidget* makeBayesianTab();
    QWidget* makeTrialDesignTab();
    QWidget* makeExamplesTab();
    FormRows rows();
    // The pop-up of the experiment's variables that a tab's level follows, over span columns.
    FormRow levelVariableRow(const char* name, int span);

    MethodSheet& sheet;
    ConstantStimuliLevelsPane* levels = nullptr;
    TrialDesignPane* design = nullptr;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
