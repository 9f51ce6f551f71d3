// The live GLSL previews against the software previews, read back from the view's framebuffer.
#include "editors/stimuli/CheckerboardStimulus.h"
#include "editors/stimuli/CustomStimulus.h"
#include "editors/glsl/GLSLView.h"
#include "editors/stimuli/GratingStimulus.h"
#include "stimuli/shader/Shader.h"

#include "support/editors/StimulusEditorFixture.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>

#include <cstdlib>

namespace tp {
namespace {

// An upper bound only: the wait ends as soon as a program exists, so just a failing preview takes
// the full 20 seconds.
constexpr int kPreviewDrawnWithinMs = 20000;
// The view's overlay text sits in its bottom rows.
constexpr int kPreviewOverlayRows = 30;

class GLSLPreviewPixelsTest : public test::StimulusEditorTest {
protected:
    // The test bodies build their editors after this runs, so the services are already in place
    // when an editor is constructed.
    void SetUp() override { setAppServices(&glsl); }
    // Clears the pointer while glsl still exists, since the fixture's members are destroyed after
    // TearDown.
    void TearDown() override { setAppServices(nullptr); }

    // Shows the editor, switches its GLSL preview on (its own view, two screens) and waits for the
    // program; then redraws both previews at a scale other than 1.
    static bool runGLSLPreview(ShaderStimulus& editor)
    {
        editor.previewScale()->setValue(2);
        editor.show();
        if (!QTest::qWaitForWindowExposed(&editor))
            return false;
        editor.previewModeButton()->setChecked(true);
        // setChecked does not emit clicked, so the handler is called by hand with the button as
        // its sender.
        editor.selectPreviewMode(editor.previewModeButton());
        GLSLView* view = editor.ownGLSLView();
        // Returning false here makes the caller's ASSERT_TRUE end the test before pixels of the
        // wrong view are compared.
        if (editor.currentGLSLView() != view)
            return false;
        if (!QTest::qWaitFor([view] { return view->getShader() != nullptr; }, kPreviewDrawnWithinMs))
            return false;
        editor.updateStimulusPreview(nullptr);
        return true;
    }

    // The largest channel difference over a grid of pixels above the overlay.
    static int worstDifference(ShaderStimulus& editor)
    {
        const QImage live = editor.ownGLSLView()->grabFramebuffer().convertToFormat(QImage::Format_RGBA8888);
        const QImage software = shownPreview(editor.previewImageView());
        // EXPECT and not ASSERT, because the ASSERT macros need a function that returns void.
        EXPECT_EQ(live.size(), software.size());
        int worst = 0;
        // Every fifth pixel both ways, starting at 2. A 128 x 128 preview gives columns 2 to 127
        // and rows 2 to 97, which is 26 x 20 samples.
        for (int y = 2; y < software.height() - kPreviewOverlayRows; y += 5)
            for (int x = 2; x < software.width(); x += 5) {
                const QRgb a = live.pixel(x, y);
                const QRgb b = software.pixel(x, y);
                // Alpha is not compared. The pixels (100, 50, 0) and (101, 47, 0) differ by 3,
                // from the green channel.
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))});
            }
        return worst;
    }

    test::GLSLOn glsl;
};

TEST_F(GLSLPreviewPixelsTest, ALiveSinusoidalGratingMatchesItsSoftwarePreview)
{
    GratingStimulus editor(designer, test::twoScreens);
    Dictionary event = fullContrast({{"CarrierType", "Sinusoidal"}, {"CarrierSF", "1.5"}, {"CarrierOrientation", "30"}});
    editor.loadEvent(event);
    ASSERT_TRUE(runGLSLPreview(editor));
    // Two levels out of 255 leave room for rounding between the two renderers, but not for a
    // shifted or turned pattern.
    EXPECT_LE(worstDifference(editor), 2);
}

TEST_F(GLSLPreviewPixelsTest, ALiveGratingInAGaussianEnvelopeMatchesItsSoftwarePreview)
{
    GratingStimulus editor(designer, test::twoScreens);
    Dictionary event = fullContrast({{"CarrierType", "Sinusoidal"}, {"CarrierSF", "1.5"}, {"CarrierOrientation", "30"},
                                     {"EnvelopType", "Gaussian"}, {"EnvelopRadius", "0"}, {"EnvelopSigma", "0.5"}});
    editor.loadEvent(event);
    ASSERT_TRUE(runGLSLPreview(editor));
    EXPECT_LE(worstDifference(editor), 2);
}

TEST_F(GLSLPreviewPixelsTest, ALiveCheckerboardMatchesItsSoftwarePreview)
{
    CheckerboardStimulus editor(designer, test::twoScreens);
    Dictionary event = fullContrast({{"RXAxisModulation", "Sinusoidal"}, {"ThetaYAxisModulation", "Sinusoidal"},
                                     {"NbRowRings", "3"}, {"NbColumnWedges", "5"}});
    editor.loadEvent(event);
    ASSERT_TRUE(runGLSLPreview(editor));
    EXPECT_LE(worstDifference(editor), 2);
}

TEST_F(GLSLPreviewPixelsTest, AProgramThatFailsToCompileLeavesThePreviousOneAndShowsTheMessage)
{
    CustomStimulus editor(designer, test::twoScreens);
    Dictionary event = fullContrast(
        {{"Expression", "z = sin(x * 0.3)"},
         {"ParamsList", Array{Dictionary{{"varName", "size"}, {"valueName", "2"}, {"unitName", "Spatial (deg)"}}}}});
    editor.loadEvent(event);
    ASSERT_TRUE(runGLSLPreview(editor));
    // Kept as a bare address, to be compared after the failed compile. The view still owns the
    // shader.
    const Shader* drawing = editor.ownGLSLView()->getShader();
    // The editor has been shown by now, so an invisible label means that it was hidden, not that
    // its window was.
    EXPECT_FALSE(editor.expressionErrorLabel()->isVisible());

    // int is a type keyword in GLSL and cannot name a variable, so this program cannot compile.
    editor.expressionTextView()->setPlainText("int = x * 0.3; z = sin(int)");
    editor.updateStimulusPreview(nullptr);
    // The same address shows that the view still draws with the program it had before the edit.
    EXPECT_EQ(editor.ownGLSLView()->getShader(), drawing);
    EXPECT_TRUE(editor.expressionErrorLabel()->isVisible());
    EXPECT_FALSE(editor.expressionErrorLabel()->text().isEmpty());
    // The label, GLSLError() and the log must all carry the same message.
    EXPECT_EQ(editor.expressionErrorLabel()->text(), GLSLError());
    EXPECT_TRUE(log.contains("GLSL Error: " + GLSLError()));
}

}  // namespace
}  // namespace tp
