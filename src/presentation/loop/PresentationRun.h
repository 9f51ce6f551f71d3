#pragma once
// What the frame loops need of the running session beyond its variables and logs: the abort flag,
// the keyboard watched for Escape, preview capture, the window's place and the mouse record. The
// runner's Experiment implements it beside RunServices and answers it from
// RunServices::presentationRun, where the frame loop asks the caller's run for it.

#include <QImage>
#include <QList>
#include <QPointF>

namespace tp {

class InputOutput;

class PresentationRun {
public:
    virtual ~PresentationRun() = default;

    // Set to false when a presentation starts, true when Escape was pressed and released in it.
    virtual void setHasAborted(bool aborted) = 0;
    // The run's keyboard, watched for Escape whatever the trial's response device; may be null.
    virtual InputOutput* GetKeyboardHID() = 0;
    // The list captured frames are appended to, or null when no capture is wanted.
    virtual QList<QImage>* openglImages() = 0;
    // Side in pixels of the square captured from the centre of the window in previews.
    virtual int getPreviewSize() const = 0;
    // Origin of the stimulus window's frame in global coordinates (for mouse positions).
    virtual QPointF windowOrigin() const = 0;
    // Records the mouse position in the run's variables when the device is the mouse.
    virtual void recordMousePosition(InputOutput* device) = 0;
    // Whether late frames are reported as a warning after a presentation.
    virtual bool shouldReportTimingWarning() const = 0;
};

}  // namespace tp
