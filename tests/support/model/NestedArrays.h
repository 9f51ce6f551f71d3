#pragma once
// Arrays nested in each other, the innermost empty: the values that test how deep the readers and
// writers of property lists and archives go.

#include "model/values/PropertyList.h"

namespace tp::test {

// Arrays nested depth levels deep.
inline Value nestedArrays(int depth)
{
    Array inner;
    for (int level = 1; level < depth; ++level)
        inner = Array{Value(inner)};
    return Value(inner);
}

}  // namespace tp::test
