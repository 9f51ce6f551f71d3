#pragma once
// The multi-element field pane of the designer's sheet: the table of element types with their
// shares of the grid, the element, distribution, lifetime, grid and duration controls, and the
// layout preview of the grid with its context menu and scale slider. Its logic is
// MEFListDataSource; the pane shows the logic's values after every change and hands it the user's
// edits.

#include "editors/elements/ElementPaneControls_p.h"
#include "editors/elements/MEFListDataSource.h"
#include "model/services/ConnectionScope.h"

#include <QWidget>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QSlider;
class QTableWidget;

namespace tp {

class CoordinateView;
class PreviewView;
class SavePreviewPanel;
class ValueStepper;

class MEFListPane : public QWidget {
    Q_OBJECT
public:
    explicit MEFListPane(DesignerServices& designer, QWidget* parent = nullptr);

    MEFListDataSource& dataSource() { return logic; }
    // Shows the logic's rows, controls and preview.
    void showLogic();

    // ---- Context menu of the preview ----
    void doPreview();
    void doSaveMovieAs();

    // ---- The controls, for the tests ----
    QTableWidget* stimulusTableView() const { return table; }
    QLineEdit* percentElementsField() const { return percent; }
    ValueStepper* percentElementsStepper() const { return percentStepper; }
    QLineEdit* nbElementsField() const { return number; }
    QComboBox* distributionPopUp() const { return distribution; }
    QLineEdit* coherentRotationField() const { return rotation; }
    QComboBox* lifetimeModePopUp() const { return lifetime.mode; }
    QLineEdit* lifetimeSecsField() const { return lifetime.time.secs; }
    QLineEdit* lifetimeFramesField() const { return lifetime.time.frames; }
    QComboBox* gridTypePopUp() const { return gridType; }
    QLineEdit* gridSizeField() const { return gridSize; }
    QLineEdit* gridNbSamplesField() const { return gridSamples; }
    QLineEdit* gridNbRingsField() const { return gridRings; }
    QLineEdit* gridSeedField() const { return gridSeed; }
    QLineEdit* durationSecsField() const { return duration.secs; }
    PreviewView* preView() const { return preview; }
    QSlider* scalingSlider() const { return scale; }
    QMenu* contextMenu() const { return menu; }

private:
    QWidget* buildElementControls();
    QGroupBox* buildElements(QWidget* parent);
    QGroupBox* buildDistribution(QWidget* parent);
    QWidget* buildGridControls();
    void selectionChanged();
    void edited(MEFListDataSource::Sender sender);

    MEFListDataSource logic;
    QTableWidget* table;
    QLineEdit* percent;
    ValueStepper* percentStepper;
    QLineEdit* number;
    QLineEdit* spatialJitter;
    ValueStepper* spatialJitterStepper;
    QComboBox* spatialJitterType;
    QLineEdit* orientationJitter;
    ValueStepper* orientationJitterStepper;
    QComboBox* orientationJitterType;
    QComboBox* distribution;
    QComboBox* glassStructure;
    QLineEdit* rotation;
    elementpane::LifetimeControls lifetime;
    QComboBox* gridType;
    QLineEdit* gridSize;
    ValueStepper* gridSizeStepper;
    QLineEdit* gridSamples;
    ValueStepper* gridSamplesStepper;
    QLineEdit* gridRings;
    ValueStepper* gridRingsStepper;
    QLineEdit* gridSeed;
    CoordinateView* coordinates;
    elementpane::TimeRow duration;
    PreviewView* preview;
    QSlider* scale;
    QMenu* menu;
    SavePreviewPanel* savePanel;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
