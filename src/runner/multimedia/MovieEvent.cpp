// epoxy first: it must come before any other OpenGL header.
#include <epoxy/gl.h>

#include "runner/multimedia/MovieEvent_p.h"

#include "model/files/Log.h"
#include "presentation/gl/CurrentContextScope.h"
#include "presentation/loop/PresentationInfo.h"
#include "presentation/media/Movie.h"
#include "presentation/media/MovieVisualContext.h"
#include "presentation/payloads/EventPayloads.h"
#include "presentation/window/GLWindow.h"

#include <QOpenGLContext>

#include <cmath>

namespace tp {

std::unique_ptr<MovieEvent> MovieEvent::createEvent(EventCreation& creation)
{
    // The constructor is protected, which std::make_unique cannot reach, hence the plain new.
    return builtOrNone(std::unique_ptr<MovieEvent>(new MovieEvent(creation)));
}

// Sets up in a fixed order: the entries are read for their count and positions, the per-entry
// arrays are sized from that count, and then the movies are opened into them. An early return
// leaves the arrays empty.
MovieEvent::MovieEvent(EventCreation& creation) : MediaListEvent(EventType::Movie, creation)
{
    const Dictionary& properties = creation.properties;
    if (!initialised())
        return;
    const Array entries = properties.arrayValue(QStringLiteral("MovieList"));
    if (!readEntries(entries, QStringLiteral("Movie")))
        return;
    allocateMedia();
    const auto n = std::size_t(nbentries);
    WAr.assign(n, 0.0f);
    HAr.assign(n, 0.0f);
    Loop.assign(n, false);
    BackAndForth.assign(n, false);
    Mute.assign(n, false);
    // Kept so that the destructor can make the same context current again; it stays null when
    // there is no window.
    if (theWindow && theWindow->makeCurrent())
        glContext = QOpenGLContext::currentContext();
    for (std::size_t i = 0; i < n; ++i)
        textureContexts.push_back(std::make_unique<MovieVisualContext>());
    // A failed entry does not end the loop, so the remaining files are still tried and their
    // errors logged too. Its slot in mediaArray stays null.
    for (int i = 0; i < nbentries; ++i)
        openEntry(i, entries.at(i).toDictionary());
    takeShortestDuration();
}

// mediaArray is a base class member and would otherwise be destroyed after textureContexts,
// leaving movies alive without their visual contexts; the explicit clear reverses that order.
MovieEvent::~MovieEvent()
{
    // The movies let go of their contexts first; the contexts' textures go in the window's context.
    mediaArray.clear();
    const CurrentContextScope scope(glContext);
    // Textures can be deleted only with their context current. When it is not, the visual contexts
    // are told to forget them before being destroyed.
    if (!scope.isCurrent())
        for (auto& context : textureContexts)
            context->forgetTextures();
    textureContexts.clear();
}

bool MovieEvent::openEntry(int i, const Dictionary& entry)
{
    const auto e = std::size_t(i);
    const QString durationKey = QStringLiteral("Duration");
    // A missing key gives no stored duration, so the file's own is taken and the tolerance check
    // passes. A stored 0 is a value like any other and is compared with the file.
    const std::optional<double> stored =
        entry.contains(durationKey) ? std::optional<double>(entry.doubleValue(durationKey)) : std::nullopt;
    Movie* movie = openMedia(i, entry.stringValue(QStringLiteral("MovieName")),
                             entry.stringValue(QStringLiteral("MoviePath")), stored);
    if (!movie)
        return false;
    appLog(QString::asprintf("Movie #%d Duration at init time: %f secs", i, mediaDurationArray[e]));

    drawnSize(entry, WAr[e], HAr[e]);
    // The comparison is exact: "yes" or any other text leaves the flag off.
    const auto flag = [&](const char* key) { return entry.stringValue(QLatin1String(key)) == QLatin1String("YES"); };
    Loop[e] = flag("Loop");
    BackAndForth[e] = flag("BackAndForth");
    Mute[e] = flag("Mute");
    // Looping forward wins over back and forth.
    movie->setLoop(Loop[e] ? MovieLoop::Forward : BackAndForth[e] ? MovieLoop::BackAndForth : MovieLoop::Off);
    movie->setMuted(Mute[e]);
    return true;
}

// Builds one item per shown movie. openRecord comes first because it updates the event's
// parameters for the trial, and the positions and settings are read after that.
GenericEvent MovieEvent::ComputeStimulus(stimulusTrial* trial)
{
    GenericEvent record = openRecord(trial);
    const QPointF reference = referencePoint(trial);
    EventItemList<MediaItemInfo> movies;
    movies.items.resize(nbevents);
    for (unsigned k = 0; k < nbevents; ++k) {
        // k is the slot in this record and e the entry shown in it; the per-entry arrays below are
        // indexed by the entry.
        const int e = chooseEntry(k, mediaNameArray);
        const auto i = std::size_t(e);
        MediaItemInfo& item = movies.items[k];
        // A borrowed pointer, like the visual context below: the event keeps ownership and must
        // outlive the use of the record.
        item.media = mediaArray[i].get();
        item.width = WAr[i];
        item.height = HAr[i];
        // Movies are drawn at their place for the trial in every frame and every eye.
        item.xpos = std::roundf(XPosAr[i] + float(reference.x()));
        // Rounded after the sum, so fractions count together: 10.4 + 20.4 gives 31, where rounding
        // each part first would give 30.
        item.ypos = std::roundf(YPosAr[i] + float(reference.y()));
        item.duration = float(mediaDurationArray[i]);
        drawWithEventSettings(item);
        // Alpha is a percentage, so 50 becomes 0.5.
        item.alpha = Alpha / 100.0f;
        if (controlsettings.ClearScreen)
            item.clearColor = controlsettings.ClearColor;
        item.visualContext = textureContexts[i].get();
        item.stepMode = false;
        appLog(QString::asprintf("Movie #%d w x h = %f x %f", e, double(item.width), double(item.height)));
    }
    // Takes the items by move, so they must be complete by now. It also sets the event's duration
    // for this presentation.
    finishMediaRecord(record, std::move(movies), trial);
    return record;
}

void MovieEvent::NSLog() const
{
    appLog(QStringLiteral("\tMovie Event:"));
    for (int i = 0; i < nbentries; ++i) {
        const auto e = std::size_t(i);
        const Movie* movie = mediaArray[e].get();
        appLog(QStringLiteral("\t\tMovie #%1: %2").arg(i).arg(mediaNameArray.value(i)));
        appLog(QString::asprintf("\t\tMovie Position: [%0.1f,%0.1f]", double(XPosAr[e]), double(YPosAr[e])));
        appLog(QStringLiteral("\t\tOriginal Size (pixels): [%1,%2]")
                   .arg(movie ? movie->width() : 0)
                   .arg(movie ? movie->height() : 0));
        appLog(QString::asprintf("\t\tRendered Size (pixels): [%0.1f,%0.1f]", double(WAr[e]), double(HAr[e])));
        // Tested in the same order as when the loop mode was set, so the log names the mode in
        // force when both flags are on.
        if (Loop[e])
            appLog(QStringLiteral("\t\tLooping movie"));
        else if (BackAndForth[e])
            appLog(QStringLiteral("\t\tBack and Forth Looping movie"));
        if (Mute[e])
            appLog(QStringLiteral("\t\tMuted movie"));
    }
    if (theWindow)
        logControlSettingsInfo(controlsettings, *theWindow, StimDuration);
}

}  // namespace tp
