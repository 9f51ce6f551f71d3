#pragma once
// How a run goes, as the parts of the runner read it: a preview (in a window of the designer, its
// variables frozen to the defaults written in their texts) or a session, full screen or framed, the
// preview's size and scaling, and the abort flag that Escape and the procedures set and the trial
// loop stops on. The runner owns the one record; its parts hold references to it.

namespace tp {

struct RunState {
    bool preview = false;
    bool fullScreen = false;
    int previewSize = 0;       // pixels
    float previewScaling = 0.0f;
    bool aborted = false;
};

}  // namespace tp
