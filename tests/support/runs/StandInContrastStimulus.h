#pragma once
// A contrast stimulus (type 0x400) behind the runner's contrast-stimulus interface, for the tests of
// what composes them: it shows a known float picture of two planes (values, then mask), fixed or
// one per frame, at a place in pixels with a contrast (fraction), an operation and a strength. Its
// own record carries a texture of its picture when an OpenGL context is current (none otherwise).
// It counts how often it was asked to recompute and to compute, and the negative flag it was last
// computed with.

#include "model/imaging/Image.h"
#include "model/tree/SimpleTreeNode.h"
#include "presentation/payloads/EventPayloads.h"
#include "presentation/textures/TextureMaking.h"
#include "runner/events/ContrastStimulus.h"
#include "runner/events/GenericStimulus.h"
#include "support/runs/CreationRecords.h"

#include <QOpenGLContext>

#include <algorithm>
#include <memory>
#include <vector>

namespace tp::test {

// A picture of w x h: plane 1 every value v, plane 2 (the mask) every value mask.
struct StandInPicture {
    int width = 0;
    int height = 0;
    std::vector<float> planes;

    static StandInPicture uniform(int w, int h, float v, float mask = 1.0f)
    {
        StandInPicture p{w, h, std::vector<float>(std::size_t(2 * w * h), v)};
        std::fill(p.planes.begin() + w * h, p.planes.end(), mask);
        return p;
    }
};

class StandInContrastStimulus final : public GenericStimulus, public ContrastStimulus {
public:
    // properties: the single-stimulus ones ("Duration", "DynDuration", ...).
    StandInContrastStimulus(const Dictionary& properties, RunContext* run, const QString& name)
        : StandInContrastStimulus(leafRecord(properties, QStringLiteral("Visual Stimulus"), name, run))
    {
    }
    explicit StandInContrastStimulus(EventCreation creation) : GenericStimulus(EventType::ContrastStimulus, creation)
    {
    }

    ContrastStimulus* contrastStimulus() override { return this; }

    static std::unique_ptr<StandInContrastStimulus> create(const Dictionary& properties, RunContext* run,
                                                           const QString& name, StandInPicture picture,
                                                           QPointF at = {}, float contrast = 1.0f,
                                                           long operation = CombineOperation::Add,
                                                           float strength = 1.0f)
    {
        auto stimulus = std::make_unique<StandInContrastStimulus>(properties, run, name);
        stimulus->pictures = {std::move(picture)};
        stimulus->place = at;
        stimulus->contrast = contrast;
        stimulus->operation = operation;
        stimulus->strength = strength;
        return stimulus;
    }

    // One picture per frame instead of the fixed one.
    void setFramePictures(std::vector<StandInPicture> frames)
    {
        pictures = std::move(frames);
        perFrame = true;
    }

    void NSLog() const override {}

    GenericEvent ComputeStimulus(stimulusTrial* trial) override { return ComputeStimulus(trial, false); }
    GenericEvent ComputeStimulus(stimulusTrial* trial, bool negative) override
    {
        ++computations;
        lastNegative = negative;
        if (!currentreport)
            currentreport = Dictionary();
        GenericEvent record;
        record.eventype = EventType::ContrastStimulus;
        record.timing = PayloadTiming::Fixed;
        record.duration = StimDuration;
        // The record owns its textures.
        record.status = 1;
        TextureStimulus texture;
        const StandInPicture& p = pictures.front();
        texture.width = unsigned(p.width);
        texture.height = unsigned(p.height);
        texture.xpos = float(place.x());
        texture.ypos = float(place.y());
        if (QOpenGLContext::currentContext()) {
            const float white[3] = {contrast, contrast, contrast};
            const float reversed[3] = {-contrast, -contrast, -contrast};
            const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
            texture.textureName =
                MakeCCSTextureWithMode(p.planes.data(), unsigned(p.width), unsigned(p.height), white, nullptr, grey, 0);
            if (negative)
                texture.textureNameNeg = MakeCCSTextureWithMode(p.planes.data(), unsigned(p.width),
                                                                unsigned(p.height), reversed, nullptr, grey, 0);
            ownTextures(texture);
        }
        record.descriptor = makePayload(std::move(texture));
        fillRecordSettings(record, trial);
        return record;
    }

    const float* RecomputeTimeVarying(stimulusTrial*) override
    {
        ++recomputations;
        return perFrame ? nullptr : pictures.front().planes.data();
    }
    StimulusImageInfo getImageInfoAtFrame(unsigned frame) const override
    {
        const StandInPicture& p = pictures[perFrame ? std::min<std::size_t>(frame, pictures.size() - 1) : 0];
        StimulusImageInfo info;
        info.x = float(place.x());
        info.y = float(place.y());
        info.contrast = contrast;
        info.operation = operation;
        info.opStrength = strength;
        info.image = p.planes.data();
        info.width = p.width;
        info.height = p.height;
        return info;
    }
    unsigned getNbFrames() const override { return perFrame ? unsigned(pictures.size()) : 0; }
    TimeVaryingTexture getTVT() const override { return {}; }
    // The per-frame pictures' first planes, as the element sets read them.
    TimeVaryingStimulus getTVS() const override
    {
        TimeVaryingStimulus s;
        if (!perFrame)
            return s;
        for (const StandInPicture& p : pictures) {
            const std::size_t n = std::size_t(p.width) * std::size_t(p.height);
            FrameImage image(new float[n]);
            std::copy_n(p.planes.begin(), n, image.get());
            s.images.push_back(image);
        }
        return s;
    }
    long getOperation() const override { return operation; }
    float getOpStrength() const override { return strength; }
    unsigned getTextureWidth() const override { return unsigned(pictures.front().width); }
    unsigned getTextureHeight() const override { return unsigned(pictures.front().height); }
    const float* getCCSrgb() const override { return rgb; }
    const float* getCCSrgb2() const override { return rgb; }
    long getLightingMode() const override { return 1; }
    float getTextureContrast() const override { return 100.0f * contrast; }

    int computations = 0;
    int recomputations = 0;
    bool lastNegative = false;

private:
    std::vector<StandInPicture> pictures;
    bool perFrame = false;
    QPointF place;
    float contrast = 1.0f;
    long operation = CombineOperation::Add;
    float strength = 1.0f;
    float rgb[3] = {1.0f, 1.0f, 1.0f};
};

}  // namespace tp::test
