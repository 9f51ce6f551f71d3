/*
 * Stands in for the application around a report: fakes that answer from public fields and record
 * what was asked of them, plus builders for the data a report reads. fixtureProperties gives the
 * stored properties for a category and sub-kind; eventNode puts such a dictionary on a single live
 * node, while eventEntry nests it into the dictionary form of a tree, which experimentTreeEntry
 * fills for a whole experiment. The display settings in experimentProperties and the calibration
 * in labCalibration describe the same screen and share the name "Lab", so a change to one usually
 * needs the same change in the other. A calibration is found once the test has put it in
 * ReportCalibrations under that name and pointed the designer at that object.
 */
#pragma once
// What report tests need: a designer and an environment answered by the test, the property
// dictionaries the sheets store for every kind of event, a calibration of the fixture's display,
// and small experiment trees.

#include "data/reports/ReportDesigner.h"
#include "data/reports/ReportEnvironment.h"
#include "model/tree/SimpleTreeNode.h"
#include "model/values/PropertyList.h"
#include "runner/experiment/CalibrationSource.h"

#include <QDateTime>
#include <QImage>

#include <functional>
#include <map>

namespace tp::test {

// Inputs and records are both plain public fields: the test fills the inputs before the call and
// reads the records after it. Nothing resets the records, so they add up over the life of the
// object.
class FakeReportDesigner : public ReportDesigner {
public:
    TreeNode::Ptr selected;
    // Not owned: the object is never deleted here, so the test must keep it alive as long as the
    // designer may be asked for it. Left null, the getter hands out null.
    CalibrationSource* calibrations = nullptr;
    QStringList savePanelAnswers;  // taken in order; empty: cancel
    QStringList alerts;            // "title: message"
    int progressShown = 0;
    // Counted apart from progressShown, so a run that shows and hides its progress once leaves 1
    // and 1, and a missing hide shows up as unequal counts.
    int progressHidden = 0;
    // What a run would complete of an experiment's display settings; none: nothing.
    std::function<Dictionary(const Dictionary&)> runDisplaySettings;

    TreeNode::Ptr getSelectedEvent() const override { return selected; }
    CalibrationSource* getCalibrationController() const override { return calibrations; }
    // A fixed text, so the version printed in a report does not change with the build that runs
    // the tests.
    QString getAppFullVersion() const override { return QStringLiteral("1.2.0 (build 7)"); }
    // The names listed here are the ones fixtureProperties compares sub-kinds with, so a sub-kind
    // renamed in one place must be renamed in the other. Categories beyond these two, "Procedure"
    // included, give an empty list.
    QStringList subKindsOfCategory(const QString& category) const override
    {
        if (category == QLatin1String("Visual Stimulus"))
            return {"Basic", "Advanced", "Checkerboard", "Custom", "Ishihara"};
        if (category == QLatin1String("Method"))
            return {"Constant Stimuli", "Staircase", "Bayesian", "Trial Design"};
        return {};
    }
    Dictionary displaySettingsAsRun(const Dictionary& properties) const override
    {
        // The function is tested first because calling an empty std::function throws. Without one
        // the settings come back as they were given.
        return runDisplaySettings ? runDisplaySettings(properties) : properties;
    }
    QString runSavePanel(const QString&, const QString&, const QString&) override
    {
        // takeFirst removes the answer, so each serves one call: with one path in the list, the
        // first call returns it and the second returns an empty string, the same as a cancel.
        return savePanelAnswers.isEmpty() ? QString() : savePanelAnswers.takeFirst();
    }
    int runAlert(const QString& title, const QString& message, const QStringList&) override
    {
        // The button list is not recorded, and the answer is 0 whatever buttons were offered, so a
        // path that depends on another button cannot be reached through this fake.
        alerts.append(title + QStringLiteral(": ") + message);
        return 0;
    }
    // The conditional yields the counter itself, not a copy, so the increment lands on the field
    // that was picked.
    void setProgressShown(bool shown) override { ++(shown ? progressShown : progressHidden); }
};

// Facts given by the test, with the number of times each was asked for.
class FakeReportEnvironment : public ReportEnvironment {
public:
    MachineFacts machine{QStringLiteral("Lab PC"), QStringLiteral("3.20 GHz"), QStringLiteral("Test CPU")};
    // Display 0 is the one that DisplayIndex in experimentProperties names; a test that uses a
    // further display has to add it here.
    std::map<int, DisplayFacts> displays{{0, {QStringLiteral("2048"), QStringLiteral("llvmpipe")}}};
    QImage picture;
    QStringList sounds;  // the sounds a run would find
    // The counters rise on every read, also on one that finds nothing, so a test can tell whether
    // facts were fetched again or reused.
    int machineReads = 0;
    int displayReads = 0;
    int pictureReads = 0;

    MachineFacts machineFacts() override
    {
        ++machineReads;
        return machine;
    }
    DisplayFacts displayFacts(int index) override
    {
        ++displayReads;
        // find is used because operator[] would add an entry for an unknown index and so change
        // what the test set up. An unknown index gives default-constructed facts, not an error.
        const auto found = displays.find(index);
        return found == displays.end() ? DisplayFacts{} : found->second;
    }
    QImage previewPicture() override
    {
        ++pictureReads;
        return picture;
    }
    // An exact, case-sensitive match on the name. This query leaves no count behind.
    bool soundIsFound(const QString& name) override { return sounds.contains(name); }
};

// Calibrations by name, for any display and mode.
class ReportCalibrations : public CalibrationSource {
public:
    // The key is the name alone; display and resolution play no part in the lookup, so a test that
    // cares about them must check requests.
    std::map<QString, Dictionary> calibrations;
    QStringList requests;  // "name@display@resolution"

    // Lists nothing even when calibrations is filled, so entries can be reached by name through
    // RetrieveCalibration but not by browsing.
    QStringList LookForCalibrationEntries(int, const QString&) override { return {}; }
    std::optional<Dictionary> RetrieveCalibration(const QString& name, int display,
                                                  const QString& resolution) override
    {
        // Recorded before the lookup, so requests that find nothing are kept too. Asking for "Lab"
        // on display 0 at "1024 x 768" adds "Lab@0@1024 x 768".
        requests.append(QStringLiteral("%1@%2@%3").arg(name).arg(display).arg(resolution));
        const auto found = calibrations.find(name);
        // The found dictionary is wrapped explicitly because the two arms of the conditional need
        // a common type, which std::nullopt and a bare Dictionary do not have.
        return found == calibrations.end() ? std::nullopt : std::optional<Dictionary>(found->second);
    }
    void updateColorimetricMatrices(const Dictionary&) override {}
    // No colour matrices are held: this and the four getters after it return null, so code that
    // reads through these pointers cannot be run against this fake.
    const double* returnLMStoRGB() const override { return nullptr; }
    const double* returnXYZtoRGB() const override { return nullptr; }
    const double* returnRGBtoLMS() const override { return nullptr; }
    const double* returnRGBtoXYZ() const override { return nullptr; }
    const double* returnXYZref() const override { return nullptr; }
    void syncWithDisplayResolution(bool) override {}
};

// ---- Property dictionaries as the sheets store them ----

inline Dictionary experimentProperties()
{
    // Most numbers are stored as text, while the date, the cursor flag and the lists keep their
    // own types. The display values hang together: 1024 pixels over 38.4 degrees is 26.67 pixels
    // per degree, and half of that is the 13.33 in NyquistSF; 400 mm over 1024 pixels and 300 mm
    // over 768 both give 0.39 mm, so pixels are square. Change them as a set.
    return Dictionary{
        {"SettingsName", "Authorship"}, {"AuthorName", "A. Observer"}, {"AuthorAffiliation", "Vision Lab"},
        {"AuthorContact", "observer@lab.example"}, {"ExpTitle", "Contrast detection"}, {"ExpVersion", "1.0"},
        {"ExpID", "AB12C"}, {"ExpDescription", "Detection of a grating in noise."},
        {"ExpLastModified", QDateTime(QDate(2024, 3, 1), QTime(10, 0), Qt::UTC)},
        {"SndCorrect", "right"}, {"SndIncorrect", "wrong"}, {"SndIndicator", "auditory"},
        {"FixationXPos", "0.0"}, {"FixationYPos", "0.0"}, {"FixationFont", "Default Font & Size"},
        {"FixationMark", "+"}, {"FixationColor", "1.0;1.0;1.0;1.0"}, {"PreFixationMark", "o"},
        {"PreFixationColor", "1.0;1.0;1.0;1.0"}, {"PostFixationMark", "x"}, {"PostFixationColor", "1.0;1.0;1.0;1.0"},
        {"NextTrialTrigger", "Self-Paced"}, {"NextTrialDevice", "Keyboard"}, {"NextTrialInput", "SB"},
        {"Parameters", Array()},
        {"Devices", Array{Dictionary{{"Type", "Keyboard"}, {"Name", "#0: Keyboard"}, {"IsDefault", "YES"}}}},
        {"DisplayIndex", "0"}, {"ResolutionIndex", "3"}, {"DisplayWidth", "1024"}, {"DisplayHeight", "768"},
        {"DisplayBitsPerPixel", "32"}, {"DisplayFrameRate", "100"}, {"CalibrationName", "Lab"},
        {"DisplayWidthMM", "400.000000"}, {"DisplayHeightMM", "300.000000"},
        {"DisplayViewingDistance", "570.000000"}, {"FOVWidthDeg", "38.400000"}, {"FOVHeightDeg", "29.480000"},
        {"NyquistSF", "13.330000"}, {"DisplayBackgroundColor", "0.500000;0.500000;0.500000;1.000000"},
        {"DisplayChromaticMode", "Achromatic"}, {"DisplayRendering", "2D"}, {"DisplayCursor", false},
    };
}

// The calibration the fixture's display settings name.
inline Dictionary labCalibration()
{
    // The luminances are text but the fit parameters are real numbers, so a reader of this
    // dictionary meets both forms.
    const Dictionary grey{{"MinLum", "0.5"}, {"MaxLum", "100.5"},
                          {"FitData", Dictionary{{"FitParams", Array{2.2, 1.0}}}}};
    // Resolution spells out the experiment's 1024, 768, 32 and 100 in one string, with two blanks
    // between its parts. DisplayIndex is a number here, whereas experimentProperties stores it as
    // text.
    return Dictionary{
        {"Name", "Lab"}, {"DisplayIndex", 0}, {"Resolution", "1024 x 768  32 bits  100 Hz"},
        {"DisplayName", "Lab screen SN:42"},
        {"ColorCalibration", Dictionary{{"Device", "ColorCAL II"}, {"MeasurementType", "Colorimetric Data"},
                                        {"MeasuredLxy", Array{"0.64", "0.3", "0.15", "0.3127", "0.33", "0.6", "0.06",
                                                              "0.329", "20", "70", "8", "98"}}}},
        {"GammaCalibration", Dictionary{{"ChromaticMode", "Achromatic"}, {"MeasurementType", "Luminance meter"},
                                        {"ReadingSets", Dictionary{{"RGB", grey}}}}},
    };
}

// Adds the duration, position, contrast and rendering entries that the visual stimuli share. The
// dictionary is taken by value, so the caller's own is left as it was.
inline Dictionary stimulusControl(Dictionary properties)
{
    properties.addEntries(Dictionary{{"Duration", "0.5"}, {"PositionCoordinates", "Cartesian"},
                                     {"PositionXR", "0.0"}, {"PositionYTheta", "0.0"},
                                     {"ContrastLuminanceType", "Contrast"}, {"Contrast", "50."},
                                     {"RenderMode", "Replace"}, {"TextureMode", "GL_REPLACE"}});
    return properties;
}

// The stored properties of an event of a category and sub-kind (empty for none).
inline Dictionary fixtureProperties(const QString& category, const QString& subKind)
{
    // The category picks a branch, and within it the sub-kind adds its own entries to a common
    // base. A sub-kind that matches no name is no error: the base comes back with that text as its
    // name. Comparisons are case-sensitive.
    const auto is = [&](const char* name) { return subKind == QLatin1String(name); };
    if (category == QLatin1String("Experiment"))
        return experimentProperties();
    if (category == QLatin1String("Method")) {
        // The base for the methods, with the fitting and criterion entries; "Trial Design" below
        // does not keep it.
        Dictionary method{{"MethodName", subKind}, {"NameLevel", "contrast"}, {"FittingName", "Weibull"},
                          {"FittingDirection", "Increasing"}, {"MissRate", "2"}, {"ChanceLevel", "50"},
                          {"Criterion", "75"}, {"SelectionLevel", "Uniform"}};
        if (is("Staircase"))
            method.addEntries(Dictionary{{"FirstReversal", "1"}, {"LastReversal", "6"},
                                         {"DecRateBeforeFirstReversal", "50"}, {"DecRateAfterFirstReversal", "12.5"},
                                         {"IncRate", "25"}, {"StepSize", "Relative"}, {"NbGood", "2"}, {"NbWrong", "1"},
                                         {"InitValue", "50."}, {"RangeValue", "10."}, {"MaximumValue", "100."},
                                         {"MaximumMode", "None"}, {"MinimumValue", "0."}, {"MinimumMode", "None"},
                                         {"CatchProportion", "0"}, {"MeanCalculation", "Arithmetic"},
                                         {"TroughsPeaks", "Troughs"}});
        // FittingName is in the base as well, so this block relies on how addEntries treats a key
        // that is already there.
        if (is("Constant Stimuli"))
            method.addEntries(Dictionary{{"NbLevels", "8"}, {"MinLevel", "0"}, {"MaxLevel", "100"},
                                         {"TrialsLevel", "50"}, {"FittingName", "None"}});
        if (is("Bayesian"))
            method.addEntries(Dictionary{{"NbTrials", "100"}, {"NbTraining", "10"},
                                         {"ParametersRange", Array{"0", "100", "20", "0", "100", "20", "0", "100", "20"}}});
        if (is("Trial Design")) {
            // Makes one entry for each text, all with "10" under TrialsName: values({"1", "2"})
            // gives a list of two dictionaries. The texts are used before the call returns, so the
            // short-lived initializer list is not kept.
            const auto values = [](std::initializer_list<const char*> texts) {
                Array list;
                for (const char* text : texts)
                    list.append(Dictionary{{"ValuesName", text}, {"TrialsName", "10"}});
                return list;
            };
            // An assignment, not addEntries: the base is thrown away, and a trial design has no
            // NameLevel, fitting or criterion entries. Condition "low" holds two variables, with
            // three and two values; "high" holds one with four.
            method = Dictionary{{"MethodName", subKind}, {"BlockRepeat", "1"}, {"ConditionOrder", "Preorder"},
                                {"TrialOrder", "Random"}, {"KeepTrialSequence", "No"},
                                {"BlockDesign", Array{Dictionary{{"ConditionName", "low"},
                                                                 {"VarName", Array{Dictionary{{"VarName", "contrast"},
                                                                                              {"ValuesName", values({"5", "10", "20"})}},
                                                                                   Dictionary{{"VarName", "size"},
                                                                                              {"ValuesName", values({"1", "2"})}}}}},
                                                      Dictionary{{"ConditionName", "high"},
                                                                 {"VarName", Array{Dictionary{{"VarName", "sf"},
                                                                                              {"ValuesName", values({"1", "2", "4", "8"})}}}}}}}};
        }
        return method;
    }
    if (category == QLatin1String("Procedure")) {
        // Timing, feedback and response entries common to the procedures. RTdelayType, RTdelayMean
        // and RTdelayRange are present although CollectRT is "No", so a reader must look at the
        // switch and not at whether the details exist.
        Dictionary procedure{{"ProcedureName", subKind}, {"TempMod", "None"}, {"TempDuration", "0.5"},
                             {"TempSigma", "0."}, {"ISI", "0.5"}, {"AuditoryInd", "Yes"}, {"Feedback", "Yes"},
                             {"FixationMark", "Yes"}, {"ResponseDevice", "Keyboard"}, {"ResponseTimeLimited", "No"},
                             {"ResponseTime", "1.0"}, {"ResponseEndStimulus", "Yes"}, {"ResponsePostStimulus", "Yes"},
                             {"CollectRT", "No"}, {"RTdelayType", "Uniform"}, {"RTdelayMean", "0.500"},
                             {"RTdelayRange", "0.250"}};
        // IntervalInput has one key for each of the two alternatives in AFCn; a test that raises
        // AFCn should lengthen the list with it.
        if (is("nAFC"))
            procedure.addEntries(Dictionary{{"AFCn", "2"}, {"AFCType", "Temporal"}, {"AFCSpatialConf", "Vertical Split"},
                                            {"AFCEccentricity", "5."}, {"NameLevel", "contrast"},
                                            {"PedestalValue", "0."}, {"PedestalRange", "0."}, {"PedestalType", "Uniform"},
                                            {"IntervalInput", Array{"left_arrow", "right_arrow"}}});
        // DecisionVarList is a flat list of name and value pairs here, joined by the one
        // DecisionVarCombine. "Disc" uses the same key for a different shape.
        if (is("Yes/No"))
            procedure.addEntries(Dictionary{{"ResponseInput", Array{"y", "n", "u"}}, {"DecisionVarCombine", "&"},
                                            {"DecisionVarList", Array{Dictionary{{"varName", "[SELECTION]"}, {"valueName", "1"}}}}});
        // Here each element of DecisionVarList is a group with its own Combination and a nested
        // Variables list, and there are two groups, for selections 1 and 2. StandardEvent and
        // TestEvent are mere names; no events called so are made here.
        if (is("Disc"))
            procedure.addEntries(Dictionary{
                {"DiscN", "2"}, {"StandardEvent", "Standard"}, {"TestEvent", "Test"}, {"RandomizeStandardTest", "Yes"},
                {"IntervalInput", Array{"Left", "Right"}},
                {"DecisionVarList", Array{Dictionary{{"Combination", "&"},
                                                     {"Variables", Array{Dictionary{{"varName", "[SELECTION]"}, {"valueName", "1"}}}}},
                                          Dictionary{{"Combination", "&"},
                                                     {"Variables", Array{Dictionary{{"varName", "[SELECTION]"}, {"valueName", "2"}}}}}}}});
        if (is("Adjust"))
            procedure.addEntries(Dictionary{{"NameLevel", "contrast"}, {"AdjustMeanInit", "1."}, {"AdjustRangeInit", "0."},
                                            {"AdjustStepSize", "0.1"}, {"AdjustStepSizeType", "Absolute"},
                                            {"AdjustAdaptive", "No"}, {"AdjustNbReversals", "6"},
                                            {"AdjustAnalyzedReversals", "6"}, {"AdjustMaxTrials", "0"},
                                            {"ResponseInput", Array{"up_arrow", "down_arrow", "space"}}});
        return procedure;
    }
    if (category == QLatin1String("Visual Stimulus")) {
        // Every path through this branch ends in stimulusControl, so a sub-kind with no block of
        // its own still gets the shared duration, position and contrast entries.
        Dictionary visual{{"VisualName", subKind}};
        if (is("Basic"))
            visual.addEntries(Dictionary{{"ShapeType", "Regular Polygon"}, {"NbSides", "3"}, {"RadiusSizeMode", "Radius"},
                                         {"Radius", "1"}, {"SideSize", "1"}, {"Orientation", "0"}, {"AspectRatio", "1"},
                                         {"ShapeMode", "Fill"}, {"ShapeModeSize", "1"}});
        // The noise entries are filled in although CarrierShape is "Grating", so their presence
        // says nothing about the carrier in use.
        if (is("Advanced"))
            visual.addEntries(Dictionary{{"CarrierShape", "Grating"}, {"CarrierType", "Sinusoidal"}, {"CarrierSF", "2"},
                                         {"CarrierOrientation", "45"}, {"CarrierPhase", "90"}, {"MaskFunction", "Selection"},
                                         {"NoiseDim", "1D"}, {"NoiseType", "Binary"}, {"NoiseColor", "White"},
                                         {"EnvelopType", "Gaussian"}, {"EnvelopShape", "Circular"}, {"EnvelopRadius", "1"},
                                         {"EnvelopSigma", "0.5"}, {"EnvelopOrientation", "0"}, {"EnvelopAspectRatio", "1"}});
        if (is("Checkerboard"))
            visual.addEntries(Dictionary{{"CheckerType", "Cartesian"}, {"NbColumnWedges", "8"}, {"NbRowRings", "8"}});
        // The [SF] in the expression refers to the varName of the second parameter, whose value is
        // 3; rename the two together. The first parameter, size, does not occur in the expression.
        if (is("Custom"))
            visual.addEntries(Dictionary{{"Expression", "z = sin(x*[SF])"},
                                         {"ParamsList", Array{Dictionary{{"varName", "size"}, {"valueName", "2."}, {"unitName", "Spatial (deg)"}},
                                                              Dictionary{{"varName", "SF"}, {"valueName", "3"}, {"unitName", "1/Spatial (cpd)"}}}}});
        if (is("Ishihara"))
            visual.addEntries(Dictionary{{"Selection", "Numbers"}, {"TargetSize", "5"}, {"TargetFont", "Helvetica 36"},
                                         {"GroundSize", "10"}, {"GroundVar", "0.1"}, {"TargetVar", "0.1"}});
        return stimulusControl(visual);
    }
    if (category == QLatin1String("Composed Stimuli"))
        return Dictionary{{"ComposeName", subKind}, {"Duration", "1.0"}, {"DynamicMode", "Fused"},
                          {"DynamicLoop", "Play until"}, {"DynamicOrder", "Normal"}, {"NameLevel", "which"}};
    // The elements are given by name alone. A test that needs the stimuli themselves has to add
    // nodes called "signal", "noise" and "mask" to its tree.
    if (category == QLatin1String("Multi-Elements"))
        return Dictionary{{"MEName", subKind}, {"Duration", "1."},
                          {"ElementList", Array{Dictionary{{"StimulusName", "signal"}}, Dictionary{{"StimulusName", "noise"}},
                                                Dictionary{{"StimulusName", "mask"}}}}};
    if (category == QLatin1String("Multimedia"))
        return Dictionary{{"MultimediaName", subKind}, {"Duration", "2.0"}, {"TextList", Array{"Press a key"}}};
    if (category == QLatin1String("Misc Stimulus"))
        return Dictionary{{"MiscName", subKind}, {"Duration", "0.3"}};
    // An unknown category gives an empty dictionary without complaint, so a misspelt one shows up
    // later as missing properties.
    return {};
}

// ---- Trees ----

inline Dictionary eventEntry(const QString& name, const QString& kind, const Dictionary& properties,
                             const Array& children = {}, bool group = true)
{
    // A leaf keeps its name under "Name" and has no "Entries"; children passed along with group
    // false are dropped silently.
    if (!group)
        return Dictionary{{"Name", name}, {"Kind", kind}, {"Properties", properties}, {"Protected", false}, {"Valid", 1}};
    // A group keeps its name under "Group", and its "Entries" list is there even when it is empty.
    // Which of the two name keys is present thus tells a group from a leaf.
    return Dictionary{{"Group", name}, {"Kind", kind}, {"Entries", children}, {"Properties", properties},
                      {"Protected", false}, {"Valid", 1}};
}

// One node of a kind without children; a group when it may hold some.
inline TreeNode::Ptr eventNode(const QString& name, const QString& kind, const Dictionary& properties, bool group)
{
    // The live counterpart of eventEntry: the same split into group and leaf, but the result is a
    // node and not a dictionary. The caller must choose group to suit the kind, as nothing here
    // checks it.
    auto data = group ? SimpleNodeData::groupDataWithName(name, kind, false, 1)
                      : SimpleNodeData::leafDataWithName(name, kind, false, 1);
    data->setProperties(properties);
    return SimpleTreeNode::create(data);
}

// The first argument is the label in the tree and the second the sub-kind that selects the
// properties: ("Target grating", "Advanced") gives a leaf called "Target grating" with the grating
// entries.
inline Dictionary stimulusEntry(const QString& name, const QString& visualName)
{
    return eventEntry(name, "Visual Stimulus", fixtureProperties("Visual Stimulus", visualName), {}, false);
}

// "Contrast detection": instructions, then a staircase whose 2AFC procedure shows "Target grating"
// and the given further stimuli.
inline Dictionary experimentTreeEntry(const Array& moreStimuli = {})
{
    // The target always comes first, so further stimuli cannot change its place among the
    // procedure's children.
    Array stimuli{stimulusEntry("Target grating", "Advanced")};
    for (const Value& stimulus : moreStimuli)
        stimuli.append(stimulus);
    // The tree is built from the inside out because each entry takes its finished children as a
    // value. The node is called "2AFC", but its properties are asked for as "nAFC", the name
    // fixtureProperties knows.
    const Dictionary procedure = eventEntry("2AFC", "Procedure", fixtureProperties("Procedure", "nAFC"), stimuli);
    const Dictionary method = eventEntry("Staircase", "Method", fixtureProperties("Method", "Staircase"), {procedure});
    // No block tests for "Text"; it merely becomes the MultimediaName.
    const Dictionary instructions = eventEntry("Instructions", "Multimedia", fixtureProperties("Multimedia", "Text"), {}, false);
    return eventEntry("Contrast detection", "Experiment", experimentProperties(), {instructions, method});
}

// The node of a tree with that name, depth first.
inline TreeNode::Ptr findNode(const TreeNode::Ptr& node, const QString& name)
{
    // The node is checked before its children, so with duplicate names the one nearest the start
    // of the walk wins. A node without simple data is passed over, but its children are still
    // searched. The starting node must not be null, since its children are read without a check.
    if (const SimpleNodeData* data = simpleNodeData(node); data && data->name() == name)
        return node;
    // In the fixture tree, looking for "2AFC" visits "Contrast detection", "Instructions" and
    // "Staircase" before it is found, and the result is handed straight up through the calls.
    for (const TreeNode::Ptr& child : node->children())
        if (TreeNode::Ptr found = findNode(child, name))
            return found;
    // Null means that neither this node nor anything below it has the name; callers should check
    // for it before use.
    return nullptr;
}

}  // namespace tp::test
