#pragma once
// A display of known geometry for the stimulus previews, which convert degrees to pixels on the
// current display, and readers of shader parameter lists.

#include "model/numerics/PsychDisplay.h"
#include "model/values/PropertyList.h"
#include "stimuli/generators/ElementBuffer.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace tp::test {

class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        thePsychDisplay = InitPsychDisplay(0, 1024, 768, 0.3f, 570.0f, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    void TearDown() override { thePsychDisplay = FreePsychDisplay(std::move(thePsychDisplay)); }

    // Preview pixels of a length in degrees.
    static float pixels(float degrees, float scale) { return DegToPix(degrees, thePsychDisplay) * scale; }

    static Dictionary with(const Dictionary& base, std::initializer_list<std::pair<QString, Value>> changes)
    {
        Dictionary properties = base.deepMutableCopy();
        for (const auto& [key, value] : changes)
            properties.setValue(key, value);
        return properties;
    }
};

// An entry {"varName", "unitName", "valueName"} of a parameter list.
inline Dictionary parameterEntry(const char* name, const char* unit, const Value& value)
{
    return Dictionary{{QStringLiteral("varName"), QString::fromLatin1(name)},
                      {QStringLiteral("unitName"), QString::fromLatin1(unit)},
                      {QStringLiteral("valueName"), value}};
}

// The properties of a stimulus of a grey luminance (percent), with more entries.
inline Dictionary greyLuminance(const char* percent, std::initializer_list<std::pair<QString, Value>> more)
{
    Dictionary properties(more);
    properties.addEntries(Dictionary{
        {QStringLiteral("ContrastLuminanceType"), QStringLiteral("Luminance")},
        {QStringLiteral("Luminance"), QString::fromLatin1(percent)},
        {QStringLiteral("LuminanceColorSpace"), Dictionary{{QStringLiteral("Name"), QStringLiteral("RGB")},
                                                           {QStringLiteral("Val1"), QStringLiteral("1")},
                                                           {QStringLiteral("Val2"), QStringLiteral("1")},
                                                           {QStringLiteral("Val3"), QStringLiteral("1")}}}});
    return properties;
}

inline QStringList varNames(const Array& params)
{
    QStringList names;
    for (const Value& entry : params)
        names << entry.toDictionary().stringValue(QStringLiteral("varName"));
    return names;
}

// The entry of a list by its uniform's name (a new empty dictionary when absent).
inline Dictionary entryNamed(const Array& params, const QString& name)
{
    for (const Value& entry : params)
        if (entry.toDictionary().stringValue(QStringLiteral("varName")) == name)
            return entry.toDictionary();
    return Dictionary();
}

inline std::vector<float> planeOf(const ElementBuffer& element, int index)
{
    return std::vector<float>(element.plane(index), element.plane(index) + element.planeSize());
}

}  // namespace tp::test
