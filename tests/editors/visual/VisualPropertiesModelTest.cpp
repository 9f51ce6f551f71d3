/*
 * Exercises the pane that edits an event's colour, strength and duration, and the position editor,
 * through the dictionaries they read and write. A pane test completes an event with
 * setDefaultProperties, shows it with setViewWithProperties, which also hands over the controller,
 * then changes a control and reads the result from workingProperties or getViewProperties.
 * Recording doubles count previews and keep the calls that edits cause. Two tests first call
 * convertToRGB for its side effect, the largest contrast that getMaximumContrast returns and the
 * pane then uses.
 */
#include "editors/visual/VisualPropertiesModel_p.h"

#include "support/editors/RecordingDesignerServices.h"
#include "editors/visual/StimulusController_p.h"
#include "model/colour/ColourSpaces.h"
#include "model/files/Log.h"
#include "model/numerics/PsychDisplay.h"
#include "model/services/AppServices.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tp {
namespace {

// Serves both editors: the pane asks it for previews, and the coordinate view notifies it of
// changes. A notification carries only the view, so the position is pulled from it at once, into a
// new dictionary, which keeps one snapshot per notification.
class RecordingController : public StimulusController, public CoordinateSpaceClient {
public:
    void updateStimulusPreview() override { ++previews; }
    void updateCoordinateSpace(CoordinateModel& view) override
    {
        Dictionary position;
        view.getViewProperties(position);
        positions.push_back(position);
    }
    int previews = 0;
    std::vector<Dictionary> positions;
};

// The order counts: the first name is the one shown when an event's own type is not in the list.
const QStringList kShapeTypes{"Contrast", "Luminance"};
const QStringList kCustomTypes{"Contrast", "Light Contrast", "Dark Contrast", "Luminance",
                               "Light Luminance", "Dark Luminance", "Custom"};

Dictionary colour(const char* name, const char* v1, const char* v2, const char* v3)
{
    return Dictionary{{"Name", name}, {"Val1", v1}, {"Val2", v2}, {"Val3", v3}};
}

// The default colour vector of the application's default colour space ("Achromatic").
const Dictionary kDefaultVector = colour("Achromatic", "1.0", "1.0", "1.0");

class VisualPropertiesModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous = thePsychDisplay.load();
        // Gives each test of this fixture the same display record, whatever record was current
        // before; TearDown puts that one back.
        thePsychDisplay = InitPsychDisplay(0, 1920, 1080, 0.27f, 570.0f, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    void TearDown() override { thePsychDisplay = previous; }

    CurrentPsychDisplay::Record previous;
    LogCapture log;
    test::RecordingDesignerServices designer;
    RecordingController controller;
    // Built from the designer services, so it must be declared after them.
    VisualPropertiesModel pane{designer};
};

TEST_F(VisualPropertiesModelTest, ShowingAndWritingBackEvents)
{
    struct Case {
        const char* what;
        Dictionary event;
        QStringList allowed;
        const char* shownType;
        Dictionary expected;  // keys the written-back event holds
        QStringList absent;   // keys it does not hold
    };
    // The first event names a type outside kShapeTypes, so it becomes "Contrast" with the default
    // colour and strength. The second names no type: its "ColorSpace" moves to
    // "ContrastColorSpace", its "30" is kept and the old key goes. The third is a valid custom
    // event, and its "40" is written back as "0".
    const Case cases[] = {
        {"a type the editor does not allow falls back to its first",
         Dictionary{{"ContrastLuminanceType", "Light Contrast"}, {"Duration", "1.0"}}, kShapeTypes, "Contrast",
         Dictionary{{"ContrastLuminanceType", "Contrast"}, {"ContrastColorSpace", kDefaultVector}, {"Contrast", "50."}},
         {}},
        {"an older event keeps its strength and loses its single colour",
         Dictionary{{"Contrast", "30"}, {"ColorSpace", colour("RGB", "1.0", "0.5", "0.0")}, {"Duration", "1.0"}},
         kShapeTypes, "Contrast",
         Dictionary{{"ContrastLuminanceType", "Contrast"},
                    {"ContrastColorSpace", colour("RGB", "1.0", "0.5", "0.0")},
                    {"Contrast", "30"}},
         {"ColorSpace"}},
        {"a custom event saves no strength",
         Dictionary{{"ContrastLuminanceType", "Custom"}, {"Contrast", "40"}, {"Duration", "1.0"}}, kCustomTypes,
         "Custom", Dictionary{{"ContrastLuminanceType", "Custom"}, {"ContrastColorSpace", kDefaultVector}, {"Contrast", "0"}},
         {}},
    };
    for (const auto& c : cases) {
        // A deep copy, because completing and showing an event may change it and the cases are
        // constant.
        Dictionary event = c.event.deepMutableCopy();
        pane.setDefaultProperties(event);
        pane.setViewWithProperties(event, c.allowed, &controller);
        EXPECT_EQ(pane.getContrastLuminanceType(), c.shownType) << c.what;
        // Writing back into a copy of the event shows both sides of the rule: outdated keys are
        // removed, and keys such as the duration survive.
        Dictionary written = event.deepMutableCopy();
        pane.getViewProperties(written);
        // Only the listed keys are compared, so an event may hold others; the loop over the absent
        // keys covers what must be gone.
        c.expected.forEach([&](const QString& k, const Value& v) {
            EXPECT_EQ(written.value(k), v) << c.what << ": " << k.toStdString() << " is " << describe(written.value(k)).toStdString();
        });
        for (const QString& k : c.absent)
            EXPECT_FALSE(written.contains(k)) << c.what << ": " << k.toStdString();
        EXPECT_EQ(written.stringValue("Duration"), "1.0") << c.what;
    }
    // Comes from the second case, the only event without a type, which is looked up as an empty
    // name.
    EXPECT_TRUE(log.contains("modulationType '' Not Found amongst:"));
}

TEST_F(VisualPropertiesModelTest, ChoosingATypeCompletesItsKeysAndItsControls)
{
    Dictionary event{{"ContrastLuminanceType", "Contrast"}, {"Duration", "0.5"}};
    pane.setDefaultProperties(event);
    pane.setViewWithProperties(event, kCustomTypes, &controller);

    // Choosing one half of a light and dark pair completes both halves: the chosen one starts at
    // 100 and the other at 0, each with the default colour.
    pane.chooseModulationType("Light Contrast");
    EXPECT_EQ(pane.strengthFieldText(), "100.");
    EXPECT_EQ(pane.strengthPlaceholder(), "Light Contrast (%)");
    pane.getViewProperties(event);
    EXPECT_EQ(event.value("LightContrastColorSpace"), kDefaultVector);
    EXPECT_EQ(event.value("DarkContrastColorSpace"), kDefaultVector);
    EXPECT_EQ(event.stringValue("LightContrast"), "100.");
    EXPECT_EQ(event.stringValue("DarkContrast"), "0.");

    // A custom event has no single strength or colour to edit, so those controls are disabled, the
    // placeholder returns to plain contrast and the strength is written as "0".
    pane.chooseModulationType("Custom");
    EXPECT_FALSE(pane.strengthEnabled());
    EXPECT_FALSE(pane.colorspaceView().areTrichromaticParametersEnabled());
    EXPECT_EQ(pane.strengthPlaceholder(), "Contrast (%)");
    pane.getViewProperties(event);
    EXPECT_EQ(event.stringValue("ContrastLuminanceType"), "Custom");
    EXPECT_EQ(event.stringValue("Contrast"), "0");

    // Leaving the custom type must enable the controls again, or the pane would stay locked.
    pane.chooseModulationType("Contrast");
    EXPECT_TRUE(pane.strengthEnabled());
    EXPECT_TRUE(pane.colorspaceView().areTrichromaticParametersEnabled());
}

TEST_F(VisualPropertiesModelTest, StrengthAndDurationEdits)
{
    Dictionary event{{"ContrastLuminanceType", "Contrast"}, {"Contrast", "50."}, {"Duration", "1"}};
    pane.setDefaultProperties(event);
    pane.setViewWithProperties(event, kShapeTypes, &controller);
    // Showing the event may already have asked for previews, so the edits are counted from here.
    const int previews = controller.previews;

    // Setting a control's text does not change the event; updateStimulusParameter does, and its
    // sender argument tells which control to read.
    pane.setStrengthFieldText("25");
    pane.updateStimulusParameter(VisualPropertiesModel::Sender::StrengthField);
    EXPECT_EQ(pane.workingProperties().stringValue("Contrast"), "25");
    EXPECT_EQ(pane.strengthStepperValue(), 25.0);
    // The stepper writes three decimals into both the field and the event, whereas a typed "25" is
    // stored as typed.
    pane.setStrengthStepperValue(26.0);
    pane.updateStimulusParameter(VisualPropertiesModel::Sender::StrengthStepper);
    EXPECT_EQ(pane.workingProperties().stringValue("Contrast"), "26.000");
    EXPECT_EQ(pane.strengthFieldText(), "26.000");
    // One preview for each of the two strength edits.
    EXPECT_EQ(controller.previews, previews + 2);

    // Dropped so that the comparison at the end sees only the calls made by the two duration
    // edits.
    designer.calls.clear();
    pane.setDurationFieldText("0.5");
    pane.updateStimulusParameter(VisualPropertiesModel::Sender::DurationField);
    // A numeric duration is reformatted in the field and sent to the designer as "0.500", while
    // the event keeps the typed "0.5".
    EXPECT_EQ(pane.durationFieldText(), "0.500");
    EXPECT_EQ(pane.workingProperties().stringValue("Duration"), "0.5");
    EXPECT_EQ(pane.durationStepperValue(), 0.5);
    // A text that is no number is stored and sent unchanged. The stepper cannot show it and keeps
    // its last value, 0.5.
    pane.setDurationFieldText("[d]");
    pane.updateStimulusParameter(VisualPropertiesModel::Sender::DurationField);
    EXPECT_EQ(pane.workingProperties().stringValue("Duration"), "[d]");
    EXPECT_EQ(pane.durationStepperValue(), 0.5);
    EXPECT_EQ(designer.calls, QStringList({"setEventDuration(0.500)", "setEventDuration([d])"}));
}

TEST_F(VisualPropertiesModelTest, AStrengthWrittenAsAnExpressionIsNeverOverwritten)
{
    Dictionary event{{"ContrastLuminanceType", "Contrast"}, {"Contrast", "[c]*2"}, {"Duration", "1"}};
    pane.setDefaultProperties(event);
    pane.setViewWithProperties(event, kShapeTypes, &controller);
    // A strength computed from the colour would normally replace the field's text. Here that would
    // destroy the expression, so the number must be ignored.
    pane.updateColorSpaceViewWithLengthInfo(42.0f);
    EXPECT_EQ(pane.strengthFieldText(), "[c]*2");
    pane.getViewProperties(event);
    EXPECT_EQ(event.stringValue("Contrast"), "[c]*2");
}

TEST_F(VisualPropertiesModelTest, ColourResolutionOfTheChromaticModes)
{
    struct Case {
        int mode;
        const char* type;
        const char* text;
    };
    // The texts agree with steps of 1/128 = 0.781 % and 1/255 = 0.392 % at 8 bits, and of 1/2048 =
    // 0.049 % and 1/4095 = 0.024 % at 12 bits. For equal bits, the contrast step is about twice
    // the luminance step.
    const Case cases[] = {
        {7, "Contrast", "0.049 % (12.0 bits)"},
        {7, "Luminance", "0.024 % (12.0 bits)"},
        {0, "Contrast", "0.781 % (8.0 bits)"},
        {0, "Luminance", "0.392 % (8.0 bits)"},
    };
    for (const auto& c : cases) {
        Dictionary event{{"ContrastLuminanceType", c.type}, {"Duration", "1"}};
        pane.setDefaultProperties(event);
        pane.setViewWithProperties(event, kShapeTypes, &controller);
        designer.chromaticMode = c.mode;
        // A grey at full contrast leaves a largest contrast of 1.
        double grey[3] = {1.0, 1.0, 1.0};
        float rgb[3];
        // Called for the largest contrast it leaves behind; rgb itself is not read. It comes after
        // the event is shown so that no conversion made while showing can replace that value.
        convertToRGB(grey, RGBColorSpace, rgb, 1.0, ContrastType);
        ASSERT_FLOAT_EQ(getMaximumContrast(), 1.0f);
        pane.updateColorSpaceResolution();
        EXPECT_EQ(pane.resolutionText(), c.text) << c.mode << " " << c.type;
        EXPECT_EQ(pane.resolutionLabel(), QString("%1 Resolution:").arg(c.type));
    }
}

TEST_F(VisualPropertiesModelTest, FixingAnOverflowLowersTheStrengthOnce)
{
    Dictionary event{{"ContrastLuminanceType", "Contrast"}, {"Contrast", "100"}, {"Duration", "1"}};
    pane.setDefaultProperties(event);
    pane.setViewWithProperties(event, kShapeTypes, &controller);
    // Set by hand, so that the check after the fix proves the fix cleared it.
    pane.setOverflowIndicator(true);
    // This direction, at length sqrt(3), has a largest gun contrast of 1.25: 0.8 fits.
    double direction[3] = {1.0, std::sqrt(0.46), std::sqrt(0.46)};
    float rgb[3];
    convertToRGB(direction, RGBColorSpace, rgb, 1.0, ContrastType);
    ASSERT_NEAR(getMaximumContrast(), 0.8f, 1e-6);
    const int previews = controller.previews;
    pane.fixOverflow();
    // The largest contrast of 0.8 is written as a percentage with three decimals, into the field
    // and the event alike.
    EXPECT_EQ(pane.strengthFieldText(), "80.000");
    EXPECT_EQ(pane.workingProperties().stringValue("Contrast"), "80.000");
    EXPECT_FALSE(pane.isOverflowShown());
    // Exactly one preview: lowering the strength must not set off a second round of updates.
    EXPECT_EQ(controller.previews, previews + 1);
}

class RGBDefaultServices : public AppServices {
public:
    QString getDefaultColorSpace() const override { return QStringLiteral("RGB"); }
};

TEST_F(VisualPropertiesModelTest, MissingColoursTakeTheApplicationsDefaultColourSpace)
{
    RGBDefaultServices services;
    setAppServices(&services);
    Dictionary event{{"ContrastLuminanceType", "Luminance"}, {"Duration", "1"}};
    pane.setDefaultProperties(event);
    // Reset before the checks because the services are a local object; the global pointer must not
    // outlive it, nor change the default colour space for later tests.
    setAppServices(nullptr);
    // Only the name of the space follows the application's default; the three components are 1.0
    // as they are for Achromatic.
    EXPECT_EQ(event.value("LuminanceColorSpace"), colour("RGB", "1.0", "1.0", "1.0"));
    EXPECT_EQ(event.stringValue("Luminance"), "50.");
}

TEST(CoordinateModelTest, SystemsLabelsRangesAndMouse)
{
    RecordingController editor;
    CoordinateModel view;
    view.setStimulusDataSource(&editor);
    // Holds an older pair of position keys beside the newer ones. The newer pair is shown, and the
    // older keys are removed from the dictionary that was passed in.
    Dictionary properties{{"XPosition", "3"}, {"YPosition", "4"}, {"PositionCoordinates", "Polar"},
                          {"PositionXR", "5"}, {"PositionYTheta", "45"}};
    view.setViewWithProperties(properties);
    EXPECT_FALSE(properties.contains("XPosition"));
    EXPECT_FALSE(properties.contains("YPosition"));
    EXPECT_EQ(view.entry(0).label, "r");
    EXPECT_EQ(view.entry(1).label, QString(QChar(0x03B8)));
    // Steppers depend on the coordinate system: a radius cannot be negative, while an angle runs a
    // full turn either way in steps of 5.
    EXPECT_EQ(view.entry(0).range, (CoordinateModel::StepperRange{0, 100, 1}));
    EXPECT_EQ(view.entry(1).range, (CoordinateModel::StepperRange{-360, 360, 5}));
    EXPECT_EQ(view.entry(1).stepperValue, 45.0);

    // Selecting only picks the system; the next call applies it. The mouse-driven system fills in
    // both texts itself, so the fields are locked.
    view.selectCoordinates("Mouse-Driven");
    view.selectCoordinateSpace();
    EXPECT_EQ(view.entry(0).text, "[XMOUSEDEG]");
    EXPECT_EQ(view.entry(1).text, "[YMOUSEDEG]");
    EXPECT_FALSE(view.fieldsEnabled());

    view.selectCoordinates("Cartesian");
    view.selectCoordinateSpace();
    EXPECT_TRUE(view.fieldsEnabled());
    // Going back to Cartesian unlocks the fields but does not restore the earlier "5"; the mouse
    // expression stays until it is edited.
    EXPECT_EQ(view.entry(0).text, "[XMOUSEDEG]");
    EXPECT_EQ(view.entry(0).label, "x");
    EXPECT_EQ(view.entry(1).range, (CoordinateModel::StepperRange{-100, 100, 1}));

    // A stepper replaces even an expression, and a whole value is written without decimals. Only
    // this component changes, as the last snapshot shows.
    view.setStepperValue(1, 7.0);
    EXPECT_EQ(view.entry(1).text, "7");
    // Fatal on failure, because calling back() on an empty vector is undefined.
    ASSERT_FALSE(editor.positions.empty());
    EXPECT_EQ(editor.positions.back(),
              (Dictionary{{"PositionCoordinates", "Cartesian"}, {"PositionXR", "[XMOUSEDEG]"}, {"PositionYTheta", "7"}}));
    EXPECT_EQ(editor.positions.size(), 4u);
}

}  // namespace
}  // namespace tp
