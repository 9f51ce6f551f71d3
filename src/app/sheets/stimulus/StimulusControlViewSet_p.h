#pragma once
// The palette's three settings views, made once for the designer's life, when first asked for (not
// at start, where no sheet is open): the onset, offset and render views of the stimulus-control
// drawer, driven by the palette's logic through StimulusControlViews. Whoever shows a view takes it
// into a tab; the set keeps ownership and takes the views back when it goes. Main thread only.

#include "app/sheets/stimulus/StimulusControl.h"
#include "editors/visual/OffsetView.h"
#include "editors/visual/OnsetView.h"
#include "editors/visual/RenderView.h"

#include <QPointer>

#include <optional>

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
    OnsetView* onsetView() const { return made().onset; }
    OffsetView* offsetView() const { return made().offset; }
    RenderView* renderView() const { return made().render; }

private:
    struct Views {
        QPointer<OnsetView> onset;
        QPointer<OffsetView> offset;
        QPointer<RenderView> render;
    };
    const Views& made() const;

    mutable std::optional<Views> views;
};

}  // namespace tp
