/*
 * Assembles the stimulus sheets around one shared StimulusControl. The control reaches the
 * application through a set of callbacks and the settings views through a reference, and each of
 * the five sheets gets a reference to the control. The visual, miscellaneous and multimedia sheets
 * also share one editor registry, which may be filled after construction.
 */
#include "app/sheets/stimulus/StimulusSheets.h"

#include "app/common/DesignerLog.h"
#include "app/preferences/Preferences_p.h"
#include "app/sheets/composed/ComposedStimulusSheet_p.h"
#include "app/sheets/elements/MultiElementSheet_p.h"
#include "app/sheets/PropertySheets.h"
#include "app/sheets/SheetsHost_p.h"
#include "app/sheets/stimulus/MiscStimulusSheet_p.h"
#include "app/sheets/stimulus/MultimediaSheet_p.h"
#include "app/sheets/stimulus/StimulusControl.h"
#include "app/sheets/stimulus/StimulusControlViewSet_p.h"
#include "app/sheets/stimulus/VisualStimulusSheet_p.h"
#include "model/services/AppServices.h"
#include "model/values/ValueStrings.h"

namespace tp {

// The order of the members matters: the views come before the control and the control before the
// sheets. Destruction runs the other way, so no sheet outlives the control it refers to, and the
// control does not outlive its views.
StimulusSheets::StimulusSheets(SheetsHost& designer, PropertySheets& sheets, QObject* parent)
    : QObject(parent), views(std::make_unique<StimulusControlViewSet>())
{
    StimulusControl::Services services;
    // Reads deviceList at each call, so a list given later through setDeviceList() takes effect
    // without a new control. Until then the result is an empty array.
    services.ioDevices = [this] { return deviceList ? deviceList() : Array(); };
    services.controllerFor = [](const QString& device) { return appServices().getControllerForDevice(device); };
    services.editedNode = [&sheets] { return sheets.currentSelectedNode(); };
    services.experimentNode = [&designer] { return designer.openedExperiment(); };
    services.logWarning = [&designer](const QString& line) { designer.designerLog().LogWarning(line); };
    services.glslEnabled = [] { return appServices().isGLSLEnabled(); };
    services.preferenceUseGPU = [] { return appServices().getUseGPU(); };
    services.defaultBackgroundColor = [&designer] {
        // Without preferences the background is an opaque mid-grey: 0.5 for red, green and blue,
        // with alpha 1.0. The colour is looked up at each call, so a changed preference is picked
        // up.
        const RGBAColor fallback = designer.preferences() ? designer.preferences()->getDefaultBackgroundColor()
                                                          : RGBAColor{0.5, 0.5, 0.5, 1.0};
        return setStringfromColor(fallback);
    };
    control = std::make_unique<StimulusControl>(std::move(services), *views);
    visual = std::make_unique<VisualStimulusSheet>(sheets, *control, editorSet);
    misc = std::make_unique<MiscStimulusSheet>(sheets, *control, editorSet);
    multimedia = std::make_unique<MultimediaSheet>(sheets, *control, editorSet, [&designer] { return designer.openedExperiment(); });
    visual->registerWith(sheets);
    misc->registerWith(sheets);
    multimedia->registerWith(sheets);
    composed = std::make_unique<ComposedStimulusSheet>(designer, *control);
    multiElement = std::make_unique<MultiElementSheet>(designer, *control);
    composed->registerWith(sheets);
    multiElement->registerWith(sheets);
    // The control is the receiver, so Qt drops the connection when the control is destroyed, even
    // if the framework lives on.
    connect(&sheets, &PropertySheets::sheetEnding, control.get(), &StimulusControl::hidePalette);
}

StimulusSheets::~StimulusSheets() = default;

void StimulusSheets::createPropertiesPreview(const TreeNode::Ptr& node)
{
    visual->copyPreview(node);
}

}  // namespace tp
