#pragma once
// Grey conversion and contrast normalisation of 8-bit bitmaps: a picture made grey and measured,
// then rescaled to an asked contrast, either in place (the bitmap's own grey levels) or into a new
// float grey image of luminances between 0 and 1. Image lists normalise their pictures with these
// when a run is set up, and again for each presentation when the contrast changes from trial to
// trial; the image-list editor previews with the same functions.
//
// The grey level of a pixel is its first sample once the picture is grey. Contrasts are fractions
// (the user's percentage / 100). A uniform picture (standard deviation 0, or minimum equal to
// maximum) has no deviation to rescale: every pixel stays at the middle level the mode centres on.

#include "model/imaging/BitmapView.h"

#include <memory>

class QString;

namespace tp {

// Grey-level statistics of a bitmap, in grey levels 0 to 255: the mean, the standard deviation
// (population form), the minimum and the maximum.
struct ImageStats {
    float mean = 0.0f;
    float sd = 0.0f;
    float min = 0.0f;
    float max = 0.0f;
};

// Normalisation modes, as the properties name them: "RMS", "Michelson", "Weber", "Weber (Dark)",
// "Weber (Light)"; 0 is none.
namespace Normalization {
constexpr long None = 0;
constexpr long RMS = 1;
constexpr long Michelson = 2;
constexpr long Weber = 3;
constexpr long WeberDark = 4;
constexpr long WeberLight = 5;
}  // namespace Normalization

// The mode a property text names; 0 for any other text.
long normalizationNamed(const QString& text);

// Makes the bitmap grey in place (red, green and blue become their mean, rounded down; alpha and a
// grey bitmap's samples are kept) and measures its grey levels. An unsupported layout is logged
// and left as it was; its statistics are mean 0, deviation 0, minimum the largest float and
// maximum its negative.
ImageStats GreyConversion(const BitmapView& bitmap);

// Rescale a grey bitmap in place to the contrast c, with the statistics GreyConversion gave for it:
// RMS around 127.5 with a standard deviation of 127.5 c / 4; Michelson (max - min) / (max + min) = c
// around the middle of the range; Weber (v - b) c + b against the background grey level b (0 to
// 255), in mode 4 with every level above b taken as b first, in mode 5 every level below. New
// levels are held to 0..255 and truncated. An unsupported layout is logged and left as it was.
void RMSNormalization(const BitmapView& bitmap, const ImageStats& stats, float c);
void MichelsonNormalization(const BitmapView& bitmap, const ImageStats& stats, float c);
void WeberNormalization(const BitmapView& bitmap, const ImageStats& stats, float c, float background, long mode);

// The grey bitmap normalised to the contrast c as a new float image of width x height luminances
// (0 to 1, row by row as the bitmap's rows): modes 1 to 5 as above with the background b given
// between 0 and 1 and the statistics still in grey levels. Results are held to 0..1 and a result
// that is not a number is 1. Mode 0 (and any other) gives the picture's own grey levels; a layout
// that is not supported gives 0 everywhere. Null only when the memory cannot be had.
std::unique_ptr<float[]> ContrastNormalizationFloat(const BitmapView& bitmap, const ImageStats& stats, float c,
                                                    float background, long mode);
// The same into out (width x height floats); the work is spread over the cores.
void ContrastNormalizationFloat(const BitmapView& bitmap, const ImageStats& stats, float c, float background,
                                long mode, float* out);

}  // namespace tp
