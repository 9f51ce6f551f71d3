#pragma once
// The four kinds of multimedia list, by the event's sub-kind: the designer's sheet and the list
// panes name them alike.

namespace tp {

enum class MediaListKind { Text, Image, Movie, Sound };

}  // namespace tp
