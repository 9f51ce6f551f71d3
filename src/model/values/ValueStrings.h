#pragma once
// The text forms of the value kinds every subsystem stores in property dictionaries: colours,
// fonts, display resolutions and titles, chromatic modes, node sub-kinds, resource media paths and
// numbers with a fixed count of significant digits. The parsers never fail: a missing part reads
// as 0 or nothing.

#include <QString>

#include <array>

class QColor;

namespace tp {

class Dictionary;

// A device-RGB colour with full double precision (QColor keeps only 16 bits per channel, which
// would turn a stored 0.5 into 0.500008).
struct RGBAColor {
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
    double alpha = 0.0;

    QColor toQColor() const;
    // A QColor in any colour model, converted to RGB.
    static RGBAColor fromQColor(const QColor& colour);
    bool operator==(const RGBAColor&) const = default;
};

// Colours: "%0.6f;%0.6f;%0.6f;%0.6f", red, green, blue, alpha.
QString setStringfromColor(const RGBAColor& colour);
QString setStringfromColor(const QColor& colour);
QString setStringfromColorwithAlpha(const RGBAColor& colour, double alpha);
QString setStringfromColorwithAlpha(const QColor& colour, double alpha);
RGBAColor getRGBAfromString(const QString& text);
void getComponentsfromString(const QString& text, float& red, float& green, float& blue,
                             float& alpha);
// Red, green, blue, alpha: the order OpenGL takes.
void getRGBAGLfloatfromString(const QString& text, float rgba[4]);

// Fonts: a blank-free font name, one blank, the size in whole points ("Times-Roman 36").
QString fontString(const QString& name, double pointSize);
QString getFontNamefromString(const QString& text);
int getFontSizefromString(const QString& text);

// Display resolutions: "%d x %d  %d bits  %d Hz" (two blanks before the depth and the rate).
QString resolutionString(int width, int height, int bits, int rate);
// Each output may be null and is then skipped.
void getResolutionDetails(const QString& text, int* width, int* height, int* bits, int* rate);

// Display titles: "Display #%d at %@" with a resolution text.
QString displayTitle(int display, const QString& resolution);
// The resolution text of a title; the display number goes to display when it is not null.
QString getDisplayResolutionDetails(const QString& title, int* display);

// Chromatic modes by name and code. There is no code 9.
struct ChromaticModeName {
    const char* name;
    int code;
};
inline constexpr std::array<ChromaticModeName, 11> chromaticModeNames{{
    {"RGB", 0},
    {"Achromatic", 1},
    {"Mono Bits++", 2},
    {"Color Bits++", 3},
    {"Mono 10.8 bits Bit-Stealing", 4},
    {"Mono 9.6 bits Bit-Stealing", 5},
    {"2x2 Dithering", 6},
    {"4x4 Dithering", 7},
    {"8x8 Dithering", 8},
    {"Mono Bits#", 10},
    {"Color Bits#", 11},
}};
// 0 (RGB) for an unknown name; names compare exactly.
int getCodeForChromaticMode(const QString& name);
// "Undefined Chromatic Mode" for an unknown code.
QString getChromaticModeForCode(int code);

// The sub-kind stored in a node's properties under its kind's key ("MethodName" for "Method", ...);
// a null string for kinds without one or when the key is absent.
QString designNameForKind(const QString& kind, const Dictionary& properties);

// A path holding "($TESSAPHORINEMEDIA)" names media among the program's resources: the result is
// the resources' "MEDIA" folder joined with what follows the marker. Other paths come back as they
// are.
QString pathRelativeToBundle(const QString& path);

// A value (and its error when not 0) with digits significant digits: "0.", "0.0123", "12.30 ± 0.40",
// "0. ± 0.050".
QString formattedValueWithSignificantDigits(double value, double error, int digits);

}  // namespace tp
