#pragma once
// What the movie and sound lists share: each entry is a file opened as playable media when the run
// is set up, checked against the duration the experiment stored for it, stopped and rewound; a
// presentation hands the frame loop one media record per shown entry and lasts as long as the
// longest of them. The media belong to the event.

#include "runner/multimedia/MultimediaEvent_p.h"

#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace tp {

class Movie;
struct MediaItemInfo;
template <typename Item> struct EventItemList;

class MediaListEvent : public MultimediaEvent {
public:
    ~MediaListEvent() override;

    const QStringList& getMediaNames() const { return mediaNameArray; }
    Movie* getMedia(int entry) const { return mediaArray[std::size_t(entry)].get(); }
    // The entry's duration in seconds, as checked when the event was built.
    double getMediaDuration(int entry) const { return mediaDurationArray[std::size_t(entry)]; }

protected:
    MediaListEvent(long eventType, EventCreation& creation);

    // Makes room for the entries once the list is read.
    void allocateMedia();
    // Opens entry i's file (its stored path resolved) and checks it against the stored duration,
    // or its own when none is stored: a file that does not open is the error 0x302, a duration
    // off by more than 0.0001 s the error 0x304, both naming the resolved path. The name is
    // appended in every case; the opened media is kept stopped at its beginning. Null on an error.
    Movie* openMedia(int i, const QString& fileName, const QString& storedPath, std::optional<double> storedDuration);
    // After the last entry: the event's duration is the shortest entry's.
    void takeShortestDuration();
    // Hangs the presentation's media items on the record opened for it: a time-varying record as
    // long as its longest item, which also becomes the event's duration.
    void finishMediaRecord(GenericEvent& record, EventItemList<MediaItemInfo>&& items, stimulusTrial* trial);

    QStringList mediaNameArray;
    std::vector<std::unique_ptr<Movie>> mediaArray;
    std::vector<double> mediaDurationArray;

private:
    double shortestDuration = 0.0;
};

}  // namespace tp
