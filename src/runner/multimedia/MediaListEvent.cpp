/*
 * Opens the files of a media list once at setup and packs the shown ones into a record for each
 * presentation. The list must be read first; then allocateMedia sizes the arrays, openMedia fills
 * one slot per entry while keeping a running minimum of the durations, and takeShortestDuration
 * turns that minimum into StimDuration. finishMediaRecord later replaces it with the longest
 * duration among the items shown.
 */
#include "runner/multimedia/MediaListEvent_p.h"

#include "model/files/Log.h"
#include "model/values/ValueStrings.h"
#include "presentation/media/Movie.h"
#include "presentation/payloads/EventPayloads.h"

#include <QFileInfo>

#include <cmath>
#include <limits>

namespace tp {
namespace {

// How far a stored duration may lie from its file's before the file counts as another one.
constexpr double kDurationTolerance = 0.0001;

}  // namespace

MediaListEvent::MediaListEvent(long eventType, EventCreation& creation) : MultimediaEvent(eventType, creation)
{
}

MediaListEvent::~MediaListEvent() = default;

void MediaListEvent::allocateMedia()
{
    const auto n = std::size_t(std::max(0, nbentries));
    mediaArray.resize(n);
    mediaDurationArray.assign(n, 0.0);
    // Starts at the largest double so that the first opened entry becomes the minimum.
    shortestDuration = std::numeric_limits<double>::max();
}

Movie* MediaListEvent::openMedia(int i, const QString& fileName, const QString& storedPath,
                                 std::optional<double> storedDuration)
{
    const auto e = std::size_t(i);
    // Appended before the open can fail, so names keep the same indices as entries opened in
    // order.
    mediaNameArray.append(QFileInfo(fileName).completeBaseName());
    const QString path = pathRelativeToBundle(storedPath);
    QString error;
    std::unique_ptr<Movie> media = Movie::open(path, &error);
    if (!media) {
        appLog(QStringLiteral("Cannot open '%1': %2").arg(path, error));
        LogError(0x302, path);
        return nullptr;
    }
    const double own = media->durationInSeconds();
    const double duration = storedDuration.value_or(own);
    // A stored 2.0 s against a file of 2.0002 s is off by 0.0002 and refused.
    if (std::fabs(duration - own) > kDurationTolerance) {
        LogError(0x304, path);
        return nullptr;
    }
    mediaDurationArray[e] = duration;
    shortestDuration = std::min(shortestDuration, duration);
    media->setRate(0.0);
    media->gotoBeginning();
    mediaArray[e] = std::move(media);
    return mediaArray[e].get();
}

void MediaListEvent::takeShortestDuration()
{
    // If no entry was opened the minimum still holds its starting value, and StimDuration is left
    // alone.
    if (getFatalError() == 0 && shortestDuration < std::numeric_limits<double>::max())
        StimDuration = float(shortestDuration);
}

void MediaListEvent::finishMediaRecord(GenericEvent& record, EventItemList<MediaItemInfo>&& items,
                                       stimulusTrial* trial)
{
    float longest = 0.0f;
    // Measured here because the items are moved into the payload below.
    for (const MediaItemInfo& item : items.items)
        longest = std::max(longest, item.duration);
    record.eventype = std::int32_t(getEventType());
    record.timing = PayloadTiming::TimeVarying;
    // The record and its copies hold the payload; the last of them to go releases it.
    record.descriptor = makePayload(std::move(items));
    record.duration = longest;
    StimDuration = longest;
    record.status = 255;
    fillRecordSettings(record, trial);
}

}  // namespace tp
