#pragma once
// The multi-element field pane without its widgets: the grid keys and the element keys with their
// defaults and controls (a field is one row of its table), the count of grid places, the
// repartition of the places between element types, the enabling rules of the controls and the grid
// of the layout preview. Main thread only.

#include "editors/elements/ElementListFrame.h"
#include "editors/visual/CoordinateModel_p.h"
#include "editors/visual/StimulusController_p.h"

#include <span>

namespace tp {

class MEFListDataSource : public ElementListFrame, public CoordinateSpaceClient {
public:
    explicit MEFListDataSource(DesignerServices& designer);

    // The places of a grid: the run's capacity for its grid types, samples x rings for any other.
    static int gridPlaces(const QString& gridType, int samples, int rings, float size);

    // The pane's boxes of the tables' fields.
    enum Place { Elements = 1, Distribution, Lifetime, Grid };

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

    // ---- Actions ----
    // The user changed the control of an element key (its new text, value or title already set;
    // stepped: by its stepper): the field and its stepper follow each other, the member's rules
    // run and the selected rows take the text. A key no control holds is reported and changes
    // nothing.
    void updateKey(const char* key, bool stepped = false);
    // The same for a grid key, which no row takes: its rule runs.
    void updateGridKey(const char* key, bool stepped = false);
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
    QString distribution = QStringLiteral("Random");
    NumberControl coherentRotation{QStringLiteral("0.")};
    QString gridType = QStringLiteral("Cartesian");
    NumberControl gridSize{QStringLiteral("5."), 5.0};
    NumberControl gridNbSamples{QStringLiteral("10"), 10};
    NumberControl gridNbRings{QStringLiteral("5"), 5};
    CoordinateModel coordinates;


    // ---- The frame's hooks ----
    void setDefaultStimuli(Dictionary& row) const override;
    void getStimuliGUI(Dictionary& row) const override;
    void showRow(const Dictionary& row) override { setStimuliGUI(row); }
    void updatePreview() override;
    void copyStoredKeys(const Dictionary& stored, Dictionary& row) const override;

    // The keys of an element type and of the grid, with their defaults, controls and rules.
    static std::span<const ElementKey<MEFListDataSource>> keyTable();
    static std::span<const ElementKey<MEFListDataSource>> gridKeyTable();

private:
    static const ElementKey<MEFListDataSource> keys[];
    static const ElementKey<MEFListDataSource> gridKeys[];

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
