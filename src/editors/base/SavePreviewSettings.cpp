/*
 * Holds the panel's choices as plain values, together with the rules for changing them. The mode
 * setters decide which controls are enabled, updateSize keeps the proportion, and savePanelDidEnd
 * decides whether a file was really chosen. Codec and quality are kept as titles and turned into
 * the writer's code or number only when read.
 */
#include "editors/base/SavePreviewSettings_p.h"

#include "model/files/Log.h"
#include "presentation/media/MovieWriter.h"

#include <cmath>

namespace tp {

QStringList SavePreviewSettings::codecTitles()
{
    QStringList titles;
    for (const MovieCodecName& codec : MovieWriter::codecList())
        titles.append(codec.title);
    return titles;
}

QStringList SavePreviewSettings::qualityTitles()
{
    QStringList titles;
    for (const QualityLevel& level : kQualityLevels)
        titles.append(QString::fromLatin1(level.title));
    return titles;
}

QString SavePreviewSettings::codecForTitle(const QString& title)
{
    for (const MovieCodecName& codec : MovieWriter::codecList())
        if (codec.title == title)
            return codec.code;
    return {};
}

std::optional<long> SavePreviewSettings::qualityForTitle(const QString& title)
{
    for (const QualityLevel& level : kQualityLevels)
        if (title == QLatin1String(level.title))
            return level.number;
    return std::nullopt;
}

// "None" is chosen only if the movie writer lists it; "Lossless" needs no such check, being in the
// fixed quality table.
SavePreviewSettings::SavePreviewSettings()
    : codecTitle(codecTitles().contains(QStringLiteral("None")) ? QStringLiteral("None") : QString()),
      qualityTitle(QStringLiteral("Lossless"))
{
}

void SavePreviewSettings::setImageMode()
{
    isImageMode = true;
    rateControlsEnabled = false;
    movieControls = false;
    sizeControlsEnabled = true;
}

void SavePreviewSettings::setMovieModeWithSize(QSizeF size, bool enableSize, int withFrameRate, bool enableRate)
{
    isImageMode = false;
    rateControlsEnabled = true;
    movieControls = true;
    // A 0 means keep the present value: a size of 0 x 99.9 leaves the width and stepper alone and
    // sets the height to 99.
    if (size.width() != 0.0)
        width = int(size.width());
    if (size.height() != 0.0)
        height = int(size.height());
    if (size.width() != 0.0)
        sizeStepper = int(size.width());
    sizeControlsEnabled = enableSize;
    frameRate = withFrameRate;
    // Replaces the true set above, so enableRate has the last word.
    rateControlsEnabled = enableRate;
}

void SavePreviewSettings::setMovieMode()
{
    setMovieModeWithSize(QSizeF(kDefaultSize, kDefaultSize), true, kDefaultFrameRate, true);
}

void SavePreviewSettings::updateSize(int newWidth)
{
    // Both are read before width is overwritten, as the ratio needs the old pair: 128 x 96 taken
    // to 144 gives 96 / 128 x 144 = 108.
    const float oldHeight = float(height);
    const float oldWidth = float(width);
    sizeStepper = newWidth;
    width = newWidth;
    // Divided by the width before the change, so repeated steps keep the first proportion.
    if (oldWidth != 0.0f)
        height = int(std::lround(oldHeight / oldWidth * float(newWidth)));
}

QString SavePreviewSettings::requiredFileType() const
{
    return isImageMode ? QStringLiteral("tiff") : QStringLiteral("mov");
}

bool SavePreviewSettings::savePanelDidEnd(int returnCode, const QString& path)
{
    // Code 1 is not enough by itself: an empty path is refused too, so it cannot replace an
    // earlier name.
    if (returnCode != 1 || path.isEmpty()) {
        appLog(QStringLiteral("Preview not saved"));
        return false;
    }
    appLog(QStringLiteral("Preview should be saved under the name: %1").arg(path));
    fileName = path;
    return true;
}

}  // namespace tp
