// Property texts are folded, split and parsed each time a run builds its events and per trial for
// parameter texts.
#include "model/values/StringExtensions.h"
#include "model/values/ValueStrings.h"

#include <benchmark/benchmark.h>

static void BM_stringWithoutAccents(benchmark::State& state)
{
    // Decoded from UTF-8 because of the é, the one accented letter here; the rest of the text is
    // plain ASCII.
    const QString text = QString::fromUtf8("contraste = 0.5*sin(2*pi*[TIME]*fréquence) + [NIVEAU]");
    for (auto _ : state)
        benchmark::DoNotOptimize(tp::stringWithoutAccents(text));
}
BENCHMARK(BM_stringWithoutAccents);

static void BM_componentsSeparatedByCharactersInSet(benchmark::State& state)
{
    // Both separators occur, and the two adjacent commas enclose an empty field: eight fields if
    // it is counted, seven if not.
    const QString text = QStringLiteral("1.0,2.0,,4.0;5.0,6.0,7.5,8.25");
    for (auto _ : state)
        benchmark::DoNotOptimize(tp::componentsSeparatedByCharactersInSet(text, u",;"));
}
BENCHMARK(BM_componentsSeparatedByCharactersInSet);

static void BM_getRGBAGLfloatfromString(benchmark::State& state)
{
    const QString text = QStringLiteral("0.500000;0.250000;0.125000;1.000000");
    // Declared outside the loop and overwritten by each call; it needs room for the four
    // components in the text.
    float rgba[4];
    for (auto _ : state) {
        tp::getRGBAGLfloatfromString(text, rgba);
        benchmark::DoNotOptimize(rgba);
    }
}
BENCHMARK(BM_getRGBAGLfloatfromString);

static void BM_formattedValueWithSignificantDigits(benchmark::State& state)
{
    // Both numbers are literals, so passing the result to DoNotOptimize keeps the call from being
    // dropped as unused.
    for (auto _ : state)
        benchmark::DoNotOptimize(tp::formattedValueWithSignificantDigits(0.0123, 0.0004, 2));
}
BENCHMARK(BM_formattedValueWithSignificantDigits);
