#pragma once
// One disk of a pseudo-isochromatic plate, as the plate generator lays them out and the plate
// drawing reads them.

namespace tp {

struct Disk {
    float x = 0.0f;       // centre relative to the plate centre, pixels before the plate's scaling
    float y = 0.0f;
    float radius = 0.0f;  // pixels
    int target = 0;       // non-zero: the disk belongs to the hidden figure
    float shade = 1.0f;   // factor applied to the disk's colour
};

}  // namespace tp
