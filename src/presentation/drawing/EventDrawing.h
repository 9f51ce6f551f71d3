#pragma once
// Drawing of a trial's run-time events, one frame at a time: the frame loop clears the back buffer
// (or fills it with a colour an event brings), then draws each event through DrawGenericEvent, which
// dispatches on the event's type to the drawing function of that type and plays out the frame
// sequence of a dynamic composition.
//
// The drawing arguments every function takes: frame n of the presentation (from 0); the clear colour
// converted for the chromatic mode (the primitives blend toward it); the unconverted background
// (shader path only); the envelope gain, passed on as contrast; the frame duration fd in seconds;
// the x shift of side-by-side stereo; the eye of the pass (see EventDrawingRules_p.h); and, for the
// sub-event of a dynamic composition, the composition's sequence value and position (0 and 0 for
// an event of the trial). A negative sequence value draws the negative form.
//
// Codes: 0 drawn (or nothing to draw), 1 missing information, 2 index out of range, 3 undefined
// texture; GenericEventError maps them to event error codes. Nothing allocates.

#include "model/parameters/PresentationRecords.h"

namespace tp {

// Selects the back buffer and clears it, or, once an event starting at frame n has brought a
// full-screen colour (the latest one in array order wins), fills the viewport with that colour on
// this and every later frame of the presentation. *current is kept by the frame loop, null at start.
void InitGenericEventBackground(const float** current, unsigned int n, const GenericEvent* events,
                                unsigned int count, const int* viewport);

// Draws one event for frame n and answers its drawing code. An event drawn on past its last frame
// while the loop waits for a response answers 0 where its frames have run out.
int DrawGenericEvent(const GenericEvent& event, unsigned int n, const float* clear, const float* background,
                     float gain, double fd, float shift, long eye);

int DrawStimulusEvent(const GenericEvent& event, unsigned int n, const float* clear, const float* background,
                      float gain, double fd, float shift, long eye, int seqValue, int seqIndex);
int DrawShapeEvent(const GenericEvent& event, unsigned int n, const float* clear, float gain, double fd,
                   float shift, long eye, int seqValue, int seqIndex);
int DrawTextEvent(const GenericEvent& event, unsigned int n, const float* clear, float gain, double fd,
                  float shift, long eye, int seqValue, int seqIndex);
int DrawImageEvent(const GenericEvent& event, unsigned int n, const float* clear, float gain, double fd,
                   float shift, long eye, int seqValue, int seqIndex);
int DrawIshiharaEvent(const GenericEvent& event, unsigned int n, const float* clear, float gain, double fd,
                      float shift, long eye, int seqValue, int seqIndex);
int DrawRDKEvent(const GenericEvent& event, unsigned int n, const float* clear, float gain, double fd,
                 float shift, long eye, int seqValue, int seqIndex);
int DrawMEFEvent(const GenericEvent& event, unsigned int n, const float* clear, float gain, double fd,
                 float shift, long eye, int seqValue, int seqIndex);

// Event error code of a drawing, trigger or update code: 0 → 0, 1 → 0x901, 2 → 0x902, 3 → 0x903,
// 4 → 0x904, anything else → 0x9FF.
int GenericEventError(int code);

}  // namespace tp
