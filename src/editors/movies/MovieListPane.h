#pragma once
// The movie-list pane of the designer's property sheet: the table of movies, the preview with its
// information fields, the position, the scaling controls, the playing options, the presentation
// order and the duration. It shows MovieListDataSource's values and hands the user's edits there.

#include "editors/media/MediaListRows_p.h"
#include "editors/movies/MovieListDataSource_p.h"
#include "editors/movies/MyMovieController_p.h"
#include "model/services/ConnectionScope.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tp {

class CoordinateView;
class MediaListTable;
class MoviePlayerView;
class ScalingControlsView;
class ValueStepper;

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
    OrderAndDuration orderAndDuration;

private:
    QWidget* buildInformation();
    QWidget* buildSettings();
    void showFields();

    MyMovieController controller;
    MovieListDataSource source;
    bool showing = false;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
