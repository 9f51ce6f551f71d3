// A whole session on Xvfb of the checkerboard, expression and shape stimuli, as the designer starts
// one: an experiment tree with a windowed display and the X server's keyboard holding a 4 x 4
// checkerboard, an expression stimulus z = x/64 and a filled triangle, each a quarter of a second,
// built by the event factory with the creators the application registers at start-up and run by the
// session runner through the real frame loop, paced by a fixed 60 Hz refresh. The centre of every
// frame is read back and told apart by what each stimulus must show, and the events report is read
// back.

#include <epoxy/gl.h>

#include <gtest/gtest.h>

#include "model/numerics/PsychDisplay.h"
#include "presentation/window/GLWindow.h"
#include "runner/startup/RunnerStartUp.h"
#include "stimuli/startup/StimuliStartUp.h"
#include "support/runs/PatternStimuli.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "support/runs/KeyboardSession.h"
#include "support/runs/SessionSubject.h"

namespace tp {
namespace {

using Node = std::shared_ptr<SimpleTreeNode>;

constexpr int kHalf = 64;  // the block read around the centre reaches this far each way

// The grey levels of a block of 2 kHalf + 1 pixels square around the window's centre.
class Block {
public:
    explicit Block(std::vector<unsigned char> grey) : levels(std::move(grey)) {}
    // The level at (dx, dy) pixels from the centre.
    int at(int dx, int dy) const { return levels[std::size_t((dy + kHalf) * (2 * kHalf + 1) + dx + kHalf)]; }

private:
    std::vector<unsigned char> levels;
};

constexpr int kBackground = 128;  // mid-grey
constexpr int kLight = 191;       // 50 % contrast in white above it
constexpr int kDark = 64;         // and below it

bool near(int level, int expected, int tolerance = 3)
{
    return std::abs(level - expected) <= tolerance;
}

// A 4 x 4 board of checks of `check` pixels centred on the window: across each edge through the
// centre the level turns from light to dark, diagonally it stays.
bool showsBoard(const Block& b, int check)
{
    const int q = check / 2;
    const int first = b.at(q, q);
    if (!near(first, kLight) && !near(first, kDark))
        return false;
    const int other = first > kBackground ? kDark : kLight;
    return near(b.at(-q, q), other) && near(b.at(q, -q), other) && near(b.at(-q, -q), first)
           && near(b.at(3 * q, q), other) && near(b.at(3 * q, 3 * q), first);
}

// z = x/64 under 50 % contrast: the level rises by half a grey level's step per pixel to the right.
bool showsRamp(const Block& b)
{
    for (int dx = -40; dx <= 40; dx += 10)
        if (!near(b.at(dx, 5), int(std::lround(127.5 * (1.0 + 0.5 * dx / 64.0)))))
            return false;
    return true;
}

// A filled triangle of circumradius `radius` pixels, a vertex pointing right: its centre is lit, the
// corners of the square around its circumcircle are not.
bool showsTriangle(const Block& b, int radius)
{
    const int corner = radius - 3;
    return near(b.at(-8, 4), kLight) && near(b.at(radius / 2, 0), kLight) && near(b.at(corner, corner), kBackground)
           && near(b.at(-corner, corner), kBackground) && near(b.at(corner, -corner), kBackground)
           && near(b.at(-corner, -corner), kBackground);
}

using PatternSession = test::KeyboardSession;

TEST_F(PatternSession, ABoardAnExpressionAndATriangleShowWhatTheyDescribe)
{
    const test::PropertyChanges quarter{{"Duration", "0.25"}};
    std::vector<Block> frames;
    CurrentPsychDisplay::Record runDisplay;
    {
        test::ScopedEventCreators restoreCreators;
        startUpRunner();
        startUpStimuli();

        test::SessionRun session;
        const Node node = session.experiment(keyboard, "PATTERNS", "A board, a ramp and a triangle");
        node->insertChild(test::treeNode("Visual Stimulus", "Board", test::checkerProperties(quarter)), 0);
        node->insertChild(
            test::treeNode("Visual Stimulus", "Ramp",
                           test::customProperties("z = x/64", {test::expressionParameter("size", "2", "Spatial (deg)")},
                                                  quarter)),
            1);
        node->insertChild(test::treeNode("Visual Stimulus", "Triangle",
                                         test::shapeProperties({{"Duration", "0.25"}, {"Radius", "1.5"}})),
                          2);

        session.clock.setSwapObserver([&](int) {
            const GLWindow* window = session.run.getGLWindow();
            if (!window)
                return;
            const QSize size = window->size() * window->devicePixelRatio();
            runDisplay = thePsychDisplay.load();
            constexpr int side = 2 * kHalf + 1;
            std::vector<unsigned char> rgba(std::size_t(side) * side * 4u);
            glReadPixels(size.width() / 2 - kHalf, size.height() / 2 - kHalf, side, side, GL_RGBA, GL_UNSIGNED_BYTE,
                         rgba.data());
            std::vector<unsigned char> grey(std::size_t(side) * side);
            for (std::size_t i = 0; i < grey.size(); ++i)
                grey[i] = rgba[4 * i];
            frames.emplace_back(std::move(grey));
        });
        const int status = session.present(node, "Triangle", 1);
        session.clock.setSwapObserver(nullptr);

        EXPECT_EQ(status, 0) << session.document.toPlainText().toStdString();
        EXPECT_TRUE(session.document.toPlainText().endsWith("Experiment ended with 0 Warnings, 0 Errors\n"))
            << session.document.toPlainText().toStdString();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(simpleNodeData(node->childAtIndex(i))->isValid(), 4) << i;
        test::expectEntriesInOrder(session.eventsReport(), {"Board", "Ramp", "Triangle"});
        EXPECT_EQ(test::entriesLasting(session.view.reported, "Visual Stimulus", 0.25), 3);
    }

    ASSERT_TRUE(runDisplay);
    const int check = int(std::lround(DegToPix(1.0f, runDisplay.get())));
    const int radius = int(std::lround(DegToPix(1.5f, runDisplay.get())));
    ASSERT_LT(3 * check / 2, kHalf);
    ASSERT_LT(radius, kHalf);
    // Each stimulus for its quarter of a second, in the tree's order.
    int shown[3] = {0, 0, 0};
    int last = -1;
    for (const Block& frame : frames) {
        const bool kinds[3] = {showsBoard(frame, check), showsRamp(frame), showsTriangle(frame, radius)};
        for (int k = 0; k < 3; ++k)
            if (kinds[k]) {
                ++shown[k];
                EXPECT_GE(k, last) << "stimulus " << k << " after " << last;
                last = k;
            }
    }
    EXPECT_EQ(shown[0], 15) << "board frames";
    EXPECT_EQ(shown[1], 15) << "ramp frames";
    EXPECT_EQ(shown[2], 15) << "triangle frames";
}

}  // namespace
}  // namespace tp
