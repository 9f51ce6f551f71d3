#pragma once
// The palette's three settings views, made once for the designer's life: the onset, offset and
// render views of the stimulus-control drawer, driven by the palette's logic through
// StimulusControlViews. Whoever shows a view takes it into a tab; the set keeps ownership and takes
// the views back when it goes. Main thread only.

#include "app/sheets/stimulus/StimulusControl.h"
#include "editors/visual/OffsetView.h"
#include "editors/visual/OnsetView.h"
#include "editors/visual/RenderView.h"

#include <QPointer>

namespace tp {

class StimulusControlViewSet : public StimulusControlViews {
public:
    StimulusControlViewSet();
    ~StimulusControlViewSet() override;
    StimulusControlViewSet(const StimulusControlViewSet&) = delete;
    StimulusControlViewSet& operator=(const StimulusControlViewSet&) = delete;

    void setViewProperties(ControlGroup group, const Dictionary& properties) override;
    Dictionary viewProperties(ControlGroup group) const override;
    QSize viewDefaultSize(ControlGroup group) const override;
    QString textureMode() const override;
    void enabledTextureMode(bool enabled) override;
    void showTextureMode(bool texture, bool blending, bool alpha, bool orientation) override;
    void updateRenderMode() override;

    // The view of a group (null for the trigger).
    QWidget* view(ControlGroup group) const;
    OnsetView* onsetView() const { return onset; }
    OffsetView* offsetView() const { return offset; }
    RenderView* renderView() const { return render; }

private:
    QPointer<OnsetView> onset;
    QPointer<OffsetView> offset;
    QPointer<RenderView> render;
};

}  // namespace tp
