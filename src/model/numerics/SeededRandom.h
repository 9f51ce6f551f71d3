#pragma once
// A generator in a state of its own that yields what random() yields after srandom(seed), without
// touching the process-wide one: seeded noise images and bootstraps stay reproducible whatever
// other threads draw meanwhile.

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace tp {

class SeededRandom {
public:
    explicit SeededRandom(unsigned int seed)
    {
        std::memset(&data, 0, sizeof data);
        initstate_r(seed, state, sizeof state, &data);
    }
    SeededRandom(const SeededRandom&) = delete;
    SeededRandom& operator=(const SeededRandom&) = delete;

    // Uniform in [0, 2^31 - 1], like random().
    long next()
    {
        int32_t value = 0;
        random_r(&data, &value);
        return value;
    }

private:
    char state[128];
    random_data data;
};

}  // namespace tp
