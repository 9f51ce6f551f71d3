// The entries a report derives for each event: machine and calibration facts, the staircase's
// convergence point, Bayesian ranges, decision prose, element amounts, the report-wide flags and
// figures, and the names of colours.
#include "data/reports/ColourNames_p.h"
#include "data/reports/ReportController.h"
#include "data/reports/ReportDerivedValues_p.h"
#include "data/reports/TemplateFilling_p.h"
#include "model/files/Log.h"
#include "support/data/ReportFixtures.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

using namespace tp;

namespace {

// Fixture for the TEST_F cases below: it wires a controller to a fake designer and a fake
// environment, starts a report, and lets a test pass stored properties through derived(). The
// controller lives for the whole test and carries report state from one derived() call to the
// next, such as figure numbers and flags, so the order of calls within a test matters.
class DerivedValues : public ::testing::Test {
protected:
    DerivedValues()
    {
        calibrations.calibrations[QStringLiteral("Lab")] = test::labCalibration();
        // The designer holds the address of the fixture's own calibrations, so a test can register
        // another calibration after construction and the lookup still finds it.
        designer.calibrations = &calibrations;
        auto fake = std::make_unique<test::FakeReportEnvironment>();
        // The raw pointer is taken before the move empties fake. The controller then owns the
        // environment, and this pointer stays valid for as long as the controller does; tests use
        // it to supply a picture and to read the counters.
        environment = fake.get();
        controller = std::make_unique<ReportController>(designer, std::move(fake));
        // A default report without equations. Tests that check figure numbers or quoted equations
        // call startReport again with other arguments, which also discards what this report has
        // gathered.
        controller->startReport(false, NoEquations);
    }

    // The working copy of one event after the derived entries were added.
    Dictionary derived(const Dictionary& stored, const QString& category = QStringLiteral("Method"))
    {
        // The copy has to be deep: the controller adds entries in place, some of them inside
        // nested dictionaries such as RDK, and a shallow copy would let those reach the caller's
        // stored properties.
        Dictionary properties = stored.deepMutableCopy();
        // Set before the derivation because the category is the event's kind, such as "Visual
        // Stimulus" or "Footer", and it is part of what the controller is given to work on.
        properties.setValue("Category", category);
        controller->addSystemInformation(properties);
        return properties;
    }

    LogCapture log;
    test::ReportCalibrations calibrations;
    test::FakeReportDesigner designer;
    test::FakeReportEnvironment* environment = nullptr;
    // Declared last so that it is destroyed first, while the designer and calibrations it was set
    // up with still exist.
    std::unique_ptr<ReportController> controller;
};

// Both rates are 10, so with absolute steps a run of NbGood correct answers must be as likely as
// not: 2 and 1 give p * p = 0.5, or 70.71 %, and 1 and 2 give the mirror image, 29.29 %. Relative
// steps multiply the level by 0.9 or 1.1, which are unequal on a log scale: p * p = ln 1.1 / (ln
// 1.1 - ln 0.9) = 0.475, so p is 68.92 %.
Dictionary staircase(const char* good, const char* wrong, const char* stepSize = "Absolute")
{
    return Dictionary{{"NbGood", good}, {"NbWrong", wrong}, {"DecRateAfterFirstReversal", "10"},
                      {"IncRate", "10"}, {"StepSize", stepSize}};
}

// The background is red;green;blue;alpha as text. The other properties come from the shared
// experiment fixture, which names the "Lab" calibration, so tests of a missing or different
// calibration change CalibrationName on the result.
Dictionary display(const char* background, const char* mode = "Achromatic")
{
    Dictionary properties = test::experimentProperties();
    properties.setValue("DisplayBackgroundColor", background);
    properties.setValue("DisplayChromaticMode", mode);
    return properties;
}

// Conditions pair with inputs by position: the first entry belongs to 'Left' and the second to
// 'Right'. The variable [SELECTION] is worded as "the item shown" in the prose instead of by its
// name.
Dictionary decisions()
{
    const auto entry = [](const char* value) {
        return Dictionary{{"Combination", "&"},
                          {"Variables", Array{Dictionary{{"varName", "[SELECTION]"}, {"valueName", value}}}}};
    };
    return Dictionary{{"ProcedureName", "Disc"}, {"IntervalInput", Array{"Left", "Right"}},
                      {"DecisionVarList", Array{entry("1"), entry("2")}}};
}

// The second interval's entry is an empty dictionary, so the sentence must stop after 'Left'
// instead of naming 'Right' with nothing after it. The value "YES" reads as 1 here, while in a
// yes/no rule a bare variable with the same value reads as "above 0".
Dictionary discWithEmptyInterval()
{
    return Dictionary{{"ProcedureName", "Disc"}, {"IntervalInput", Array{"Left", "Right"}},
                      {"DecisionVarList", Array{Dictionary{{"Combination", "&"},
                                                           {"Variables", Array{Dictionary{{"varName", "[side]"},
                                                                                          {"valueName", "YES"}}}}},
                                                Dictionary()}}};
}

// Covers both ways of having no conditions: an entry without a Variables key, and one whose
// Variables array is empty. With nothing left to say, the DECISION entry itself must be absent.
Dictionary discWithoutConditions()
{
    return Dictionary{{"ProcedureName", "Disc"}, {"IntervalInput", Array{"Left", "Right"}},
                      {"DecisionVarList", Array{Dictionary(), Dictionary{{"Combination", "&"}, {"Variables", Array()}}}}};
}

// A yes/no rule as its sheet stores it: one row per decision expression, and how they combine.
Dictionary yesNo(std::initializer_list<const char*> expressions, const char* combine)
{
    // An empty expression list leaves rows empty, which stands for a yes/no procedure without a
    // rule and yields no DECISION entry.
    Array rows;
    for (const char* expression : expressions)
        rows.append(Dictionary{{"varName", expression}, {"valueName", "YES"}});
    return Dictionary{{"ProcedureName", "Yes/No"}, {"ResponseInput", Array{"y", "n", "u"}},
                      {"DecisionVarCombine", combine}, {"DecisionVarList", rows}};
}

}  // namespace

TEST_F(DerivedValues, EachEventGetsTheEntriesItsPropertiesCallFor)
{
    // One row checks a single entry of one event. Rows share the fixture's controller and run in
    // table order within the same report, so a row should test an entry that depends on its own
    // event and not on those before it.
    struct Case {
        const char* what;
        Dictionary stored;
        const char* entry;
        std::optional<QString> expected;  // none: the entry is left out
    };
    // Shares the grey background of the luminance row but points to a calibration that has names
    // and no gamma data: the display name must still appear while the mean luminance is left out.
    Dictionary unnamedDisplay = display("0.5;0.5;0.5;1");
    calibrations.calibrations[QStringLiteral("Plain")] = Dictionary{{"Name", "Plain"}, {"DisplayName", "Plain screen"}};
    unnamedDisplay.setValue("CalibrationName", "Plain");
    // Removes the key altogether, so no calibration can be looked up and no display name is
    // derived.
    Dictionary noCalibration = display("0.5;0.5;0.5;1");
    noCalibration.remove("CalibrationName");
    // Two counts of the same window differ on purpose. NBREVERSALSTHRESHOLD is the difference of
    // the ends, 8 - 2 = 6, while THRESHOLDLEVELS includes both: troughs 1 to 4 are 4 levels, plus
    // the 3 peaks between them makes 7. Peaks alone over 2 to 5 follow troughs 2, 3 and 4. Names
    // typed by the user are escaped before being wrapped in em tags, so "<i>" shows as text.
    const Case cases[] = {
        {"two correct for one wrong with equal steps", staircase("2", "1"), "THRESHOLDCRITERION", "70.71"},
        {"one correct for two wrong", staircase("1", "2"), "THRESHOLDCRITERION", "29.29"},
        {"one for one", staircase("1", "1"), "THRESHOLDCRITERION", "50.00"},
        {"relative steps", staircase("2", "1", "Relative"), "THRESHOLDCRITERION", "68.92"},
        {"no staircase", Dictionary{{"NbGood", "2"}}, "THRESHOLDCRITERION", std::nullopt},
        {"reversals counted", Dictionary{{"FirstReversal", "2"}, {"LastReversal", "8"}}, "NBREVERSALSTHRESHOLD", "6"},
        // The staircase counts its troughs from 1, ends at the last of its window and takes a peak
        // only between two troughs of it: the levels averaged are counted as it counts them.
        {"six troughs", Dictionary{{"FirstReversal", "1"}, {"LastReversal", "6"}, {"TroughsPeaks", "Troughs"}},
         "THRESHOLDLEVELS", "the 6 levels at its troughs 1 to 6"},
        {"troughs and the peaks between", Dictionary{{"FirstReversal", "1"}, {"LastReversal", "4"}, {"TroughsPeaks", "Troughs & Peaks"}},
         "THRESHOLDLEVELS", "the 7 levels at its troughs 1 to 4 and at the 3 peaks between them"},
        {"peaks after troughs", Dictionary{{"FirstReversal", "2"}, {"LastReversal", "5"}, {"TroughsPeaks", "Peaks"}},
         "THRESHOLDLEVELS", "the 3 levels at its peaks after troughs 2 to 4"},
        {"one trough", Dictionary{{"FirstReversal", "3"}, {"LastReversal", "3"}, {"TroughsPeaks", "Troughs & Peaks"}},
         "THRESHOLDLEVELS", "the level at its trough 3"},
        {"a window that ends before it starts", Dictionary{{"FirstReversal", "5"}, {"LastReversal", "3"}},
         "THRESHOLDLEVELS", std::nullopt},
        {"an achromatic grey background", display("0.5;0.5;0.5;1"), "MEAN_LUMINANCE", "50.5"},
        {"a background that is not grey", display("0.5;0.6;0.5;1"), "MEAN_LUMINANCE", std::nullopt},
        {"a mode without gamma fits", display("0.5;0.5;0.5;1", "RGB"), "MEAN_LUMINANCE", std::nullopt},
        {"the display name without its serial number", display("0.5;0.5;0.5;1"), "DISPLAYNAME", "Lab screen"},
        {"what the calibration measured", display("0.5;0.5;0.5;1"), "CALIBRATION",
         "The display was calibrated with the calibration 'Lab': its luminance response was measured with a "
         "Luminance meter and its primaries were measured with a ColorCAL II (colorimetric data). Its size was not "
         "measured."},
        {"the colour measurement", display("0.5;0.5;0.5;1"), "COLORCALIBRATION", "Colorimetric"},
        {"the colour device", display("0.5;0.5;0.5;1"), "SPECTROMETER_DEVICE", "ColorCAL II"},
        {"the luminance meter", display("0.5;0.5;0.5;1"), "PHOTOMETER_DEVICE", "Luminance meter"},
        {"a calibration without gamma", unnamedDisplay, "DISPLAYNAME", "Plain screen"},
        {"a calibration without gamma has no luminance", unnamedDisplay, "MEAN_LUMINANCE", std::nullopt},
        {"no calibration named", noCalibration, "DISPLAYNAME", std::nullopt},
        {"the size of a pixel", display("0.5;0.5;0.5;1"), "PIXEL_ARCSEC", "135"},
        {"the machine", Dictionary{{"X", "1"}}, "MACTYPE", "Lab PC 3.20 GHz Test CPU"},
        {"the version", Dictionary{{"X", "1"}}, "VERSION", "Tessaphorine Version 1.2.0 (build 7)"},
        {"the video memory of the display", display("0.5;0.5;0.5;1"), "VIDEORAM", "2048"},
        {"the renderer of the display", display("0.5;0.5;0.5;1"), "GRAPHICSBOARD", "llvmpipe"},
        {"a display without a capability record", Dictionary{{"DisplayIndex", "3"}}, "GRAPHICSBOARD", std::nullopt},
        {"the level variable emphasised", Dictionary{{"NameLevel", "<i>"}}, "NameLevel", "<em>&lt;i&gt;</em>"},
        {"the level variable typed in brackets", Dictionary{{"NameLevel", " [Tilt] "}}, "NameLevel", "<em>Tilt</em>"},
        {"no level variable named", Dictionary{{"NameLevel", ""}}, "NameLevel", std::nullopt},
        {"a count stored as a decimal", staircase("2.0", "1.000"), "NbWrong", "1"},
        {"a count written as typed otherwise", staircase("[n]", "1"), "NbGood", "[n]"},
        {"decisions over variables", decisions(), "DECISION",
         "Input 'Left' was the correct answer when the item shown was 1; input 'Right' when the item shown was 2"},
        {"the variables they read", decisions(), "STIMULUSPARAMETERS", "the item shown"},
        {"an interval without conditions is left out", discWithEmptyInterval(), "DECISION",
         "Input 'Left' was the correct answer when the variable <em>side</em> was 1"},
        {"no conditions at all", discWithoutConditions(), "DECISION", std::nullopt},
        {"no variables to name", discWithoutConditions(), "STIMULUSPARAMETERS", std::nullopt},
        {"a yes over a variable", yesNo({"[side]"}, "&"), "DECISION", "the variable <em>side</em> was above 0"},
        {"a yes over comparisons", yesNo({"[SELECTION] == 1", " [c]>2 "}, "|"), "DECISION",
         "the condition the item shown == 1 held or the condition <em>c</em>&gt;2 held"},
        {"the variables of a yes", yesNo({"[SELECTION] == 1", "[c] > [d:2]"}, "&"), "STIMULUSPARAMETERS",
         "the item shown, the variable <em>c</em> and the variable <em>d</em>"},
        {"a yes/no without a rule", yesNo({}, "&"), "DECISION", std::nullopt},
        {"a yes/no reads no interval inputs", [] { Dictionary d = yesNo({}, "&"); d.setValue("IntervalInput", Array{"a"}); return d; }(),
         "DECISION", std::nullopt},
        {"an adjustment's inputs", Dictionary{{"ProcedureName", "Adjust"}, {"ResponseInput", Array{"u", "d", "s"}}},
         "DECISION", "input 'u' for increase, input 'd' for decrease, input 's' for stopping"},
        {"a forced choice's inputs", Dictionary{{"ProcedureName", "nAFC"}, {"IntervalInput", Array{"a", "z"}}},
         "DECISION", "'a', 'z'"},
        {"inputs not set are not named", Dictionary{{"ProcedureName", "nAFC"}, {"IntervalInput", Array{"a", "undefined", ""}}},
         "DECISION", "'a'"},
        {"an adjustment with one key set",
         Dictionary{{"ProcedureName", "Adjust"}, {"ResponseInput", Array{"undefined", "d", "undefined"}}}, "DECISION",
         "input 'd' for decrease"},
        {"an adjustment without keys",
         Dictionary{{"ProcedureName", "Adjust"}, {"ResponseInput", Array{"undefined", "undefined", "undefined"}}},
         "DECISION", std::nullopt},
        {"the element sets", test::fixtureProperties("Multi-Elements", "RDK"), "MICROELEMENTSLIST", "signal, noise and mask"},
        {"their number", test::fixtureProperties("Multi-Elements", "RDK"), "NBSETS", "3"},
        {"a trial design's blocks", test::fixtureProperties("Method", "Trial Design"), "NBCONDITIONS", "2"},
        {"no equations", Dictionary{{"X", "1"}}, "TeXMath", "No"},
    };
    for (const Case& row : cases) {
        const Dictionary properties = derived(row.stored);
        // Absence is tested with contains() because reading a missing entry as text could look the
        // same as an empty one. Values are compared as text, so a row need not care whether the
        // entry is stored as a number or a string. The row's description in the message tells
        // which case failed.
        if (row.expected)
            EXPECT_EQ(properties.value(QString::fromLatin1(row.entry)).toString(), *row.expected) << row.what;
        else
            EXPECT_FALSE(properties.contains(QString::fromLatin1(row.entry))) << row.what;
    }
}

TEST_F(DerivedValues, AVaryingElementAmountIsNamedInsideItsSet)
{
    // The RDK set takes its coherence from a variable while the MEF percentage is a fixed 50, so
    // one set gains the entry and the other must not.
    Dictionary stored{{"RDK", Dictionary{{"CoherenceLevel", "[COH]"}, {"DotsNumber", "100"}}},
                      {"MEF", Dictionary{{"PercentElements", "50"}, {"NbElements", "20"}}}};
    const Dictionary properties = derived(stored, QStringLiteral("Visual Stimulus"));
    EXPECT_EQ(properties.dictionaryValue("RDK").stringValue("VARIABLENBELEMENTS"), "<em>COH</em>");
    EXPECT_FALSE(properties.dictionaryValue("MEF").contains("VARIABLENBELEMENTS"));
    // The entry's path, set name then key, is recorded as markup because its text holds em tags
    // that are meant as formatting.
    EXPECT_TRUE(controller->markupEntries().contains("RDK:VARIABLENBELEMENTS"));
    EXPECT_FALSE(stored.dictionaryValue("RDK").contains("VARIABLENBELEMENTS")) << "the node keeps its own";
}

TEST_F(DerivedValues, ValuesARunSetsAreNamedInWords)
{
    // Three of the six values are set at run time: a bare variable, a variable with a suffix after
    // a colon, which the wording drops, and an expression around a variable. The plain number, the
    // plain word and the variable nested inside Radius must stay out of RUNTIME.
    const Dictionary stored{{"Contrast", "[Contrast]"},
                            {"CarrierOrientation", "[Tilt:45]"},
                            {"CoherenceLevel", "abs([Coherence])"},
                            {"Duration", "0.5"},
                            {"CarrierType", "Sinusoidal"},
                            {"Radius", Dictionary{{"X", "[r]"}}}};
    const Dictionary properties = derived(stored, QStringLiteral("Visual Stimulus"));
    const Dictionary runTime = properties.dictionaryValue("RUNTIME");
    EXPECT_EQ(runTime.stringValue("Contrast"), "the variable <em>Contrast</em>");
    EXPECT_EQ(runTime.stringValue("CarrierOrientation"), "the variable <em>Tilt</em>");
    EXPECT_EQ(runTime.stringValue("CoherenceLevel"), "the expression abs(<em>Coherence</em>)");
    // The count catches extra entries that the three comparisons above would miss; on failure the
    // message prints the whole dictionary.
    EXPECT_EQ(runTime.count(), 3) << describe(Value(runTime)).toStdString();
    EXPECT_TRUE(controller->markupEntries().contains("RUNTIME:Contrast"));
    // When no value is set at run time, RUNTIME is left out entirely instead of being added empty.
    EXPECT_FALSE(derived(Dictionary{{"Contrast", "50"}}, QStringLiteral("Visual Stimulus")).contains("RUNTIME"));
}

TEST_F(DerivedValues, ReportWideFlagsFollowTheEventsOfTheReport)
{
    // Starts over with figures and quoted equations, which the fixture's own report does without.
    controller->startReport(true, QuotedEquations);
    // The picture has to be in place before the first stimulus event is derived, since it is read
    // once and then reused for the report.
    environment->picture = QImage(4, 4, QImage::Format_RGB32);
    environment->picture.fill(Qt::red);

    const Dictionary method = derived(test::fixtureProperties("Method", "Bayesian"));
    EXPECT_EQ(method.value("ALPHAMIN").toString(), "0");
    EXPECT_EQ(method.value("BETASAMPLES").toString(), "20");
    EXPECT_EQ(method.value("LEVELMAX").toString(), "100");
    EXPECT_EQ(method.value("BAYESIAN_GENFLAG").toString(), "1");
    // No stimulus has been derived yet, so the section flag is still "No" here.
    EXPECT_EQ(method.value("STIMULUSSECTION").toString(), "No");
    EXPECT_EQ(method.value("TeXMath").toString(), "Yes");

    // The events are derived in report order and each result keeps the flags as they stood at its
    // turn, which is why the checks can wait until after the footer.
    const Dictionary first = derived(test::fixtureProperties("Visual Stimulus", "Basic"), "Visual Stimulus");
    const Dictionary timeline = derived(Dictionary{{"ComposeName", "Timeline"}}, "Composed Stimuli");
    const Dictionary second = derived(test::fixtureProperties("Visual Stimulus", "Advanced"), "Visual Stimulus");
    EXPECT_TRUE(controller->markupEntries().contains("STIMULUSPREVIEW"));
    const Dictionary footer = derived(Dictionary{{"X", "1"}}, "Footer");
    // The first stimulus still reads "No" and the second reads "Yes", so a stimulus does not count
    // itself. The timeline flag differs: the timeline event already reads "Yes" in its own
    // entries.
    EXPECT_EQ(first.value("STIMULUSSECTION").toString(), "No");
    EXPECT_EQ(first.value("TIMELINE").toString(), "No");
    EXPECT_EQ(first.value("FIGURENUMBER").toString(), "1");
    EXPECT_EQ(timeline.value("TIMELINE").toString(), "Yes");
    // A timeline takes no figure number, so the next stimulus is figure 2 and not 3.
    EXPECT_FALSE(timeline.contains("FIGURENUMBER"));
    EXPECT_EQ(second.value("STIMULUSSECTION").toString(), "Yes");
    EXPECT_EQ(second.value("FIGURENUMBER").toString(), "2");
    // Only the beginning and the end are compared, because the encoded bytes between them depend
    // on the PNG encoder.
    EXPECT_TRUE(second.value("STIMULUSPREVIEW").toString().startsWith("<img src='data:image/png;base64,iVBORw0KGgo"));
    EXPECT_TRUE(second.value("STIMULUSPREVIEW").toString().endsWith("' alt='Figure 2'>"));
    // The Bayesian flag set by the method event, several events earlier, still reaches the footer.
    EXPECT_EQ(footer.value("BAYESIAN_GENFLAG").toString(), "1");
    EXPECT_EQ(footer.value("TIMELINE").toString(), "Yes");

    // The machine, the display and the picture are read once for the whole report.
    derived(test::experimentProperties(), "Experiment");
    derived(test::experimentProperties(), "Header");
    EXPECT_EQ(environment->machineReads, 1);
    EXPECT_EQ(environment->displayReads, 1);
    EXPECT_EQ(environment->pictureReads, 1);
    // A new report on the same controller must forget the flags and the cached facts. The fake
    // environment's counters keep running, so one more read of the machine takes its count from 1
    // to 2.
    controller->startReport(false, NoEquations);
    const Dictionary next = derived(test::experimentProperties(), "Experiment");
    // The flag is absent from a report without a Bayesian method, not present with a "No".
    EXPECT_FALSE(next.contains("BAYESIAN_GENFLAG"));
    EXPECT_EQ(environment->machineReads, 2);
}

TEST_F(DerivedValues, AFigureWithoutAPictureHasItsNumberOnly)
{
    // The fake environment keeps its default picture, which is null: the figure is still counted
    // and numbered, but no preview entry is added.
    controller->startReport(true, NoEquations);
    const Dictionary figure = derived(test::fixtureProperties("Visual Stimulus", "Basic"), "Visual Stimulus");
    EXPECT_EQ(figure.value("FIGURENUMBER").toString(), "1");
    EXPECT_FALSE(figure.contains("STIMULUSPREVIEW"));
}

TEST(ColourNames, ExactValuesAreNamedAndOthersGiveTheirTriplet)
{
    // The alpha does not affect the name, as aqua at 0.5 shows. Text with three components or none
    // is returned unchanged. The space after indianred is part of the expected name, so trimming
    // it would fail this row.
    const std::pair<const char*, const char*> cases[] = {
        {"1;0;0;1", "red"},
        {"0.5;0.5;0.5;1", "gray"},
        {"0.3;0.3;0.3;1", "the color defined by the RGB triplet [0.3,0.3,0.3]"},
        {"0;1;1;0.5", "aqua"},
        {"0.803922;0.360784;0.360784;1", "indianred "},
        {"0.576471;0.439216;0.847059;1", "mediumpurple"},
        {"0.5;0.5;0.5", "0.5;0.5;0.5"},
        {"not a colour", "not a colour"},
    };
    for (const auto& [text, name] : cases)
        EXPECT_EQ(colorString(QString::fromUtf8(text)), QString::fromUtf8(name)) << text;
    // Pins the size of the table, so adding or dropping a name has to be matched here.
    EXPECT_EQ(colourNameTable().size(), 140u);
    EXPECT_EQ(colorNaming(1.0f, 0.54902f, 0.0f), "darkorange");
    // An unlisted colour gives no name at this level; colorString is what turns that into the
    // triplet wording, as in the 0.3 row above.
    EXPECT_EQ(colorNaming(0.3f, 0.3f, 0.3f), std::nullopt);
}

TEST(ProseLists, ReadAsEnglish)
{
    // An empty list gives an empty string, two items take no comma, and from three on there is
    // none before "and". Sentences such as the STIMULUSPARAMETERS entries rely on this form.
    EXPECT_EQ(proseList({}), "");
    EXPECT_EQ(proseList({"a"}), "a");
    EXPECT_EQ(proseList({"a", "b"}), "a and b");
    EXPECT_EQ(proseList({"a", "b", "c"}), "a, b and c");
}
