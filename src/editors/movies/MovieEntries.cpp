/*
 * Builds the dictionaries a movie list holds, either from a stored entry or by completing a newly
 * measured one. Loading fills a fresh dictionary key by key, so a stored key that is not handled
 * here is dropped. The movie controller is asked to measure only when the stored timing is
 * incomplete, which spares opening each movie of a long list.
 */
#include "editors/movies/MovieEntries_p.h"

#include "editors/movies/MyMovieController_p.h"
#include "model/values/ValueStrings.h"

#include <QFileInfo>

namespace tp {

namespace {

constexpr const char* kCopiedKeys[] = {"MovieName", "MoviePath", "Width", "Height", "NbFrames"};
constexpr const char* kCopiedSettings[] = {"WidthScaling", "HeightScaling", "UnitScaling", "ModeScaling",
                                           "Loop",         "BackAndForth",  "Mute"};

// A key missing from the stored entry stays missing, instead of appearing with an empty value.
void copyKey(Dictionary& entry, const Dictionary& stored, const char* key)
{
    const QString name = QLatin1String(key);
    if (stored.contains(name))
        entry.setValue(name, stored.value(name));
}

// The key's stored value, or else the older key's.
void copyKeyOr(Dictionary& entry, const Dictionary& stored, const char* key, const char* olderKey)
{
    const QString name = QLatin1String(key);
    if (stored.contains(name))
        entry.setValue(name, stored.value(name));
    else if (stored.contains(QLatin1String(olderKey)))
        entry.setValue(name, stored.value(QLatin1String(olderKey)));
}

}  // namespace

Dictionary loadMovieEntry(const Dictionary& stored, MyMovieController& controller)
{
    Dictionary entry;
    for (const char* key : kCopiedKeys)
        copyKey(entry, stored, key);
    // The resolved path serves for measuring and for the file test below; the entry itself keeps
    // the path as it was stored.
    const QString path = pathRelativeToBundle(stored.stringValue(QStringLiteral("MoviePath")));
    // Both keys or neither: with only one of them stored, that one is ignored and both are worked
    // out together, so they belong to the same measurement.
    if (stored.contains(QStringLiteral("FPS")) && stored.contains(QStringLiteral("Duration"))) {
        entry.setValue(QStringLiteral("FPS"), stored.value(QStringLiteral("FPS")));
        entry.setValue(QStringLiteral("Duration"), stored.value(QStringLiteral("Duration")));
    } else {
        const Dictionary measured = controller.makeMovieEntry(path);
        const Value fps = measured.contains(QStringLiteral("FPS")) ? measured.value(QStringLiteral("FPS"))
                                                                  : Value(QStringLiteral("30"));
        entry.setValue(QStringLiteral("FPS"), fps);
        if (measured.contains(QStringLiteral("Duration"))) {
            entry.setValue(QStringLiteral("Duration"), measured.value(QStringLiteral("Duration")));
        } else {
            const double rate = fps.toDouble();
            const double frames = double(entry.intValue(QStringLiteral("NbFrames")));
            // With no measured rate or duration, 150 stored frames at the fallback rate of 30 give
            // 5 seconds. A rate of 0 gives a duration of 0 instead of a division by zero.
            entry.setValue(QStringLiteral("Duration"), static_cast<float>(rate != 0.0 ? frames / rate : 0.0));
        }
    }
    // The figures come from the stored entry, not from a measurement, for example "640 x 480 /
    // 250". Only the file's existence is checked anew on each load.
    entry.setValue(QStringLiteral("MovieInfo"),
                   QFileInfo::exists(path) ? QStringLiteral("%1 x %2 / %3")
                                                 .arg(stored.stringValue(QStringLiteral("Width")),
                                                      stored.stringValue(QStringLiteral("Height")),
                                                      stored.stringValue(QStringLiteral("NbFrames")))
                                           : QStringLiteral("not found!"));
    // The newer name wins when both are stored, and the value is always entered under the newer
    // name.
    copyKeyOr(entry, stored, "PositionXR", "XPosition");
    copyKeyOr(entry, stored, "PositionYTheta", "YPosition");
    entry.setValue(QStringLiteral("PositionCoordinates"),
                   stored.stringValue(QStringLiteral("PositionCoordinates"), QStringLiteral("Cartesian")));
    for (const char* key : kCopiedSettings)
        copyKey(entry, stored, key);
    return entry;
}

void addMovieEntryKeys(Dictionary& entry)
{
    // Copies the natural size, so "Width" and "Height" must already be in the entry when this is
    // called.
    entry.setValue(QStringLiteral("WidthScaling"), entry.value(QStringLiteral("Width")));
    entry.setValue(QStringLiteral("HeightScaling"), entry.value(QStringLiteral("Height")));
    entry.setValue(QStringLiteral("UnitScaling"), QStringLiteral("Pix"));
    entry.setValue(QStringLiteral("ModeScaling"), QStringLiteral("Scale"));
    entry.setValue(QStringLiteral("Loop"), QStringLiteral("NO"));
    entry.setValue(QStringLiteral("BackAndForth"), QStringLiteral("NO"));
    entry.setValue(QStringLiteral("Mute"), QStringLiteral("NO"));
}

}  // namespace tp
