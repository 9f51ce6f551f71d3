// A whole session of gratings on Xvfb, as the designer starts one: an experiment tree with a windowed
// display and the X server's keyboard, holding a static Gabor patch on its own and a drifting grating
// presented by a forced-choice procedure in two trials of a staircase (the method and procedure are
// stand-ins until their subsystem lands). The gratings are built by the event factory with the
// creators the application registers at start-up and run by the session runner through the real
// frame loop, paced by a fixed 60 Hz refresh. A column of pixels beside the centre is read back at
// every frame and compared with what the texture maker's contrast rule makes of each grating's
// element image; the events report and the session data file are read back.

#include <epoxy/gl.h>

#include <gtest/gtest.h>

#include "model/numerics/PsychDisplay.h"
#include "presentation/window/GLWindow.h"
#include "runner/startup/RunnerStartUp.h"
#include "stimuli/contrast/gratingStimulus.h"
#include "stimuli/startup/StimuliStartUp.h"
#include "support/runs/GratingStimuli.h"

#include <cmath>
#include <vector>

#include "support/runs/KeyboardSession.h"
#include "support/runs/SessionSubject.h"

namespace tp {
namespace {

using Node = std::shared_ptr<SimpleTreeNode>;
using Column = std::vector<int>;

constexpr int kColumnOffset = 8;  // pixels right of the centre, clear of the fixation mark
constexpr int kColumnHalf = 40;   // rows each side of the centre

// The Gabor patch: a 2 cycles per degree carrier at 30 degrees under a Gaussian of 0.5 degree.
const test::PropertyChanges kGabor{{"Duration", "0.25"},      {"CarrierSF", "2"},
                                   {"CarrierOrientation", "30"}, {"CarrierPhase", "90"},
                                   {"EnvelopType", "Gaussian"}, {"EnvelopRadius", "0"},
                                   {"EnvelopSigma", "0.5"}};
// The drifting grating: 1 cycle per degree, 45 degrees of phase per frame, hard-edged at 1 degree.
const test::PropertyChanges kDrift{{"Duration", "0.25"}, {"CarrierPhase", "[TIME]*2700"}};

// The window's size in pixels when the frames were read.
struct Viewport {
    int width = 0;
    int height = 0;
};

// Where a window pixel's centre falls on a texture of the side drawn centred on the window, in texel
// units from the texture's edge. The projection spans the integer halves of the viewport, so in a
// window of odd size it is squeezed by one pixel and a pixel falls between texel centres.
double texelPlace(int pixel, int viewport, int side)
{
    const int half = viewport / 2;
    return -half + (pixel + 0.5) * (2.0 * half) / viewport + side / 2.0;
}

// What the frame buffer shows along the column of pixels for a grating of the properties with its
// carrier at the phase: the texture maker's contrast rule b (1 + c m) on the mid-grey background for
// its colour of 50 % contrast in white, each texel in 8 bits, blended linearly between texel centres.
std::vector<double> expectedColumn(const Dictionary& properties, float phase, Viewport viewport,
                                   const PsychDisplay* display)
{
    const auto degrees = [&](const char* key) { return properties.floatValue(key); };
    const float frequency = 1.0f / DegToPix(1.0f / degrees("CarrierSF"), display);
    const float radius = DegToPix(degrees("EnvelopRadius"), display);
    const float sigma = DegToPix(degrees("EnvelopSigma"), display);
    const bool hardEdge = properties.stringValue("EnvelopType") == "Hard Edge";
    constexpr int side = 128;
    const ElementBuffer element =
        CreateGratingStimulus(GratingCode::Grating, side, side, 1, 50.0f, 0.0f, frequency, phase,
                              degrees("CarrierOrientation"), radius, sigma, 0.0f, 1.0f, 0, hardEdge ? 1 : 0, 1, 0, 0, 0);
    const auto texel = [&](int column, int row) {
        return double(std::lround(255.0 * 0.5 * (1.0 + 0.5 * double(element.at(0, column, row)))));
    };
    // Linear blend of the two texels around a place along one axis.
    const auto blend = [](double place, const auto& value) {
        const double from = std::floor(place - 0.5);
        const double weight = place - 0.5 - from;
        return (1.0 - weight) * value(int(from)) + weight * value(int(from) + 1);
    };
    const double u = texelPlace(viewport.width / 2 + kColumnOffset, viewport.width, side);
    std::vector<double> column;
    for (int row = viewport.height / 2 - kColumnHalf; row < viewport.height / 2 + kColumnHalf; ++row) {
        const double v = texelPlace(row, viewport.height, side);
        column.push_back(blend(v, [&](int r) { return blend(u, [&](int c) { return texel(c, r); }); }));
    }
    return column;
}

bool matches(const Column& captured, const std::vector<double>& expected)
{
    if (captured.size() != expected.size())
        return false;
    for (std::size_t i = 0; i < captured.size(); ++i)
        if (std::fabs(captured[i] - expected[i]) > 1.0)
            return false;
    return true;
}

Node gratingNode(const QString& name, const Dictionary& properties)
{
    return test::treeNode("Visual Stimulus", name, properties);
}

using GratingSession = test::KeyboardSession;

TEST_F(GratingSession, AStaticAndADriftingGratingRunToTheirFilesAndShowTheTextureMakersValues)
{
    const Dictionary gabor = test::gratingProperties(kGabor);
    const Dictionary drift = test::gratingProperties(kDrift);
    std::vector<Column> frames;
    Viewport viewport;
    CurrentPsychDisplay::Record runDisplay;  // the degrees of the run's display
    {
        test::ScopedEventCreators restoreCreators;
        startUpRunner();
        startUpStimuli();
        eventCreators().add("Procedure", "nAFC",
                            test::standInCreator<test::StandInProcedure>(EventType::NAFC, nullptr));
        eventCreators().add("Method", "Staircase",
                            test::standInCreator<test::StandInMethod>(EventType::Staircase, nullptr, 1, 2));

        test::SessionRun session;
        const Node node = session.experiment(keyboard, "GRATINGS", "A Gabor and a drift");
        const Node procedure = test::treeNode("Procedure", "Choice", {{"ProcedureName", "nAFC"}},
                                              {gratingNode("Drift", drift)});
        node->insertChild(gratingNode("Still", gabor), 0);
        node->insertChild(test::treeNode("Method", "Stairs", {{"MethodName", "Staircase"}, {"NameLevel", "Contrast"}},
                                         {procedure}),
                          1);

        // Every frame's column of pixels, read before the refresh wait.
        session.clock.setSwapObserver([&](int) {
            const GLWindow* window = session.run.getGLWindow();
            if (!window)
                return;
            const QSize size = window->size() * window->devicePixelRatio();
            viewport = {size.width(), size.height()};
            runDisplay = thePsychDisplay.load();
            std::vector<unsigned char> rgba(std::size_t(2 * kColumnHalf) * 4u);
            glReadPixels(size.width() / 2 + kColumnOffset, size.height() / 2 - kColumnHalf, 1, 2 * kColumnHalf, GL_RGBA,
                         GL_UNSIGNED_BYTE, rgba.data());
            Column column;
            for (std::size_t i = 0; i < rgba.size(); i += 4)
                column.push_back(rgba[i]);
            frames.push_back(std::move(column));
        });
        const int status = session.present(node, "Drift", 2);
        session.clock.setSwapObserver(nullptr);
        const QTextDocument& document = session.document;

        EXPECT_EQ(status, 0) << document.toPlainText().toStdString();
        EXPECT_TRUE(document.toPlainText().endsWith("Experiment ended with 0 Warnings, 0 Errors\n"));
        for (const TreeNode::Ptr& built : {node->childAtIndex(0), procedure->childAtIndex(0)})
            EXPECT_EQ(simpleNodeData(built)->isValid(), 4);

        test::expectEntriesInOrder(session.eventsReport(), {"Still", "Drift", "Drift"});
        EXPECT_EQ(test::entriesLasting(session.view.reported, "Visual Stimulus", 0.25), 3);

        const std::optional<Dictionary> data = session.sessionData();
        ASSERT_TRUE(data.has_value());
        EXPECT_EQ(data->value("Experiment"), arrayFromItems({node}).first());
        const Array results = data->arrayValue("Data");
        ASSERT_EQ(results.count(), 2);
        EXPECT_EQ(results.at(1).toDictionary().dictionaryValue("Measurements").dictionaryValue("Trial Index").value("Data"),
                  Value(Array{1, 2}));
        EXPECT_EQ(session.sessions.cleans, 0);
    }

    ASSERT_TRUE(runDisplay);
    const std::vector<double> gaborColumn = expectedColumn(gabor, 90.0f, viewport, runDisplay.get());
    std::size_t gaborFrames = 0;
    for (const Column& frame : frames)
        gaborFrames += matches(frame, gaborColumn) ? 1 : 0;
    EXPECT_EQ(gaborFrames, 15u) << "a quarter of a second of the Gabor patch";

    // The drift, in each of its trials: each frame's column is the next frame's phase, 45 degrees on.
    const std::vector<double> firstPhase = expectedColumn(drift, 0.0f, viewport, runDisplay.get());
    std::size_t start = 0;
    for (int presentation = 0; presentation < 2; ++presentation) {
        while (start < frames.size() && !matches(frames[start], firstPhase))
            ++start;
        ASSERT_LT(start + 14, frames.size()) << "presentation " << presentation;
        for (std::size_t f = 0; f < 15; ++f)
            EXPECT_TRUE(matches(frames[start + f], expectedColumn(drift, 45.0f * float(f), viewport, runDisplay.get())))
                << "presentation " << presentation << " frame " << f;
        start += 15;
    }
}

}  // namespace
}  // namespace tp
