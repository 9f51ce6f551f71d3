#pragma once
// Application services that let the GLSL stimuli run, for the benchmarks that draw them.

#include "model/services/AppServices.h"

struct GLSLEnabledServices : tp::AppServices {
    bool isGLSLEnabled() const override { return true; }
};
