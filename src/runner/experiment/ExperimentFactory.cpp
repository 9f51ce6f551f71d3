#include "runner/experiment/ExperimentFactory_p.h"

#include "model/files/Log.h"
#include "model/parameters/Errors.h"
#include "model/tree/SimpleTreeNode.h"
#include "runner/events/EventTypes.h"
#include "runner/events/RunEvent.h"
#include "runner/events/TrialEvents.h"
#include "runner/session/ExperimentLog.h"
#include "runner/session/RunVariables_p.h"
#include "runner/startup/EventCreators.h"

namespace tp {
namespace {

constexpr int kBuilt = 4;
constexpr int kFaulty = -3;

// How a category's events are built.
enum class Build {
    Leaf,          // a single stimulus from its node
    CheckedLeaf,   // the same, its fatal error examined after creation
    Method,        // level methods: level variable, children, then the method; the trial design apart
    Procedure,     // children, then the procedure; the adjustment also declares its level variable
    Container,     // children first, then the sub-kind: composed and multi-element intervals
};

struct Category {
    const char* kind;
    const char* subKindKey;
    const char* label;  // the events' name in the type errors
    Build build;
};

constexpr Category kCategories[] = {
    {"Multimedia", "MultimediaName", "Multimedia Event", Build::Leaf},
    {"Visual Stimulus", "VisualName", "Visual Event", Build::CheckedLeaf},
    {"Misc Stimulus", "MiscName", "Misc Event", Build::Leaf},
    {"Method", "MethodName", "Method Event", Build::Method},
    {"Procedure", "ProcedureName", "Procedure Event", Build::Procedure},
    {"Composed Stimuli", "ComposeName", "Composing Event", Build::Container},
    {"Multi-Elements", "MEName", "Multi-Element Event", Build::Container},
};

const QLatin1String kTrialDesign("Trial Design");
const QLatin1String kAdjust("Adjust");

// Texture, stimulus and precomputation memory exhausted: building more events cannot succeed.
constexpr long kCriticalCodes[] = {0x202, 0x205, 0x206};

const Category* categoryOf(const QString& kind)
{
    for (const Category& category : kCategories)
        if (kind == QLatin1String(category.kind))
            return &category;
    return nullptr;
}

bool isCritical(long code)
{
    for (long critical : kCriticalCodes)
        if (code == critical)
            return true;
    return false;
}

void mark(const TreeNode::Ptr& node, int validity)
{
    if (SimpleNodeData* data = simpleNodeData(node))
        data->setIsValid(validity);
}

enum class Outcome {
    Built,
    Faulty,          // reported; the node is marked -3
    Critical,        // out of memory: no further sibling is built
    ChildrenFailed,  // the node's own children failed: the node itself is not faulty
};

// One child of a level: its event (when one was made, faulty or not) and the outcome.
struct ChildBuild {
    std::unique_ptr<RunEvent> event;
    Outcome outcome = Outcome::Built;
};

// What the children of a level are built with: the factory for their own children, the run they
// belong to, and the run's log and variables.
struct BuildContext {
    ExperimentFactory& factory;
    RunContext& run;
    ExperimentLog& log;
    RunVariables& variables;
};

// Builds one child node of a level.
class ChildBuilder {
public:
    ChildBuilder(const BuildContext& context, const TreeNode::Ptr& node, const std::optional<Array>& data,
                 bool* selfManaged)
        : context(context), node(node), data(data), selfManaged(selfManaged)
    {
        if (const SimpleNodeData* nodeData = simpleNodeData(node)) {
            kind = nodeData->kind();
            name = nodeData->name();
            properties = nodeData->properties();
        }
    }

    ChildBuild build()
    {
        category = categoryOf(kind);
        if (!category) {
            context.log.LogError(QStringLiteral("Event '%1' has a non-valid category '%2'!").arg(name, kind));
            return faulty();
        }
        subKind = properties.stringValue(QString::fromLatin1(category->subKindKey));
        switch (category->build) {
        case Build::Leaf:
        case Build::CheckedLeaf:
            return buildLeaf();
        case Build::Method:
            return buildMethod();
        case Build::Procedure:
            return buildProcedure();
        case Build::Container:
            return buildContainer();
        }
        return faulty();
    }

private:
    static ChildBuild faulty() { return {nullptr, Outcome::Faulty}; }
    // A creator that made nothing has logged why.
    static ChildBuild made(std::unique_ptr<RunEvent> event)
    {
        const Outcome outcome = event ? Outcome::Built : Outcome::Faulty;
        return {std::move(event), outcome};
    }

    // The creator of the sub-kind; none after the category's undefined-type or invalid-type error.
    const EventCreator* creator()
    {
        const QString label = QString::fromLatin1(category->label);
        if (subKind.isEmpty()) {
            context.log.LogError(
                QStringLiteral("The type of %1 '%2' has not been properly defined yet: Edit its properties!")
                    .arg(label, name));
            return nullptr;
        }
        const EventCreator* found = eventCreators().find(kind, subKind);
        if (!found)
            context.log.LogError(QStringLiteral("%1 '%2' has a non-valid type '%3'!").arg(label, name, subKind));
        return found;
    }

    std::unique_ptr<RunEvent> create(const EventCreator& creator, std::optional<EventList> children,
                                     bool withNode, std::optional<Array> withData)
    {
        EventCreation creation{properties, kind, name, std::move(children), &context.run, withNode ? node : nullptr,
                               std::move(withData)};
        return creator(creation);
    }

    // A method or adjustment procedure built with the trial list of a trial design sets the trial
    // variables itself: the design is no longer self-managed.
    void takeOverTrialVariables()
    {
        if (data && selfManaged)
            *selfManaged = false;
    }

    // Declares the event's level variable; a refusal is an error that leaves the event to be built.
    bool declareLevelVariable()
    {
        const QString message =
            context.variables.addDependentVariable(properties.stringValue(QStringLiteral("NameLevel")), name);
        if (message.isNull())
            return true;
        context.log.LogError(message);
        return false;
    }

    ChildBuild buildLeaf()
    {
        const EventCreator* make = creator();
        if (!make)
            return faulty();
        std::unique_ptr<RunEvent> event = create(*make, std::nullopt, true, std::nullopt);
        if (!event)
            return faulty();
        if (category->build == Build::CheckedLeaf)
            if (const long code = event->getFatalError()) {
                context.log.LogError(ConversionErrorMsg(code, name));
                return {std::move(event), isCritical(code) ? Outcome::Critical : Outcome::Faulty};
            }
        return {std::move(event), Outcome::Built};
    }

    ChildBuild buildMethod()
    {
        const EventCreator* make = creator();
        if (!make)
            return faulty();
        if (subKind == kTrialDesign)
            return buildTrialDesign(*make);
        return buildLevelEvent(*make, false);
    }

    ChildBuild buildProcedure()
    {
        const EventCreator* make = creator();
        if (!make)
            return faulty();
        if (subKind == kAdjust)
            return buildLevelEvent(*make, true);
        std::optional<EventList> children = context.factory.processGroupEvent(node, std::nullopt, nullptr);
        if (!children)
            return {nullptr, Outcome::ChildrenFailed};
        std::unique_ptr<RunEvent> event = create(*make, std::move(children), true, std::nullopt);
        return made(std::move(event));
    }

    // The staircase, constant-stimuli and Bayesian methods, and the adjustment procedure (which also
    // takes its node): level variable, children, then the event with this level's data. The event is
    // made even when its children failed, so that its settings are logged; the level is discarded.
    ChildBuild buildLevelEvent(const EventCreator& make, bool withNode)
    {
        const bool declared = declareLevelVariable();
        std::optional<EventList> children = context.factory.processGroupEvent(node, std::nullopt, nullptr);
        const bool childrenFailed = !children;
        std::unique_ptr<RunEvent> event = create(make, std::move(children), withNode, data);
        if (!event)
            return faulty();
        takeOverTrialVariables();
        const Outcome outcome = !declared ? Outcome::Faulty : childrenFailed ? Outcome::ChildrenFailed : Outcome::Built;
        return {std::move(event), outcome};
    }

    // The trial design is built first: its children are built with its trial list, and it stays
    // self-managed unless one of them takes the trial variables over.
    ChildBuild buildTrialDesign(const EventCreator& make)
    {
        std::unique_ptr<RunEvent> event = create(make, std::nullopt, false, std::nullopt);
        auto* design = event ? event->trialDesign() : nullptr;
        if (!design) {
            if (event)
                appLog(QStringLiteral("The creator of '%1' made no trial design").arg(name));
            return faulty();
        }
        bool designSelfManaged = true;
        std::optional<EventList> children =
            context.factory.processGroupEvent(node, design->getTrialsList(), &designSelfManaged);
        if (!children)
            return {nullptr, Outcome::ChildrenFailed};
        design->setTheChildrenList(std::move(*children));
        design->setSelfManaged(designSelfManaged);
        return {std::move(event), Outcome::Built};
    }

    // The children are built before the sub-kind is read, so that they are marked even when the
    // interval's own type is wrong.
    ChildBuild buildContainer()
    {
        std::optional<EventList> children = context.factory.processGroupEvent(node, std::nullopt, nullptr);
        if (!children)
            return {nullptr, Outcome::ChildrenFailed};
        const EventCreator* make = creator();
        if (!make)
            return faulty();
        std::unique_ptr<RunEvent> event = create(*make, std::move(children), true, std::nullopt);
        return made(std::move(event));
    }

    const BuildContext& context;
    const TreeNode::Ptr& node;
    const std::optional<Array>& data;
    bool* selfManaged;
    QString kind;
    QString name;
    Dictionary properties;
    const Category* category = nullptr;
    QString subKind;
};

QString eventNames(const EventList& events)
{
    QStringList names;
    for (const auto& event : events)
        names << (event ? event->getEventName() : QStringLiteral("(null)"));
    return u'(' + names.join(QStringLiteral(", ")) + u')';
}

}  // namespace

ExperimentFactory::ExperimentFactory(RunContext& run, ExperimentLog& log, RunVariables& variables)
    : run(run), log(log), variables(variables)
{
}

std::optional<EventList> ExperimentFactory::processGroupEvent(const std::shared_ptr<TreeNode>& node,
                                                              const std::optional<Array>& withData, bool* isSelfManaged)
{
    EventList events;
    if (!node)
        return events;
    mark(node, kBuilt);
    const BuildContext context{*this, run, log, variables};
    bool failure = false;
    const TreeNode::List children = node->children();
    for (std::size_t i = 0; i < children.size(); ++i) {
        const TreeNode::Ptr& child = children[i];
        appLog(QStringLiteral("Event #%1: %2").arg(i).arg(child->description()));
        ChildBuild built = ChildBuilder(context, child, withData, isSelfManaged).build();
        if (built.event) {
            built.event->NSLog();
            events.push_back(std::move(built.event));
        }
        if (built.outcome == Outcome::Critical) {
            appLog(QStringLiteral("Critical Abortion Necessary..."));
            mark(child, kFaulty);
            failure = true;
            break;
        }
        // An error logged by now, here or earlier in the run, makes the node faulty too.
        const bool faulty = built.outcome == Outcome::Faulty || log.IsError();
        mark(child, faulty ? kFaulty : kBuilt);
        failure = failure || faulty || built.outcome == Outcome::ChildrenFailed;
    }
    if (failure) {
        appLog(QStringLiteral("NodeEventList: %1").arg(eventNames(events)));
        return std::nullopt;
    }
    return events;
}

void ExperimentFactory::TerminateEvents(const EventList& events)
{
    for (const auto& event : events) {
        if (!event)
            continue;
        const long type = event->getEventType();
        const EventFamily family = eventFamily(type);
        if (family == EventFamily::Stimulus || family == EventFamily::Interval)
            continue;
        auto* finishable = event->finishableEvent();
        if (!finishable) {
            appLog(QStringLiteral("Unknown Event %1").arg(type));
            continue;
        }
        if (const EventList* children = event->getChildrenEventList())
            TerminateEvents(*children);
        finishable->setEventFinished();
    }
}

}  // namespace tp
