/*
 * Turns colours, fonts, screen resolutions, display titles and measured values into text, and
 * reads most of these forms back. Writers go through one printf-style helper, while readers step a
 * Scanner over the text in the order the writer laid it out, so a change to a written form needs
 * the same change in its reader. The rest are lookups between names and codes, and the placing of
 * media paths under the resource folder.
 */
#include "model/values/ValueStrings.h"

#include "model/files/Paths.h"
#include "model/values/NumberWords.h"
#include "model/values/PropertyList.h"
#include "model/values/TextScanner_p.h"

#include <QColor>
#include <QDir>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <optional>

namespace tp {

namespace {

// printf formatting, so rounding and widths are those of the C library the stored texts were
// written with.
QString cFormat(const char* format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (length < 0)
        return {};
    // vsnprintf returns the length the whole text needs, without its final zero, even when it had
    // to cut it. A result of 512 or more therefore means the buffer was too small, and the text is
    // formatted again at its full size.
    if (size_t(length) < sizeof buffer)
        return QString::fromUtf8(buffer, length);
    QByteArray large(length + 1, '\0');
    // The first call used up the argument list, so it has to be started afresh.
    va_start(args, format);
    std::vsnprintf(large.data(), large.size(), format, args);
    va_end(args);
    return QString::fromUtf8(large.constData(), length);
}

std::array<double, 4> colourComponents(const QString& text)
{
    std::array<double, 4> components{};
    Scanner scanner(text);
    for (double& component : components) {
        // upTo() stops in front of the semicolon without consuming it. Without the skip that
        // follows, each later component would be read as empty. Text after the fourth component is
        // ignored.
        component = doubleValueOf(scanner.upTo(u";"));
        scanner.skip(u";");
    }
    return components;
}

QString colourString(double red, double green, double blue, double alpha)
{
    return cFormat("%0.6f;%0.6f;%0.6f;%0.6f", red, green, blue, alpha);
}

struct SubKindKey {
    const char* kind;
    const char* key;
};
constexpr SubKindKey subKindKeys[] = {
    {"Method", "MethodName"},
    {"Procedure", "ProcedureName"},
    {"Composed Stimuli", "ComposeName"},
    {"Visual Stimulus", "VisualName"},
    {"Multimedia", "MultimediaName"},
    {"Multi-Elements", "MEName"},
};

constexpr char mediaMarker[] = "($TESSAPHORINEMEDIA)";

}  // namespace

// ---- Colours ----

QColor RGBAColor::toQColor() const
{
    return QColor::fromRgbF(float(red), float(green), float(blue), float(alpha));
}

RGBAColor RGBAColor::fromQColor(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    return {rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF()};
}

QString setStringfromColor(const RGBAColor& colour)
{
    return colourString(colour.red, colour.green, colour.blue, colour.alpha);
}

QString setStringfromColor(const QColor& colour)
{
    return setStringfromColor(RGBAColor::fromQColor(colour));
}

QString setStringfromColorwithAlpha(const RGBAColor& colour, double alpha)
{
    return colourString(colour.red, colour.green, colour.blue, alpha);
}

QString setStringfromColorwithAlpha(const QColor& colour, double alpha)
{
    return setStringfromColorwithAlpha(RGBAColor::fromQColor(colour), alpha);
}

RGBAColor getRGBAfromString(const QString& text)
{
    const auto c = colourComponents(text);
    return {c[0], c[1], c[2], c[3]};
}

void getComponentsfromString(const QString& text, float& red, float& green, float& blue,
                             float& alpha)
{
    const auto c = colourComponents(text);
    red = float(c[0]);
    green = float(c[1]);
    blue = float(c[2]);
    alpha = float(c[3]);
}

void getRGBAGLfloatfromString(const QString& text, float rgba[4])
{
    // The array bound in the signature is not enforced by the language: the caller must supply
    // room for four floats.
    getComponentsfromString(text, rgba[0], rgba[1], rgba[2], rgba[3]);
}

// ---- Fonts ----

QString fontString(const QString& name, double pointSize)
{
    // The size is rounded to a whole number, so 12.7 is stored as 13. Both readers below split at
    // the first space, so a name has to be free of spaces to be read back whole.
    return name + cFormat(" %.0f", pointSize);
}

QString getFontNamefromString(const QString& text)
{
    return Scanner(text).upTo(u" ").toString();
}

int getFontSizefromString(const QString& text)
{
    Scanner scanner(text);
    scanner.upTo(u" ");
    return intValueOf(scanner.upTo(u" "));
}

// ---- Resolutions and display titles ----

QString resolutionString(int width, int height, int bits, int rate)
{
    return cFormat("%d x %d  %d bits  %d Hz", width, height, bits, rate);
}

void getResolutionDetails(const QString& text, int* width, int* height, int* bits, int* rate)
{
    // For "1024 x 768  32 bits  60 Hz" the pieces are "1024 ", "768", "32 " and "60 ". The stops
    // are single characters, not words: upTo(u"bits") halts at the first b, i, t or s, and skip()
    // then consumes the word itself.
    Scanner scanner(text);
    const int w = intValueOf(scanner.upTo(u"x"));
    scanner.skip(u"x");
    const int h = intValueOf(scanner.upTo(u" "));
    scanner.skip(u" ");
    const int b = intValueOf(scanner.upTo(u"bits"));
    scanner.skip(u"bits");
    const int r = intValueOf(scanner.upTo(u"Hz"));
    if (width)
        *width = w;
    if (height)
        *height = h;
    if (bits)
        *bits = b;
    if (rate)
        *rate = r;
}

QString displayTitle(int display, const QString& resolution)
{
    return cFormat("Display #%d at ", display) + resolution;
}

QString getDisplayResolutionDetails(const QString& title, int* display)
{
    Scanner scanner(title);
    // "Display #2 at 800 x 600" gives 2 and "800 x 600". Without a "#" this first step runs to the
    // end, leaving nothing for the number or the resolution.
    scanner.upTo(u"#");
    scanner.skip(u"#");
    const int number = intValueOf(scanner.upTo(u" "));
    scanner.skip(u"at ");
    const QString resolution = scanner.upTo(u"?").toString();
    if (display)
        *display = number;
    return resolution;
}

// ---- Chromatic modes ----

int getCodeForChromaticMode(const QString& name)
{
    for (const ChromaticModeName& mode : chromaticModeNames)
        if (name == QLatin1String(mode.name))
            return mode.code;
    return 0;
}

QString getChromaticModeForCode(int code)
{
    for (const ChromaticModeName& mode : chromaticModeNames)
        if (mode.code == code)
            return QString::fromLatin1(mode.name);
    return QStringLiteral("Undefined Chromatic Mode");
}

// ---- Others ----

QString designNameForKind(const QString& kind, const Dictionary& properties)
{
    for (const SubKindKey& entry : subKindKeys) {
        if (kind != QLatin1String(entry.kind))
            continue;
        // The first matching kind decides; when its property is null the answer is an empty
        // string, as it is for a kind outside the table.
        const Value name = properties.value(QLatin1String(entry.key));
        return name.isNull() ? QString() : name.toString();
    }
    return {};
}

QString pathRelativeToBundle(const QString& path)
{
    const qsizetype marker = path.indexOf(QLatin1String(mediaMarker));
    if (marker < 0)
        return path;
    // sizeof counts the literal's final zero, hence the minus one. Anything before the marker is
    // dropped, and cleanPath merges the double slash that arises when the rest starts with one.
    const QString rest = path.mid(marker + qsizetype(sizeof mediaMarker) - 1);
    return QDir::cleanPath(paths::resources() + QStringLiteral("/MEDIA/") + rest);
}

QString formattedValueWithSignificantDigits(double value, double error, int digits)
{
    const int n = digits;
    // What is no number is said in a word, and so is an error that is none.
    if (!std::isfinite(value))
        return nonFiniteWord(value);
    // The inner call has an error of zero, which is finite, so it formats the value alone and goes
    // no deeper.
    if (!std::isfinite(error))
        return formattedValueWithSignificantDigits(value, 0.0, digits) + QStringLiteral(" ± ") + nonFiniteWord(error);
    // Decimals that keep n significant digits of a number below 1.
    const auto decimals = [n](double logarithm) { return int(std::ceil(-logarithm) + n - 1); };
    if (error == 0.0) {
        if (value == 0.0)
            return QStringLiteral("0.");
        // The g form may switch to an exponent: three digits of 0.00000123 print as 1.23e-06.
        if (std::log10(value) < 0.0)
            return cFormat("%.*g", n, value);
        // From 1 upwards, digits counts decimals: 12.3456 with three prints as 12.346. Negative
        // values land here too, because their logarithm is NaN and the comparison above fails.
        return cFormat("%*.*f", n, n, value);
    }
    if (value == 0.0) {
        // A zero value has no scale of its own, so the error sets the decimals: 0.05 with two
        // digits gives "0. ± 0.050".
        const double logarithm = std::log10(error);
        if (logarithm < 0.0)
            return cFormat("0. ± %.*f", decimals(logarithm), error);
        return cFormat("0. ± %*.*f", n, n, error);
    }
    // The value's own logarithm decides: a negative value (no logarithm) takes the fixed form.
    const double logarithm = std::log10(value);
    if (logarithm < 0.0) {
        const int d = decimals(logarithm);
        // The error gets one decimal more than the value: 0.0123 and 0.002 with three digits give
        // "0.0123 ± 0.00200".
        return cFormat("%.*f ± %.*f", d, value, d + 1, error);
    }
    return cFormat("%*.*f ± %*.*f", n, n, value, n, n, error);
}

}  // namespace tp
