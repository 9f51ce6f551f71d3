/*
 * Builds a stimulus from a property dictionary and computes its presentation record, keeping the
 * working values in members that tests can read. The constructor stores the radius and prepares
 * the time-varying parameters; ComputeStimulus() then refreshes the parameters, fills tvt and tvs
 * in pixels and returns the finished record. Degrees are converted with the global
 * thePsychDisplay, so the results depend on the display installed at the time of the call.
 */
#pragma once
// The simplest visual stimulus over the run-time stimulus base, for its tests: a filled regular
// polygon (32 sides) drawn from its per-frame record, at the stimulus's position plus the trial's
// reference point, in its colour, its radius ("Radius", degrees) evaluated for each presentation.

#include "model/numerics/PsychDisplay.h"
#include "model/parameters/ParameterEvaluation.h"
#include "model/tree/SimpleTreeNode.h"
#include "runner/trial/stimulusTrial.h"
#include "stimuli/runtime/StimulusEvent.h"

#include <memory>

namespace tp::test {

class ShapeRecordStimulus final : public StimulusEvent {
public:
    explicit ShapeRecordStimulus(EventCreation& creation) : StimulusEvent(EventType::Shape, creation)
    {
        const Dictionary& properties = creation.properties;
        // The base class reports a failed set-up through its state, so the rest is skipped and the
        // radius keeps its default of 1 degree.
        if (!initialised() || getFatalError() != 0)
            return;
        if (properties.contains(QStringLiteral("Radius")))
            storeValue(this, QStringLiteral("Radius"), properties, &tagRadius, &radius, &precomputedFLOAT);
        tvt.nbframes = 0;
        if (!getTimeVaryingParameters().isEmpty())
            initTimeVaryingParameters();
    }

    static std::unique_ptr<ShapeRecordStimulus> create(const Dictionary& properties, RunContext* run,
                                                       std::shared_ptr<TreeNode> node = nullptr,
                                                       const QString& name = QStringLiteral("Patch"))
    {
        if (!node)
            node = SimpleTreeNode::create(SimpleNodeData::leafDataWithName(name, "Visual Stimulus", false, 4));
        // A named local, because the constructor takes the record by non-const reference.
        EventCreation creation{properties, QStringLiteral("Visual Stimulus"), name, std::nullopt, run, std::move(node),
                               std::nullopt};
        return std::make_unique<ShapeRecordStimulus>(creation);
    }

    GenericEvent ComputeStimulus(stimulusTrial* trial) override
    {
        GenericEvent record = beginRecord();
        UpdateParameters(trial);
        const auto display = thePsychDisplay.load();
        // Rounds to the nearest frame, so 0.5 s at 1/60 s per frame gives 30 despite float error;
        // the lower bound of 0 keeps a negative duration from wrapping to a huge unsigned count.
        tvt.nbframes = unsigned(std::max(0L, std::lroundf(StimDuration / FrameDuration)));
        // Without a trial the reference is (0, 0), which leaves the stimulus at its own position.
        const QPointF reference = trial ? trial->getRefPoint() : QPointF();
        tvt.X = position.PositionX_PIX + DegToPix(float(reference.x()), display.get());
        tvt.Y = position.PositionY_PIX + DegToPix(float(reference.y()), display.get());
        tvt.DISPARITY = PositionDISPARITY_PIX;
        const float degrees =
            getVariableValue(this, tagRadius, radius, trial ? trial->getPedestalName() : QString(), trial);
        tvs.RADIUS = DegToPix(degrees, display.get());
        tvt.NBSIDES = 32;
        tvt.MODTYPE = LightingMode;
        tvt.RGB = RGBColor{colour1.CCSrgb[0], colour1.CCSrgb[1], colour1.CCSrgb[2]};
        tvt.BLDSRC = controlsettings.SrcMode;
        tvt.BLDDST = controlsettings.DstMode;
        // Alpha is held in percent: 50 becomes 0.5.
        tvt.ALPHA = Alpha / 100.0f;
        carryTimeVaryingRecord(record);
        finishRecord(record, trial, 0);
        return record;
    }

    const float* RecomputeTimeVarying(stimulusTrial* trial) override
    {
        UpdateParameters(trial);
        return getImageRef();
    }

    // What the tests look at inside.
    const TimeVaryingTexture& record() const { return tvt; }
    TimeVaryingStimulus& generation() { return tvs; }
    float disparityPixels() const { return PositionDISPARITY_PIX; }

private:
    std::optional<Dictionary> tagRadius;
    float radius = 1.0f;
};

}  // namespace tp::test
