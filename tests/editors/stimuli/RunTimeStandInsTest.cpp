// What a preview draws for values only a run knows: the stand-in written as the variable's default,
// where it comes from, and the words that say so.
#include "editors/stimuli/preview/RunTimeStandIns_p.h"

#include <gtest/gtest.h>

using namespace tp;

namespace {

// Names the run itself supplies. They are passed to standInRunTimeValues so that it leaves them
// without a default and without a note.
const QStringList kSystemVariables{"TIME", "DURATION", "SELECTION", "XMOUSEDEG", "YMOUSEDEG"};

// The experiment starts "level" at 20 in its staircase; it says nothing of any other variable.
std::optional<VariableStart> staircaseStart(const QString& name)
{
    if (name == QLatin1String("level"))
        return VariableStart{QStringLiteral("20."), QStringLiteral("where 'Staircase' starts")};
    // A start that is a list rather than one number, used to show that such a text is not written
    // into a property.
    if (name == QLatin1String("listed"))
        return VariableStart{QStringLiteral("1,2,3"), QStringLiteral("its value in 'Study'")};
    return std::nullopt;
}

// Builds a contrast grating and lets the given entries replace the defaults by key. Replacement is
// whole: a case that passes its own ContrastColorSpace with Val1 alone has no Val2 or Val3 left.
Dictionary grating(std::initializer_list<std::pair<QString, Value>> entries)
{
    Dictionary properties{{"ContrastLuminanceType", "Contrast"}, {"Contrast", "50"}, {"CarrierSF", "2"},
                          {"ContrastColorSpace", Dictionary{{"Name", "RGB"}, {"Val1", "1"}, {"Val2", "1"}, {"Val3", "1"}}}};
    properties.addEntries(Dictionary(entries));
    return properties;
}

}  // namespace

TEST(RunTimeStandIns, EachVariableOnlyARunKnowsGetsAStandInAndItsWords)
{
    struct Case {
        const char* what;
        Dictionary properties;
        const char* key;       // the text looked at after the stand-ins ("Key:SubKey" inside a dictionary)
        const char* expected;  // that text
        const char* words;     // the note
    };
    const Case cases[] = {
        {"a strength the experiment starts", grating({{"Contrast", "[level]"}}), "Contrast", "[level:20]",
         "level is set at run time: shown at 20, where 'Staircase' starts."},
        {"a strength nobody starts", grating({{"Contrast", "[ c ]"}}), "Contrast", "[c:50]",
         "c is set at run time: shown at 50, the sheet's default strength."},
        {"the dark side of a pair", grating({{"ContrastLuminanceType", "Dark Contrast"}, {"DarkContrast", "[d]"}}),
         "DarkContrast", "[d:0]", "d is set at run time: shown at 0, the sheet's default strength."},
        {"any other value nobody starts", grating({{"CarrierSF", "[sf]"}}), "CarrierSF", "[sf:0]",
         "sf is set at run time: shown at 0."},
        {"a start that is not one number", grating({{"CarrierSF", "[listed]"}}), "CarrierSF", "[listed:0]",
         "listed is set at run time: shown at 0."},
        {"inside an expression, every time", grating({{"CarrierSF", "[level]/10 + [level]"}}), "CarrierSF",
         "[level:20]/10 + [level:20]", "level is set at run time: shown at 20, where 'Staircase' starts."},
        {"inside a colour", grating({{"ContrastColorSpace", Dictionary{{"Name", "RGB"}, {"Val1", "[red]"}}}}),
         "ContrastColorSpace:Val1", "[red:0]", "red is set at run time: shown at 0."},
        {"a variable with its default", grating({{"Contrast", "[level:35]"}}), "Contrast", "[level:35]", ""},
        {"a system variable", grating({{"CarrierSF", "[TIME]*2"}}), "CarrierSF", "[TIME]*2", ""},
        {"the position, which a still preview does not draw", grating({{"PositionXR", "[x]"}}), "PositionXR", "[x]", ""},
        {"plain numbers", grating({}), "Contrast", "50", ""},
    };
    for (const Case& row : cases) {
        Dictionary properties = row.properties.deepMutableCopy();
        const std::vector<RunTimeStandIn> standIns = standInRunTimeValues(properties, staircaseStart, kSystemVariables);
        // A key with a colon leads into a nested dictionary: "ContrastColorSpace:Val1" reads Val1
        // of the colour.
        const QStringList path = QString::fromLatin1(row.key).split(u':');
        const QString after = path.size() == 2 ? properties.dictionaryValue(path[0]).stringValue(path[1])
                                               : properties.stringValue(path[0]);
        EXPECT_EQ(after, QString::fromUtf8(row.expected)) << row.what;
        EXPECT_EQ(runTimeStandInsText(standIns), QString::fromUtf8(row.words)) << row.what;
    }
}

TEST(RunTimeStandIns, SeveralVariablesAreNamedInTheOrderMetAndTheListsTakeTheirStandInsToo)
{
    // The note names sf first although Contrast is written first here: the order is the one in
    // which the properties are visited, with CarrierSF ahead of Contrast.
    Dictionary properties = grating({{"Contrast", "[level]"}, {"CarrierSF", "[sf]"}});
    // sf occurs here a second time, inside a parameter's value. It gets its default there as well,
    // but no second line in the note.
    properties.setValue("ParamsList", Array{Dictionary{{"varName", "f"}, {"valueName", "[sf] * 2"}, {"unitName", "Unitless"}}});
    const std::vector<RunTimeStandIn> standIns = standInRunTimeValues(properties, staircaseStart, kSystemVariables);
    EXPECT_EQ(runTimeStandInsText(standIns), "sf is set at run time: shown at 0.\n"
                                             "level is set at run time: shown at 20, where 'Staircase' starts.");
    EXPECT_EQ(properties.arrayValue("ParamsList").at(0).toDictionary().stringValue("valueName"), "[sf:0] * 2");
    EXPECT_TRUE(standsInForStrength(standIns)) << "level is the contrast";

    // Without a lookup function no start is known for any variable. The strength still counts as
    // stood in for, even though the variable is only one factor of it.
    Dictionary carrierOnly = grating({{"CarrierSF", "[sf]"}, {"Contrast", "2*[level]"}});
    EXPECT_TRUE(standsInForStrength(standInRunTimeValues(carrierOnly, nullptr, kSystemVariables)))
        << "a strength computed from a variable";
    Dictionary plain = grating({{"CarrierSF", "[sf]"}});
    EXPECT_FALSE(standsInForStrength(standInRunTimeValues(plain, nullptr, kSystemVariables)));
}
