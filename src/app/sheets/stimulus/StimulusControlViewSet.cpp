#include "app/sheets/stimulus/StimulusControlViewSet.h"

namespace tp {

StimulusControlViewSet::StimulusControlViewSet()
    : onset(new OnsetView), offset(new OffsetView), render(new RenderView)
{
}

StimulusControlViewSet::~StimulusControlViewSet()
{
    // A tab that still shows a view would delete it with itself; the set owns them.
    delete onset.data();
    delete offset.data();
    delete render.data();
}

QWidget* StimulusControlViewSet::view(ControlGroup group) const
{
    switch (group) {
    case ControlGroup::Onset:
        return onset;
    case ControlGroup::Offset:
        return offset;
    case ControlGroup::Rendering:
        return render;
    case ControlGroup::Trigger:
        break;
    }
    return nullptr;
}

void StimulusControlViewSet::setViewProperties(ControlGroup group, const Dictionary& properties)
{
    switch (group) {
    case ControlGroup::Onset:
        onset->setViewWithProperties(properties);
        break;
    case ControlGroup::Offset:
        offset->setViewWithProperties(properties);
        break;
    case ControlGroup::Rendering:
        render->setViewWithProperties(properties);
        break;
    case ControlGroup::Trigger:
        break;
    }
}

Dictionary StimulusControlViewSet::viewProperties(ControlGroup group) const
{
    switch (group) {
    case ControlGroup::Onset:
        return onset->getViewProperties();
    case ControlGroup::Offset:
        return offset->getViewProperties();
    case ControlGroup::Rendering:
        return render->getViewProperties();
    case ControlGroup::Trigger:
        break;
    }
    return {};
}

QSize StimulusControlViewSet::viewDefaultSize(ControlGroup group) const
{
    switch (group) {
    case ControlGroup::Onset:
        return onset->defaultSize();
    case ControlGroup::Offset:
        return offset->defaultSize();
    case ControlGroup::Rendering:
        return render->defaultSize();
    case ControlGroup::Trigger:
        break;
    }
    return {};
}

QString StimulusControlViewSet::textureMode() const { return render->getTextureMode(); }
void StimulusControlViewSet::enabledTextureMode(bool enabled) { render->enabledTextureMode(enabled); }

void StimulusControlViewSet::showTextureMode(bool texture, bool blending, bool alpha, bool orientation)
{
    render->showTextureMode(texture, blending, alpha, orientation);
}

void StimulusControlViewSet::updateRenderMode() { render->updateRenderMode(); }

}  // namespace tp
