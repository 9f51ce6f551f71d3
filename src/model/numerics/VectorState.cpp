/*
 * Clears the upper vector register halves on x86 processors with AVX and does nothing elsewhere.
 */
#include "model/numerics/VectorState.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace tp {

namespace {

__attribute__((target("avx"))) void zeroUpperHalves()
{
    _mm256_zeroupper();
}

bool processorHasAvx()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx");
}

}  // namespace

void clearUpperVectorState()
{
    // The processor is asked once, on the first call; running the AVX instruction without support
    // would fault.
    static const bool hasAvx = processorHasAvx();
    if (hasAvx)
        zeroUpperHalves();
}

}  // namespace tp

#else

namespace tp {

void clearUpperVectorState() {}

}  // namespace tp

#endif
