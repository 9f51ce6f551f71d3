#pragma once
// The entries of a movie list beyond what the movie controller measures: an entry loaded from a
// stored list (measured again only when it lacks its frame rate or duration), a new entry's
// playing and scaling keys, and the loop settings, of which loop and back-and-forth exclude each
// other.

#include "model/values/PropertyList.h"

#include <QString>

namespace tp {

class MyMovieController;

// The entry a stored one loads as: name, path, size and frame count copied; "FPS" and "Duration"
// copied when both are stored, else measured again through the controller (30 frames per second,
// and the frame count over that, when the movie gives none); "MovieInfo" "W x H / N", or
// "not found!" without a file at the resolved path; the position keys, falling back on the older
// "XPosition" and "YPosition" and on "Cartesian"; the scaling and playing keys copied.
Dictionary loadMovieEntry(const Dictionary& stored, MyMovieController& controller);

// A newly added entry's scaling and playing keys: its natural size in pixels, scaled, neither
// looping, going back and forth nor muted.
void addMovieEntryKeys(Dictionary& entry);

}  // namespace tp
