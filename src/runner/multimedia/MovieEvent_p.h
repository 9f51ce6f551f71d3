#pragma once
// A list of movie files played one per presentation or all at once (the presentation mode). The
// movies are opened and rewound when the run is set up; each presentation hands the frame loop one
// record per shown movie, and the frame loop starts them on the presentation's first frame, draws
// the newest picture of each in every display frame through the event's visual context, and stops
// and rewinds them at the end. A presentation lasts as long as its longest movie. A movie may loop,
// play back and forth, or be muted. Each movie has a visual context of its own, so that movies shown
// together each draw their own pictures.
//
// A stored duration that no longer matches its file (by more than 0.0001 s) refuses the list: the
// experiment was designed for another movie. The movies and the visual contexts belong to the
// event; the contexts' textures are released with the window's OpenGL context current.

#include "runner/multimedia/MediaListEvent_p.h"

#include <QPointer>
#include <QStringList>

#include <memory>
#include <vector>

class QOpenGLContext;

namespace tp {

class MovieVisualContext;

class MovieEvent : public MediaListEvent {
public:
    // The event of a "Multimedia" node of sub-kind "Movie", or null when its list cannot be played
    // (the error is in the run log and the node is marked invalid). The record's node may be null.
    static std::unique_ptr<MovieEvent> createEvent(EventCreation& creation);
    ~MovieEvent() override;

    // The record of one presentation: one movie record per shown entry. The event's duration
    // becomes the longest of them.
    GenericEvent ComputeStimulus(stimulusTrial* trial) override;
    // Writes the entries and the control settings to the application log.
    void NSLog() const override;

    MovieVisualContext* getVisualContext(int entry) const { return textureContexts[std::size_t(entry)].get(); }
    float getDrawnWidth(int entry) const { return WAr[std::size_t(entry)]; }
    float getDrawnHeight(int entry) const { return HAr[std::size_t(entry)]; }

protected:
    explicit MovieEvent(EventCreation& creation);

private:
    // Opens entry i's movie, checks its duration, reads its size and playback flags and rewinds it.
    // False when it cannot be played as stored.
    bool openEntry(int i, const Dictionary& entry);

    std::vector<std::unique_ptr<MovieVisualContext>> textureContexts;
    QPointer<QOpenGLContext> glContext;  // the window's context, current when the visual contexts go
    std::vector<float> WAr, HAr;
    std::vector<bool> Loop, BackAndForth, Mute;
};

}  // namespace tp
