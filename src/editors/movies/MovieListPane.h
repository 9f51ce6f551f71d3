#pragma once
// The movie-list pane of the designer's property sheet: the table of movies, the preview with its
// information fields, the position, the scaling controls, the playing options, the presentation
// order and the duration. Its settings are rows of a form, which it fills from
// MovieListDataSource's values; each row hands the user's edits there.

#include "editors/movies/MovieListDataSource_p.h"
#include "editors/movies/MyMovieController_p.h"
#include "model/services/ConnectionScope.h"
#include "widgets/forms/SheetBinder.h"
#include "widgets/forms/SheetForm.h"
#include "widgets/forms/SheetSteppers.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;

namespace tp {

class CoordinateView;
class MediaListTable;
class MoviePlayerView;
class ScalingControlsView;

class MovieListPane : public QWidget {
    Q_OBJECT

public:
    explicit MovieListPane(DesignerServices& designer, QWidget* parent = nullptr);
    ~MovieListPane() override;

    MovieListDataSource& dataSource() { return source; }
    MyMovieController& movieController() { return controller; }
    // Shows the data source's values in the controls.
    void showDataSource();

    MediaListTable* tableView = nullptr;
    MoviePlayerView* movieView = nullptr;
    QLabel* movieDuration = nullptr;
    QLabel* movieNormalSize = nullptr;
    QLabel* movieCurrentSize = nullptr;
    QLabel* movieDataSize = nullptr;
    QLabel* movieFrameRate = nullptr;
    QLabel* movieSourceName = nullptr;
    QPushButton* addButton = nullptr;
    QPushButton* removeButton = nullptr;
    QCheckBox* loopMovie = nullptr;
    QCheckBox* backandforthMovie = nullptr;
    QCheckBox* muteMovie = nullptr;
    CoordinateView* coordinatesView = nullptr;
    ScalingControlsView* scalingView = nullptr;

private:
    QWidget* buildInformation();
    QWidget* buildSettings();
    QWidget* makePlayingRow(QWidget* parent);
    void showFields();

    MyMovieController controller;
    MovieListDataSource source;
    SheetForm form;
    SheetBinder binder{form, nullptr};
    SheetSteppers steppers{form};
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
