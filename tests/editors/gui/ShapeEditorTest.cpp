/*
 * Drives the shape editor as a user would and checks its controls, its drawn preview, its stored
 * properties and its log. The fixture supplies a renderer with made-up drawing limits through the
 * application services; load feeds an event into the editor, and choose or typeInto then changes
 * one control. Results are read back from the fields, from the pixels of the preview or through
 * getProperties. The editor lives as long as the fixture, so a test that loads several events
 * carries state from one to the next.
 */
#include "editors/stimuli/ShapeStimulus.h"
#include "support/Pictures.h"
#include "widgets/controls/MWGradientPopUpButton.h"

#include "support/editors/StimulusEditorFixture.h"

#include <QDial>
#include <QSet>
#include <QSlider>

namespace tp {
namespace {

// A renderer surveyed with distinct line and point limits.
struct SurveyedRenderer : AppServices {
    SmoothDrawingLimits limits;
    // Hands out the current value at each call, so a test can change the limits between two loads
    // and see the next load follow.
    SmoothDrawingLimits getSmoothDrawingLimits() const override { return limits; }
};

class ShapeEditorTest : public test::StimulusEditorTest {
protected:
    // The body runs after the members are built, so the editor already exists when the services
    // are installed; the limits take effect through later loads and choices. The three line values
    // differ from the three point values, so mixing up the two sets would show.
    ShapeEditorTest()
    {
        renderer.limits.lineWidthRange[0] = 0.5f;
        renderer.limits.lineWidthRange[1] = 10.0f;
        renderer.limits.lineWidthGranularity = 0.125f;
        renderer.limits.pointSizeRange[0] = 1.0f;
        renderer.limits.pointSizeRange[1] = 64.0f;
        renderer.limits.pointSizeGranularity = 0.25f;
        setAppServices(&renderer);
    }
    // Runs before the members are destroyed, so the services never point at a renderer that is
    // gone.
    ~ShapeEditorTest() override { setAppServices(nullptr); }

    void load(std::initializer_list<std::pair<QString, Value>> entries)
    {
        Dictionary event = fullContrast(entries);
        editor.loadEvent(event);
    }

    // Chooses a pop-up item as the user does.
    static void choose(MWGradientPopUpButton* popUp, const QString& title)
    {
        // Changing the index from code does not emit activated, which Qt keeps for the user's
        // choice, so the signal is raised by hand once the new index is set.
        popUp->setCurrentIndex(popUp->findText(title));
        popUp->activated(popUp->currentIndex());
    }

    // Pixels of the shown preview brighter than the mid-grey background.
    int drawnPixels() const
    {
        const QImage shown = shownPreview(editor.shapeView);
        int count = 0;
        // Each comparison adds 0 or 1. Only the red channel is read, and 160 leaves a margin above
        // mid-grey so that softened edges close to the background are not counted.
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                count += qRed(shown.pixel(x, y)) > 160;
        return count;
    }

    SurveyedRenderer renderer;
    ShapeStimulus editor{designer};
};

TEST_F(ShapeEditorTest, DefaultsAreTheTablesKeysAndTheSideOfTheDefaultRadius)
{
    Dictionary event;
    editor.setDefault(event);
    for (const ShapeStimulus::KeyDefault& row : ShapeStimulus::keyDefaults())
        EXPECT_EQ(event.stringValue(row.key), QString::fromLatin1(row.value)) << row.key;
    // A set drops duplicates, so its size equals the table's only if no key occurs twice.
    QSet<QString> keys;
    for (const ShapeStimulus::KeyDefault& row : ShapeStimulus::keyDefaults())
        keys.insert(QLatin1String(row.key));
    EXPECT_EQ(keys.size(), qsizetype(ShapeStimulus::keyDefaults().size())) << "each key of the table spelled once";
    EXPECT_FALSE(event.contains("TextureMode"));

    editor.setDefaultGUI(true);
    EXPECT_NEAR(editor.shapeSideSize->text().toDouble(), 1.7320508, 1e-5);
    EXPECT_EQ(editor.shapeSideSizeStepper->value(), 1.0);
    EXPECT_EQ(editor.radiusSizeMode(), 1);
    EXPECT_EQ(editor.modulationTypes(), (QStringList{"Contrast", "Luminance"}));
}

TEST_F(ShapeEditorTest, TheSizeModeConvertsPlainNumbersOnlyAndOnlyOnARealChange)
{
    editor.show();
    // For a regular polygon the side is 2 r sin(180°/n). Radius 1 with 3 sides gives 2 × 0.8660254
    // = 1.7320508, the number expected after the switch to side size.
    load({{"Radius", "1"}, {"NbSides", "3"}});
    test::keepPicture(editor, QStringLiteral("shape-triangle"));
    log.clear();
    choose(editor.shapeRadiusSizeMode, "Side Size");
    EXPECT_TRUE(log.contains("shapeSizeMode has changed!!!"));
    EXPECT_NEAR(editor.shapeSideSize->text().toDouble(), 1.7320508, 1e-5);
    EXPECT_NEAR(editor.shapeSideSizeStepper->value(), 1.732, 1e-3);
    EXPECT_TRUE(editor.shapeSideSize->isVisible());
    EXPECT_FALSE(editor.shapeRadius->isVisible());
    EXPECT_EQ(editor.radiusSizeMode(), 2);

    // The way back divides the side by the same factor, and the result must print as a plain "1"
    // without rounding residue.
    choose(editor.shapeRadiusSizeMode, "Radius");
    EXPECT_EQ(editor.shapeRadius->text(), "1");
    EXPECT_TRUE(editor.shapeRadius->isVisible());

    // The same mode again only redraws.
    log.clear();
    choose(editor.shapeRadiusSizeMode, "Radius");
    EXPECT_FALSE(log.contains("shapeSizeMode has changed!!!"));

    // A variable is never converted: the controls swap, the other field keeps its text.
    struct Case {
        const char* radius;
        const char* sides;
    };
    // Two reasons not to convert: a radius that is a variable, and a plain radius with only 2
    // sides, too few for a polygon. With radius 1 and 2 sides the formula would give 2, so a side
    // field still showing 7 proves that it was not applied.
    for (const Case& c : {Case{"[r]", "3"}, Case{"1", "2"}}) {
        SCOPED_TRACE(c.radius);
        load({{"Radius", c.radius}, {"SideSize", "7"}, {"NbSides", c.sides}});
        choose(editor.shapeRadiusSizeMode, "Side Size");
        EXPECT_EQ(editor.shapeSideSize->text(), "7");
        EXPECT_EQ(editor.shapeRadius->text(), c.radius);
        EXPECT_TRUE(editor.shapeSideSize->isVisible());
        EXPECT_FALSE(editor.shapeRadius->isVisible());
    }

    // Reflects the second case of the loop. Both sizes are stored whichever one is visible, along
    // with the mode that tells them apart.
    Dictionary written;
    editor.getProperties(written);
    EXPECT_EQ(written.stringValue("Radius"), "1");
    EXPECT_EQ(written.stringValue("SideSize"), "7");
    EXPECT_EQ(written.stringValue("RadiusSizeMode"), "Side Size");
}

TEST_F(ShapeEditorTest, TheDrawingModeSetsTheSizeControlsFromTheRenderersLimits)
{
    struct Case {
        const char* mode;
        bool sizeEnabled;
        bool stippleEnabled;
        double minimum;
        double maximum;
        double step;
    };
    // Solid and stippled lines share the line limits, and points have their own. The zeros for
    // "Fill" are placeholders that are not compared, because its size controls are disabled.
    const Case cases[] = {
        {"Fill", false, false, 0, 0, 0},
        {"Points", true, false, 1.0, 64.0, 0.25},
        {"Lines", true, false, 0.5, 10.0, 0.125},
        {"Stippled Lines", true, true, 0.5, 10.0, 0.125},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Starts each case from "Fill", so that the controls' state comes from the mode chosen
        // next and not from the previous case.
        load({{"ShapeMode", "Fill"}});
        choose(editor.shapeMode, c.mode);
        EXPECT_EQ(editor.shapeModeSize->isEnabled(), c.sizeEnabled);
        EXPECT_EQ(editor.shapeModeSizeStepper->isEnabled(), c.sizeEnabled);
        EXPECT_EQ(editor.shapeStippledPattern->isEnabled(), c.stippleEnabled);
        EXPECT_EQ(editor.shapeStippledScale->isEnabled(), c.stippleEnabled);
        if (c.sizeEnabled) {
            // Exact comparison works because limits such as 0.125 and 0.25 are sums of powers of
            // two, which float and double both hold without rounding.
            EXPECT_EQ(editor.shapeModeSizeStepper->minimum(), c.minimum);
            EXPECT_EQ(editor.shapeModeSizeStepper->maximum(), c.maximum);
            EXPECT_EQ(editor.shapeModeSizeStepper->singleStep(), c.step);
        }
    }

    // Before the renderer is surveyed there are no limits: the size stays disabled.
    renderer.limits = {};
    load({{"ShapeMode", "Lines"}});
    EXPECT_FALSE(editor.shapeModeSize->isEnabled());
    EXPECT_FALSE(editor.shapeModeSizeStepper->isEnabled());
}

TEST_F(ShapeEditorTest, UnknownValuesAreLoggedAndKeepTheSelection)
{
    // Selecting "Lines" first makes the final check meaningful: "Fill" can then only come from the
    // reset during the second load.
    load({{"ShapeMode", "Lines"}});
    log.clear();
    load({{"ShapeMode", "Dotted"}, {"RadiusSizeMode", "Diameter"}, {"ShapeType", "Star"}});
    EXPECT_TRUE(log.contains("Error: ShapeMode 'Dotted' in populateVisualProperties unknown"));
    EXPECT_TRUE(log.contains("Error: ShapeRadiusSizeMode 'Diameter' in populateVisualProperties unknown"));
    EXPECT_TRUE(log.contains("Error: ShapeType 'Star' in populateVisualProperties unknown"));
    // The pane was reset to "Fill" before the event was shown.
    EXPECT_EQ(editor.shapeMode->currentText(), "Fill");

    log.clear();
    // The editor passes itself as the sender, which is none of its own controls, and so reaches
    // the branch for unknown actions.
    editor.updateShapeParameter(&editor);
    EXPECT_TRUE(log.contains("Error: unknown action for updateShapeParameter"));
}

TEST_F(ShapeEditorTest, TheStippleFieldKeepsOneToSixteenCharacters)
{
    editor.show();
    load({{"ShapeMode", "Stippled Lines"}, {"StippledPattern", "1100"}});
    QLineEdit* field = editor.shapeStippledPattern;
    field->setFocus();
    field->selectAll();
    // With the whole text selected, Backspace would leave the field empty; the edit is refused and
    // "1100" stays.
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(field->text(), "1100");
    // Moving the cursor to the end also drops the selection; otherwise the typed digits would
    // replace "1100". Four characters plus twelve reach the limit of 16, and the next one is
    // refused.
    field->setCursorPosition(4);
    QTest::keyClicks(field, "010101010101");
    EXPECT_EQ(field->text(), "1100010101010101");
    QTest::keyClicks(field, "1");
    EXPECT_EQ(field->text().size(), 16);
}

TEST_F(ShapeEditorTest, AStippledOutlineShowsDashesAndStoresItsPattern)
{
    editor.show();
    load({{"NbSides", "4"}, {"ShapeMode", "Lines"}, {"ShapeModeSize", "3"}, {"Radius", "1.2"}});
    const int solid = drawnPixels();
    // Guards the ratios below: with hardly any pixels drawn, a quarter and three quarters of the
    // count would prove nothing.
    ASSERT_GT(solid, 200);

    choose(editor.shapeMode, "Stippled Lines");
    // Eight of the 16 digits are 1, so about half the outline should remain. The bounds are wide
    // to allow for corners and softened ends: a solid count of 400 accepts 101 to 299.
    typeInto(editor.shapeStippledPattern, "1111000011110000");
    typeInto(editor.shapeStippledScale, "2");
    const int dashed = drawnPixels();
    EXPECT_GT(dashed, solid / 4);
    EXPECT_LT(dashed, solid * 3 / 4);

    Dictionary written;
    editor.getProperties(written);
    EXPECT_EQ(written.stringValue("StippledPattern"), "1111000011110000");
    EXPECT_EQ(written.stringValue("ShapeMode"), "Stippled Lines");
    EXPECT_EQ(written.stringValue("StippledScale"), "2");
}

TEST_F(ShapeEditorTest, ASavedPictureIsTheDrawnShapeAtTheSavedSize)
{
    load({{"NbSides", "5"}});
    const QString path = folder.filePath("shape.tiff");
    editor.createShapePreview(256, path);
    const QImage saved(path);
    // Also catches a picture that was not written or cannot be read, since such an image has size
    // 0 by 0.
    ASSERT_EQ(saved.size(), QSize(256, 256));
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGBA8888), shownPreview(editor.shapeView));
}

// The pane at its default size and at a small one, drawn for a look by eye; every field keeps a
// usable width.
TEST_F(ShapeEditorTest, RendersAtDefaultAndSmallSizes)
{
    load({{"NbSides", "6"}, {"ShapeMode", "Stippled Lines"}, {"ShapeModeSize", "3"}, {"StippledPattern", "1111000011110000"}});
    editor.show();
    for (const QSize size : {editor.sizeHint(), editor.minimumSizeHint()}) {
        test::keepPictureAt(editor, QStringLiteral("ShapeStimulus"), size);
        EXPECT_GE(editor.shapeRadius->width(), 40);
        EXPECT_GE(editor.shapeStippledPattern->width(), 80);
    }
}

}  // namespace
}  // namespace tp
