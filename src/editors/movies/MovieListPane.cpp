/*
 * Builds a movie-list pane in two columns, with the table, buttons and settings on the left and
 * the preview with its information labels on the right, and wires them to a data source and a
 * movie controller. Edits go from a form row or a button to the data source. Values come back
 * through two callbacks: the data source's leads to showDataSource, the controller's to
 * showFields. Both dereference widgets that the build methods create, so those widgets have to
 * exist before the callbacks are installed.
 */
#include "editors/movies/MovieListPane.h"

#include "editors/media/MediaListRows_p.h"
#include "editors/media/MediaListTable.h"
#include "editors/media/ScalingControlsView_p.h"
#include "editors/movies/MoviePlayerView_p.h"
#include "editors/visual/CoordinateView_p.h"
#include "widgets/forms/FormRows.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tp {

// The data source is constructed from the controller, so the controller has to stay declared
// before it in the class.
MovieListPane::MovieListPane(DesignerServices& designer, QWidget* parent)
    : QWidget(parent), source(designer, controller)
{
    auto* layout = new QHBoxLayout(this);
    auto* listSide = new QVBoxLayout;
    tableView = new MediaListTable(source, {{QStringLiteral("MovieName"), QStringLiteral("Movie List (0)")},
                                            {QStringLiteral("MovieInfo"), QStringLiteral("Info")}});
    source.setTableView(tableView);
    tableView->setMinimumHeight(120);
    tableView->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    tableView->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    listSide->addWidget(tableView, 1);
    listSide->addLayout(addAndRemoveButtons(addButton, removeButton));
    listSide->addWidget(buildSettings());
    layout->addLayout(listSide, 1);

    auto* previewSide = new QVBoxLayout;
    movieView = new MoviePlayerView;
    // Leaves at least 240 x 180 for the picture: the controller bar takes 20 pixels at the bottom
    // of the view, so the minimum height is 200.
    movieView->setMinimumSize(240, 180 + MoviePlayerView::kControllerBarHeight);
    controller.setMovieView(movieView);
    previewSide->addWidget(movieView, 1);
    previewSide->addWidget(buildInformation());
    layout->addLayout(previewSide, 1);

    // Installed once the labels and controls exist, and before setDefaultGUI, so that a change
    // reported while the defaults are set can be shown.
    controller.setFieldsChanged([this] { showFields(); });
    source.setShown([this] { showDataSource(); });
    connect(addButton, &QPushButton::clicked, &lambdaScope, [this] {
        // The Ctrl key (Command on macOS) is read at the moment of the click and passed on as a
        // flag.
        source.addMovie(window(), QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier));
    });
    connect(removeButton, &QPushButton::clicked, &lambdaScope, [this] { source.removeMovie(); });
    source.setDefaultGUI();
    showFields();
    form.refuseUndeclaredNames();
}

MovieListPane::~MovieListPane()
{
    // The controller is a member and outlives the widgets deleted below, but it holds a bare
    // pointer to the view, so it must let go first. Clearing the two callbacks keeps a late
    // notification from reaching labels or controls that are already gone.
    controller.setMovieView(nullptr);
    controller.setFieldsChanged({});
    source.setShown({});
    // The table and the controls refer to the data source, which goes before the pane's children.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

QWidget* MovieListPane::buildInformation()
{
    auto* box = new QGroupBox(QStringLiteral("Movie"));
    // This local form is the layout of the box and hides the member of the same name. The labels
    // are not bound to the sheet form; showFields fills them directly.
    auto* form = new QFormLayout(box);
    movieSourceName = new QLabel;
    movieDuration = new QLabel;
    movieNormalSize = new QLabel;
    movieCurrentSize = new QLabel;
    movieDataSize = new QLabel;
    movieFrameRate = new QLabel;
    form->addRow(QStringLiteral("Source:"), movieSourceName);
    form->addRow(QStringLiteral("Duration:"), movieDuration);
    form->addRow(QStringLiteral("Normal size:"), movieNormalSize);
    form->addRow(QStringLiteral("Current size:"), movieCurrentSize);
    form->addRow(QStringLiteral("Data size:"), movieDataSize);
    form->addRow(QStringLiteral("Frame rate:"), movieFrameRate);
    return box;
}

QWidget* MovieListPane::buildSettings()
{
    auto* box = new QGroupBox(QStringLiteral("Presentation"));
    auto* settings = new QFormLayout(box);
    FormRows rows(binder, &steppers);
    rows.add(settings, {{.kind = FieldKind::Custom,
                         .custom =
                             [this](QWidget* parent) {
                                 coordinatesView = new CoordinateView(source.coordinates(), parent);
                                 return coordinatesView;
                             }},
                        {.label = "Size:",
                         .kind = FieldKind::Custom,
                         .custom =
                             [this](QWidget* parent) {
                                 scalingView = new ScalingControlsView(source, parent);
                                 return scalingView;
                             }},
                        {.label = "Playing:",
                         .kind = FieldKind::Custom,
                         .custom = [this](QWidget* parent) { return makePlayingRow(parent); }}});
    addOrderAndDuration(rows, settings, binder, steppers, source.presentationMode);
    return box;
}

// The three playing options side by side, each handed to the data source when clicked.
QWidget* MovieListPane::makePlayingRow(QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* options = new QHBoxLayout(row);
    options->setContentsMargins(0, 0, 0, 0);
    // Makes one check box. Its form name is also how the handler reads the state: a click on Loop
    // reads "loopMovie" from the form and passes the result to updateLoopSetting. The handler
    // keeps the name as a bare pointer, so the names have to be string literals or live as long as
    // the row.
    const auto option = [this, row](const char* label, const char* name, void (MovieListDataSource::*update)(bool)) {
        return qobject_cast<QCheckBox*>(FormRows(binder).make(
            row, {.label = label, .name = name, .kind = FieldKind::Check, .changed = [this, name, update] {
                      (source.*update)(form.isChecked(QLatin1String(name)));
                  }}));
    };
    loopMovie = option("Loop", "loopMovie", &MovieListDataSource::updateLoopSetting);
    backandforthMovie = option("Back and forth", "backandforthMovie", &MovieListDataSource::updateBackAndForthSetting);
    muteMovie = option("Mute", "muteMovie", &MovieListDataSource::updateMuteSetting);
    for (QCheckBox* box : {loopMovie, backandforthMovie, muteMovie})
        options->addWidget(box);
    options->addStretch(1);
    return row;
}

// The names used here have to match those given in makePlayingRow. The two custom views have no
// name in the form, so they are told to refresh themselves.
void MovieListPane::showDataSource()
{
    form.setChecked(QStringLiteral("loopMovie"), source.loopMovie);
    form.setChecked(QStringLiteral("backandforthMovie"), source.backandforthMovie);
    form.setChecked(QStringLiteral("muteMovie"), source.muteMovie);
    showOrderAndDuration(form, steppers, source);
    coordinatesView->showModel();
    scalingView->showFrame();
}

void MovieListPane::showFields()
{
    const MyMovieController::Fields& f = controller.fields();
    movieDuration->setText(f.movieDuration);
    movieNormalSize->setText(f.movieNormalSize);
    movieCurrentSize->setText(f.movieCurrentSize);
    movieDataSize->setText(f.movieDataSize);
    movieFrameRate->setText(f.movieFrameRate);
    movieSourceName->setText(f.movieSourceName);
}

}  // namespace tp
