#pragma once
// What the embedded visual views ask of the editor that embeds them. A stimulus editor passes itself
// to its visual properties pane as the stimulus controller; an editor that embeds a position entry
// (CoordinateModel) hears of every change of position. Main thread only.

namespace tp {

class CoordinateModel;

class StimulusController {
public:
    virtual ~StimulusController() = default;
    // Recompute the preview from the pane's current values.
    virtual void updateStimulusPreview() = 0;
};

class CoordinateSpaceClient {
public:
    virtual ~CoordinateSpaceClient() = default;
    // The position changed; read it with view.getViewProperties.
    virtual void updateCoordinateSpace(CoordinateModel& view) = 0;
};

}  // namespace tp
