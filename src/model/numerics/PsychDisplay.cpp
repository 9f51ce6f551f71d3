/*
 * Builds the record that describes the display, publishes it to the threads that read it and uses
 * it to convert between degrees and pixels. InitPsychDisplay fills a fresh record; once stored in
 * the holder it is read-only, and a generation counter tells each thread when its cached pointer
 * is out of date. Both conversions centre the length on the line of sight to a flat screen, so
 * they work on half the angle and double the result. They undo each other, up to rounding, between
 * 0 and 180 degrees.
 */
#include "model/numerics/PsychDisplay.h"

#include "model/files/Log.h"

#include <cmath>
#include <limits>
#include <new>
#include <numbers>

namespace tp {

CurrentPsychDisplay thePsychDisplay;

CurrentPsychDisplay::Record CurrentPsychDisplay::load() const
{
    // Each thread keeps the record it last read; it asks for the current one only when a store
    // has happened since.
    struct Cache {
        const CurrentPsychDisplay* holder = nullptr;
        std::uint64_t generation = 0;
        Record record;
    };
    thread_local Cache cache;
    // A new cache has a null holder, so a thread's first load takes the lock even at generation 0.
    // The acquire pairs with the release in store().
    if (cache.holder != this || cache.generation != generation.load(std::memory_order_acquire)) {
        const std::lock_guard lock(replacing);
        cache.record = current;
        // Relaxed is enough here: stores raise the counter under this same lock, so the record and
        // its number belong together.
        cache.generation = generation.load(std::memory_order_relaxed);
        cache.holder = this;
    }
    return cache.record;
}

void CurrentPsychDisplay::store(Record display)
{
    const std::lock_guard lock(replacing);
    // The swap leaves the old record in the parameter, which outlives the lock, so a record freed
    // here is destroyed after the mutex is released.
    current.swap(display);
    generation.fetch_add(1, std::memory_order_release);
}

namespace {

template <typename Array>
std::optional<Array> copyOf(const double* values)
{
    // Null means the calibration lacks this item; otherwise the pointer must give 9 readable
    // doubles for a matrix or 3 for a vector.
    if (!values)
        return std::nullopt;
    Array copy;
    std::copy(values, values + copy.size(), copy.begin());
    return copy;
}

// Without a positive pixel size and viewing distance the conversions would give infinities or
// nonsense; they answer 0. The record says why once, when it is made.
bool usableGeometry(const PsychDisplay* display)
{
    // A NaN size or distance fails the comparisons too and counts as unusable.
    return display && display->hasGeometry();
}

void logRows(const QString& title, const std::optional<Matrix3>& matrix)
{
    if (!matrix) {
        appLog(QStringLiteral("\t%1: none").arg(title));
        return;
    }
    for (int row = 0; row < 3; ++row)
        appLog(QString::asprintf("\t%s: %f\t%f\t%f", qPrintable(title), (*matrix)[row * 3],
                                 (*matrix)[row * 3 + 1], (*matrix)[row * 3 + 2]));
}

}  // namespace

// The five colour pointers share one type, so the compiler cannot catch two of them swapped.
// Returns null when memory runs out.
std::unique_ptr<PsychDisplay> InitPsychDisplay(int displayIndex, int width, int height,
                                               float pixelSize, float viewingDistance,
                                               const double* LMStoRGB, const double* XYZtoRGB,
                                               const double* RGBtoLMS, const double* RGBtoXYZ,
                                               const double* XYZref)
{
    std::unique_ptr<PsychDisplay> display(new (std::nothrow) PsychDisplay);
    if (!display)
        return nullptr;
    display->displayIndex = displayIndex;
    display->width = width;
    display->height = height;
    display->pixelSize = pixelSize;
    display->viewingDistance = viewingDistance;
    // The geometry fields must be set before this point, because PixToDeg reads them back from the
    // record.
    if (usableGeometry(display.get())) {
        display->pixelsPerMm = 1.0f / pixelSize;
        display->widthDeg = PixToDeg(float(width), display.get());
        display->heightDeg = PixToDeg(float(height), display.get());
    } else {
        logError(QStringLiteral("InitPsychDisplay"),
                 QStringLiteral("the display has no usable geometry (pixel size %1 mm, viewing "
                                "distance %2 mm): sizes in degrees convert to 0")
                     .arg(pixelSize)
                     .arg(viewingDistance));
    }
    display->LMStoRGB = copyOf<Matrix3>(LMStoRGB);
    display->XYZtoRGB = copyOf<Matrix3>(XYZtoRGB);
    display->XYZref = copyOf<Vector3>(XYZref);
    display->RGBtoLMS = copyOf<Matrix3>(RGBtoLMS);
    display->RGBtoXYZ = copyOf<Matrix3>(RGBtoXYZ);
    return display;
}

CurrentPsychDisplay::Record FreePsychDisplay(CurrentPsychDisplay::Record display)
{
    // Drops only this reference; other holders keep the record alive.
    display.reset();
    return nullptr;
}

float DegToPix(float angle, const PsychDisplay* display)
{
    if (!usableGeometry(display))
        return 0.0f;
    // 180 degrees or more has no finite extent on a flat screen.
    if (angle >= 180.0f)
        return std::numeric_limits<float>::max();
    // Dividing by 360 halves the angle as it converts to radians. At 500 mm with 0.25 mm pixels,
    // 90 degrees gives 2 x 500 x tan(45 degrees) / 0.25, about 4000 pixels.
    const float halfAngle = float(double(angle) * std::numbers::pi / 360.0);
    return float(2.0 * display->viewingDistance * std::tan(halfAngle) / display->pixelSize);
}

float PixToDeg(float pixels, const PsychDisplay* display)
{
    if (!usableGeometry(display))
        return 0.0f;
    // Half the length over the distance: 1000 pixels of 0.25 mm at 570 mm give 250 / 1140, about
    // 0.219, hence about 24.7 degrees.
    const float quotient = pixels * display->pixelSize / (2.0f * display->viewingDistance);
    return float(2.0 * std::atan(double(quotient)) / 0.017453292519943295);
}

void PsychDisplayLog(const PsychDisplay* display)
{
    appLog(QStringLiteral("PsychDisplay:"));
    if (!display) {
        appLog(QStringLiteral("\tnone"));
        return;
    }
    appLog(QString::asprintf("\tDisplay Index (for multi-display setup): %d", display->displayIndex));
    appLog(QString::asprintf("\tNumber of pixel per mm: %f", display->pixelsPerMm));
    appLog(QString::asprintf("\tPixel size in mm: %f", display->pixelSize));
    appLog(QString::asprintf("\tSubject Viewing Distance: %f", display->viewingDistance));
    appLog(QString::asprintf("\tDisplay width in pixels: %d", display->width));
    appLog(QString::asprintf("\tDisplay height in pixels: %d", display->height));
    appLog(QString::asprintf("\tDisplay width in degs: %f", display->widthDeg));
    appLog(QString::asprintf("\tDisplay height in degs: %f", display->heightDeg));
    logRows(QStringLiteral("LMS to RGB matrix"), display->LMStoRGB);
    logRows(QStringLiteral("XYZ to RGB matrix"), display->XYZtoRGB);
    if (display->XYZref)
        appLog(QString::asprintf("\tReference White: %f\t%f\t%f", (*display->XYZref)[0],
                                 (*display->XYZref)[1], (*display->XYZref)[2]));
    else
        appLog(QStringLiteral("\tReference White: none"));
}

}  // namespace tp
