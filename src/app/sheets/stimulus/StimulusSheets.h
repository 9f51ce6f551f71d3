#pragma once
// The designer's stimulus sheets together: the stimulus-control palette's logic with its three
// settings views, the visual, miscellaneous, multimedia, composed-stimulus and multi-element
// sheets, and the editors they show. Made
// once with the designer, which registers the sheets with the property-sheet framework; the palette
// hides when a sheet ends. Main thread only.

#include "app/sheets/stimulus/SheetEditors.h"
#include "model/tree/SimpleTreeNode.h"
#include "model/values/PropertyList.h"

#include <QObject>

#include <functional>
#include <memory>

namespace tp {

class SheetsHost;
class ComposedStimulusSheet;
class MiscStimulusSheet;
class MultiElementSheet;
class MultimediaSheet;
class PropertySheets;
class StimulusControl;
class StimulusControlViewSet;
class VisualStimulusSheet;

class StimulusSheets : public QObject {
    Q_OBJECT

public:
    StimulusSheets(SheetsHost& designer, PropertySheets& sheets, QObject* parent = nullptr);
    ~StimulusSheets() override;

    // The workstation's input/output devices ({"Name", "IsEnabled"}), which the trigger pop-up
    // lists; none until the application gives them.
    void setDeviceList(std::function<Array()> devices) { deviceList = std::move(devices); }

    StimulusControl& stimulusControl() const { return *control; }
    StimulusControlViewSet& controlViews() const { return *views; }
    SheetEditors& editors() { return editorSet; }
    VisualStimulusSheet& visualSheet() const { return *visual; }
    MiscStimulusSheet& miscSheet() const { return *misc; }
    MultimediaSheet& multimediaSheet() const { return *multimedia; }
    ComposedStimulusSheet& composedSheet() const { return *composed; }
    MultiElementSheet& multiElementSheet() const { return *multiElement; }

    // Sets the sheet up for a visual stimulus node (without showing it) and puts its editor's
    // preview on the clipboard; other nodes do nothing.
    void createPropertiesPreview(const TreeNode::Ptr& node);

private:
    std::function<Array()> deviceList;
    SheetEditors editorSet;
    std::unique_ptr<StimulusControlViewSet> views;
    std::unique_ptr<StimulusControl> control;
    std::unique_ptr<VisualStimulusSheet> visual;
    std::unique_ptr<MiscStimulusSheet> misc;
    std::unique_ptr<MultimediaSheet> multimedia;
    std::unique_ptr<ComposedStimulusSheet> composed;
    std::unique_ptr<MultiElementSheet> multiElement;
};

}  // namespace tp
