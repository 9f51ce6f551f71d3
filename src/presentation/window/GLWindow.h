#pragma once
// The stimulus window of a run: a window with a compatibility-profile OpenGL context, framed on the
// desktop for previews or frameless over a captured display switched to the experiment's mode. It
// carries the run-wide presentation settings, the four fixation marks, the run's response devices
// and font pool, the texture-memory booking, and clears the screen between presentations.
// Everything runs on the main thread, which owns the context.

#include "model/parameters/PresentationRecords.h"
#include "presentation/clock/FrameClock.h"
#include "presentation/display/DisplayServices.h"
#include "presentation/input/InputOutput.h"

#include <QRect>
#include <QSizeF>
#include <QString>
#include <QWindow>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QOpenGLContext;

namespace tp {

class IODeviceController;
class NSGLFont;

// The anti-aliasing request of a settings dictionary.
struct GLSettings {
    std::int32_t sampleBuffers = 0;
    std::int32_t samples = 0;
    std::int32_t techniqueAttribute = 0;  // 59 multisample, 60 supersample, 61 sample alpha, 0 none
    std::int32_t qualityHint = 0;         // GL_FASTEST, GL_NICEST or 0
};

GLSettings createGLSettings(const std::optional<Dictionary>& settings);

// Tag bits of ClearStimuluswithBackColor.
namespace ClearTag {
constexpr long Swap = 1;
constexpr long FixationMark = 2;
constexpr long PreFixationMark = 4;
constexpr long PostFixationMark = 8;
constexpr long ClearAfterSwap = 16;
constexpr long KeepGamma = 32;
constexpr long KeepFrame = 64;
}  // namespace ClearTag

class GLWindow : public QWindow, public DisplayServices {
public:
    ~GLWindow() override;

    // The framed form on the desktop; null when the context cannot be had.
    static std::unique_ptr<GLWindow> initWithFrameWindow(const QRect& frame, int display, long renderingMode);
    static std::unique_ptr<GLWindow> initWithFrameWindow(const QRect& frame, int display,
                                                         const std::optional<Dictionary>& settings,
                                                         long renderingMode);
    // The full-screen form with the application's anti-aliasing settings; null when the display
    // mode, the pixel format or the context cannot be had, with the display left as it was.
    static std::unique_ptr<GLWindow> initWithFullScreenAtResolution(QSizeF size, int frameRate, int display,
                                                                    int bitsPerPixel, long chromaticMode,
                                                                    long renderingMode);
    static std::unique_ptr<GLWindow> initWithFullScreenAtResolution(QSizeF size, int frameRate, int display,
                                                                    int bitsPerPixel, long chromaticMode,
                                                                    long renderingMode,
                                                                    const std::optional<Dictionary>& settings);

    QOpenGLContext* OpenGLContext() const { return context.get(); }
    // The format the window's context was made with.
    QSurfaceFormat pixelFormat() const { return format(); }
    // Makes the window's context current on its surface.
    bool makeCurrent();
    void swapBuffers();
    bool isFullScreen() const { return isfullscreen != 0; }
    QSizeF getGLSize() const { return glSize; }

    void setVBLSyncMechanism(long mechanism) { VBLSyncMechanism = mechanism; }
    long getVBLSyncMechanism() const { return VBLSyncMechanism; }
    char getVBLSyncing() const;
    char getRealTimePriority() const;
    char getKeepTexturesResident() const;
    void setRelativeIOTiming(float timing) { relativeIOtiming = timing; }
    float getRelativeIOTiming() const { return relativeIOtiming; }
    void setPrecisionFrameDuration(float factor) { precisionframe = factor; }
    float getPrecisionFrameDuration() const { return precisionframe; }
    int getDisplayIndex() const { return DisplayIndex; }
    void setFrameDuration(float seconds) { FrameDuration = seconds; }
    float getFrameDuration() const { return FrameDuration; }
    void initFrameStatistics();
    // Texture memory in bytes, counted in 64 bits: displays offer more than 4 GB. Available is what
    // the display reports; used is what the run's stimuli have booked, its maximum kept for the
    // run's closing line (a booking of 0 starts it again).
    // Bytes of texture memory the display offers; no limit when its driver does not tell.
    std::uint64_t getAvailableTextureMemory() const;
    std::uint64_t getUsedTextureMemory() const { return usedTextureMemory; }
    void setUsedTextureMemory(std::uint64_t bytes);
    std::uint64_t getMaxUsedTextureMemory() const { return maxUsedTextureMemory; }

    void setFixationPosition(float x, float y);
    float getFixationXPos() const { return FixationXPos; }
    float getFixationYPos() const { return FixationYPos; }
    void setFixationDuration(float seconds) { FixationDuration = seconds; }
    float getFixationDuration() const { return FixationDuration; }
    void setFixationProbability(float p) { FixationProbability = p; }
    float getFixationProbability() const { return FixationProbability; }
    void setFixationMark(char mark) { FixationMark1.fixmark = mark; }
    FixationMark getFixationMark() const { return FixationMark1; }
    void setFixationTexture(unsigned long texture, float width, float height);
    void setSecondFixationMark(char mark) { FixationMark2.fixmark = mark; }
    FixationMark getSecondFixationMark() const { return FixationMark2; }
    void setSecondFixationTexture(unsigned long texture, float width, float height);
    void setFixationColor(const float* rgba);
    const float* getFixationColor() const { return FixationColor.data(); }
    void setPreFixationMark(char mark) { PreFixationMark.fixmark = mark; }
    FixationMark getPreFixationMark() const { return PreFixationMark; }
    void setPreFixationTexture(unsigned long texture, float width, float height);
    void setPreFixationColor(const float* rgba);
    const float* getPreFixationColor() const { return PreFixationColor.data(); }
    void setPostFixationMark(char mark) { PostFixationMark.fixmark = mark; }
    FixationMark getPostFixationMark() const { return PostFixationMark; }
    void setPostFixationTexture(unsigned long texture, float width, float height);
    void setPostFixationColor(const float* rgba);
    const float* getPostFixationColor() const { return PostFixationColor.data(); }

    // Clears the back buffer, draws at most one fixation mark and swaps as the tag says; the time the
    // swapped frame reached the screen, in seconds since the start time, from the frame clock the
    // frame loops use; 0 without a swap.
    double ClearStimuluswithBackColor(const float* rgba, long tag);

    int AddIO(const QString& deviceName, const QString& description, int index);
    int AddNonHIDIO(const QString& deviceName, IODeviceController* controller, int index);
    InputOutput* GetIOAtIndex(unsigned index) const;
    QString GetIONameAtIndex(unsigned index) const;
    QString GetIOProductAtIndex(unsigned index) const;
    int getIOIndexForDeviceType(const QString& deviceName) const;

    int AddFont(const QString& fontName, int size);
    NSGLFont* getFontAtIndex(unsigned index) const;
    QString getFontNameAtIndex(unsigned index) const;
    float getFontSizeAtIndex(unsigned index) const;

    // Sets the texture gamma values ((gamma, gain) pairs, null for 1.0) and with doReset loads the
    // linear table into the window's display.
    char setDisplayTransfer(const double* red, const double* green, const double* blue, char doReset);
    // The display side of closing the full-screen form.
    void closeFullScreen();

private:
    GLWindow();
    bool createContext(const QSurfaceFormat& format);
    void initData();
    // The index of the listed device of that name, else of the device made and appended; -1 when
    // none can be made.
    int listedOrAdded(const QString& deviceName, const std::function<std::unique_ptr<InputOutput>()>& make);
    void drawFixationMarkForTag(long tag);
    void keepFrame();
    void restoreFrame();

    float relativeIOtiming = 0.0f;
    float precisionframe = 1.0f;
    long VBLSyncMechanism = 0;
    char isfullscreen = 0;
    std::vector<std::unique_ptr<NSGLFont>> fontList;
    std::vector<std::unique_ptr<InputOutput>> ioList;
    float FixationXPos = 0.0f, FixationYPos = 0.0f;
    float FixationProbability = 0.0f;
    float FixationDuration = 0.0f;
    std::array<float, 4> FixationColor{};
    std::array<float, 4> PreFixationColor{};
    std::array<float, 4> PostFixationColor{};
    FixationMark FixationMark1, FixationMark2, PreFixationMark, PostFixationMark;
    float FrameDuration = 0.0f;
    std::unique_ptr<QOpenGLContext> context;
    // The frame loops swap and time-stamp through the clock of the window that opened last.
    std::unique_ptr<GLFrameClock> frameClock;
    std::uint32_t maxAvailableTextureMemory = 0;  // megabytes
    std::uint64_t usedTextureMemory = 0;
    std::uint64_t maxUsedTextureMemory = 0;
    QSizeF glSize{0.0, 0.0};
    // The frame kept by tag 64, in place of an accumulation buffer.
    unsigned int keptFrameTexture = 0;
    int keptWidth = 0, keptHeight = 0;
};

// Logs the renderer's vendor, sets GraphicsVendor, hands the display's texture memory and EDID to
// the application's OpenGL panel and detects the texture target.
void printOpenGLinfo(int display);

}  // namespace tp
