#pragma once
// The random-dot kinematogram pane without its widgets: the dot-set keys and their defaults, the
// direction that follows the motion type, the zone and its hole, the number fields with their
// steppers, and the zones of the layout preview. RDKListPane shows these values and hands the
// user's edits back. Main thread only.

#include "editors/elements/ElementListFrame.h"
#include "editors/visual/CoordinateModel_p.h"
#include "editors/visual/StimulusController_p.h"

#include <QStringList>

namespace tp {

class RDKListDataSource : public ElementListFrame, public CoordinateSpaceClient {
public:
    explicit RDKListDataSource(DesignerServices& designer);

    // The fifteen dot-set keys with their defaults, in order.
    static const std::vector<std::pair<QString, QString>>& dotSetDefaults();
    // The direction text d converted for a new motion type ("Uniform", "Radial", "Angular"); any
    // other type leaves it unchanged.
    static QString convertDirection(const QString& direction, const QString& motionType);

    // A text field with its stepper.
    struct NumberControl {
        QString text;
        double stepper = 0.0;
    };
    // Which of the direction controls show, and which take input.
    struct DirectionControls {
        bool angleShown = true;    // coherentDirection and its slider
        bool radialShown = false;  // the "Inward"/"Outward" menu
        bool angularShown = false; // the "Clockwise"/"Anticlockwise" menu
        bool angleEnabled = true;
        bool radialEnabled = false;
        bool angularEnabled = false;
    };
    enum class NumberSender { Field, Stepper };

    // ---- The designer's calls ----
    void FillTableWithElementsEvents(const TreeNode::List& children, float frameRate, float duration)
    {
        fillTable(children, frameRate, duration);
    }
    void setDefaultRDKStimuliGUI(float frameRate);
    static void setDefaultRDKStimuli(Dictionary& properties);
    void setRDKStimuliGUI(Dictionary properties);
    void setRDKStimuliGUI(Dictionary properties, float frameRate);
    void getRDKStimuliGUI(Dictionary& properties) const;
    void syncLockedProperties(bool) {}

    // ---- The controls' actions (the control's new text or value already set) ----
    void SyncMotionTypeAndDirection();
    void updateMotionType(const QString& title);
    void updateDotsNumber(NumberSender sender);
    void updateCoherenceLevel(NumberSender sender);
    void updateDotSpeed(NumberSender sender);
    // The direction field holds its new text (from the field, the slider or a menu).
    void updateCoherentDirection();
    void updateZoneSize(NumberSender sender);
    void updateZoneHoleSize(NumberSender sender);
    void updateZoneShape(const QString& title);
    // The position entry changed: its keys go into the selected rows.
    void updateCoordinateSpace();
    void updateCoordinateSpace(CoordinateModel&) override { updateCoordinateSpace(); }
    void updateLifetimeMode(const QString& title);
    void updateDynamicMode(const QString& title);
    // The table's selection changed: the shown row goes into the controls, the preview follows.
    void tableViewAction(std::vector<int> selected, int clicked);

    // ---- Control values ----
    QString motionType = QStringLiteral("Uniform");
    QString coherentDirection = QStringLiteral("0.");
    DirectionControls directionControls;
    NumberControl nbDots{QStringLiteral("50"), 50};
    NumberControl coherenceLevel{QStringLiteral("50"), 50};
    NumberControl dotSpeed{QStringLiteral("1.0"), 1.0};
    QString zoneShape = QStringLiteral("Disk");
    NumberControl zoneSize{QStringLiteral("5."), 5.0};
    NumberControl zoneHoleSize{QStringLiteral("0."), 0.0};
    CoordinateModel zoneCoordinates;

    // The layout preview's items, rebuilt by updatePreview.
    const Array& previewItems() const { return preview; }

    // ---- The frame's hooks ----
    void setDefaultStimuli(Dictionary& row) const override { setDefaultRDKStimuli(row); }
    void getStimuliGUI(Dictionary& row) const override { getRDKStimuliGUI(row); }
    void showRow(const Dictionary& row) override { setRDKStimuliGUI(row); }
    void updatePreview() override;

private:
    void clampZone(bool raiseSize);

    Array preview;
};

}  // namespace tp
