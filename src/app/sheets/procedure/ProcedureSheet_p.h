#pragma once
// The procedure sheet: the property sheet of a "Procedure" node. Above its tabs it shows what every
// kind shares (temporal modulation, inter-stimulus interval, indicator, feedback, fixation mark,
// response device, time limit and when responses count); its tabs "nAFC", "Yes/No", "Disc" and
// "Adjust" hold each kind's own settings, "Examples" none. It keeps the working lists of response
// inputs (one per interval, or one per answer) while the sheet is open, the fields and their
// steppers in step, and the enabling that depends on the kind. Everything works on the sheet's form
// model, the reaction-time view and the two condition tables, so it runs without the sheet's window.
// Main thread only.

#include "model/tree/SimpleTreeNode.h"
#include "widgets/forms/FormKeys.h"
#include "widgets/forms/SheetForm.h"
#include "widgets/forms/SheetSteppers.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

class QTableView;

namespace tp {

class SheetsHost;
class PropertySheets;
class ReactionTimeView;
class VariableListDataSource;

// The names of the sheet's controls in the form model.
namespace proceduretab {
inline constexpr const char* tempModType = "procedureTempModType";
inline constexpr const char* tempDuration = "procedureTempDuration";
inline constexpr const char* tempSigma = "procedureTempSigma";
inline constexpr const char* isi = "procedureISI";
inline constexpr const char* auditoryInd = "procedureAuditoryInd";
inline constexpr const char* feedback = "procedureFeedback";
inline constexpr const char* fixationMark = "procedureFixationMark";
inline constexpr const char* responseDevice = "procedureResponseDevice";
inline constexpr const char* responseDeviceError = "procedureResponseDeviceError";
inline constexpr const char* responseTimeLimited = "procedureResponseTimeLimited";
inline constexpr const char* responseTime = "procedureResponseTime";
inline constexpr const char* responseEndStimulus = "procedureResponseEndStimulus";
inline constexpr const char* responsePostStimulus = "procedureResponsePostStimulus";

inline constexpr const char* afcN = "procedureAFCn";
inline constexpr const char* afcNStepper = "procedureAFCnStepper";
inline constexpr const char* afcType = "procedureAFCType";
inline constexpr const char* afcSpatialConf = "procedureAFCSpatialConf";
inline constexpr const char* afcEccBox = "procedureAFCEccBox";
inline constexpr const char* afcEccentricity = "procedureAFCEccentricity";
inline constexpr const char* afcPedestalParameter = "procedureAFCCBPedestalParameter";
inline constexpr const char* afcPedestalValue = "procedureAFCPedestalValue";
inline constexpr const char* afcPedestalRange = "procedureAFCPedestalRange";
inline constexpr const char* afcPedestalType = "procedureAFCPedestalType";
inline constexpr const char* afcInput = "procedureAFCInput";
inline constexpr const char* afcIntervalStepper = "procedureAFCIntervalInputStepper";
inline constexpr const char* afcInterval = "procedureAFCInterval";

inline constexpr const char* yesNoInput = "procedureYesNoInput";
inline constexpr const char* yesNoInputStepper = "procedureYesNoInputStepper";
inline constexpr const char* yesNoResponse = "procedureYesNoResponse";
inline constexpr const char* yesNoVarCombine = "procedureYesNoVarCombine";
inline constexpr const char* randomizeStandardTest = "procedureRandomizeStandardTestOrder";
inline constexpr const char* standardEvent = "procedureStandardEvent";
inline constexpr const char* testEvent = "procedureTestEvent";
inline constexpr const char* insertISI = "procedureInsertISIBetweenTestStandard";

inline constexpr const char* discN = "procedureDiscN";
inline constexpr const char* discNStepper = "procedureDiscNStepper";
inline constexpr const char* discInput = "procedureDiscInput";
inline constexpr const char* discIntervalStepper = "procedureDiscIntervalInputStepper";
inline constexpr const char* discInterval = "procedureDiscInterval";
inline constexpr const char* discVarCombine = "procedureDiscVarCombine";
inline constexpr const char* collectMultipleResponses = "procedureCollectMultipleResponses";
inline constexpr const char* reportTotalDuration = "procedureReportTotalDuration";
inline constexpr const char* reportSelectionNumber = "procedureReportSelectionNumber";
inline constexpr const char* reportSwappingStatistics = "procedureReportSwappingStatistics";
inline constexpr const char* pressReleaseDetection = "procedurePressReleaseDetection";

inline constexpr const char* adjustParameter = "procedureAdjustParameter";
inline constexpr const char* adjustMeanInit = "procedureAdjustMeanInitValue";
inline constexpr const char* adjustRangeInit = "procedureAdjustRangeInitValue";
inline constexpr const char* adjustStepSize = "procedureAdjustStepSize";
inline constexpr const char* adjustStepSizeStepper = "procedureAdjustStepSizeStepper";
inline constexpr const char* adjustStepSizeType = "procedureAdjustStepSizeType";
inline constexpr const char* adjustAdaptive = "procedureAdjustAdaptive";
inline constexpr const char* adjustNbReversals = "procedureAdjustNbReversals";
inline constexpr const char* adjustNbReversalsStepper = "procedureAdjustNbReversalsStepper";
inline constexpr const char* adjustAnalyzedReversals = "procedureAdjustAnalyzedReversals";
inline constexpr const char* adjustAnalyzedReversalsStepper = "procedureAdjustAnalyzedReversalsStepper";
inline constexpr const char* adjustInput = "procedureAdjustInput";
inline constexpr const char* adjustInputStepper = "procedureAdjustInputStepper";
inline constexpr const char* adjustResponse = "procedureAdjustResponse";
}  // namespace proceduretab

// The keys of a procedure's properties that the sheet reads or writes in more than one place.
namespace procedurekey {
inline constexpr const char* ResponseInput = "ResponseInput";
inline constexpr const char* IntervalInput = "IntervalInput";
inline constexpr const char* DecisionVarList = "DecisionVarList";
inline constexpr const char* NameLevel = "NameLevel";
inline constexpr const char* ResponseDevice = "ResponseDevice";
inline constexpr const char* DiscN = "DiscN";
inline constexpr const char* DecisionVarCombine = "DecisionVarCombine";
inline constexpr const char* AFCType = "AFCType";
inline constexpr const char* TempMod = "TempMod";
inline constexpr const char* PedestalType = "PedestalType";
inline constexpr const char* MultipleResponseCollection = "MultipleResponseCollection";
inline constexpr const char* AdjustStepSizeType = "AdjustStepSizeType";
inline constexpr const char* AdjustAdaptive = "AdjustAdaptive";
inline constexpr const char* AFCSpatialConf = "AFCSpatialConf";
inline constexpr const char* Variables = "Variables";
inline constexpr const char* TestEvent = "TestEvent";
inline constexpr const char* StandardEvent = "StandardEvent";
inline constexpr const char* ReportTotalDuration = "ReportTotalDuration";
inline constexpr const char* ReportSwappingStatistics = "ReportSwappingStatistics";
inline constexpr const char* ReportSelectionNumber = "ReportSelectionNumber";
inline constexpr const char* RandomizeStandardTest = "RandomizeStandardTest";
inline constexpr const char* PressReleaseDetection = "PressReleaseDetection";
inline constexpr const char* ISIBetweenTestStandard = "ISIBetweenTestStandard";
inline constexpr const char* Combination = "Combination";
}  // namespace procedurekey

// The sheet's number fields and check boxes by where the window lays them out. Each is one row: its
// control (a field with its stepper, named as stepperOf names it), its key, its default and a
// stepper's range.
enum class ProcedureFields {
    Timing, ResponseTime, Alternatives, Eccentricity, Pedestal, Adjust, Adaptive, Marks, ResponseFlags
};

class ProcedureSheet : public QObject {
    Q_OBJECT

public:
    static const QStringList& tabIdentifiers();
    static FormRowList fields(ProcedureFields group);
    // The fields that have a stepper, and the stepper of each (the stepper's name is the field's
    // with "Stepper" appended).
    static const QStringList& steppedFields();
    static QString stepperOf(const QString& field) { return field + QLatin1String("Stepper"); }

    explicit ProcedureSheet(SheetsHost& designer, QObject* parent = nullptr);
    ~ProcedureSheet() override;

    SheetForm& form() { return sheetForm; }
    SheetSteppers& steppers() { return sheetSteppers; }
    ReactionTimeView& reactionTimeView() const;
    VariableListDataSource& yesNoVariables() const { return *yesNoConditions; }
    VariableListDataSource& discVariables() const { return *discConditions; }
    // The per-interval conditions of a "Disc" procedure while the sheet is open.
    const Array& discVariableValues() const { return discVariableValueArray; }
    // Plugs the sheet into the framework's row "Procedure".
    void registerWith(PropertySheets& sheets);

    // ---- Defaults: missing keys only ----
    static void setDefaultProcedure(Dictionary properties);
    static void setDefaultProcedureRT(Dictionary properties);
    static void setDefaultProcedureAFC(Dictionary properties);
    static void setDefaultProcedureYesNo(Dictionary properties);
    static void setDefaultProcedureDisc(Dictionary properties);
    static void setDefaultProcedureAdjust(Dictionary properties);
    void setDefaultProcedureAFCGUI();
    void setDefaultProcedureYesNoGUI();
    void setDefaultProcedureDiscGUI();
    void setDefaultProcedureAdjustGUI();
    void setProcedureGUI(const QString& kind);
    // The kind's enabling again, no value changed; nothing while the sheet is locked.
    void setDefaultProcedureGUI(const QString& kind);

    // ---- Fill and write-back ----
    void populateProcedureProperties(const TreeNode::Ptr& node);
    void setProcedureProperties(const TreeNode::Ptr& node);

    // ---- Response device and inputs ----
    void updateIntervalInputWithResponseDevice();
    void resetComboxBox(const QString& comboBox, const QStringList& inputs);
    // The sender: the count stepper, the interval stepper, or none.
    void updateAFCIntervalInput(const QString& sender = QString());
    void updateDiscIntervalInput(const QString& sender = QString());
    void updateYesNoInput();
    void updateAdjustInput();
    void selectAFCIntervalInput();
    void selectDiscIntervalInput();
    void selectYesNoInput();
    void selectAdjustInput();

    // ---- Fields, steppers and enabling ----
    // The sender: a field or the stepper of one of the fields of steppedFields.
    void syncTextStepper(const QString& sender);
    void updateTrialTemporalModulation();
    // The response-time check box changed.
    void updateTimeLimitedResponse();
    void setPedestalEnabled(bool enabled);
    void setMultipleResponsesEnabled(bool enabled);
    void setRandomizeStandardTestEnabled(bool enabled);
    void updateWithMultipleResponses();
    void updateWithStandardTestRandomization();
    void updateWithAFCType();
    void updateWithAdaptiveAdjust();
    // The lock button changed: the enabling of the selected tab again.
    void lockChanged(bool locked);

    // ---- "Disc" conditions of the current interval ----
    void tableViewDiscVariableValueAction();
    // table: the conditions table whose selected row is removed (none: nothing is removed).
    void addDiscVariable(QTableView* table = nullptr);
    void removeDiscVariable(QTableView* table);
    void changeDiscCombination();

    // The published values: the modulation's position in its pop-up, and the time limit.
    int procedureTemporalModulation() const { return temporalModulation; }
    bool procedureTimeLimitedResponse() const { return timeLimitedResponse; }

private:
    void showResponseDevice(const QString& device);
    bool isLocked() const;
    QStringList deviceInputs() const;
    void showAnswer(const char* comboBox, const char* stepper, const char* label, const QStringList& labels);
    void selectInput(const char* comboBox, const char* stepper, int firstStep, QStringList& list);
    void updateIntervalInput(const QString& sender, const char* countStepper, const char* countField,
                             const char* intervalStepper, const char* intervalLabel, const char* comboBox,
                             bool discConditionsToo);
    void showDiscConditions(int interval);
    void setVariable(const char* comboBox, const QString& stored);
    void setFieldAndStepper(const char* field, const QString& text);
    void applyKindEnabling(const QString& kind);
    void setReactionTimeEnabled(bool enabled);

    void populateAFC(Dictionary properties);
    void populateYesNo(const TreeNode::Ptr& node, Dictionary properties);
    void populateDisc(Dictionary properties);
    void populateAdjust(Dictionary properties);
    void writeCommon(Dictionary properties) const;
    void writeAFC(Dictionary properties) const;
    void writeYesNo(Dictionary properties) const;
    void writeDisc(Dictionary properties) const;
    void writeAdjust(Dictionary properties) const;
    void writeReactionTime(Dictionary properties) const;

    SheetsHost& designer;
    PropertySheets* sheets = nullptr;
    SheetForm sheetForm;
    SheetSteppers sheetSteppers{sheetForm};
    QPointer<ReactionTimeView> rtView;
    VariableListDataSource* yesNoConditions;
    VariableListDataSource* discConditions;
    Array discVariableValueArray;
    int temporalModulation = 0;
    bool timeLimitedResponse = false;
};

}  // namespace tp
