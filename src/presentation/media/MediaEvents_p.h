#pragma once
// Movie and sound events in a presentation: prepared before the first frame, started on their
// event's first frame, movie frames drawn on every frame (or, in step mode, the movie set to each
// frame's time), and stopped and rewound after the clearing frame. Presentation thread only, with the
// stimulus window's OpenGL context current.

#include "model/parameters/PresentationRecords.h"

namespace tp {

struct MovieFrame;

// Stops and rewinds every enabled movie and sound with a per-frame payload; movies get their visual
// contexts attached. Events without a payload are passed over.
void InitGenericEvent(GenericEvent* events, unsigned count);
// Stops and rewinds them again, detaches the contexts and releases the movie frames.
void CloseGenericEvent(GenericEvent* events, unsigned count);

// Frame n of the presentation. 0, or 1 when the payload or an item is missing (the other items are
// still done).
int DrawMovieEvent(const GenericEvent& event, unsigned n, const float* clearColor, float gain, double fd,
                   float xShift, long eye);
int DrawSoundEvent(const GenericEvent& event, unsigned n, const float* clearColor, float gain, double fd,
                   float xShift, long eye);

// Draws a movie frame of w x h pixels centred on (x, y), turned and scaled about its centre; with a
// gain below 1 the clear colour is blended over it (gain x movie + (1 - gain) x clear colour).
void DrawMovieFrame(float w, float h, const MovieFrame* image, const float* clearColor, float gain, float x, float y,
                    float orientation, float scaling, unsigned long eq, unsigned long src, unsigned long dst,
                    float alpha, long textureEnvironment);
// One quad: (x0, y0) at t0, (x0, y1) at t1, (x1, y1) at t3, (x1, y0) at t2.
void Draw_TEXTURE(float x0, float y0, float x1, float y1, const float* t0, const float* t1, const float* t2,
                  const float* t3);

}  // namespace tp
