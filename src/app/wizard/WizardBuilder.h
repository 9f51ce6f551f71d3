#pragma once
// The new-experiment wizard's work: an experiment skeleton built from a few choices (a name, a
// method with its level variable, a procedure with its decision variable, conditions and a
// stimulus), each node filled with the defaults of its property sheet through the sheets' form
// models (defaults, then write-back), inserted into the tree through the experiments store, and
// hints for the experimenter written to the designer log. No dialog is needed: the wizard sheet
// only gathers the choices. Main thread only.

#include "model/tree/SimpleTreeNode.h"
#include "model/values/PropertyList.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tp {

class WizardHost;

// The title of the choice of no method, procedure or stimulus.
inline const QString kNoWizardChoice = QStringLiteral("None");

// What the wizard sheet gathered; "None" chooses no method, procedure or stimulus.
struct WizardChoices {
    QString name;
    QString method = QStringLiteral("None");
    bool interleaving = false;
    QString methodParameter;
    // A procedure by its natural name ("n-Forced Choice") or kind.
    QString procedure = QStringLiteral("None");
    QString procedureParameter;
    QString stimulus = QStringLiteral("None");
    bool conditional = false;
};

// The stimulus pop-up's submenus, in order ("Ishihara" only with the plate feature).
struct WizardStimulusMenu {
    QString title;
    QStringList items;
};
QList<WizardStimulusMenu> wizardStimulusMenus(bool ishiharaFeature);
// The method and procedure pop-ups' titles, "None" first.
QStringList wizardMethodTitles();
QStringList wizardProcedureTitles();
// Whether the wizard puts the procedure under the method: a method scores the answers of exactly
// one procedure child that answers right or wrong, so under a method only the forced choice, the
// yes/no and the discrimination are offered; without a method every procedure is.
bool wizardOffers(const QString& method, const QString& procedure);
// Whether the wizard makes the stimulus: the image, movie and sound lists play files the
// experimenter chooses, so the wizard cannot make them to run and lists them unavailable.
bool wizardOffersStimulus(const QString& stimulus);
// Whether every variable the chosen method and procedure are built around has a name.
bool wizardVariablesNamed(const WizardChoices& choices);

// The response keys the wizard gives a procedure for the experiment's default device type; none for
// a type without keys of its own.
std::optional<QStringList> wizardResponseKeys(const QString& deviceType);

class WizardBuilder {
public:
    explicit WizardBuilder(WizardHost& designer);

    // The experiment's defaults: the experiment sheet loaded from the empty node and written back,
    // its display settings those a run completes an experiment without any with (the Display
    // preferences and the first calibration of their display and mode).
    static void fillExperimentDefaults(WizardHost& designer, const TreeNode::Ptr& experiment);
    // Replaces fillExperimentDefaults, so that a test can stand in for the workstation's devices.
    void setExperimentFiller(std::function<void(const TreeNode::Ptr&)> filler) { fillExperiment = std::move(filler); }

    // Builds the experiment as the first top-level node and answers it.
    TreeNode::Ptr build(const WizardChoices& choices);

private:
    // A new node of the kind inserted at (parent, index) with the sub-kind stored under subKindKey.
    TreeNode::Ptr insert(const TreeNode::Ptr& parent, int index, const QString& name, bool leaf, const QString& kind,
                         const QString& subKindKey, const QString& subKind);
    // The kind's sheet set up for the sub-kind (its defaults), then written back into the node.
    void fillThroughSheet(const TreeNode::Ptr& node, const QString& kind, const QString& subKind);
    void insertInstructions(const TreeNode::Ptr& experiment);
    TreeNode::Ptr insertMethod(const TreeNode::Ptr& parent, int index, const WizardChoices& choices);
    TreeNode::Ptr insertProcedure(const TreeNode::Ptr& parent, int index, const WizardChoices& choices,
                                  const Array& devices, const QString& experimentName);
    void setResponseDevice(const TreeNode::Ptr& node, const QString& kind, const QString& procedure,
                           const Array& devices);
    void setDecision(const TreeNode::Ptr& node, const QString& kind, const QString& procedure,
                     const QString& variable, const QString& experimentName);
    TreeNode::Ptr insertStimulus(const TreeNode::Ptr& parent, int index, const QString& stimulus);
    TreeNode::Ptr insertVisual(const TreeNode::Ptr& parent, int index, const QString& name, const QString& subKind);

    // A line of the designer log's hints, under their heading.
    void hint(const QString& line);

    WizardHost& designer;
    std::function<void(const TreeNode::Ptr&)> fillExperiment;
    bool hinted = false;
};

}  // namespace tp
