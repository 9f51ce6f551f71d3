#pragma once
// The multi-element field pane without its widgets: the grid keys and the element keys with their
// defaults, the count of grid places, the repartition of the places between element types, the
// enabling rules of the controls and the grid of the layout preview. Main thread only.

#include "editors/elements/ElementListFrame.h"
#include "editors/visual/CoordinateModel_p.h"
#include "editors/visual/StimulusController_p.h"

namespace tp {

class MEFListDataSource : public ElementListFrame, public CoordinateSpaceClient {
public:
    explicit MEFListDataSource(DesignerServices& designer);

    // The places of a grid: the run's capacity for its grid types, samples x rings for any other.
    static int gridPlaces(const QString& gridType, int samples, int rings, float size);

    // The control the user changed, and how: a typed text or a step of a number field, or a title.
    enum class Sender {
        PercentField,
        PercentStepper,
        NumberField,
        SpatialJitterField,
        SpatialJitterStepper,
        OrientationJitterField,
        OrientationJitterStepper,
        SpatialJitterType,
        OrientationJitterType,
        Distribution,
        GlassStructure,
        CoherentRotation,
        LifetimeMode,
        DynamicMode,
    };

    // ---- The designer's calls ----
    void FillTableWithElementsEvents(const TreeNode::List& children, Dictionary gridInfo, float frameRate,
                                     float duration);
    void setDefaultStimuliGUI(float frameRate);
    // Adds each missing grid key with its default.
    static void setDefaultGrid(Dictionary& properties);
    void setGridGUI(Dictionary grid, float frameRate);
    void getGridGUI(Dictionary& grid) const;
    void setStimuliGUI(const Dictionary& row);
    // Coherent rotation: unlocked, its field is enabled for "Glass Patterns", else disabled under
    // a "Shuffle" lifetime mode.
    void syncLockedProperties(bool locked);

    // ---- Actions (the control's new text, value or title already set) ----
    void updateParameters(Sender sender);
    // A grid control changed: the rings follow the type, the places and the numbers are recounted.
    void updateGridParameters();
    // The position changed: it goes into the selected rows, and the grid moves.
    void updateCoordinateSpace(CoordinateModel&) override;

    // ---- Repartition ----
    void updateNbGridElements();
    int nbGridElements() const { return gridElements; }
    // Scales the percentages to a sum of 100 when every row holds numbers and they sum above
    // 100; true when it rewrote them.
    bool normalizeElementsRepartition();
    void updateElementsRepartition();
    // The percentage column's cell of a row: the rounded percentage, or "?".
    QString percentCell(int row) const;

    // ---- Control values ----
    NumberControl percentElements{QStringLiteral("100"), 100};
    NumberControl nbElements{QStringLiteral("50")};
    bool percentStepperEnabled = true;
    NumberControl spatialJitter{QStringLiteral("0.1"), 0.1};
    NumberControl orientationJitter{QStringLiteral("10."), 10.0};
    QString spatialJitterType = QStringLiteral("Uniform");
    QString orientationJitterType = QStringLiteral("Uniform");
    QString distribution = QStringLiteral("Random");
    QString glassStructure = QStringLiteral("Concentric");
    NumberControl coherentRotation{QStringLiteral("0.")};
    QString gridType = QStringLiteral("Cartesian");
    NumberControl gridSize{QStringLiteral("5."), 5.0};
    NumberControl gridNbSamples{QStringLiteral("10"), 10};
    NumberControl gridNbRings{QStringLiteral("5"), 5};
    QString gridSeed;
    CoordinateModel coordinates;


    // ---- The frame's hooks ----
    void setDefaultStimuli(Dictionary& row) const override;
    void getStimuliGUI(Dictionary& row) const override;
    void showRow(const Dictionary& row) override { setStimuliGUI(row); }
    void updatePreview() override;
    void copyStoredKeys(const Dictionary& stored, Dictionary& row) const override;

private:
    static const ElementKey<MEFListDataSource> keys[];
    static const ElementKey<MEFListDataSource> gridKeys[];
    static const ElementEdit<MEFListDataSource> edits[];

    void showNumberAndPercent(const QString& number, const QString& percent, bool editable);
    // The rules of the share and the count: a typed share, a stepped share, a typed count.
    void percentTyped();
    void percentStepped();
    void numberTyped();
    void repartition();
    void syncRotation() { syncLockedProperties(false); }

    int gridElements = 100;
};

}  // namespace tp
