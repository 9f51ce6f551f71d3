/*
 * Exercises the shader editor base through a subclass that writes each preview request into a list
 * of strings, then checks the clipboard keys on the real grating, checkerboard and expression
 * editors. The fixture installs application services and gives the designer a window view before a
 * test builds its editor, because the editor's constructor already depends on those services.
 * Tests then switch the GLSL preview on and compare three records: the editor's own calls, the
 * designer's calls and the view currently drawn on. The order of the recorded strings matters, so
 * tests clear a list before the step they measure.
 */
#include "editors/stimuli/CheckerboardStimulus.h"
#include "editors/stimuli/CustomStimulus.h"
#include "editors/glsl/GLSLView.h"
#include "editors/stimuli/GratingStimulus.h"
#include "editors/stimuli/ShaderStimulus.h"

#include "support/ClipboardLock.h"
#include "support/editors/StimulusEditorFixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>

#include <functional>
#include <memory>

namespace tp {
namespace {

// A shader editor that records what the base asks of it.
class RecordingShaderEditor : public ShaderStimulus {
public:
    // The four titles become the segments that the zoom test selects by index, from 0 for the
    // image to 3 for the phase.
    RecordingShaderEditor(DesignerServices& designer, ScreenCount screens)
        : ShaderStimulus(designer, {"Image", "Fourier", "Magnitude", "Phase"}, std::move(screens))
    {
        // The function library is filled during construction, so the services in force at this
        // moment decide whether it has content; changing them afterwards is too late for these
        // tests.
        initGLSLPreviewWithFunctions("gratingstimulus");
    }

    void setDefaultGUI(bool) override {}
    void setDefault(Dictionary&) override {}
    void setProperties(Dictionary&) override {}
    void getProperties(Dictionary&) override {}
    void updateStimulusParameter(QObject*) override {}
    QStringList modulationTypes() const override { return {"Contrast"}; }
    void createStimulusPreview(int size, const QString& fileName) override
    {
        // The file name is added only when there is one: size 128 alone gives "software 128",
        // while size 256 with "a.tiff" gives "software 256 a.tiff".
        calls << QStringLiteral("software %1%2").arg(size).arg(fileName.isEmpty() ? "" : " " + fileName);
    }
    void updateGLSLPreview(float size, float scaling, bool fullScreen) override
    {
        // Whole floats print without decimals, so size 128.0 and scaling 1.0 read "glsl 128 1 NO"
        // in the expected lists.
        calls << QStringLiteral("glsl %1 %2 %3").arg(size).arg(scaling).arg(fullScreen ? "YES" : "NO");
    }
    void enableContinuousPreview(bool continuous) override { calls << (continuous ? "continuous" : "end of drag"); }

    QStringList calls;
};

class ShaderStimulusTest : public test::StimulusEditorTest {
protected:
    void SetUp() override
    {
        // The services hold a plain pointer to a member of the fixture, which is why TearDown
        // clears it before the members are destroyed.
        setAppServices(&glsl);
        designer.glslView = &windowView;
    }
    void TearDown() override { setAppServices(nullptr); }

    // Setting the check state from code emits toggled but not clicked, so the handler for a user's
    // choice is called directly afterwards. The button must be checked first because it is also
    // the handler's argument.
    void switchOn(RecordingShaderEditor& editor)
    {
        editor.previewModeButton()->setChecked(true);
        editor.selectPreviewMode(editor.previewModeButton());
    }

    test::GLSLOn glsl;
    GLSLView windowView;
};

TEST_F(ShaderStimulusTest, WithOneScreenTheTargetIsTheDesignersWindowAndTheOwnViewIsNeverUsed)
{
    // Full screen is the target before the preview is switched on, even with one screen; switching
    // on is what moves it to the designer's window.
    RecordingShaderEditor editor(designer, test::oneScreen);
    EXPECT_TRUE(editor.isFullScreenTarget());
    EXPECT_FALSE(editor.functionLibrary().isEmpty());
    switchOn(editor);
    EXPECT_EQ(editor.currentGLSLView(), &windowView);
    EXPECT_FALSE(editor.isFullScreenTarget());
    EXPECT_TRUE(designer.calls.contains("showGLSLPreviewWindow(YES, none)"));

    // A request for full screen changes nothing with a single screen. The null own view shows that
    // none was even created along the way.
    QAction enter(QStringLiteral("Enter Fullscreen"));
    editor.switchToFullScreenGLSLPreview(&enter);
    EXPECT_EQ(editor.currentGLSLView(), &windowView);
    EXPECT_FALSE(editor.isFullScreenTarget());
    EXPECT_EQ(editor.ownGLSLView(), nullptr);
}

TEST_F(ShaderStimulusTest, WithTwoScreensTheOwnViewIsTheTargetUntilTheWindowIsChosen)
{
    RecordingShaderEditor editor(designer, test::twoScreens);
    switchOn(editor);
    ASSERT_NE(editor.ownGLSLView(), nullptr);
    EXPECT_EQ(editor.currentGLSLView(), editor.ownGLSLView());
    EXPECT_TRUE(editor.ownGLSLView()->contextMenu()->actions().first()->text().contains("Fullscreen"));
    // The designer's window is told to stay hidden here (NO), where the one-screen case asks for
    // it to be shown (YES).
    EXPECT_TRUE(designer.calls.contains("showGLSLPreviewWindow(NO, none)"));
    editor.switchToWindowGLSLPreview(nullptr);
    EXPECT_EQ(editor.currentGLSLView(), &windowView);
}

TEST_F(ShaderStimulusTest, WithTheGLSLPreviewOnEveryRedrawMakesBothPreviews)
{
    // With the GLSL preview off, a redraw leaves exactly one software picture of 128 pixels and no
    // GLSL request.
    RecordingShaderEditor editor(designer, test::oneScreen);
    editor.updateStimulusPreview(nullptr);
    EXPECT_EQ(editor.calls, QStringList{"software 128"});

    editor.calls.clear();
    switchOn(editor);
    // The whole sequence is pinned: the continuous setting first, then two redraws, each asking
    // for GLSL before software. An added, dropped or swapped redraw fails the comparison.
    EXPECT_EQ(editor.calls, (QStringList{"continuous", "glsl 128 1 NO", "software 128", "glsl 128 1 NO", "software 128"}));
    EXPECT_FALSE(editor.previewImageView()->isEnabled());
    EXPECT_EQ(editor.previewContextMenu(), nullptr);

    editor.calls.clear();
    // The top slider position corresponds to a scaling of 10, against 1 before, and one move costs
    // a single pair of redraws.
    editor.previewScale()->setValue(ShaderStimulus::kScaleSteps);
    EXPECT_EQ(editor.calls, (QStringList{"glsl 128 10 NO", "software 128"}));
}

TEST_F(ShaderStimulusTest, TheSpectrumModesDisableTheZoomSlider)
{
    RecordingShaderEditor editor(designer, test::oneScreen);
    struct Case {
        int segment;
        bool zoomEnabled;
    };
    // The path 1, 0, 2, 3, 0 changes the segment at each step after the first. It covers leaving
    // the image mode, moving between two spectrum modes without enabling the slider, and coming
    // back from different modes.
    for (const Case c : {Case{1, false}, Case{0, true}, Case{2, false}, Case{3, false}, Case{0, true}}) {
        editor.previewModeControl()->setCurrentIndex(c.segment);
        EXPECT_EQ(editor.previewScale()->isEnabled(), c.zoomEnabled) << c.segment;
    }
}

TEST_F(ShaderStimulusTest, CleanUpLeavesTheGLSLPreviewAndHidesTheWindow)
{
    RecordingShaderEditor editor(designer, test::oneScreen);
    switchOn(editor);
    // Cleared after switching on, so that the last recorded call can only come from cleanUp.
    designer.calls.clear();
    editor.cleanUp();
    EXPECT_FALSE(editor.previewModeButton()->isChecked());
    EXPECT_EQ(editor.currentGLSLView(), nullptr);
    EXPECT_EQ(designer.calls.last(), "showGLSLPreviewWindow(NO, none)");
    EXPECT_FALSE(designer.glslWindowShown);
    EXPECT_TRUE(editor.previewImageView()->isEnabled());
    ASSERT_NE(editor.previewContextMenu(), nullptr);
    EXPECT_EQ(editor.previewContextMenu()->title(), "My Context Menu");
    EXPECT_TRUE(log.contains("Dummy function textStorageDidProcessEditing called"));
}

TEST_F(ShaderStimulusTest, ThePreviewMenuOffersCopySavesAndTheOpenGLPreview)
{
    RecordingShaderEditor editor(designer, test::oneScreen);
    editor.setPreviewMenu(true);
    ASSERT_NE(editor.previewContextMenu(), nullptr);
    QStringList titles;
    for (const QAction* action : editor.previewContextMenu()->actions())
        titles << action->text();
    EXPECT_EQ(titles, (QStringList{"Copy", "Save Image As...", "Save Movie As...", "OpenGL Preview"}));
    // The list compared just above fixes the order, which makes the last action the OpenGL entry.
    // Triggering it goes through the designer, whose record shows the preview size of 128 as the
    // first argument.
    editor.previewContextMenu()->actions().last()->trigger();
    EXPECT_EQ(designer.calls.last(), "runEventPreview(128, 11, 0, none, none, none)");
}

TEST_F(ShaderStimulusTest, TheTargetTurnsTo3DWithAModelAndBackTo2D)
{
    RecordingShaderEditor editor(designer, test::oneScreen);
    switchOn(editor);
    QAction* twoD = nullptr;
    // The action is found once, before any switch, and the same pointer is checked on both sides:
    // it stays in the view's menu and only its visibility follows the rendering mode.
    for (QAction* action : windowView.contextMenu()->actions())
        if (action->text() == "Switch to 2D")
            twoD = action;
    ASSERT_NE(twoD, nullptr);
    QAction teapot(QStringLiteral("Teapot"));
    editor.switchTo3DPreview(&teapot);
    EXPECT_EQ(windowView.renderingMode(), 1);
    EXPECT_TRUE(twoD->isVisible());
    editor.switchTo2DPreview(twoD);
    EXPECT_EQ(windowView.renderingMode(), 0);
    EXPECT_FALSE(twoD->isVisible());
}

TEST_F(ShaderStimulusTest, WithoutTheUserDefaultNoLibraryIsReadAndTheButtonStaysHidden)
{
    test::ClipboardLock clipboard;
    // Removes the services installed by SetUp before the editor is built, since the constructor is
    // where the library would be read.
    setAppServices(nullptr);
    RecordingShaderEditor editor(designer, test::oneScreen);
    EXPECT_FALSE(editor.isFullScreenTarget());
    EXPECT_TRUE(editor.functionLibrary().isEmpty());
    // The editor itself is never shown, so isVisible would be false whatever the button's state.
    // isVisibleTo asks whether the button would appear if the editor did.
    EXPECT_FALSE(editor.previewModeButton()->isVisibleTo(&editor));
}

// The keys act on the preview only while it has the focus; the editor's window must be active for
// the shortcuts to be looked up at all.
class PreviewCutCopyPasteTest : public test::StimulusEditorTest {
protected:
    // Returns void because the ASSERT macros need it; a failure leaves only this helper. The
    // window must become active before the widget can take the keyboard focus, so each of the two
    // waits has its own limit of 2 seconds.
    static void focus(QWidget* target)
    {
        QWidget* window = target->window();
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window, 2000));
        target->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return target->hasFocus(); }, 2000));
    }

    static QImage clipboardTIFF()
    {
        const QMimeData* data = QApplication::clipboard()->mimeData();
        // The clipboard must offer TIFF and nothing else. Plain text, or an image offered in
        // several formats, gives a null image, which the tests read as "not copied by the
        // preview".
        if (!data || data->formats() != QStringList{"image/tiff"})
            return {};
        // Converted to one pixel format because comparing two QImages also compares their formats.
        return QImage::fromData(data->data("image/tiff"), "TIFF").convertToFormat(QImage::Format_RGBA8888);
    }
};

TEST_F(PreviewCutCopyPasteTest, TheFocusedPreviewCopiesCutsAndPastesItsImageInEveryShaderEditor)
{
    test::ClipboardLock clipboard;
    using Make = std::function<std::unique_ptr<ShaderStimulus>(DesignerServices&)>;
    // Each factory returns the base type, so one loop puts the three editors through the same
    // steps, with a new editor in each round.
    const std::pair<const char*, Make> editors[] = {
        {"grating", [](DesignerServices& d) { return std::make_unique<GratingStimulus>(d, test::oneScreen); }},
        {"checkerboard",
         [](DesignerServices& d) { return std::make_unique<CheckerboardStimulus>(d, test::oneScreen); }},
        {"expression", [](DesignerServices& d) { return std::make_unique<CustomStimulus>(d, test::oneScreen); }},
    };
    for (const auto& [name, make] : editors) {
        SCOPED_TRACE(name);
        const std::unique_ptr<ShaderStimulus> editor = make(designer);
        Dictionary event = fullContrast({});
        editor->loadEvent(event);
        QLabel* preview = editor->previewImageView();
        const QImage shown = shownPreview(preview);
        ASSERT_FALSE(shown.isNull());

        // Elsewhere the keys are the field's own: the preview is neither copied nor cleared.
        editor->show();
        // Takes the first field that can really receive keys. The editor has to be shown
        // beforehand, as no child counts as visible until then.
        QLineEdit* field = nullptr;
        for (QLineEdit* candidate : editor->findChildren<QLineEdit*>())
            if (!field && candidate->isVisible() && candidate->isEnabled())
                field = candidate;
        ASSERT_NE(field, nullptr);
        focus(field);
        QApplication::clipboard()->setText("kept");
        QTest::keySequence(field, QKeySequence(QKeySequence::Cut));
        EXPECT_EQ(shownPreview(preview), shown);
        EXPECT_TRUE(clipboardTIFF().isNull());

        focus(preview);
        QTest::keySequence(preview, QKeySequence(QKeySequence::Copy));
        EXPECT_EQ(clipboardTIFF(), shown);
        EXPECT_EQ(shownPreview(preview), shown);

        // Overwrites the TIFF left by Copy; otherwise the check after Cut would pass even if Cut
        // put nothing on the clipboard.
        QApplication::clipboard()->setText("replaced");
        QTest::keySequence(preview, QKeySequence(QKeySequence::Cut));
        EXPECT_EQ(clipboardTIFF(), shown);
        EXPECT_TRUE(preview->pixmap().isNull());

        // Pastes what Cut has just stored, so the picture makes a full round trip through TIFF and
        // must come back pixel for pixel.
        QTest::keySequence(preview, QKeySequence(QKeySequence::Paste));
        EXPECT_EQ(shownPreview(preview), shown);

        // A picture from elsewhere, offered in Qt's image types rather than TIFF.
        QImage other(40, 30, QImage::Format_RGBA8888);
        // At 40 by 30 the picture differs from the earlier one in size as well as colour, and the
        // preview must show it unscaled.
        other.fill(QColor(200, 30, 10));
        QApplication::clipboard()->setImage(other);
        QTest::keySequence(preview, QKeySequence(QKeySequence::Paste));
        EXPECT_EQ(shownPreview(preview), other);

        // Nothing shown: Copy and Cut leave the clipboard as it was.
        preview->clear();
        QApplication::clipboard()->setText("untouched");
        QTest::keySequence(preview, QKeySequence(QKeySequence::Copy));
        QTest::keySequence(preview, QKeySequence(QKeySequence::Cut));
        EXPECT_EQ(QApplication::clipboard()->text(), "untouched");
        editor->hide();
    }
}

}  // namespace
}  // namespace tp
