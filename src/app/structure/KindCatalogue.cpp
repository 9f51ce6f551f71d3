/*
 * Answers questions about node kinds by searching constant tables from top to bottom. Checking a
 * child takes two steps: acceptedKindForNode() picks the list that applies to the parent, then
 * accepts() tests the child's category and sub-kind against it. Those lists are views of static
 * arrays, so they can be copied and kept without ownership. Names are compared as exact text,
 * apart from one case-insensitive test for icons, so a kind must be spelled alike in each table
 * that mentions it.
 */
#include "app/structure/KindCatalogue_p.h"

#include "model/values/StringExtensions.h"
#include "model/values/ValueStrings.h"

#include <algorithm>
#include <array>

namespace tp::kinds {

namespace {

// The stated sizes must match the number of names: a larger size would compile and leave null
// pointers at the end.
constexpr std::array<const char*, 6> groupKindNames{
    "Undefined", "Experiment", "Method", "Procedure", "Composed Stimuli", "Multi-Elements"};
constexpr std::array<const char*, 3> leafKindNames{"Undefined", "Multimedia", "Visual Stimulus"};
constexpr std::array<const char*, 1> protectedKindNames{"Protected"};

// These are stored spellings, not necessarily the ones shown. "Trial Design" is also matched by a
// containment rule, so renaming it here alone would give such methods the children of an ordinary
// method.
constexpr std::array<const char*, 4> methodKindNames{"Constant Stimuli", "Staircase", "Bayesian",
                                                     "Trial Design"};
constexpr std::array<const char*, 4> procedureKindNames{"nAFC", "Yes/No", "Disc", "Adjust"};
constexpr std::array<const char*, 5> complexstimKindNames{"Static", "Dynamic", "Timeline",
                                                          "Conditional", "Association"};
// The last entry is offered only with the Ishihara plates.
constexpr std::array<const char*, 5> visualstimKindNames{"Basic", "Advanced", "Checkerboard",
                                                         "Custom", "Ishihara"};
constexpr std::array<const char*, 4> multimediastimKindNames{"Text", "Image", "Movie", "Sound"};
constexpr std::array<const char*, 3> multielementsKindNames{"RDK", "MEF", "SSS"};

struct NaturalName {
    const char* stored;
    const char* natural;
};
// Each stored and each natural name occurs once and no name is in both columns, so the conversions
// undo each other: "Disc" becomes "Discrimination" and then "Disc" again.
constexpr NaturalName naturalNames[] = {
    {"Trial Design", "Conditions"}, {"Disc", "Discrimination"}, {"Adjust", "Adjustment"},
    {"nAFC", "n-Forced Choice"},    {"Basic", "Shape"},         {"Advanced", "Grating"},
};

// ---- What each category holds ----

constexpr AcceptedKind experimentChildren[] = {
    {"Multimedia", nullptr},    {"Visual Stimulus", nullptr}, {"Composed Stimuli", nullptr},
    {"Multi-Elements", nullptr}, {"Misc Stimulus", nullptr},  {"Method", nullptr},
    {"Procedure", nullptr},
};
// The same seven categories as for an experiment, in another order, which does not affect what
// accepts() answers.
constexpr AcceptedKind trialDesignChildren[] = {
    {"Method", nullptr},         {"Procedure", nullptr},        {"Visual Stimulus", nullptr},
    {"Multimedia", nullptr},     {"Multi-Elements", nullptr},   {"Composed Stimuli", nullptr},
    {"Misc Stimulus", nullptr},
};
constexpr AcceptedKind methodChildren[] = {{"Procedure", nullptr}};
constexpr AcceptedKind procedureChildren[] = {
    {"Visual Stimulus", nullptr}, {"Multimedia", nullptr},    {"Multi-Elements", nullptr},
    {"Composed Stimuli", nullptr}, {"Misc Stimulus", nullptr},
};
// Composed stimuli are listed by sub-kind to leave out "Timeline": a timeline cannot directly hold
// another one, though it can hold a conditional that does.
constexpr AcceptedKind timelineChildren[] = {
    {"Visual Stimulus", nullptr},        {"Multi-Elements", nullptr},
    {"Composed Stimuli", "Static"},      {"Composed Stimuli", "Dynamic"},
    {"Composed Stimuli", "Conditional"}, {"Composed Stimuli", "Association"},
    {"Multimedia", nullptr},             {"Misc Stimulus", nullptr},
};
// Naming two multimedia sub-kinds excludes the others, so a "Movie" or "Sound" is refused here
// while a timeline takes both.
constexpr AcceptedKind dynamicChildren[] = {
    {"Visual Stimulus", nullptr},   {"Multi-Elements", nullptr},
    {"Composed Stimuli", "Static"}, {"Composed Stimuli", "Association"},
    {"Multimedia", "Image"},        {"Multimedia", "Text"},
};
// Conditional and association composed stimuli hold the same children.
constexpr AcceptedKind selectingChildren[] = {
    {"Visual Stimulus", nullptr},        {"Multi-Elements", nullptr},
    {"Composed Stimuli", "Static"},      {"Composed Stimuli", "Dynamic"},
    {"Composed Stimuli", "Timeline"},    {"Composed Stimuli", "Association"},
    {"Multimedia", nullptr},             {"Misc Stimulus", nullptr},
};
// Used for multi-elements and, through the row without a sub-kind, for static composed stimuli.
constexpr AcceptedKind visualOnly[] = {{"Visual Stimulus", nullptr}};

// A row with a sub-kind applies to nodes of that sub-kind only; the row without one, which follows
// the specific rows of its kind, to every other node of the kind. Kinds without a row accept
// nothing.
struct ContainmentRule {
    const char* kind;
    const char* subKind;
    AcceptedKindList accepted;
};
// The first matching row wins. A "Static" composed stimulus passes the four specific rows and ends
// at visualOnly; if that general row stood above them, it would hide all four.
constexpr ContainmentRule containmentRules[] = {
    {"Experiment", nullptr, experimentChildren},
    {"Method", "Trial Design", trialDesignChildren},
    {"Method", nullptr, methodChildren},
    {"Procedure", nullptr, procedureChildren},
    {"Composed Stimuli", "Timeline", timelineChildren},
    {"Composed Stimuli", "Dynamic", dynamicChildren},
    {"Composed Stimuli", "Conditional", selectingChildren},
    {"Composed Stimuli", "Association", selectingChildren},
    {"Composed Stimuli", nullptr, visualOnly},
    {"Multi-Elements", nullptr, visualOnly},
};

struct ValidityMark {
    int code;
    const char* image;
};
// Codes share images, so an image cannot be turned back into a code. validity::checkedFolder has
// no row and therefore shows no mark.
constexpr ValidityMark validityMarks[] = {
    {validity::runtimeFailure, "ErrorMark"}, {validity::unchecked, "UndefinedMark"},
    {validity::unacceptedChild, "ErrorMark"}, {validity::valid, "OkCheckMark"},
    {validity::notAccepted, "ArrowMark"},     {validity::invalidBelow, "TmpCheckMark"},
    {validity::builtIntoEvent, "OkCheckMark"},
};

bool same(const QString& text, const char* name)
{
    return text == QLatin1String(name);
}

}  // namespace

QStringList groupKinds() { return stringListOf(groupKindNames); }
QStringList leafKinds() { return stringListOf(leafKindNames); }
QStringList protectedKinds() { return stringListOf(protectedKindNames); }
QStringList methodKinds() { return stringListOf(methodKindNames); }
QStringList procedureKinds() { return stringListOf(procedureKindNames); }
QStringList complexstimKinds() { return stringListOf(complexstimKindNames); }
QStringList multimediastimKinds() { return stringListOf(multimediastimKindNames); }
QStringList multielementsKinds() { return stringListOf(multielementsKindNames); }

QStringList visualstimKinds(bool ishiharaFeature)
{
    QStringList list = stringListOf(visualstimKindNames);
    // Removal is by position, so "Ishihara" must stay the last entry of its table.
    if (!ishiharaFeature)
        list.removeLast();
    return list;
}

// The flag matters to the visual list only. Categories not tested here, such as "Experiment" or
// "Misc Stimulus", reach the empty list at the end.
QStringList subKindsOfCategory(const QString& category, bool ishiharaFeature)
{
    if (same(category, "Method"))
        return methodKinds();
    if (same(category, "Procedure"))
        return procedureKinds();
    if (same(category, "Composed Stimuli"))
        return complexstimKinds();
    if (same(category, "Visual Stimulus"))
        return visualstimKinds(ishiharaFeature);
    if (same(category, "Multimedia"))
        return multimediastimKinds();
    if (same(category, "Multi-Elements"))
        return multielementsKinds();
    return {};
}

QString convertKindNameToNatural(const QString& subKind)
{
    for (const NaturalName& entry : naturalNames)
        if (same(subKind, entry.stored))
            return QString::fromLatin1(entry.natural);
    return QString(subKind);
}

QString convertNaturalToKindName(const QString& name)
{
    // A name that is already in stored form matches no natural name and passes through, so
    // converting twice does no harm.
    for (const NaturalName& entry : naturalNames)
        if (same(name, entry.natural))
            return QString::fromLatin1(entry.stored);
    return QString(name);
}

AcceptedKindList acceptedKindForNode(const SimpleNodeData* node)
{
    // The overload for tree nodes relies on this test, since a node may carry no experiment data.
    if (!node)
        return {};
    const QString& kind = node->kind();
    QString subKind;
    bool subKindRead = false;
    for (const ContainmentRule& rule : containmentRules) {
        if (!same(kind, rule.kind))
            continue;
        if (!rule.subKind)
            return rule.accepted;
        // The sub-kind is looked up at most once, and only when a specific row of the kind is
        // reached; an "Experiment" returns at its first row without reading any properties. A
        // "Staircase" method fails the "Trial Design" row and takes the next one, methodChildren.
        if (!subKindRead) {
            subKind = designNameForKind(kind, node->properties());
            subKindRead = true;
        }
        if (same(subKind, rule.subKind))
            return rule.accepted;
    }
    return {};
}

AcceptedKindList acceptedKindForNode(const TreeNode::Ptr& node)
{
    return acceptedKindForNode(simpleNodeData(node));
}

QStringList lookForValueInArray(AcceptedKindList list, const QString& category)
{
    QStringList subKinds;
    // Unrestricted entries are skipped, so an empty result can mean that the whole category is
    // accepted or that none of it is; accepts() tells the two apart. For timelineChildren and
    // "Composed Stimuli" the result is Static, Dynamic, Conditional and Association.
    for (const AcceptedKind& entry : list)
        if (entry.subKind && same(category, entry.category))
            subKinds.append(QString::fromLatin1(entry.subKind));
    return subKinds;
}

bool accepts(AcceptedKindList list, const QString& category, const QString& subKind)
{
    return std::any_of(list.begin(), list.end(), [&](const AcceptedKind& entry) {
        if (!same(category, entry.category))
            return false;
        // An entry without a sub-kind takes any child of its category, even one with a null
        // sub-kind. A restricted entry needs an exact match, and since a category may have several
        // such entries, one match among them is enough.
        return !entry.subKind || (!subKind.isNull() && same(subKind, entry.subKind));
    });
}

const char* validityMarkName(int code)
{
    for (const ValidityMark& mark : validityMarks)
        if (mark.code == code)
            return mark.image;
    return nullptr;
}

QString iconNameForNode(const SimpleNodeData& node)
{
    // Case is ignored here alone, so a kind stored as "undefined" still gets a folder or leaf icon
    // instead of being used as an image name itself.
    if (node.kind().compare(QLatin1String("Undefined"), Qt::CaseInsensitive) == 0)
        return node.isGroup() ? QStringLiteral("typeundefgroup") : QStringLiteral("typeundefleaf");
    if (same(node.kind(), "Protected"))
        return node.name();
    return node.kind();
}

}  // namespace tp::kinds
