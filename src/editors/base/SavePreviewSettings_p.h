#pragma once
// The choices of the preview save panel, and their rules, without the panel's widgets: whether a
// still image (TIFF) or a movie is saved, at what size, and for a movie at what frame rate, with
// which codec and quality, under which file name. The panel (SavePreviewPanel) shows these values
// and hands its controls' edits back; the editor that owns the panel reads the choices when the
// panel's sheet ends with 1.

#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

namespace tp {

class SavePreviewSettings {
public:
    // The quality titles of the panel, in order, with the numbers the movie writer takes.
    struct QualityLevel {
        const char* title;
        long number;
    };
    static constexpr QualityLevel kQualityLevels[] = {
        {"Minimum", 0}, {"Low", 256}, {"Normal", 512}, {"High", 768}, {"Maximum", 1023}, {"Lossless", 1024},
    };
    static constexpr int kDefaultSize = 128;
    static constexpr int kDefaultFrameRate = 30;

    // The codec titles of the panel, in the movie writer's order ("None" first).
    static QStringList codecTitles();
    static QStringList qualityTitles();
    // The four-character code of a codec title; a null string for a title the writer does not list.
    static QString codecForTitle(const QString& title);
    // The number of a quality title; none for any other title.
    static std::optional<long> qualityForTitle(const QString& title);

    // A new panel: image mode, no file name, 128 x 128, 30 frames per second, codec "None", quality
    // "Lossless".
    SavePreviewSettings();

    // ---- What the owner reads ----
    int getPreviewSize() const { return sizeStepper; }
    int getPreviewFramerate() const { return frameRate; }
    QString getPreviewFileName() const { return fileName; }
    QString getPreviewCodec() const { return codecForTitle(codecTitle); }
    std::optional<long> getPreviewQuality() const { return qualityForTitle(qualityTitle); }
    bool getImageMode() const { return isImageMode; }

    // ---- What the owner sets ----
    // Image mode: the movie controls are disabled, the size controls enabled; sizes are kept.
    void setImageMode();
    // Movie mode: the movie controls are enabled; a width (height) other than 0 is written (truncated)
    // into the width and the size stepper (the height); the size controls follow enableSize; the
    // frame rate is written and its controls follow enableRate.
    void setMovieModeWithSize(QSizeF size, bool enableSize, int withFrameRate, bool enableRate);
    // Movie mode at 128 x 128 and 30 frames per second, every control enabled.
    void setMovieMode();

    // ---- The controls ----
    int previewWidth() const { return width; }
    int previewHeight() const { return height; }
    bool sizeEnabled() const { return sizeControlsEnabled; }
    bool frameRateEnabled() const { return rateControlsEnabled; }
    // The quality and codec pop-ups.
    bool movieControlsEnabled() const { return movieControls; }
    QString codecTitleChosen() const { return codecTitle; }
    QString qualityTitleChosen() const { return qualityTitle; }

    // The size stepper moved to a new width: the height keeps the proportion of the width and
    // height before the change (h / w x new width, rounded); with no width before, the height stays.
    void updateSize(int newWidth);
    void setFrameRate(int rate) { frameRate = rate; }
    void selectCodecTitle(const QString& title) { codecTitle = title; }
    void selectQualityTitle(const QString& title) { qualityTitle = title; }

    // ---- Choosing the file ----
    // The file type the file dialog requires: "tiff" for an image, "mov" for a movie.
    QString requiredFileType() const;
    // The end of the file dialog: with code 1 the path becomes the file name ("Preview should be
    // saved under the name: <path>" in the application log) and true is answered (the panel's sheet
    // then ends with 1); otherwise "Preview not saved" is logged, the previous name is kept and false
    // is answered (the panel stays up).
    bool savePanelDidEnd(int returnCode, const QString& path);

private:
    bool isImageMode = true;
    QString fileName;
    int width = kDefaultSize;
    int height = kDefaultSize;
    int sizeStepper = kDefaultSize;
    int frameRate = kDefaultFrameRate;
    QString codecTitle;
    QString qualityTitle;
    bool sizeControlsEnabled = true;
    bool rateControlsEnabled = false;
    bool movieControls = false;
};

}  // namespace tp
