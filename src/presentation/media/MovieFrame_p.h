#pragma once
// One movie image held in an OpenGL texture, as taken from a movie's visual context.

#include <cstdint>

namespace tp {

struct MovieFrame {
    unsigned int target = 0;  // texture target (a rectangle texture, coordinates in texels)
    unsigned int name = 0;    // texture name; owned by the visual context that made the frame
    // Texture coordinates of the picture's corners: lower left, lower right, upper right, upper left.
    float cleanTexCoords[4][2] = {};
    int width = 0;
    int height = 0;
    std::int64_t movieTime = -1;  // time of the image, in movie time units
};

}  // namespace tp
