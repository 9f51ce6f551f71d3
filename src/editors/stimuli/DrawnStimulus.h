#pragma once
// The stimulus editors whose preview is drawn rather than computed and has no GLSL form (a shape, a
// plate): a framed square view with a "Zoom:" slider under it; the picture drawn over the designer's
// background at the slider's magnification, shown, and written as TIFF when the save sheet asks; the
// overflow indicator and the "Caution" image from the drawing's flags. Their panes' controls each
// hold one key of the event as a string.

#include "editors/base/PaneForm_p.h"
#include "editors/stimuli/StimulusEditor.h"
#include "model/services/ConnectionScope.h"

#include <QImage>

class QSlider;

namespace tp {

struct RGBAColor;

class DrawnStimulus : public StimulusEditor {
    Q_OBJECT

public:
    struct Preview {
        const char* viewName;
        int size = kPreviewSize;  // the side of the view, in pixels
        // A picture saved larger than the view shows the same field, larger; without, a saved picture
        // is drawn at the slider's magnification alone.
        bool magnifiedForFile;
        const char* operation;  // its name in the log of a picture that cannot be written
    };

    // Draws the picture at the view's size.
    void updateStimulusPreview(QObject* sender) override;
    void createStimulusPreview(int size, const QString& fileName) override;
    QLabel* previewImageView() const override { return view; }

protected:
    DrawnStimulus(DesignerServices& designer, const Preview& preview, QWidget* parent = nullptr);

    // The picture of size x size pixels at the magnification; flags as the drawing sets them (bit 1
    // overflow, bit 4 not drawn).
    virtual QImage drawPicture(int size, float magnification, const Dictionary& properties,
                               const RGBAColor& background, long* flags) = 0;
    // The view and its slider, made on the first call, for the subclass's layout.
    QWidget* previewColumn();
    QSlider* previewScale() const { return scale; }
    double previewScaleValue() const override;
    // A movie's frame only ever lights the overflow indicator, never puts it out.
    void showPreviewFlags(long flags, bool movie);

    PaneForm pane;

private:
    const Preview& preview;
    QWidget* column = nullptr;
    QLabel* view = nullptr;
    QSlider* scale = nullptr;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
