// Expression stimuli: the image of a Gabor patch written as a program, as a run computes it once
// per distinct parameter set. The coordinate planes are kept between calls of one size, so every
// pass after the first finds them warm ("planesMade" stays 1).

#include "model/colour/ColourSpaces.h"
#include "stimuli/expression/CustomElement.h"

#include <benchmark/benchmark.h>

using namespace tp;

namespace {

Dictionary parameter(const char* name, double value)
{
    return Dictionary{{QStringLiteral("varName"), QString::fromLatin1(name)},
                      {QStringLiteral("unitName"), QStringLiteral("Unitless")},
                      {QStringLiteral("valueName"), value}};
}

void BM_CustomElementVectGabor(benchmark::State& state)
{
    const int side = int(state.range(0));
    const Array params{parameter("sigma", side / 8.0), parameter("f", 0.02), parameter("ori", 0.5),
                       parameter("ph", 0.25)};
    const QString gabor =
        QStringLiteral("z = exp(-(r^2)/(2*sigma^2)) * cos(2*pi*f*(x*cos(ori) + y*sin(ori)) + ph)");
    (void)CustomElementVect(side, side, gabor, params, 1, ContrastType, RGBColorSpace);
    const int made = detail::customElementPlanes().planesMade();
    for (auto _ : state) {
        CustomElementResult result = CustomElementVect(side, side, gabor, params, 1, ContrastType, RGBColorSpace);
        if (!result.image || result.error != 0)
            state.SkipWithError("the Gabor program failed");
        benchmark::DoNotOptimize(result.image.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * side * side);
    state.counters["planesMade"] = detail::customElementPlanes().planesMade() - made + 1;
    (void)CustomElementVect();
}
BENCHMARK(BM_CustomElementVectGabor)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);

}  // namespace
