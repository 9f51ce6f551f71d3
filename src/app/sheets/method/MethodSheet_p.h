#pragma once
// The method sheet: the property sheet of a "Method" node, one tab per method kind ("Constant
// Stimuli", "Staircase", "Bayesian", "Trial Design") and "Examples", which holds no property. Its
// default setters complete a method's dictionary, its fill shows the dictionary in the sheet's form
// model, the levels editor and the trial design editor, and its write-back stores them into the
// node. It also shows the staircase's convergence point and keeps the enabling of the bound fields
// and of the fit controls. Main thread only.

#include "methods/editors/BlockDesignDataSource.h"
#include "methods/editors/ConstantStimuliLevels.h"
#include "app/sheets/PropertySheets.h"
#include "model/tree/SimpleTreeNode.h"
#include "widgets/forms/FormRows.h"
#include "widgets/forms/SheetForm.h"
#include "widgets/forms/SheetSteppers.h"

#include <QObject>
#include <QStringList>

#include <span>
#include <vector>

namespace tp {

class SheetsHost;
class PropertySheets;

// The names of the sheet's controls in the form model.
namespace methodtab {
inline constexpr const char* constantTrialsLevel = "methodConstantTrialsLevel";
inline constexpr const char* constantNameLevel = "methodConstantCBNameLevel";
inline constexpr const char* constantFittingFunction = "methodConstantFittingFunction";
inline constexpr const char* constantFittingDirection = "methodConstantFittingDirection";
inline constexpr const char* constantMissRate = "methodConstantMissRate";
inline constexpr const char* constantChanceLevel = "methodConstantChanceLevel";
inline constexpr const char* constantCriterion = "methodConstantCriterion";

inline constexpr const char* staircaseNameLevel = "methodStaircaseCBNameLevel";
inline constexpr const char* staircaseNbGood = "methodStaircaseNbGood";
inline constexpr const char* staircaseNbWrong = "methodStaircaseNbWrong";
inline constexpr const char* staircaseDecRate = "methodStaircaseDecRateAfterFirstReversal";
inline constexpr const char* staircaseIncRate = "methodStaircaseIncRate";
inline constexpr const char* staircaseNbGoodStepper = "methodStaircaseNbGoodStepper";
inline constexpr const char* staircaseNbWrongStepper = "methodStaircaseNbWrongStepper";
inline constexpr const char* staircaseDecRateStepper = "methodStaircaseDecRateAfterFirstReversalStepper";
inline constexpr const char* staircaseIncRateStepper = "methodStaircaseIncRateStepper";
inline constexpr const char* staircaseStepSize = "methodStaircaseStepSize";
inline constexpr const char* staircaseMaximumValue = "methodStaircaseMaximumValue";
inline constexpr const char* staircaseMaximumMode = "methodStaircaseMaximumMode";
inline constexpr const char* staircaseMinimumValue = "methodStaircaseMinimumValue";
inline constexpr const char* staircaseMinimumMode = "methodStaircaseMinimumMode";
inline constexpr const char* staircaseCriterion = "methodStaircaseCriterion";

inline constexpr const char* bayesianNameLevel = "methodBayesianCBNameLevel";
inline constexpr const char* bayesianSelectionLevel = "methodBayesianSelectionLevel";
inline constexpr const char* bayesianRanges = "methodBayesianRanges";

inline constexpr const char* blockConditionOrder = "methodBlockDesignConditionOrder";
inline constexpr const char* blockInterleavedConditions = "methodBlockDesignInterleavedConditions";
inline constexpr const char* blockMixingConditions = "methodBlockDesignMixingConditions";
inline constexpr const char* blockTrialOrder = "methodBlockDesignTrialOrder";
inline constexpr const char* blockKeepTrialSequential = "methodBlockDesignKeepTrialSequential";
}  // namespace methodtab

// Where the sheet's window lays out a row of the methods' tables: the constant stimuli's trials and
// their fit, the staircase's level with its bounds and the rule of its steps (the bounds' modes
// beside their values), the Bayesian settings.
enum class MethodPlace { None, ConstantTrials, ConstantFit, StaircaseLevel, StaircaseBounds, StaircaseSteps, Bayesian };

// The staircase's convergence point in percent, in single precision: g good and w wrong answers
// per step, steps down d and up i (fractions), relative or absolute steps. Degenerate entries give
// an infinite or not-a-number value.
float staircaseConvergencePoint(float good, float wrong, float down, float up, bool relative);

class MethodSheet : public QObject {
    Q_OBJECT

public:
    static const QStringList& tabIdentifiers();
    // The rows the window lays out at the place, in their table's order: each is one key of a
    // method (its control, label, key and default) or a control of the sheet's alone.
    static std::vector<FormRow> rows(MethodPlace place);
    // The table of a kind: its keys with their defaults, and the controls that show them; empty
    // for a kind of no table.
    static std::span<const FormRow> table(const QString& kind);
    // The name of the cell of the Bayesian ranges matrix with tag 3r + c.
    static QString bayesianCell(int tag);

    explicit MethodSheet(SheetsHost& designer, QObject* parent = nullptr);
    ~MethodSheet() override;

    SheetForm& form() { return sheetForm; }
    SheetSteppers& steppers() { return sheetSteppers; }
    // The levels editor and the trial design editor the sheet exchanges its lists with: its own
    // until the sheet's window hands over the editors of its panes.
    ConstantStimuliLevels& levels() { return *levelsEditor; }
    BlockDesignDataSource& blockDesign() { return *designEditor; }
    // Null gives the sheet its own editors back.
    void useEditors(ConstantStimuliLevels* levels, BlockDesignDataSource* design);
    // Plugs the sheet into the framework's row "Method".
    void registerWith(PropertySheets& sheets);

    // ---- Defaults: missing keys only ----
    static void setDefaultMethodConstant(Dictionary properties);
    static void setDefaultMethodStaircase(Dictionary properties);
    static void setDefaultMethodBayesian(Dictionary properties);
    static void setDefaultMethodBlockDesign(Dictionary properties);
    void setDefaultMethodConstantGUI();
    void setDefaultMethodStaircaseGUI();
    void setDefaultMethodBayesianGUI();
    void setDefaultMethodBlockDesignGUI();
    void setMethodGUI(const QString& kind);

    // ---- Fill and write-back ----
    void populateMethodProperties(const TreeNode::Ptr& node);
    void setMethodProperties(const TreeNode::Ptr& node);

    // ---- Actions ----
    // The sender: one of the four staircase fields or their steppers, or none.
    void updateCriterion(const QString& sender = QString());
    void updateStaircaseMaximum();
    void updateStaircaseMinimum();
    void updateConstantStimuliPsychometricFunction();
    // The mixing box shows the matrix of mixed or of not-mixed condition orders.
    void updateMixingConditions();
    // The lock button changed (the staircase's bounds follow their modes again).
    void lockChanged(bool locked);

    // At OK on the Bayesian tab: a grid of numbers that the chosen function cannot evaluate
    // everywhere (a cell and level without a probability, an axis of fewer than 2 samples), named
    // by the cell to change. A grid holding a variable is left to the run.
    std::optional<SheetRefusal> refusedBayesianGrid() const;

private:
    void setVariable(const char* comboBox, const QString& stored);
    void populateConstant(Dictionary properties);
    void populateStaircase(Dictionary properties);
    void populateBayesian(Dictionary properties);
    void populateBlockDesign(Dictionary properties);
    void writeConstant(Dictionary properties) const;
    void writeStaircase(Dictionary properties) const;
    void writeBayesian(Dictionary properties) const;
    void writeBlockDesign(Dictionary properties) const;

    SheetsHost& designer;
    SheetForm sheetForm;
    SheetSteppers sheetSteppers{sheetForm};
    ConstantStimuliLevels ownLevels;
    BlockDesignDataSource ownDesign;
    ConstantStimuliLevels* levelsEditor = &ownLevels;
    BlockDesignDataSource* designEditor = &ownDesign;
};

}  // namespace tp
