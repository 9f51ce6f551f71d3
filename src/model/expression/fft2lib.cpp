/*
 * Takes two-dimensional Fourier transforms of row-major float images through FFTW, and builds
 * magnitudes, phases, inverses, convolutions and resampled planes on them. One family works in
 * single precision at the image's exact size, mostly through TransformJob. The other copies images
 * into cimage records, padded with zeros to powers of two, which ci_fft transforms in double
 * precision; a record's form says whether its two planes are real and imaginary parts (0) or
 * magnitude and phase (1). Both get their plans from cachedPlan, which makes them under one lock
 * and keeps them by size and direction. FFTW itself scales nothing, so each caller decides where a
 * factor of 1/count belongs.
 */
#include "model/expression/fft2lib.h"

#include "model/files/Log.h"
#include "model/numerics/ParallelWork.h"
#include "model/numerics/VectorState.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>
#include <type_traits>

namespace tp {

const char* const civm_name[5] = {"Log[magnitude]", "magnitude", "phase", "real", "imaginary"};

static_assert(std::is_same_v<fftwf_complex, float[2]>, "ComplexFloats holds FFTW's complex floats");

// The memory comes from FFTW's own allocator because a cached plan may only be run on arrays
// aligned like those it was made with. A failed allocation leaves data null, which users must test
// before a transform.
ComplexFloats::ComplexFloats(size_t count) : data(fftwf_alloc_complex(count)) {}

ComplexFloats::~ComplexFloats() { fftwf_free(data); }

namespace {

// FFTW's planner is not reentrant, so plans are made under one lock and kept for the process;
// executing a plan on new arrays is safe from any thread.
std::mutex planMutex;

// The jobs of a threaded plan run as parallel work (ParallelWork.h): over the cores between
// trials, one after another on the calling thread where it presents frames. A plan's jobs are
// fixed when it is made, so its result does not depend on how many threads run them.
void runJobs(void* (*work)(char*), char* jobs, size_t jobSize, int count, void*)
{
    // FFTW takes the return of this callback to mean that all its jobs are done, so the parallel
    // loop has to finish before runJobs returns. Jobs lie jobSize bytes apart in one block.
    parallelFor(parallelThreadCount(), size_t(count), 1, [&](size_t begin, size_t end, unsigned) {
        clearUpperVectorState();
        for (size_t job = begin; job < end; ++job)
            work(jobs + job * jobSize);
    });
}

// Transforms of fewer elements are planned for one thread: handing out their jobs costs more than
// it saves.
constexpr size_t kThreadedElements = 256 * 256;

// Called under planMutex before each plan is made.
template <typename Plan> void planForThreads(size_t count)
{
    // There is one flag for each precision, since the template is instantiated per plan type and
    // each FFTW library has its own thread setup. planMutex guards the flag, and the setup has to
    // come before the first plan of that precision.
    static bool started = false;
    if (!started) {
        if constexpr (std::is_same_v<Plan, fftwf_plan>) {
            fftwf_init_threads();
            fftwf_threads_set_callback(runJobs, nullptr);
        } else {
            fftw_init_threads();
            fftw_threads_set_callback(runJobs, nullptr);
        }
        started = true;
    }
    // The thread count is a global FFTW setting that applies to plans made afterwards, so it is
    // set again before each plan, to 1 as well; otherwise a small plan would inherit the count of
    // a large one before it. A 256 x 256 image just reaches the threshold, 255 x 256 does not.
    const int threads = count >= kThreadedElements ? int(parallelCoreCount()) : 1;
    if constexpr (std::is_same_v<Plan, fftwf_plan>)
        fftwf_plan_with_nthreads(threads);
    else
        fftw_plan_with_nthreads(threads);
}

void destroyPlan(fftwf_plan plan) { fftwf_destroy_plan(plan); }
void destroyPlan(fftw_plan plan) { fftw_destroy_plan(plan); }

// Owns the plans of one precision until the process ends. The plans are destroyed first because
// FFTW's cleanup leaves any remaining plan undefined.
template <typename Plan> struct PlanCache {
    ~PlanCache()
    {
        for (const auto& entry : plans)
            destroyPlan(entry.second);
        if constexpr (std::is_same_v<Plan, fftwf_plan>)
            fftwf_cleanup_threads();
        else
            fftw_cleanup_threads();
    }
    std::map<std::tuple<int, int, int>, Plan> plans;
};

// Keys of the plans between a real image and its half spectrum, beside FFTW_FORWARD and
// FFTW_BACKWARD, in the same cache so that they are destroyed before FFTW cleans up.
constexpr int kRealToHalfSpectrum = 2;
constexpr int kHalfSpectrumToReal = 3;

// Answers the plan for a size and direction, making it on first use; null when FFTW or an
// allocation fails. A failure is not stored, so the next call tries again. The cache keeps
// ownership: callers must not destroy the plan.
template <typename Plan> Plan cachedPlan(int width, int height, int sign)
{
    static PlanCache<Plan> cache;
    auto& plans = cache.plans;
    // Held for the lookup as well as the planning, since another thread may be inserting into the
    // map.
    std::lock_guard lock(planMutex);
    const std::tuple<int, int, int> key{width, height, sign};
    if (auto found = plans.find(key); found != plans.end())
        return found->second;
    Plan plan = nullptr;
    const size_t count = size_t(width) * size_t(height);
    planForThreads<Plan>(count);
    if constexpr (std::is_same_v<Plan, fftwf_plan>) {
        if (sign == kRealToHalfSpectrum || sign == kHalfSpectrumToReal) {
            // These plans are made between two separate arrays, so they may only be executed out
            // of place, as forwardRealTransform and inverseRealTransform do. The scratch arrays
            // can go afterwards because each execution names its own.
            RealImageSpectrum scratch(width, height);
            if (!scratch.allocated())
                return nullptr;
            plan = sign == kRealToHalfSpectrum
                       ? fftwf_plan_dft_r2c_2d(height, width, scratch.image, scratch.spectrum, FFTW_ESTIMATE)
                       : fftwf_plan_dft_c2r_2d(height, width, scratch.spectrum, scratch.image, FFTW_ESTIMATE);
            if (plan)
                plans.emplace(key, plan);
            return plan;
        }
        fftwf_complex* buffer = fftwf_alloc_complex(count);
        if (!buffer)
            return nullptr;
        // Height comes first because FFTW expects the slowest-varying dimension first and images
        // are stored row by row. Passing the same buffer twice makes an in-place plan, which must
        // then be executed with input and output equal.
        plan = fftwf_plan_dft_2d(height, width, buffer, buffer, sign, FFTW_ESTIMATE);
        fftwf_free(buffer);
    } else {
        fftw_complex* buffer = fftw_alloc_complex(count);
        if (!buffer)
            return nullptr;
        plan = fftw_plan_dft_2d(height, width, buffer, buffer, sign, FFTW_ESTIMATE);
        fftw_free(buffer);
    }
    if (plan)
        plans.emplace(key, plan);
    return plan;
}

bool validImage(quint32 n, int width, int height)
{
    // The product is taken in 64 bits, so large sides cannot wrap round to a matching n.
    return width > 0 && height > 0 && quint64(width) * quint64(height) == n;
}

// Index of the element that lands on (row, column) when an array is rotated by (rowOffset,
// columnOffset) with wrap-around.
inline size_t rotatedIndex(int row, int column, int width, int height, int rowOffset, int columnOffset)
{
    return size_t((row + rowOffset) % height) * size_t(width) + size_t((column + columnOffset) % width);
}

// Working arrays and both plans for one operation on a width x height image. Call ready() first
// and go on only if it answers true; then fill a spectrum, transform it in place and write it out
// through one of the rotated writers. The same array holds the image before forward() and its
// transform after it.
class TransformJob {
public:
    TransformJob(const char* operation, int width, int height, int spectra)
        : operation(operation), width(width), height(height), count(size_t(width) * size_t(height))
    {
        for (int i = 0; i < spectra; ++i)
            buffers.push_back(std::make_unique<ComplexFloats>(count));
    }

    // False (logged) when an array or a plan could not be made.
    bool ready()
    {
        for (const auto& buffer : buffers)
            if (!buffer->data) {
                logError(operation, QStringLiteral("malloc failed to allocate memory for the 2D FFT."));
                return false;
            }
        // Both directions are fetched whatever the operation needs; later operations of the same
        // size find them in the cache.
        forwardPlan = cachedPlan<fftwf_plan>(width, height, FFTW_FORWARD);
        inversePlan = cachedPlan<fftwf_plan>(width, height, FFTW_BACKWARD);
        if (!forwardPlan || !inversePlan) {
            logError(operation, QStringLiteral("FFT_Setup failed to allocate enough memory for the FFT."));
            return false;
        }
        return true;
    }

    fftwf_complex* spectrum(int index) { return buffers[size_t(index)]->data; }

    void loadReal(int index, const float* image)
    {
        fftwf_complex* s = spectrum(index);
        for (size_t i = 0; i < count; ++i) {
            s[i][0] = image[i];
            s[i][1] = 0.0f;
        }
    }
    void forward(int index) { fftwf_execute_dft(forwardPlan, spectrum(index), spectrum(index)); }
    void inverse(int index) { fftwf_execute_dft(inversePlan, spectrum(index), spectrum(index)); }

    // Writes f(element) of the transform at every position, rotated so that element 0 lands on
    // (height/2, width/2): the centring of spectra and of spatial results.
    template <typename F> void writeCentred(int index, float* out, F&& f) const
    {
        // For height 5 the offset is 3, so output row 2 reads row (2 + 3) % 5 = 0. Using height /
        // 2 here would be right for even sides only.
        writeRotated(index, out, height - height / 2, width - width / 2, f);
    }

    // Rotated the other way: a circular convolution with a kernel centred at (height/2, width/2)
    // comes back in place.
    template <typename F> void writeUnshifted(int index, float* out, F&& f) const
    {
        // For height 5 the offset is 2: a kernel centred on row 2 moves the result down two rows,
        // and output row 0 reads row 2 to bring it back.
        writeRotated(index, out, height / 2, width / 2, f);
    }

    const char* operation;
    const int width;
    const int height;
    const size_t count;

private:
    template <typename F> void writeRotated(int index, float* out, int rowOffset, int columnOffset, F&& f) const
    {
        const fftwf_complex* s = buffers[size_t(index)]->data;
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                out[size_t(row) * size_t(width) + size_t(column)] =
                    f(s[rotatedIndex(row, column, width, height, rowOffset, columnOffset)]);
    }

    std::vector<std::unique_ptr<ComplexFloats>> buffers;
    fftwf_plan forwardPlan = nullptr;
    fftwf_plan inversePlan = nullptr;
};

// Transforms a real image and writes f(real, imaginary) of each coefficient with the zero
// frequency at (height/2, width/2). When n does not match the size, or the job cannot be prepared,
// out is left untouched.
template <typename F> void forwardSpectrum(const char* operation, float* out, const float* image,
                                           quint32 n, int width, int height, F&& f)
{
    if (!validImage(n, width, height))
        return;
    TransformJob job(operation, width, height, 1);
    if (!job.ready())
        return;
    job.loadReal(0, image);
    job.forward(0);
    // Dividing by the count makes the zero frequency the image's mean: a 4 x 4 image of 3s sums to
    // 48, and 48 / 16 = 3 lands at row 2, column 2.
    const float scale = 1.0f / float(job.count);
    job.writeCentred(0, out, [&](const fftwf_complex& x) { return f(x[0] * scale, x[1] * scale); });
}

}  // namespace

// A negative sign selects the forward transform, zero or a positive one the backward. The array
// must hold at least width x height elements, which cannot be checked here. Nothing is scaled, so
// forward followed by backward multiplies the image by width x height.
bool transformInPlace(ComplexFloats& image, int width, int height, int sign)
{
    if (!image.data || width <= 0 || height <= 0)
        return false;
    const fftwf_plan plan = cachedPlan<fftwf_plan>(width, height, sign < 0 ? FFTW_FORWARD : FFTW_BACKWARD);
    if (!plan)
        return false;
    fftwf_execute_dft(plan, image.data, image.data);
    return true;
}

// The transform of a real image is conjugate-symmetric, so only width / 2 + 1 columns of each row
// are stored: 4 for a width of 6, 3 for a width of 5. Sizes that are not positive leave both
// arrays null.
RealImageSpectrum::RealImageSpectrum(int width, int height)
    : width(width),
      height(height),
      image(width > 0 && height > 0 ? fftwf_alloc_real(size_t(width) * size_t(height)) : nullptr),
      spectrum(width > 0 && height > 0 ? fftwf_alloc_complex(size_t(width / 2 + 1) * size_t(height)) : nullptr)
{
}

RealImageSpectrum::~RealImageSpectrum()
{
    fftwf_free(image);
    fftwf_free(spectrum);
}

// Fills record.spectrum from record.image, unscaled and with the zero frequency at element 0; no
// centring takes place.
bool forwardRealTransform(RealImageSpectrum& record)
{
    if (!record.allocated())
        return false;
    const fftwf_plan plan = cachedPlan<fftwf_plan>(record.width, record.height, kRealToHalfSpectrum);
    if (!plan)
        return false;
    fftwf_execute_dft_r2c(plan, record.image, record.spectrum);
    return true;
}

bool inverseRealTransform(RealImageSpectrum& record)
{
    if (!record.allocated())
        return false;
    const fftwf_plan plan = cachedPlan<fftwf_plan>(record.width, record.height, kHalfSpectrumToReal);
    if (!plan)
        return false;
    // FFTW uses the half spectrum as working space in a multidimensional complex-to-real
    // transform, so record.spectrum is spoilt afterwards. The image comes back multiplied by width
    // x height.
    fftwf_execute_dft_c2r(plan, record.spectrum, record.image);
    return true;
}

void vmag(float* out, const float* image, quint32 n, int width, int height)
{
    forwardSpectrum("vmag", out, image, n, width, height,
                    [](float re, float im) { return std::sqrt(re * re + im * im); });
}

void vphase(float* out, const float* image, quint32 n, int width, int height)
{
    // The angle lies between -pi and pi. Both parts carry the same positive scale, which does not
    // turn it.
    forwardSpectrum("vphase", out, image, n, width, height,
                    [](float re, float im) { return std::atan2(im, re); });
}

void vifft(float* out, const float* magnitude, const float* phase, quint32 n, int width, int height)
{
    if (!validImage(n, width, height))
        return;
    TransformJob job("inversefft", width, height, 1);
    if (!job.ready())
        return;
    fftwf_complex* s = job.spectrum(0);
    // Undoes the centring of mag and phase.
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            // Each polar pair becomes a real and an imaginary part at its uncentred place. For
            // width 5 the centre column 2 goes to (2 + 3) % 5 = 0, where FFTW expects the zero
            // frequency.
            const size_t from = size_t(row) * size_t(width) + size_t(column);
            const size_t to = rotatedIndex(row, column, width, height, height - height / 2, width - width / 2);
            s[to][0] = magnitude[from] * std::cos(phase[from]);
            s[to][1] = magnitude[from] * std::sin(phase[from]);
        }
    job.inverse(0);
    // No scale is applied, because a magnitude made by vmag already carries the 1/count. Only the
    // real part is kept, and element 0 of the result is written at the centre.
    job.writeCentred(0, out, [](const fftwf_complex& x) { return x[0]; });
}

// Circular convolution by multiplying the two spectra; what runs over one edge comes in at the
// opposite one. As in the other functions here, a size mismatch or a failed setup leaves out
// unchanged.
void vconvol(float* out, const float* a, const float* b, quint32 n, int width, int height)
{
    if (!validImage(n, width, height))
        return;
    TransformJob job("vconvol", width, height, 2);
    if (!job.ready())
        return;
    job.loadReal(0, a);
    job.loadReal(1, b);
    job.forward(0);
    job.forward(1);
    fftwf_complex* p = job.spectrum(0);
    const fftwf_complex* q = job.spectrum(1);
    for (size_t i = 0; i < job.count; ++i) {
        // Both parts are computed before either is stored, since the product overwrites the first
        // spectrum and each part needs both old values.
        const float re = p[i][0] * q[i][0] - p[i][1] * q[i][1];
        const float im = p[i][0] * q[i][1] + p[i][1] * q[i][0];
        p[i][0] = re;
        p[i][1] = im;
    }
    job.inverse(0);
    // Forward and inverse together multiply by count, so the division is made once, at the end.
    const float scale = 1.0f / float(job.count);
    job.writeUnshifted(0, out, [scale](const fftwf_complex& x) { return x[0] * scale; });
}

// ---- Complex images ----

static int powerOfTwoAtLeast(int size)
{
    // 5 gives 8, 8 stays 8, and zero or a negative size gives 1. The bound at 2^30 stops the shift
    // before it overflows an int.
    int power = 1;
    while (power < size && power < (1 << 30))
        power <<= 1;
    return power;
}

// Makes a record of exactly the given size with both planes zero; negative sides become 0 and give
// empty planes.
static std::unique_ptr<cimage> makeRecord(int width, int height, quint8 form)
{
    auto record = std::make_unique<cimage>();
    record->width = std::max(width, 0);
    record->height = std::max(height, 0);
    record->form = form;
    const size_t count = size_t(record->width) * size_t(record->height);
    record->first.assign(count, 0.0f);
    record->second.assign(count, 0.0f);
    return record;
}

std::unique_ptr<cimage> ci_alloc(int width, int height, bool /*clear*/)
{
    // The planes are cleared whatever the flag says, and recordOf relies on that for its padding.
    // Zero planes mean the same in either form, so a caller may change form before filling them.
    return makeRecord(powerOfTwoAtLeast(width), powerOfTwoAtLeast(height), 1);
}

std::unique_ptr<cimage> ci_clone(const cimage& record)
{
    return std::make_unique<cimage>(record);
}

// Converts the planes to magnitude and phase in place; a record already in that form is left
// alone, so repeated calls do no harm.
void ci_mp(cimage& record)
{
    if (record.form == 1)
        return;
    for (size_t i = 0; i < record.first.size(); ++i) {
        const float re = record.first[i];
        const float im = record.second[i];
        record.first[i] = std::sqrt(re * re + im * im);
        // Zero gets phase 0 explicitly because atan2 distinguishes signed zeros: with a real part
        // of -0 it would answer pi or -pi.
        record.second[i] = (re == 0.0f && im == 0.0f) ? 0.0f : std::atan2(im, re);
    }
    record.form = 1;
}

// The reverse of ci_mp. Any form other than 0 is read as magnitude and phase, so form has to be
// set correctly before a transform.
void ci_ri(cimage& record)
{
    if (record.form == 0)
        return;
    for (size_t i = 0; i < record.first.size(); ++i) {
        const float m = record.first[i];
        const float p = record.second[i];
        record.first[i] = m * std::cos(p);
        record.second[i] = m * std::sin(p);
    }
    record.form = 0;
}

// Exchanges the left and right halves of each row, then the upper and lower halves of the plane.
// With width 8, column 0 changes places with column 4. Every step is a plain exchange, so a second
// call restores the plane. On an odd side the last column or row stays put.
static void swapQuadrants(std::vector<float>& plane, int width, int height)
{
    const size_t w = size_t(width);
    for (int row = 0; row < height; ++row)
        for (int i = 0; i < width / 2; ++i)
            std::swap(plane[size_t(row) * w + size_t(i)], plane[size_t(row) * w + size_t(width / 2 + i)]);
    for (int row = 0; row < height / 2; ++row)
        std::swap_ranges(plane.begin() + std::ptrdiff_t(size_t(row) * w),
                         plane.begin() + std::ptrdiff_t(size_t(row + 1) * w),
                         plane.begin() + std::ptrdiff_t(size_t(height / 2 + row) * w));
}

void swap4(cimage& record)
{
    swapQuadrants(record.first, record.width, record.height);
    swapQuadrants(record.second, record.width, record.height);
}

// Transforms a record in place and leaves it as real and imaginary parts. A positive direction
// swaps quadrants first and uses FFTW's backward sign; a negative one uses the forward sign and
// swaps afterwards. Direction 1 followed by -1 therefore restores the arrangement but multiplies
// by the element count, 16 for a 4 x 4 record. Direction 0 returns before even the form is
// converted.
void ci_fft(cimage& record, int direction)
{
    if (direction == 0)
        return;
    ci_ri(record);
    if (direction > 0)
        swap4(record);
    const size_t count = record.first.size();
    // A single element is its own transform and an empty record has nothing to plan, so both skip
    // FFTW.
    if (count > 1) {
        const fftw_plan plan = cachedPlan<fftw_plan>(record.width, record.height,
                                                     direction > 0 ? FFTW_BACKWARD : FFTW_FORWARD);
        fftw_complex* buffer = fftw_alloc_complex(count);
        // The plan can be missing although the buffer was allocated, so the buffer is released on
        // this path too.
        if (!plan || !buffer) {
            fftw_free(buffer);
            logError("ci_fft", QStringLiteral("FFT_Setup failed to allocate enough memory for the FFT."));
            return;
        }
        for (size_t i = 0; i < count; ++i) {
            buffer[i][0] = record.first[i];
            buffer[i][1] = record.second[i];
        }
        fftw_execute_dft(plan, buffer, buffer);
        for (size_t i = 0; i < count; ++i) {
            record.first[i] = float(buffer[i][0]);
            record.second[i] = float(buffer[i][1]);
        }
        fftw_free(buffer);
    }
    if (direction < 0)
        swap4(record);
}

// Copies a width x height block between arrays of different row lengths, so that one helper both
// pads and crops. Either pointer may start inside its array to select an offset block.
static void copyRows(const float* from, int fromWidth, float* to, int toWidth, int width, int height)
{
    for (int row = 0; row < height; ++row)
        std::copy_n(from + size_t(row) * size_t(fromWidth), width, to + size_t(row) * size_t(toWidth));
}

// Places an image in the top left corner of a zeroed power-of-two record: 5 x 3 goes into 8 x 4. A
// null second plane stays zero, which makes the image purely real in form 0.
static std::unique_ptr<cimage> recordOf(const float* first, const float* second, int width, int height,
                                        quint8 form)
{
    auto record = ci_alloc(width, height, true);
    record->form = form;
    copyRows(first, width, record->first.data(), record->width, width, height);
    if (second)
        copyRows(second, width, record->second.data(), record->width, width, height);
    return record;
}

// Transforms the padded image, turns it into magnitude and phase, and swaps quadrants so that the
// zero frequency sits in the middle of the record. The output takes the record's first width
// columns and height rows, which is the whole record only when both sides are powers of two.
static void forwardSpectrumPlane(const float* in, float* out, int width, int height, bool wantPhase)
{
    if (width <= 0 || height <= 0)
        return;
    auto record = recordOf(in, nullptr, width, height, 0);
    ci_fft(*record, 1);
    ci_mp(*record);
    swap4(*record);
    copyRows((wantPhase ? record->second : record->first).data(), record->width, out, width, width, height);
}

void magnitude(const float* in, float* out, int width, int height)
{
    forwardSpectrumPlane(in, out, width, height, false);
}

void phase(const float* in, float* out, int width, int height)
{
    forwardSpectrumPlane(in, out, width, height, true);
}

void ifft(const float* magnitude, const float* phase, float* out, int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    // Form 1 marks the planes as magnitude and phase; ci_fft then converts them to real and
    // imaginary parts before transforming.
    auto record = recordOf(magnitude, phase, width, height, 1);
    swap4(*record);
    ci_fft(*record, 1);
    swap4(*record);
    copyRows(record->first.data(), record->width, out, width, width, height);
}

void conv(const float* a, const float* b, float* out, int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    // Equal image sizes give both records the same padded size, which the element-by-element
    // product below depends on.
    auto p = recordOf(a, nullptr, width, height, 0);
    auto q = recordOf(b, nullptr, width, height, 0);
    ci_fft(*p, 1);
    ci_fft(*q, 1);
    for (size_t i = 0; i < p->first.size(); ++i) {
        const float re = p->first[i] * q->first[i] - p->second[i] * q->second[i];
        const float im = p->first[i] * q->second[i] + p->second[i] * q->first[i];
        p->first[i] = re;
        p->second[i] = im;
    }
    swap4(*p);
    ci_fft(*p, 1);
    swap4(*p);
    copyRows(p->first.data(), p->width, out, width, width, height);
}

// Looks at the first plane only, whatever the form. The sum runs in double so that small values
// are not lost against a large total.
void Cstats(const cimage& record, float& min, float& max, float& mean)
{
    if (record.first.empty()) {
        min = max = mean = 0.0f;
        return;
    }
    const auto [low, high] = std::minmax_element(record.first.begin(), record.first.end());
    double sum = 0.0;
    for (float x : record.first)
        sum += x;
    min = *low;
    max = *high;
    mean = float(sum / double(record.first.size()));
}

void Cnormal(cimage& record)
{
    float min = 0.0f, max = 0.0f, mean = 0.0f;
    Cstats(record, min, max, mean);
    // The larger distance from zero, so that one factor serves both signs and zero stays at zero.
    // With min -2 and max 4, p is 4: 4 becomes 8 * 0.25 - 1 = 1 and -2 becomes 2 * 0.25 - 1 =
    // -0.5.
    const float p = std::max(max, -min);
    if (p == 0.0f)  // an all-zero plane is already normal
        return;
    for (float& x : record.first)
        x = (x + p) * (2.0f / (2.0f * p)) - 1.0f;
}

// Bilinear sample of a plane at (x, y); neighbours past the last column or row repeat the edge.
static float bilinear(const std::vector<float>& plane, int width, int height, int ix, int iy, float fx, float fy)
{
    // Clamping needs at least one column and one row, so callers turn empty planes away first.
    const auto at = [&](int column, int row) {
        column = std::clamp(column, 0, width - 1);
        row = std::clamp(row, 0, height - 1);
        return plane[size_t(row) * size_t(width) + size_t(column)];
    };
    return (1.0f - fy) * ((1.0f - fx) * at(ix, iy) + fx * at(ix + 1, iy)) +
           fy * ((1.0f - fx) * at(ix, iy + 1) + fx * at(ix + 1, iy + 1));
}

// Resamples the first plane around its centre: rows of the result are angles, columns are radii
// growing by a constant ratio. The second plane of the result stays zero. Sizes that are not
// positive give a zeroed or empty record.
std::unique_ptr<cimage> ci_logpolar(const cimage& record, int radii, int angles, float angleScale)
{
    auto result = makeRecord(std::max(radii, 0), std::max(angles, 0), 0);
    if (record.width <= 0 || record.height <= 0 || radii <= 0 || angles <= 0)
        return result;
    const double largest = std::min(record.width, record.height) / 2 - 1;
    const double pi = 3.14159265358979323846;
    for (int j = 0; j < angles; ++j) {
        // With 8 angles and a scale of 1, theta runs from -4 * pi/8 = -pi/2 to 3 * pi/8, half a
        // turn without its end point.
        const double theta = (j - angles / 2) * (pi / angles) * angleScale;
        for (int k = 0; k < radii; ++k) {
            // The radius goes from 1 at k = 0 to largest at the last column, 127 for a 256 x 256
            // record. A single column is handled apart because radii - 1 would divide by zero.
            const double r = radii > 1 ? std::exp(k * std::log(largest) / (radii - 1)) : 1.0;
            const double x = std::cos(theta) * r;
            const double y = std::sin(theta) * r;
            // Coordinates left of or above the centre are negative, so floor is needed where a
            // cast would round towards zero: -0.25 gives column -1 and fraction 0.75.
            const int ix = int(std::floor(x));
            const int iy = int(std::floor(y));
            result->first[size_t(j) * size_t(radii) + size_t(k)] =
                bilinear(record.first, record.width, record.height, ix + record.width / 2,
                         iy + record.height / 2, float(x - ix), float(y - iy));
        }
    }
    return result;
}

// Builds the result by asking, for each output element, where it comes from in the source. The
// optional mapping changes the centred coordinates in place before they are scaled. A step of 0 or
// an empty source gives a zero record.
std::unique_ptr<cimage> ci_transform(const cimage& record, int width, int height, float scale,
                                     float step, CoordinateMapping mapping)
{
    auto result = makeRecord(width, height, 0);
    // A copy, because the caller's record is const and may need converting. Real and imaginary
    // parts can be interpolated, whereas a phase jumps between pi and -pi.
    cimage source = record;
    ci_ri(source);
    if (source.width <= 0 || source.height <= 0 || step == 0.0f)
        return result;
    for (int j = 0; j < result->height; ++j)
        for (int i = 0; i < result->width; ++i) {
            // Coordinates are measured from the centre of the output. With width 4, step 2 and i =
            // 3, x is -1 + 1.5 = 0.5; at scale 1 in a source 8 wide, sx is 4.5, halfway between
            // columns 4 and 5.
            float x = -float(width) / (2.0f * step) + float(i) / step;
            float y = -float(height) / (2.0f * step) + float(j) / step;
            if (mapping)
                mapping(&x, &y);
            const float sx = scale * x + float(source.width) / 2.0f;
            const float sy = scale * y + float(source.height) / 2.0f;
            // Written as a negated test so that a NaN from the mapping is skipped too, before the
            // casts to int. Skipped elements keep their zero.
            if (!(sx >= 0.0f && sx < float(source.width) && sy >= 0.0f && sy < float(source.height)))
                continue;
            const int ix = int(sx);
            const int iy = int(sy);
            const size_t to = size_t(j) * size_t(width) + size_t(i);
            result->first[to] = bilinear(source.first, source.width, source.height, ix, iy, sx - ix, sy - iy);
            result->second[to] = bilinear(source.second, source.width, source.height, ix, iy, sx - ix, sy - iy);
        }
    return result;
}

// Magnitude spectrum of the first width x width elements; anything after them in out is not
// written.
void fouriermag(float* out, const float* image, quint32 n, int width)
{
    if (width <= 0 || quint64(width) * quint64(width) > n)
        return;
    const int side = powerOfTwoAtLeast(width);
    // Centres the image in the padded square and crops the spectrum at the same offset. Width 6
    // gives side 8 and offset 1, so the zero frequency at column 4 of the square ends up at column
    // 3 of the output.
    const int offset = (side - width) / 2;
    std::vector<float> square(size_t(side) * size_t(side), 0.0f);
    std::vector<float> spectrum(square.size(), 0.0f);
    copyRows(image, width, square.data() + size_t(offset) * size_t(side) + size_t(offset), side, width, width);
    forwardSpectrumPlane(square.data(), spectrum.data(), side, side, false);
    copyRows(spectrum.data() + size_t(offset) * size_t(side) + size_t(offset), side, out, width, width, width);
}

size_t big_fread(void* buffer, size_t itemSize, size_t count, std::FILE* file)
{
    if (itemSize == 0 || !buffer || !file)
        return 0;
    // Reads about 2048 bytes at a time, 512 items of 4 bytes, and at least one item when an item
    // is larger than that.
    const size_t chunk = std::max<size_t>(2048 / itemSize, 1);
    size_t done = 0;
    while (done < count) {
        const size_t wanted = std::min(chunk, count - done);
        const size_t got = std::fread(static_cast<char*>(buffer) + done * itemSize, itemSize, wanted, file);
        done += got;
        // A short read means end of file or an error; the items read so far are still counted, so
        // callers compare the answer with count.
        if (got < wanted)
            break;
    }
    return done;
}

}  // namespace tp
