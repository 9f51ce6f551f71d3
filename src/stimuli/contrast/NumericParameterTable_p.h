#pragma once
// How the contrast kinds built of a table of numeric properties read, sample and evaluate them.
// Each record of a kind's table names the property (key, also its time-varying key), the key of its
// trial value in the report entry (reportKey), the kind's members holding its value and its stored
// format (value, tag), its per-frame samples in the generation record (samples), and whether those
// change the image size (sizing). convert(index, value) turns a value of the user's unit into the
// generator's. Included by the kinds' sources only.

#include "model/files/Log.h"
#include "model/parameters/Errors.h"
#include "model/parameters/ParameterEvaluation.h"
#include "stimuli/contrast/contrastStimulus_p.h"

namespace tp {

template <typename Event, typename Parameter, std::size_t N>
void contrastStimulus::storeNumericParameters(Event& event, const Dictionary& properties,
                                              const Parameter (&table)[N], std::span<const std::size_t> order)
{
    for (std::size_t index : order) {
        const Parameter& p = table[index];
        storeValue(this, QString::fromLatin1(p.key), properties, &(event.*p.tag), &(event.*p.value),
                   &precomputedFLOAT);
    }
}

template <typename Event, typename Parameter, std::size_t N>
bool contrastStimulus::startNumericKind(Event& event, const Dictionary& properties, const Parameter (&table)[N],
                                        std::span<const std::size_t> order)
{
    if (!initialised() || getFatalError() != 0)
        return false;
    storeNumericParameters(event, properties, table, order);
    if (getFatalError() == ParameterEvaluationError)
        return false;
    LogPrecomputedStatus();
    return true;
}

template <typename Parameter, std::size_t N, typename Convert>
bool contrastStimulus::sampleNumericParameters(const Parameter (&table)[N], std::span<const std::size_t> order,
                                               Convert convert, bool& sizeVaries)
{
    const unsigned n = tvt.nbframes;
    bool changed = false;
    for (std::size_t index : order) {
        const Parameter& p = table[index];
        std::vector<float>& samples = tvs.*p.samples;
        samples.clear();
        const QString key = QString::fromLatin1(p.key);
        if (!sampleKey(samples, key, n, nullptr))
            continue;
        for (float& v : samples)
            v = convert(index, v);
        removeIfFinal(key);
        changed = true;
        sizeVaries |= p.sizing;
    }
    return changed;
}

template <typename Parameter, std::size_t N, typename Convert>
bool contrastStimulus::setUpNumericTimeVarying(const Parameter (&table)[N], std::span<const std::size_t> order,
                                               Convert convert)
{
    tvt.nbframes = 0;
    bool changed = false;
    bool sizeVaries = false;
    if (!timevaryingparameters.isEmpty()) {
        if (const long error = initTimeVaryingParameters()) {
            setFatalError(error);
            return false;
        }
        appLog(QString::asprintf("\tInitialized with %d nbframes", int(tvt.nbframes)));
        changed = sampleNumericParameters(table, order, convert, sizeVaries);
    }
    PreAlloc(changed, tvt.nbframes, sizeVaries);
    return true;
}

template <typename Event, typename Parameter, std::size_t N, typename Convert>
std::array<float, N> contrastStimulus::evaluateNumericParameters(Event& event, const Parameter (&table)[N],
                                                                 stimulusTrial* trial, const TrialStart& start,
                                                                 Convert convert)
{
    std::array<float, N> values{};
    for (std::size_t index = 0; index < N; ++index) {
        const Parameter& p = table[index];
        std::vector<float>& samples = tvs.*p.samples;
        if (!samples.empty()) {
            // Samples whose course depends on the trial are taken again; final ones stay.
            if (sampleKey(samples, QString::fromLatin1(p.key), start.frames, trial))
                for (float& v : samples)
                    v = convert(index, v);
            continue;
        }
        const float value = getVariableValue(this, event.*p.tag, event.*p.value, start.pedestalName, trial);
        report(p.reportKey, value);
        values[index] = convert(index, value);
    }
    return values;
}

}  // namespace tp
