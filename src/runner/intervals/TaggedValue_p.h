#pragma once
// One per-set parameter of a multi-element interval, in its compact form: a constant held in the
// value itself, or the index of the parameter's text in the interval's list of texts, evaluated
// again for each trial (or sampled frame by frame).

#include <cstdint>

namespace tp {

namespace TaggedValueTag {
constexpr int UnsignedConstant = -1;
constexpr int FloatConstant = -2;
constexpr int ElementConstant = -3;  // a float constant of a per-element parameter
}  // namespace TaggedValueTag

struct TaggedValue {
    // 0 or more: the index of the parameter's text; negative: one of TaggedValueTag.
    int TAG = TaggedValueTag::FloatConstant;
    // The constant, or for a text its default value.
    union {
        std::uint32_t UINT;
        float FLOAT;
    } value{.FLOAT = 0.0f};
};

}  // namespace tp
