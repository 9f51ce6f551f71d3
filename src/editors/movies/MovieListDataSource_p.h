#pragma once
// The movie-list pane's logic: the movies a movie event presents, each with its position, scaling
// and playing options (loop, back and forth, mute), the presentation order and the duration, with a
// preview of the selected movie and its information through the movie controller. A stored list
// loads without opening a movie unless an entry lacks its frame rate or duration. MovieListPane
// shows these values and hands the user's edits here. Main thread only.

#include "editors/media/MediaListFrame_p.h"

#include <functional>

namespace tp {

class MyMovieController;

class MovieListDataSource : public MediaListFrame {
public:
    // The controller previews, measures and stops the movies; it outlives the data source.
    MovieListDataSource(DesignerServices& designer, MyMovieController& controller);

    // ---- The designer's protocol ----
    void resetMoviesList() { resetList(); }
    Array getMoviesList() const { return getList(); }
    void setMoviesList(const Array& list) { setList(list); }
    void addMovie(QWidget* window, bool controlHeld) { addEntries(window, controlHeld); }
    // The preview is stopped and keeps its movie.
    void removeMovie();
    void setDefaultDict(Dictionary properties) const override;
    void setGUI(Dictionary shown, bool updatePreview) override;
    // "Duration" becomes the shortest movie's duration in seconds (0 for an empty list).
    void getGUI(Dictionary properties) const override;
    void setDefaultGUI() override;

    // ---- Playing options of the selected entries ----
    // Loop and back and forth exclude each other: turning one on turns the other off first.
    void updateLoopSetting(bool on);
    void updateBackAndForthSetting(bool on);
    void updateMuteSetting(bool on);

    MyMovieController& movieController() { return controller; }

    bool loopMovie = false;
    bool backandforthMovie = false;
    bool muteMovie = false;
    QString presentationMode = QStringLiteral("Random");

    // Called whenever the values the pane shows have changed.
    void setShown(std::function<void()> shown) { shownChanged = std::move(shown); }

protected:
    Dictionary checkedEntry(const Dictionary& given) override;
    QList<Dictionary> entriesForPath(const QString& path) override;
    void clearPreview() override;
    void willChangeEntries() override;

private:
    void changed() const
    {
        if (shownChanged)
            shownChanged();
    }

    std::function<void()> shownChanged;
    MyMovieController& controller;
    bool keepPreview = false;
};

}  // namespace tp
