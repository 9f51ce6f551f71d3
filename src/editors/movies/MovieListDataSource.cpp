/*
 * Keeps the movie list's options in step with its selected entries and the movie controller. The
 * shared frame calls the overrides to check stored entries, make new ones and stop or clear the
 * preview. Values flow from a dictionary into the public fields through setGUI and back through
 * getGUI, while the update functions change a field and write it to the selected entries. The
 * functions that alter shown values end with changed, which lets the pane refresh.
 */
#include "editors/movies/MovieListDataSource_p.h"

#include "editors/movies/MovieEntries_p.h"
#include "editors/movies/MyMovieController_p.h"
#include "editors/sounds/SoundEntries_p.h"
#include "model/values/KeyDefaults.h"

#include <QFileInfo>

namespace tp {

namespace {

// Defaults for a whole event lacking these keys; a single added movie gets its own size in pixels
// from addMovieEntryKeys instead.
constexpr KeyDefault kMovieListDefaults[] = {
    {"Duration", "0."},        {"PositionCoordinates", "Cartesian"}, {"PositionXR", "0."},
    {"PositionYTheta", "0."},  {"UnitScaling", "Deg"},               {"ModeScaling", "Scale"},
    {"WidthScaling", "10."},   {"HeightScaling", "10."},             {"PresentationMode", "Random"},
};

QString yesNo(bool on)
{
    return on ? QStringLiteral("YES") : QStringLiteral("NO");
}

}  // namespace

MovieListDataSource::MovieListDataSource(DesignerServices& designer, MyMovieController& controller)
    : MediaListFrame(designer, MediaListKind::Movie), controller(controller)
{
}

void MovieListDataSource::setDefaultDict(Dictionary properties) const
{
    if (!properties.contains(QStringLiteral("MovieList")))
        properties.setValue(QStringLiteral("MovieList"), Array());
    addMissingKeys(properties, kMovieListDefaults);
}

Dictionary MovieListDataSource::checkedEntry(const Dictionary& given)
{
    return loadMovieEntry(given, controller);
}

QList<Dictionary> MovieListDataSource::entriesForPath(const QString& path)
{
    // A folder yields no entries, so nothing in it is searched for movies.
    if (QFileInfo(path).isDir())
        return {};
    Dictionary entry = controller.makeMovieEntry(path);
    // The new movie takes the position the pane shows at that moment. The scaling keys follow
    // last, as they copy the measured size.
    coordinates().getViewProperties(entry);
    addMovieEntryKeys(entry);
    return {entry};
}

void MovieListDataSource::clearPreview()
{
    if (!keepPreview)
        controller.resetMovie();
}

void MovieListDataSource::removeMovie()
{
    // Raised just around removeSelected, so that a clearPreview called during the removal does not
    // reset the controller's movie.
    keepPreview = true;
    removeSelected();
    keepPreview = false;
}

void MovieListDataSource::willChangeEntries()
{
    controller.stopMovie();
}

void MovieListDataSource::setGUI(Dictionary shown, bool updatePreview)
{
    // Without a new preview, the duration is shown from the dictionary, if it has one.
    if (updatePreview)
        controller.previewMovie(shown.stringValue(QStringLiteral("MoviePath")));
    else if (shown.contains(QStringLiteral("Duration")))
        showDuration(shown.stringValue(QStringLiteral("Duration")));
    coordinates().setViewWithProperties(shown);
    showScaling(shown);
    // Anything but "YES" turns an option off, whereas a missing "PresentationMode" below leaves
    // the current mode as it is.
    loopMovie = shown.stringValue(QStringLiteral("Loop")) == QLatin1String("YES");
    backandforthMovie = shown.stringValue(QStringLiteral("BackAndForth")) == QLatin1String("YES");
    muteMovie = shown.stringValue(QStringLiteral("Mute")) == QLatin1String("YES");
    if (shown.contains(QStringLiteral("PresentationMode")))
        presentationMode = shownPresentationMode(shown.stringValue(QStringLiteral("PresentationMode")));
    changed();
}

void MovieListDataSource::getGUI(Dictionary properties) const
{
    properties.setValue(QStringLiteral("Duration"), shortestEntryDuration(items()));
    coordinates().getViewProperties(properties);
    writeScaling(properties);
    properties.setValue(QStringLiteral("PresentationMode"), presentationMode);
}

void MovieListDataSource::setDefaultGUI()
{
    Dictionary none;
    coordinates().setViewWithProperties(none);
    showDuration(QStringLiteral("0."));
    setDefaultScaling();
    // The fields are set directly because the update functions would also write "NO" to the
    // selected entries.
    loopMovie = backandforthMovie = muteMovie = false;
    presentationMode = QStringLiteral("Random");
    changed();
}

void MovieListDataSource::updateLoopSetting(bool on)
{
    // With back and forth on, the entries first get "BackAndForth" "NO" and then "Loop" "YES", so
    // they never hold both as "YES" through this call. The nested call passes false and therefore
    // cannot call back here. The pane is told twice, first with both options off.
    if (on && backandforthMovie)
        updateBackAndForthSetting(false);
    loopMovie = on;
    writeToSelectedEntries(QStringLiteral("Loop"), yesNo(on));
    changed();
}

void MovieListDataSource::updateBackAndForthSetting(bool on)
{
    if (on && loopMovie)
        updateLoopSetting(false);
    backandforthMovie = on;
    writeToSelectedEntries(QStringLiteral("BackAndForth"), yesNo(on));
    changed();
}

void MovieListDataSource::updateMuteSetting(bool on)
{
    muteMovie = on;
    writeToSelectedEntries(QStringLiteral("Mute"), yesNo(on));
    changed();
}

}  // namespace tp
