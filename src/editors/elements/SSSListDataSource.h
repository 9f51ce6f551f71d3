#pragma once
// The sampled-shape stimulus pane without its widgets: the element keys with their defaults and
// controls, a field one row of the key table (the
// shape, "DistributionCoordinates", shared with the child's stored dictionary), the two position
// views, the overlap columns of the table, and the layout preview in which every element type is
// drawn as the points sampled along its shape with their orientations, evaluated as the run
// evaluates them. Main thread only.

#include "editors/elements/ElementListFrame.h"
#include "editors/visual/CoordinateModel_p.h"
#include "editors/visual/StimulusController_p.h"

#include <span>

namespace tp {

class SSSListDataSource : public ElementListFrame, public CoordinateSpaceClient {
public:
    explicit SSSListDataSource(DesignerServices& designer);

    // The preview draws at most this many elements of a type; the rows keep the typed count and
    // the run is not limited by it.
    static constexpr int kPreviewElementLimit = 10000;

    // The pane's boxes of the table's fields.
    enum Place { Elements = 1, Shape, Lifetime };

    // ---- The designer's calls ----
    void FillTableWithElementsEvents(const TreeNode::List& children, float frameRate, float duration);
    void setDefaultStimuliGUI(float frameRate);
    void setStimuliGUI(const Dictionary& row);
    // The lock changes nothing in this pane beyond what showing a row reads.
    void syncLockedProperties(bool) {}

    // ---- Actions ----
    // The user changed the key's control (its new text, value or title already set; stepped: by
    // its stepper): the field and its stepper follow each other, the member's rules run and the
    // selected rows take the text. A key no control holds is reported and changes nothing.
    void updateKey(const char* key, bool stepped = false);
    // Either position view changed: the centre or the shape of the selected rows.
    void updateCoordinateSpace(CoordinateModel& view) override;

    // ---- Table ----
    // The cell of a column: "OverlapName" and "StepperName" show "Overlap", the others the row's
    // value under their identifier.
    Value objectValue(const QString& column, int row) const;
    static bool isEditableColumn(const QString& column);
    // An edit of an overlap column stores the cell's value under "Overlap" of that row.
    void setObjectValue(const Value& value, const QString& column, int row);

    // ---- Control values ----
    NumberControl nbElements{QStringLiteral("50"), 50};
    bool nbElementsStepperEnabled = true;
    CoordinateModel coordinates;
    CoordinateModel distributionCoordinates;

    // How many times the preview was rebuilt.
    int previewBuilds() const { return builds; }

    // ---- The frame's hooks ----
    void setDefaultStimuli(Dictionary& row) const override;
    void getStimuliGUI(Dictionary& row) const override;
    void showRow(const Dictionary& row) override { setStimuliGUI(row); }
    void updatePreview() override;
    void copyStoredKeys(const Dictionary& stored, Dictionary& row) const override;

    // The keys of an element type, with their defaults, controls and rules.
    static std::span<const ElementKey<SSSListDataSource>> keyTable();

private:
    static const ElementKey<SSSListDataSource> keys[];

    // The rules of the count: a typed count, a stepped one.
    void countTyped();
    void countStepped() { nbElements.enabled = true; }
    Dictionary previewItem(const Dictionary& row, bool selected) const;

    int builds = 0;
};

}  // namespace tp
