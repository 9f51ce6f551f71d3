#pragma once
// The random-dot kinematogram pane without its widgets: the dot-set keys with their defaults and
// controls (a field is one row of the key table), the direction that follows the motion type, the
// zone that its hole never exceeds, and the zones of the layout preview. RDKListPane shows these
// values and hands the user's edits back. Main thread only.

#include "editors/elements/ElementListFrame.h"
#include "editors/visual/CoordinateModel_p.h"
#include "editors/visual/StimulusController_p.h"

#include <QStringList>

#include <span>

namespace tp {

class RDKListDataSource : public ElementListFrame, public CoordinateSpaceClient {
public:
    explicit RDKListDataSource(DesignerServices& designer);

    // The direction text d converted for a new motion type ("Uniform", "Radial", "Angular"); any
    // other type leaves it unchanged.
    static QString convertDirection(const QString& direction, const QString& motionType);

    // Which of the direction controls show, and which take input.
    struct DirectionControls {
        bool angleShown = true;    // coherentDirection and its slider
        bool radialShown = false;  // the "Inward"/"Outward" menu
        bool angularShown = false; // the "Clockwise"/"Anticlockwise" menu
        bool angleEnabled = true;
        bool radialEnabled = false;
        bool angularEnabled = false;
    };
    // The pane's boxes of the table's fields.
    enum Place { Dots = 1, Zone, Lifetime };

    // ---- The designer's calls ----
    void FillTableWithElementsEvents(const TreeNode::List& children, float frameRate, float duration)
    {
        fillTable(children, frameRate, duration);
    }
    void setDefaultRDKStimuliGUI(float frameRate);
    // Adds each missing dot-set key with its default.
    static void setDefaultRDKStimuli(Dictionary& properties);
    void setRDKStimuliGUI(Dictionary properties);
    void setRDKStimuliGUI(Dictionary properties, float frameRate);
    void getRDKStimuliGUI(Dictionary& properties) const;
    void syncLockedProperties(bool) {}

    // ---- The controls' actions ----
    // The user changed the key's control (its new text, value or title already set; stepped: by
    // its stepper): the field and its stepper follow each other, the member's rules run and the
    // selected rows take the text. A key no control holds is reported and changes nothing.
    void updateKey(const char* key, bool stepped = false);
    void SyncMotionTypeAndDirection();
    // A new motion type: the direction is converted for it.
    void updateMotionType(const QString& title);
    // The position entry changed: its keys go into the selected rows.
    void updateCoordinateSpace();
    void updateCoordinateSpace(CoordinateModel&) override;

    // ---- Control values ----
    QString motionType = QStringLiteral("Uniform");
    QString coherentDirection = QStringLiteral("0.");
    DirectionControls directionControls;
    NumberControl zoneSize{QStringLiteral("5."), 5.0};
    NumberControl zoneHoleSize{QStringLiteral("0."), 0.0};
    CoordinateModel zoneCoordinates;


    // ---- The frame's hooks ----
    void setDefaultStimuli(Dictionary& row) const override { setDefaultRDKStimuli(row); }
    void getStimuliGUI(Dictionary& row) const override { getRDKStimuliGUI(row); }
    void showRow(const Dictionary& row) override { setRDKStimuliGUI(row); }
    void updatePreview() override;

    // The keys of a dot set, with their defaults, controls and rules.
    static std::span<const ElementKey<RDKListDataSource>> keyTable();

private:
    static const ElementKey<RDKListDataSource> keys[];

    void directionFollowsMotion();
    void directionEdited();
    // A zone smaller than its hole is raised to it; a hole larger than its zone is lowered to it.
    void raiseZoneToHole() { clampZone(true); }
    void lowerHoleToZone() { clampZone(false); }
    void clampZone(bool raiseSize);

};

}  // namespace tp
