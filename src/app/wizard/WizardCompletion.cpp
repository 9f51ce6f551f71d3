#include "app/wizard/WizardCompletion_p.h"

#include "app/wizard/WizardBuilder_p.h"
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

}  // namespace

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
