// The sentences a report builds where a template alone cannot say what the experiment did: the
// inputs and the rule of each procedure, what its inter-stimulus interval separates, which parts of
// the display's calibration were measured, an expression's parameters and a trial design's
// conditions.
#include "data/reports/ProcedureProse_p.h"
#include "data/reports/ReportDerivedValues_p.h"
#include "data/reports/ReportLists_p.h"

#include <gtest/gtest.h>

#include <QDateTime>

using namespace tp;

namespace {

// The words that replace [SELECTION] in the sentences. In a real report they would depend on the
// stimulus; here they are fixed so that the expected texts can quote them.
const QString plate = QStringLiteral("the figure on the plate");

// Runs the procedure prose over the stored properties and returns them with the derived entries
// added. The markup set is an argument the call needs, and its content is not looked at here.
Dictionary withProse(Dictionary properties)
{
    QSet<QString> markup;
    addProcedureProse(properties, plate, markup);
    return properties;
}

// One comparison of a decision rule: the variable on the left and the value it has to equal.
Dictionary comparison(const char* variable, const char* value)
{
    return Dictionary{{"varName", variable}, {"valueName", value}};
}

// The rule under which one input is the right answer. The combination "&" asks for all of its
// comparisons, "|" for at least one, which the sentences render as "or".
Dictionary alternative(const char* combination, std::initializer_list<Dictionary> comparisons)
{
    Array list;
    for (const Dictionary& each : comparisons)
        list.append(each);
    return Dictionary{{"Combination", combination}, {"Variables", list}};
}

// A discrimination whose input k answers the digit k, as the plates demo does.
Dictionary digitsDiscrimination()
{
    // Inputs and decisions are filled in step, because they belong together by position: the rule
    // at index k decides when the input at index k is right. Here each input is also the very
    // value compared with, which lets three rules shrink to the single sentence that the input
    // matched the figure.
    Array inputs;
    Array decisions;
    for (const char* digit : {"1", "2", "3"}) {
        inputs.append(digit);
        decisions.append(alternative("&", {comparison("[SELECTION]", digit)}));
    }
    return Dictionary{{"ProcedureName", "Disc"}, {"DiscN", "3"}, {"IntervalInput", inputs},
                      {"DecisionVarList", decisions}, {"ISI", "0.3"}};
}

// The wizard's discrimination: the first key when the variable is YES, the second when it is NO.
Dictionary wizardDiscrimination()
{
    // Three inputs are stored but DiscN is 2, so 'up_arrow' has no alternative and must not be
    // named in a report.
    return Dictionary{{"ProcedureName", "Disc"}, {"DiscN", "2"},
                      {"IntervalInput", Array{"left_arrow", "right_arrow", "up_arrow"}},
                      {"DecisionVarList", Array{alternative("&", {comparison("[condition]", "YES")}),
                                                alternative("&", {comparison("[condition]", "NO")})}}};
}

// The inputs stand in the order yes, no, unsure. Each rule becomes a row of its own, and the
// combination says whether all of them or one of them makes a yes correct. Without rules the list
// stays empty, which the first test expects to give no DECISION entry.
Dictionary yesNo(const Array& inputs, const Array& rules = {}, const char* combine = "&")
{
    Array rows;
    for (const Value& rule : rules)
        rows.append(Dictionary{{"varName", rule}, {"valueName", "YES"}});
    return Dictionary{{"ProcedureName", "Yes/No"}, {"ResponseInput", inputs}, {"DecisionVarCombine", combine},
                      {"DecisionVarList", rows}, {"ISI", "0.3"}};
}

// Adds entries to a set of properties or replaces those with the same key, so that a case can
// state only how it differs from a standard procedure.
Dictionary with(Dictionary properties, const Dictionary& more)
{
    properties.addEntries(more);
    return properties;
}

}  // namespace

// Each case stores a procedure, lets the prose be derived and reads one entry back. ANSWERS names
// the keys, DECISION says when an answer is right, and STIMULUSPARAMETERS names what the rule
// reads. The entries are fragments for a template's sentence, so some begin in lower case and they
// carry <em> markup of their own.
TEST(ProcedureSentences, SayWhichInputAnswersWhatAndWhenItIsRight)
{
    struct Case {
        const char* what;
        // The number of alternatives limits the inputs that are told. With AFCn at 2, the inputs
        // left, right and up give only 'left_arrow', 'right_arrow'; without AFCn, the list a,
        // undefined, z gives 'a', 'z'.
        Dictionary stored;
        // The same entry means different things by procedure: for a forced choice and an
        // adjustment DECISION lists the inputs, while for a yes/no and a discrimination it states
        // the rule.
        const char* entry;
        std::optional<QString> expected;  // none: the entry is left out
    };
    // The form of a rule decides its wording. " [side:1] " is a bare variable, so it is trimmed,
    // loses its default and "was above 0". "[c] > 2" is a comparison, so it is a condition that
    // "held", with its sign escaped as &gt;. "[c] - [d:2]" is an expression, again above 0. Inputs
    // that are empty or "undefined" are skipped, and YES and NO are told as 1 and 0. A variable
    // used by two rules is listed once, as c is.
    const Case cases[] = {
        {"a yes/no names its three keys", yesNo({"right_arrow", "left_arrow", "down_arrow"}), "ANSWERS",
         "with the inputs 'right_arrow' for yes, 'left_arrow' for no or 'down_arrow' for unsure"},
        {"keys not set are not named", yesNo({"y", "undefined", ""}), "ANSWERS", "with the input 'y' for yes"},
        {"a yes/no without keys", yesNo({"undefined", "undefined", "undefined"}), "ANSWERS", std::nullopt},
        {"without a rule no answer is right", yesNo({"y", "n", "u"}), "DECISION", std::nullopt},
        {"a yes over a variable names it as one", yesNo({"y", "n", "u"}, {"[condition]"}), "DECISION",
         "the variable <em>condition</em> was above 0"},
        {"a variable with its default", yesNo({"y", "n", "u"}, {" [side:1] "}), "DECISION",
         "the variable <em>side</em> was above 0"},
        {"comparisons are conditions", yesNo({"y", "n", "u"}, {"[c] > 2", "[d]==1"}, "|"), "DECISION",
         "the condition <em>c</em> &gt; 2 held or the condition <em>d</em>==1 held"},
        {"an expression is above 0", yesNo({"y", "n", "u"}, {"[c] - [d:2]"}), "DECISION",
         "the expression <em>c</em> - <em>d</em> was above 0"},
        {"the variables of a yes", yesNo({"y", "n", "u"}, {"[c] - [d:2]", "[c]"}), "STIMULUSPARAMETERS",
         "the variable <em>c</em> and the variable <em>d</em>"},
        {"a standard and a test in random order: the keys name neither",
         with(yesNo({"a", "b", "c"}), Dictionary{{"RandomizeStandardTest", "Yes"}}), "ANSWERS",
         "with the inputs 'a', 'b' and 'c'"},
        {"a plate's digits, each key its digit", digitsDiscrimination(), "DECISION",
         "An answer was correct when its input matched the figure on the plate"},
        {"its keys", digitsDiscrimination(), "ANSWERS", "with the inputs '1', '2' and '3'"},
        {"what its rule reads", digitsDiscrimination(), "STIMULUSPARAMETERS", "the figure on the plate"},
        {"the wizard's rule over its variable, YES and NO read as 1 and 0", wizardDiscrimination(), "DECISION",
         "Input 'left_arrow' was the correct answer when the variable <em>condition</em> was 1; input "
         "'right_arrow' when the variable <em>condition</em> was 0"},
        {"only the inputs of its alternatives", wizardDiscrimination(), "ANSWERS",
         "with the inputs 'left_arrow' and 'right_arrow'"},
        {"two comparisons, either of which holds",
         Dictionary{{"ProcedureName", "Disc"}, {"DiscN", "1"}, {"IntervalInput", Array{"a"}},
                    {"DecisionVarList", Array{alternative("|", {comparison("[x]", "[y] + 1"), comparison("[SELECTION]", "'cat'")})}}},
         "DECISION",
         "Input 'a' was the correct answer when the variable <em>x</em> was the expression <em>y</em> + 1 or the "
         "figure on the plate was cat"},
        {"an alternative without conditions is never right and goes unsaid",
         Dictionary{{"ProcedureName", "Disc"}, {"DiscN", "2"}, {"IntervalInput", Array{"a", "b"}},
                    {"DecisionVarList", Array{Dictionary(), alternative("&", {comparison("[side]", "2")})}}},
         "DECISION", "Input 'b' was the correct answer when the variable <em>side</em> was 2"},
        {"no conditions at all",
         Dictionary{{"ProcedureName", "Disc"}, {"DiscN", "2"}, {"IntervalInput", Array{"a", "b"}},
                    {"DecisionVarList", Array{Dictionary(), Dictionary()}}},
         "DECISION", std::nullopt},
        {"a forced choice's inputs", Dictionary{{"ProcedureName", "nAFC"}, {"IntervalInput", Array{"a", "undefined", "z"}}},
         "DECISION", "'a', 'z'"},
        {"only the inputs of a forced choice's alternatives",
         Dictionary{{"ProcedureName", "nAFC"}, {"AFCn", "2"}, {"IntervalInput", Array{"left_arrow", "right_arrow", "up_arrow"}}},
         "DECISION", "'left_arrow', 'right_arrow'"},
        {"an adjustment's inputs", Dictionary{{"ProcedureName", "Adjust"}, {"ResponseInput", Array{"u", "d", "s"}}},
         "DECISION", "input 'u' for increase, input 'd' for decrease, input 's' for stopping"},
    };
    for (const Case& row : cases) {
        const Dictionary properties = withProse(row.stored);
        // An entry that has nothing to say must be absent, not empty, so the two outcomes need
        // different checks.
        if (row.expected)
            EXPECT_EQ(properties.stringValue(QString::fromLatin1(row.entry)), *row.expected) << row.what;
        else
            EXPECT_FALSE(properties.contains(QString::fromLatin1(row.entry)))
                << row.what << ": " << properties.stringValue(QString::fromLatin1(row.entry)).toStdString();
    }
}

// The inter-stimulus interval is spent half before a presentation and half after the answer: it
// separates intervals only where one trial presents several.
TEST(ProcedureSentences, TheIntervalSeparatesOnlyWhatATrialPresentsApart)
{
    // Two alternatives with an interval of 0.30; only the type varies, since it decides whether
    // the alternatives follow each other in time or share one display.
    const auto afc = [](const char* type) {
        return Dictionary{{"ProcedureName", "nAFC"}, {"AFCType", type}, {"AFCn", "2"}, {"ISI", "0.30"}};
    };
    struct Case {
        const char* what;
        Dictionary stored;
        // The word stored under ISIBETWEEN, or none when there is no interval to tell or no
        // procedure to tell it for.
        std::optional<QString> between;
    };
    // A yes/no with a randomised standard and test does present two things in a trial, but the
    // interval separates them only if ISIBetweenTestStandard is Yes; otherwise it falls between
    // trials. "0.000" counts as no interval, while "[gap]" is known only during the run and so is
    // still told.
    const Case cases[] = {
        {"a temporal forced choice", afc("Temporal"), "Intervals"},
        {"a spatial forced choice shows one display", afc("Spatial"), "Trials"},
        {"a yes/no", yesNo({"y", "n", "u"}), "Trials"},
        {"a discrimination", digitsDiscrimination(), "Trials"},
        {"an adjustment", Dictionary{{"ProcedureName", "Adjust"}, {"ISI", "0.3"}}, "Trials"},
        {"a standard and a test with a pause between",
         with(yesNo({"y", "n", "u"}), Dictionary{{"RandomizeStandardTest", "Yes"}, {"ISIBetweenTestStandard", "Yes"}}),
         "StandardTest"},
        {"a standard and a test shown straight after each other",
         with(yesNo({"y", "n", "u"}), Dictionary{{"RandomizeStandardTest", "Yes"}, {"ISIBetweenTestStandard", "No"}}),
         "Trials"},
        {"no interval", with(afc("Temporal"), Dictionary{{"ISI", "0.000"}}), std::nullopt},
        {"an interval the run sets", with(afc("Temporal"), Dictionary{{"ISI", "[gap]"}}), "Intervals"},
        {"no procedure", Dictionary{{"ISI", "0.3"}}, std::nullopt},
    };
    for (const Case& row : cases) {
        const Dictionary properties = withProse(row.stored);
        if (row.between)
            EXPECT_EQ(properties.stringValue("ISIBETWEEN"), *row.between) << row.what;
        else
            EXPECT_FALSE(properties.contains("ISIBETWEEN")) << row.what;
    }
    // The number itself is tidied too: the stored "0.30" loses its trailing zero.
    EXPECT_EQ(withProse(afc("Temporal")).stringValue("ISI"), "0.3");
}

TEST(CalibrationSentences, NameWhatWasMeasuredAndNothingElse)
{
    const QDateTime measured(QDate(2024, 3, 1), QTime(10, 0), Qt::UTC);
    // A gamma without a date counts as typed in, not as measured.
    const Dictionary typedGamma{{"GammaValue", 2.0}};
    // The set that stands for a real measurement: a date together with the lowest and highest
    // luminance.
    const Dictionary readings{{"Date", measured}, {"MinLum", "0.5"}, {"MaxLum", "100"}};
    // A fresh record: a geometry and a colour part without dates, a gamma of 2 typed in.
    const Dictionary fresh{
        {"Name", "Default"},
        {"GeometryCalibration", Dictionary{{"SquarePixelSize", "100"}, {"SquareUnitSize", "2.7"}, {"Unit", "cm"}}},
        {"ColorCalibration", Dictionary{{"PredefinedLxy", "Trinitron"}, {"MeasurementType", "Colorimetric Data"},
                                        {"Device", "Spyder 4"}}},
        {"GammaCalibration", Dictionary{{"MeasurementType", "Gamma"},
                                        {"ReadingSets", Dictionary{{"R", typedGamma}, {"G", typedGamma}, {"B", typedGamma},
                                                                   {"RGB", typedGamma}}}}},
    };
    // Builds a record in which just the chosen parts were measured. A null photometer leaves the
    // luminance response as it was typed in; otherwise its text becomes the measurement type, from
    // which the sentence names the device.
    const auto measuredParts = [&](bool size, const char* photometer, bool primaries) {
        // The copy has to be deep, because the lines below change nested dictionaries in place;
        // with shared ones a change for one case would reach the fresh record and the cases after
        // it.
        Dictionary record = fresh.deepMutableCopy();
        if (size)
            record.dictionaryValue("GeometryCalibration").setValue("Date", measured);
        if (photometer) {
            record.dictionaryValue("GammaCalibration").setValue("MeasurementType", photometer);
            // Only the combined RGB set gets readings while R, G and B keep their typed gamma, and
            // that is enough for the luminance response to count as measured.
            record.dictionaryValue("GammaCalibration").dictionaryValue("ReadingSets").setValue("RGB", readings);
        }
        if (primaries) {
            // This variable refers to the dictionary inside the record, so the changes show up in
            // the record although it is not stored back.
            Dictionary colour = record.dictionaryValue("ColorCalibration");
            // Predefined primaries give way to measured ones. Device and measurement type were
            // there before, yet the fresh record counts as unmeasured, so they alone prove
            // nothing; once MeasuredLxy is present they supply the words "a Spyder 4 (colorimetric
            // data)".
            colour.remove("PredefinedLxy");
            colour.setValue("MeasuredLxy", Array{"0.64", "0.3", "0.15", "0.3127"});
        }
        return record;
    };
    // Measured parts come first, in the order size, luminance response, primaries; the rest follow
    // in a second sentence, which disappears when all three were measured. The article follows the
    // device's name, "an i1 Pro" but "a Spyder 4", and the type "Readings" is told as an external
    // photometer.
    const std::pair<Dictionary, const char*> cases[] = {
        {fresh, "The display's settings were used without measurement: its calibration 'Default' holds none."},
        {Dictionary{{"Name", "Bare"}}, "The display's settings were used without measurement: its calibration 'Default' holds none."},
        {measuredParts(true, nullptr, false),
         "The display was calibrated with the calibration 'Default': its size was measured. Its luminance response "
         "and its primaries were not measured."},
        {measuredParts(false, "i1 Pro", false),
         "The display was calibrated with the calibration 'Default': its luminance response was measured with an i1 "
         "Pro. Its size and its primaries were not measured."},
        {measuredParts(false, "Readings", true),
         "The display was calibrated with the calibration 'Default': its luminance response was measured with an "
         "external photometer and its primaries were measured with a Spyder 4 (colorimetric data). Its size was not "
         "measured."},
        {measuredParts(true, "Spyder 4", false),
         "The display was calibrated with the calibration 'Default': its size was measured and its luminance "
         "response was measured with a Spyder 4. Its primaries were not measured."},
        {measuredParts(true, "ColorCal 2", true),
         "The display was calibrated with the calibration 'Default': its size was measured, its luminance response "
         "was measured with a ColorCal 2 and its primaries were measured with a Spyder 4 (colorimetric data)."},
    };
    for (const auto& [record, sentence] : cases)
        EXPECT_EQ(calibrationSentence(QStringLiteral("Default"), record), QString::fromUtf8(sentence));
}

TEST(ListSentences, ExpressionParametersEndTheirSentenceWithTheirUnit)
{
    // A parameter as it is stored: all three parts are texts, and the unit is the label of a menu,
    // with its short form in brackets where it has one.
    const auto parameter = [](const char* name, const char* value, const char* unit) {
        return Dictionary{{"varName", name}, {"valueName", value}, {"unitName", unit}};
    };
    // The call needs a counter for conditions; its value plays no part in this test.
    int conditions = 0;
    const Array plaid{parameter("size", "4.0", "Spatial (deg)"), parameter("sf", "1", "1/Spatial (cpd)")};
    // The size is taken out of the list because it is told separately, as the next line shows,
    // where "4.0" has become "4". Of the unit "1/Spatial (cpd)" only the part in brackets is
    // written.
    EXPECT_EQ(renderArrayValue("ParamsList", plaid, conditions), "sf = 1 cpd");
    EXPECT_EQ(expressionParameters(plaid).size, "4");
    // Four kinds of unit: one with a short form gives "90 deg", Integer gives the bare number,
    // "Pixel Scaled" has no short form and is spelled out as "(in Pixel Scaled units)", and an
    // empty unit adds nothing. The last name contains angle brackets, which must come out escaped.
    const Array several{parameter("phase", "90", "Angle (deg)"), parameter("n", "3", "Integer"),
                        parameter("w", "2", "Pixel Scaled"), parameter("<x>", "1", "")};
    EXPECT_EQ(renderArrayValue("ParamsList", several, conditions),
              "phase = 90 deg, n = 3, w = 2 (in Pixel Scaled units) and &lt;x&gt; = 1");
    EXPECT_EQ(renderArrayValue("ParamsList", Array(), conditions), "");
    // When the size is the only parameter no items remain, so a report has no list to introduce.
    EXPECT_TRUE(expressionParameters(Array{parameter("size", "4", "Spatial (deg)")}).items.isEmpty());
}

TEST(ListSentences, EachConditionStatesItsTrialsAndValues)
{
    // The values of one variable, each with the number of trials it weighs; both are stored as
    // texts.
    const auto values = [](std::initializer_list<std::pair<const char*, const char*>> texts) {
        Array list;
        for (const auto& [value, trials] : texts)
            list.append(Dictionary{{"ValuesName", value}, {"TrialsName", trials}});
        return list;
    };
    // The key ValuesName is used on two levels: here it holds the list, and inside each entry of
    // that list the single value. VarName is doubled in the same way, as a variable's name here
    // and as the list of variables in a condition below.
    const auto variable = [](const char* name, const Array& list) { return Dictionary{{"VarName", name}, {"ValuesName", list}}; };
    // One value per variable gives a single combination. Its trials are the product of the
    // weights, 4 times 1, which is the "4 trials" expected below.
    const Dictionary protan{{"ConditionName", "Protan"},
                            {"VarName", Array{variable("FigureX", values({{"0.3620", "4"}})),
                                              variable("FigureY", values({{"0.3205", "1"}}))}}};
    const Dictionary deutan{{"ConditionName", "Deutan"},
                            {"VarName", Array{variable("FigureX", values({{"0.3542", "4"}}))}}};
    // Two variables with two values each, and weights that differ for A but are equal for B. The
    // sentence gives the weights only for A, since equal ones tell a reader nothing. The total is
    // (1 + 2) times (1 + 1), so 6 trials.
    const Dictionary uneven{{"ConditionName", "Tilts"},
                            {"VarName", Array{variable("A", values({{"1", "1"}, {"2", "2"}})),
                                              variable("B", values({{"5", "1"}, {"6", "1"}}))}}};
    int conditions = 0;
    // Several conditions become a list with one item each, while a single one, as further below,
    // continues the sentence and so starts with a space. Numbers lose trailing zeros: "0.3620" is
    // written 0.362, and 0.3205 stays.
    EXPECT_EQ(renderArrayValue("BlockDesign", Array{protan, deutan}, conditions),
              "<ul><li>'Protan' (4 trials): <em>FigureX</em> = 0.362 and <em>FigureY</em> = 0.3205.</li>"
              "<li>'Deutan' (4 trials): <em>FigureX</em> = 0.3542.</li></ul>");
    EXPECT_EQ(conditions, 2);
    // Combinations (1,5), (1,6), (2,5), (2,6) with 1, 1, 2 and 2 trials.
    EXPECT_EQ(renderArrayValue("BlockDesign", Array{uneven}, conditions),
              " 'Tilts' (6 trials), with <em>A</em> = 1 (weight 1) or 2 (weight 2) and <em>B</em> = 5 or 6.");
    // Four is the number of combinations of 'Tilts' alone, 2 values of A times 2 of B; adding the
    // 2 from the call before would have given 6.
    EXPECT_EQ(conditions, 4);

    // Variables that the stimuli take as a colour's coordinates are told as that colour: together
    // when each takes one value, each as its coordinate when one takes several.
    const auto coordinate = [](const char* colour, const char* name, int index) {
        // Describes what a variable stands for: which colour it belongs to, the name of the
        // coordinate to use when it is told alone, and the colour space and index that place it
        // among the others of that colour.
        return Dictionary{{"Colour", colour}, {"Coordinate", name}, {"Space", "xyY"}, {"Index", index}};
    };
    // The keys are the variables' names, so a variable that is not listed here is still told under
    // its own name.
    const Dictionary colours{{"FigureX", coordinate("the figure's colour", "CIE x", 0)},
                             {"FigureY", coordinate("the figure's colour", "CIE y", 1)}};
    // The same conditions as above, now with the colours known. Protan sets both x and y to one
    // value each, so they merge into one point; Deutan sets only x, and a lone coordinate is told
    // by itself.
    EXPECT_EQ(renderArrayValue("BlockDesign", Array{protan, deutan}, conditions, colours),
              "<ul><li>'Protan' (4 trials): the figure's colour at CIE xy (0.362, 0.3205).</li>"
              "<li>'Deutan' (4 trials): the CIE x of the figure's colour = 0.3542.</li></ul>");
    // FigureY takes two values, so x and y cannot be given as one point and each is told as a
    // coordinate. They keep the order in which they are stored, y before x, and 'size' is no
    // colour, so it keeps its name. The trials are 1 times 2 times 1, and the equal weights of 0.3
    // and 0.4 go unsaid.
    const Dictionary mixed{{"ConditionName", "Mixed"},
                           {"VarName", Array{variable("size", values({{"1", "1"}})),
                                             variable("FigureY", values({{"0.3", "1"}, {"0.4", "1"}})),
                                             variable("FigureX", values({{"0.31", "1"}}))}}};
    EXPECT_EQ(renderArrayValue("BlockDesign", Array{mixed}, conditions, colours),
              " 'Mixed' (2 trials), with <em>size</em> = 1 and the CIE y of the figure's colour = 0.3 or 0.4 and the "
              "CIE x of the figure's colour = 0.31.");
}
