/*
 * Looks up the event's contrast or luminance type in a table that names the property keys to read,
 * evaluates those properties at the given time and converts each colour space entry to RGB. A
 * colour that overflows is converted again at the maximum contrast and flagged. Flags are only
 * ever added, so the caller must set them to a starting value first, and both colour arrays need
 * room for four floats.
 */
#include "model/parameters/ColourPreview.h"

#include "model/colour/ColourSpaces.h"
#include "model/parameters/ParameterEvaluation.h"

#include <QString>

namespace tp {

namespace {

struct PreviewKind {
    const char* name;
    int type;
    const char* firstSpace;
    const char* firstValue;
    const char* secondSpace;  // null: one colour only
    const char* secondValue;
};

// The light and dark names of a pair share one set of keys, so either name yields the light colour
// first and the dark one second. Names are matched exactly.
constexpr PreviewKind kPreviewKinds[] = {
    {"Custom", CustomType, "ContrastColorSpace", "Contrast", nullptr, nullptr},
    {"Contrast", ContrastType, "ContrastColorSpace", "Contrast", nullptr, nullptr},
    {"Light Contrast", LightDarkContrastType, "LightContrastColorSpace", "LightContrast", "DarkContrastColorSpace",
     "DarkContrast"},
    {"Dark Contrast", LightDarkContrastType, "LightContrastColorSpace", "LightContrast", "DarkContrastColorSpace",
     "DarkContrast"},
    {"Luminance", LuminanceType, "LuminanceColorSpace", "Luminance", nullptr, nullptr},
    {"Light Luminance", LightDarkLuminanceType, "LightLuminanceColorSpace", "LightLuminance",
     "DarkLuminanceColorSpace", "DarkLuminance"},
    {"Dark Luminance", LightDarkLuminanceType, "LightLuminanceColorSpace", "LightLuminance",
     "DarkLuminanceColorSpace", "DarkLuminance"},
};

const PreviewKind* previewKind(const QString& name)
{
    for (const PreviewKind& kind : kPreviewKinds)
        if (name == QLatin1String(kind.name))
            return &kind;
    return nullptr;
}

// The fallback is returned as it stands, in the units of the property, so a missing contrast of
// 100 still goes through the caller's division by 100.
float evaluated(const Dictionary& dictionary, const char* key, float time, const Dictionary* defaults, float missing)
{
    const QString name = QString::fromLatin1(key);
    if (!dictionary.contains(name))
        return missing;
    return defaultFloatValue(dictionary.stringValue(name), time, defaults);
}

// Converts one colour space entry; returns its code.
int convertColour(const Dictionary& space, float value, int type, float* colour, long* flags, float time,
                  const Dictionary* defaults)
{
    const int code = ColorSpaceCode(space.stringValue(QStringLiteral("Name")));
    double values[3];
    const char* keys[3] = {"Val1", "Val2", "Val3"};
    for (int i = 0; i < 3; ++i)
        values[i] = evaluated(space, keys[i], time, defaults, 0.0f);
    // The conversion works on a copy, so that a second attempt starts again from the evaluated
    // values.
    double working[3] = {values[0], values[1], values[2]};
    int status = convertToRGB(working, code, colour, value, type);
    if (status == ColourOverflow) {
        *flags |= ColourPreviewClipped;
        double again[3] = {values[0], values[1], values[2]};
        status = convertToRGB(again, code, colour, getMaximumContrast(), type);
    }
    // Tests the status of the last attempt: a colour that fails even at the maximum carries both
    // flags.
    if (status != ColourOK)
        *flags |= ColourPreviewUnconvertible;
    return code;
}

}  // namespace

int createColorPreview(const Dictionary& properties, long* flags, float* colour1, float* colour2,
                       const Dictionary* defaults, float time, long* spaceCode)
{
    const PreviewKind* kind = previewKind(properties.stringValue(QStringLiteral("ContrastLuminanceType")));
    float value1 = 1.0f;
    float value2 = 0.0f;
    long code = 0;
    // For an unknown type no conversion runs: the first three elements of both colours stay as the
    // caller left them, and the fourth become 1 and 0.
    if (kind) {
        value1 = evaluated(properties, kind->firstValue, time, defaults, 100.0f) / 100.0f;
        if (kind->secondValue)
            value2 = evaluated(properties, kind->secondValue, time, defaults, 0.0f) / 100.0f;
        code = convertColour(properties.dictionaryValue(QString::fromLatin1(kind->firstSpace)), value1, kind->type,
                             colour1, flags, time, defaults);
        const QString second = kind->secondSpace ? QString::fromLatin1(kind->secondSpace) : QString();
        // A second space absent from the properties is skipped, which leaves the RGB of colour2
        // untouched and the code of the first space in place.
        if (!second.isEmpty() && properties.contains(second))
            code = convertColour(properties.dictionaryValue(second), value2, kind->type, colour2, flags, time,
                                 defaults);
    }
    // Written after the conversions, so the fourth element holds the requested fraction even where
    // the colour was clipped.
    colour1[3] = value1;
    colour2[3] = value2;
    if (spaceCode)
        *spaceCode = code;
    return kind ? kind->type : UndefinedContrastLuminance;
}

}  // namespace tp
