#include "editors/movies/MovieListPane.h"

#include "editors/media/MediaListRows_p.h"
#include "editors/media/MediaListTable.h"
#include "editors/media/ScalingControlsView_p.h"
#include "editors/movies/MoviePlayerView_p.h"
#include "editors/visual/CoordinateView_p.h"
#include "widgets/controls/ValueStepper.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tp {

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
    movieView->setMinimumSize(240, 180 + MoviePlayerView::kControllerBarHeight);
    controller.setMovieView(movieView);
    previewSide->addWidget(movieView, 1);
    previewSide->addWidget(buildInformation());
    layout->addLayout(previewSide, 1);

    controller.setFieldsChanged([this] { showFields(); });
    source.setShown([this] { showDataSource(); });
    connect(addButton, &QPushButton::clicked, &lambdaScope, [this] {
        source.addMovie(window(), QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier));
    });
    connect(removeButton, &QPushButton::clicked, &lambdaScope, [this] { source.removeMovie(); });
    connect(loopMovie, &QCheckBox::clicked, &lambdaScope, [this](bool on) { source.updateLoopSetting(on); });
    connect(backandforthMovie, &QCheckBox::clicked, &lambdaScope,
            [this](bool on) { source.updateBackAndForthSetting(on); });
    connect(muteMovie, &QCheckBox::clicked, &lambdaScope, [this](bool on) { source.updateMuteSetting(on); });
    source.setDefaultGUI();
    showFields();
}

MovieListPane::~MovieListPane()
{
    controller.setMovieView(nullptr);
    controller.setFieldsChanged({});
    source.setShown({});
    // The table and the controls refer to the data source, which goes before the pane's children.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

QWidget* MovieListPane::buildInformation()
{
    auto* box = new QGroupBox(QStringLiteral("Movie"));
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
    auto* form = new QFormLayout(box);
    coordinatesView = new CoordinateView(source.coordinates());
    form->addRow(coordinatesView);
    scalingView = new ScalingControlsView(source);
    form->addRow(QStringLiteral("Size:"), scalingView);
    auto* options = new QHBoxLayout;
    loopMovie = new QCheckBox(QStringLiteral("Loop"));
    backandforthMovie = new QCheckBox(QStringLiteral("Back and forth"));
    muteMovie = new QCheckBox(QStringLiteral("Mute"));
    options->addWidget(loopMovie);
    options->addWidget(backandforthMovie);
    options->addWidget(muteMovie);
    options->addStretch(1);
    form->addRow(QStringLiteral("Playing:"), options);
    orderAndDuration = addOrderAndDuration(form, &lambdaScope, source.presentationMode);
    return box;
}

void MovieListPane::showDataSource()
{
    loopMovie->setChecked(source.loopMovie);
    backandforthMovie->setChecked(source.backandforthMovie);
    muteMovie->setChecked(source.muteMovie);
    showOrderAndDuration(orderAndDuration, source);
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
