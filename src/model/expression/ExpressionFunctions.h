#pragma once
// The function library of the expression language: one table, Funcs, whose rows carry the scalar
// form used with numbers and the per-pixel forms used with whole images; the random sources
// behind the noise functions.

#include <QtGlobal>

#include <array>

namespace tp {

// Scalar form: reads as many of the four arguments as the function needs.
using ScalarForm = float (*)(float, float, float, float);

// Arguments of one per-pixel call: images a and b, the number arguments in order, and the element
// count. A form of Reach::Pixel may be given any run of elements (a tile of the image); the
// others get whole images, row by row, width x height when they need the rows.
struct VectorCall {
    float* out = nullptr;
    const float* a = nullptr;
    const float* b = nullptr;
    float numbers[4] = {};
    quint32 n = 0;
    int width = 0;
    int height = 0;
};
using VectorForm = void (*)(const VectorCall&);
// Reducing form of the six functions that turn an image into a number.
using ReduceForm = float (*)(const float* image, quint32 n);

// What an element of a per-pixel result depends on.
enum class Reach : unsigned char {
    Pixel,  // the same element of the image arguments only: the form may run on any part of them
    Image,  // the whole image (normalisations, reductions)
    Rows,   // the whole image as one width x height evaluation image (transforms, shifts, noise)
};

struct FunctionEntry {
    const char* name;
    bool elementWise;  // false for the reductions
    int arity;         // 1 to 5; 0 ends the table
    ScalarForm scalar;
    VectorForm vector;       // images, or one image then numbers
    VectorForm imageNumber;  // (image, number) of the two-argument functions that have it
    VectorForm numberImage;  // (number, image)
    ReduceForm reduce;
    Reach reach;
};

constexpr int kFunctionCount = 57;
extern const std::array<FunctionEntry, kFunctionCount + 1> Funcs;

// The row of that exact name, or null.
const FunctionEntry* findFunction(const char* name);

// Gaussian deviate (polar method) drawn from the C library's random(); the spare deviate of each
// pair is kept for the calling thread's next call.
float randg(float mean, float sd);
// Seeds the C library's generator with the microseconds of the time of day.
void resetRandomSeed();

// Next element of the calling thread's random on/off series (randseries).
float StochasticSeries(float nbon, float varon, float nboff, float varoff);

// J0 Bessel function (rational approximation below 8, asymptotic form above).
float bessj0(float x);

// Kept with the language though no expression reaches them.
float fdistf(float a, float b);
float irand();
float frand();
void vvsignf_gen(float* out, const float* in, quint32 n, float threshold, float value);
void vvvclampminmax(float* out, const float* a, const float* b, const float* c, quint32 n);
void vsvclampminmax(float* out, const float* a, float b, const float* c, quint32 n);
void svvclampminmax(float* out, float a, const float* b, const float* c, quint32 n);
void vvsclampminmax(float* out, const float* a, const float* b, float c, quint32 n);
void ssvclampminmax(float* out, float a, float b, const float* c, quint32 n);
void svsclampminmax(float* out, float a, const float* b, float c, quint32 n);

}  // namespace tp
