/*
 * Makes the three settings views together on first use and hands each call to the view of the
 * given ControlGroup. Calls that need a view go through made(), so building the set creates no
 * widget and the first such call makes all three. The trigger has no view: its cases leave the
 * switch without calling made() and give null, an empty value or no effect.
 */
#include "app/sheets/stimulus/StimulusControlViewSet_p.h"

namespace tp {

StimulusControlViewSet::StimulusControlViewSet() = default;

StimulusControlViewSet::~StimulusControlViewSet()
{
    // A tab that still shows a view would delete it with itself; the set owns them.
    if (views) {
        // A QPointer turns null once its widget has been destroyed elsewhere, and deleting null
        // does nothing. Deleting a widget that still sits in a tab also takes it out of its
        // parent, so the parent cannot delete it again.
        delete views->onset.data();
        delete views->offset.data();
        delete views->render.data();
    }
}

const StimulusControlViewSet::Views& StimulusControlViewSet::made() const
{
    // The optional is mutable so that const readers can fill it. It stays filled from then on: a
    // view destroyed elsewhere leaves a null pointer here and is not made anew.
    if (!views)
        views = Views{new OnsetView, new OffsetView, new RenderView};
    return *views;
}

QWidget* StimulusControlViewSet::view(ControlGroup group) const
{
    switch (group) {
    case ControlGroup::Onset:
        return made().onset;
    case ControlGroup::Offset:
        return made().offset;
    case ControlGroup::Rendering:
        return made().render;
    case ControlGroup::Trigger:
        break;
    }
    return nullptr;
}

void StimulusControlViewSet::setViewProperties(ControlGroup group, const Dictionary& properties)
{
    switch (group) {
    case ControlGroup::Onset:
        made().onset->setViewWithProperties(properties);
        break;
    case ControlGroup::Offset:
        made().offset->setViewWithProperties(properties);
        break;
    case ControlGroup::Rendering:
        made().render->setViewWithProperties(properties);
        break;
    case ControlGroup::Trigger:
        break;
    }
}

Dictionary StimulusControlViewSet::viewProperties(ControlGroup group) const
{
    switch (group) {
    case ControlGroup::Onset:
        return made().onset->getViewProperties();
    case ControlGroup::Offset:
        return made().offset->getViewProperties();
    case ControlGroup::Rendering:
        return made().render->getViewProperties();
    case ControlGroup::Trigger:
        break;
    }
    return {};
}

QSize StimulusControlViewSet::viewDefaultSize(ControlGroup group) const
{
    switch (group) {
    case ControlGroup::Onset:
        return made().onset->defaultSize();
    case ControlGroup::Offset:
        return made().offset->defaultSize();
    case ControlGroup::Rendering:
        return made().render->defaultSize();
    case ControlGroup::Trigger:
        break;
    }
    // A default QSize is -1 by -1, so isValid() is false for the trigger.
    return {};
}

QString StimulusControlViewSet::textureMode() const { return made().render->getTextureMode(); }
void StimulusControlViewSet::enabledTextureMode(bool enabled) { made().render->enabledTextureMode(enabled); }

void StimulusControlViewSet::showTextureMode(bool texture, bool blending, bool alpha, bool orientation)
{
    made().render->showTextureMode(texture, blending, alpha, orientation);
}

void StimulusControlViewSet::updateRenderMode() { made().render->updateRenderMode(); }

}  // namespace tp
