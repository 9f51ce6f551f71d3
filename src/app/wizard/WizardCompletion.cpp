#include "app/wizard/WizardCompletion_p.h"

#include "app/wizard/WizardBuilder.h"
#include "methods/editors/ConstantStimuliLevels.h"
#include "model/tree/SimpleTreeNode.h"
#include "model/values/PropertyList.h"

#include <algorithm>
#include <utility>

namespace tp {

namespace {

// The two values the independent variable takes, one per condition: the signal absent and present
// for a yes/no, the second and the first interval for a discrimination.
const QStringList conditionValues{QStringLiteral("0"), QStringLiteral("1")};

// The procedures whose decision or pedestal names the independent variable without declaring it.
bool refersToIndependentVariable(const QString& procedureKind)
{
    return procedureKind == QLatin1String("nAFC") || procedureKind == QLatin1String("Yes/No")
        || procedureKind == QLatin1String("Disc");
}

// The level variables the skeleton's events declare themselves: the method's, and the adjustment's.
QStringList declaredVariables(const WizardChoices& choices, const QString& procedureKind)
{
    QStringList declared;
    if (choices.method != kNoWizardChoice)
        declared << choices.methodParameter;
    if (procedureKind == QLatin1String("Adjust"))
        declared << choices.procedureParameter;
    return declared;
}

// Two conditions, each setting the variable to one of its values in one trial; interleaved when
// the experimenter asked for interleaving.
void fillConditions(const TreeNode::Ptr& conditions, const QString& variable, bool interleaving)
{
    Array design;
    const QStringList names = wizardConditionNames();
    for (qsizetype i = 0; i < names.size(); ++i) {
        const Dictionary value{{"ValuesName", conditionValues[i]}, {"TrialsName", "1"}};
        const Dictionary variableEntry{{"VarName", variable}, {"ValuesName", Array{value}}};
        design.append(Dictionary{{"ConditionName", names[i]}, {"VarName", Array{variableEntry}}});
    }
    Dictionary properties = propertiesOf(conditions);
    properties.setValue(QStringLiteral("BlockDesign"), design);
    if (interleaving)
        properties.setValue(QStringLiteral("ConditionOrder"), QStringLiteral("Interleaved"));
}

// Every condition shows the binding group's first stimulus; a group without one maps none.
void bindConditions(const TreeNode::Ptr& binding)
{
    if (binding->numberOfChildren() == 0)
        return;
    Dictionary mapping;
    for (const QString& name : wizardConditionNames())
        mapping.setValue(name, 0);
    propertiesOf(binding).setValue(QStringLiteral("Conditions"), mapping);
}

// The independent variable as a session variable of the experiment, drawn again in every trial.
void defineInExperiment(const TreeNode::Ptr& experiment, const QString& variable)
{
    Dictionary properties = propertiesOf(experiment);
    Array parameters = properties.arrayValue(QStringLiteral("Parameters"));
    for (const Value& entry : parameters)
        if (entry.toDictionary().stringValue(QStringLiteral("varName")) == variable)
            return;
    parameters.append(Dictionary{{"varName", variable}, {"valueName", conditionValues.join(u',')}});
    properties.setValue(QStringLiteral("Parameters"), parameters);
}

// The custom stimulus's default program names a function it leaves to the experimenter.
const QString placeholderProgram = QStringLiteral("z = f(x,y,r,theta)");
// A grating of one cycle per degree across the stimulus's size.
const QString gratingProgram = QStringLiteral("z = sin(2*pi*x)");

// A sampled-shape set needs its elements' positions as expressions of their number: a circle of
// 5 degrees' radius, the elements spread evenly around it.
void sampleOnACircle(Dictionary row)
{
    const int elements = std::max(row.intValue(QStringLiteral("NbElements")), 1);
    Dictionary coordinates = row.dictionaryValue(QStringLiteral("DistributionCoordinates"));
    coordinates.setValue(QStringLiteral("PositionCoordinates"), QStringLiteral("Polar"));
    coordinates.setValue(QStringLiteral("PositionXR"), QStringLiteral("5"));
    coordinates.setValue(QStringLiteral("PositionYTheta"), QStringLiteral("360*{i}/%1").arg(elements));
    row.setValue(QStringLiteral("DistributionCoordinates"), coordinates);
}

void sampleEveryRowOnACircle(const TreeNode::Ptr& group)
{
    Dictionary properties = propertiesOf(group);
    for (const Value& row : properties.arrayValue(QStringLiteral("ElementList")))
        sampleOnACircle(row.toDictionary());
    sampleOnACircle(properties);
    // Each child keeps its own row for the sheet to show again.
    for (const TreeNode::Ptr& child : group->children())
        if (propertiesOf(child).contains(QStringLiteral("SSS")))
            sampleOnACircle(propertiesOf(child).dictionaryValue(QStringLiteral("SSS")));
}

// The dot of a random-dot set: a small filled disc at full contrast, as a dot stimulus has. Eight
// sides make it round at any display's resolution; the side is that of the radius.
constexpr std::pair<const char*, const char*> kDotLook[] = {
    {"ShapeType", "Regular Polygon"}, {"NbSides", "8"},      {"RadiusSizeMode", "Radius"}, {"Radius", "0.06"},
    {"SideSize", "0.046"},            {"ShapeMode", "Fill"}, {"Contrast", "100"},
};

void makeEveryShapeADot(const TreeNode::Ptr& group)
{
    for (const TreeNode::Ptr& child : group->children()) {
        Dictionary properties = propertiesOf(child);
        if (properties.stringValue(QStringLiteral("VisualName")) != QLatin1String("Basic"))
            continue;
        for (const auto& [key, value] : kDotLook)
            properties.setValue(QLatin1String(key), QString::fromLatin1(value));
    }
}

// Stimuli that would show nothing, or fail, with their sheets' placeholders.
void completeStimuli(const TreeNode::Ptr& node)
{
    Dictionary properties = propertiesOf(node);
    if (properties.stringValue(QStringLiteral("VisualName")) == QLatin1String("Custom")
        && properties.stringValue(QStringLiteral("Expression")).trimmed() == placeholderProgram)
        properties.setValue(QStringLiteral("Expression"), gratingProgram);
    if (properties.stringValue(QStringLiteral("MultimediaName")) == QLatin1String("Text")
        && properties.arrayValue(QStringLiteral("TextList")).isEmpty())
        setSingleText(node, QStringLiteral("Put some text here!"));
    if (properties.stringValue(QStringLiteral("MEName")) == QLatin1String("SSS"))
        sampleEveryRowOnACircle(node);
    if (properties.stringValue(QStringLiteral("MEName")) == QLatin1String("RDK"))
        makeEveryShapeADot(node);
    for (const TreeNode::Ptr& child : node->children())
        completeStimuli(child);
}

// The settings a skeleton's method gets over its sheet's defaults, by method.
struct SkeletonSetting {
    const char* method;
    const char* key;
    const char* value;
};
constexpr SkeletonSetting kSkeletonSettings[] = {
    // An observer at chance drives the level up without end: the staircase ends at its upper bound,
    // where a level bound to a contrast would otherwise overflow it and stop the session.
    {"Staircase", "MaximumMode", "Abort"},
    {"Constant Stimuli", "NbLevels", "5"},
    {"Constant Stimuli", "TrialsLevel", "6"},
    {"Constant Stimuli", "FittingName", "Weibull"},
    {"Constant Stimuli", "FittingDirection", "Increasing"},
    {"Bayesian", "NbTrials", "30"},
    {"Bayesian", "NbTraining", "5"},
};

// The level list the constant stimuli's levels table shows, generated again for the count.
Array generatedLevels(const Dictionary& properties)
{
    ConstantStimuliLevels levels;
    const LevelSpacing spacing = levelSpacingOf(properties.stringValue(QStringLiteral("SelectionLevel")));
    for (int item = 0; item < int(std::size(kLevelSpacings)); ++item)
        if (kLevelSpacings[item].spacing == spacing)
            levels.setSpacingItem(item);
    levels.setCountText(properties.stringValue(QStringLiteral("NbLevels")));
    levels.setMinimumText(properties.stringValue(QStringLiteral("MinLevel")));
    levels.setMaximumText(properties.stringValue(QStringLiteral("MaxLevel")));
    levels.updateLevels(LevelsSender::CountField);
    return levels.getLevels();
}

// A number of a setting as the experimenter reads it ("50." is 50); any other text as it is.
QString shown(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? QString::number(value, 'g', 12) : text;
}

QString rangeOf(const Array& ranges, int first)
{
    return QStringLiteral("%1 to %2").arg(shown(ranges.at(first).toString()), shown(ranges.at(first + 1).toString()));
}

}  // namespace

void setSkeletonMethod(const TreeNode::Ptr& method)
{
    Dictionary properties = propertiesOf(method);
    const QString kind = properties.stringValue(QStringLiteral("MethodName"));
    for (const SkeletonSetting& setting : kSkeletonSettings)
        if (kind == QLatin1String(setting.method))
            properties.setValue(QLatin1String(setting.key), QString::fromLatin1(setting.value));
    if (kind == QLatin1String("Constant Stimuli"))
        properties.setValue(QStringLiteral("Values"), generatedLevels(properties));
}

QString wizardMethodHint(const TreeNode::Ptr& method, const QString& variable, const QString& title)
{
    const Dictionary settings = propertiesOf(method);
    const auto text = [&settings](const char* key) { return shown(settings.stringValue(QLatin1String(key))); };
    const QString kind = text("MethodName");
    QString what;
    if (kind == QLatin1String("Staircase")) {
        what = QStringLiteral("mean (%1) and range (%2) of starting value").arg(text("InitValue"), text("RangeValue"));
    } else if (kind == QLatin1String("Constant Stimuli")) {
        what = QStringLiteral("levels (%1 from %2 to %3) and trials per level (%4)")
                   .arg(text("NbLevels"), text("MinLevel"), text("MaxLevel"), text("TrialsLevel"));
    } else if (kind == QLatin1String("Bayesian")) {
        const Array ranges = settings.arrayValue(QStringLiteral("ParametersRange"));
        if (ranges.count() < 9)
            return QString();
        what = QStringLiteral("levels (%1 from %2), alpha (%3), beta (%4) and trials (%5 training, %6 testing)")
                   .arg(shown(ranges.at(8).toString()), rangeOf(ranges, 6), rangeOf(ranges, 0), rangeOf(ranges, 3),
                        text("NbTraining"), text("NbTrials"));
    } else {
        return QString();
    }
    return QStringLiteral("\t- Check %1 for dependent variable '%2' in '%3' event.").arg(what, variable, title);
}

void setSingleText(const TreeNode::Ptr& textEvent, const QString& text)
{
    Dictionary properties = propertiesOf(textEvent);
    Dictionary entry{{QStringLiteral("textName"), text}};
    for (const char* key : {"PositionCoordinates", "PositionXR", "PositionYTheta", "TextColor", "TextFont"})
        if (properties.contains(QLatin1String(key)))
            entry.setValue(QLatin1String(key), properties.value(QLatin1String(key)));
    properties.setValue(QStringLiteral("TextList"), Array{entry});
}

QStringList wizardConditionNames()
{
    return {QStringLiteral("Condition 1"), QStringLiteral("Condition 2")};
}

QString wizardConditionVariable(const WizardChoices& choices, const QString& procedureKind)
{
    const QStringList declared = declaredVariables(choices, procedureKind);
    for (const QString& candidate : {choices.procedureParameter, choices.methodParameter})
        if (!candidate.isEmpty() && !declared.contains(candidate))
            return candidate;
    QString name = QStringLiteral("condition");
    for (int n = 2; declared.contains(name); ++n)
        name = QStringLiteral("condition%1").arg(n);
    return name;
}

void completeWizardSkeleton(const WizardSkeleton& skeleton, const WizardChoices& choices)
{
    QString defined;
    if (skeleton.conditions) {
        defined = wizardConditionVariable(choices, skeleton.procedureKind);
        fillConditions(skeleton.conditions, defined, choices.interleaving);
    }
    if (skeleton.binding)
        bindConditions(skeleton.binding);
    if (skeleton.stimulus)
        completeStimuli(skeleton.stimulus);
    const QString independent = choices.procedureParameter;
    if (refersToIndependentVariable(skeleton.procedureKind) && independent != defined
        && !declaredVariables(choices, skeleton.procedureKind).contains(independent))
        defineInExperiment(skeleton.experiment, independent);
}

}  // namespace tp
