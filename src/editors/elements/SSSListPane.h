#pragma once
// The sampled-shape stimulus pane of the designer's sheet: the table of element types with their
// overlap, the count, jitter, rotation, shape, centre, lifetime and duration controls of the shown
// row, and the layout preview of the sampled points with its context menu and scale slider. Its
// logic is SSSListDataSource; the pane shows the logic's values after every change and hands it the
// user's edits.

#include "editors/elements/ElementPaneControls_p.h"
#include "editors/elements/SSSListDataSource.h"
#include "model/services/ConnectionScope.h"

#include <QWidget>

#include <utility>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QSlider;
class QTableWidget;
class QTableWidgetItem;

namespace tp {

class CoordinateView;
class PreviewView;
class SavePreviewPanel;
class ValueStepper;

class SSSListPane : public QWidget {
    Q_OBJECT
public:
    explicit SSSListPane(DesignerServices& designer, QWidget* parent = nullptr);

    SSSListDataSource& dataSource() { return logic; }
    // Shows the logic's rows, controls and preview.
    void showLogic();

    // ---- Context menu of the preview ----
    void doPreview();
    void doSaveMovieAs();

    // ---- The controls, for the tests ----
    QTableWidget* stimulusTableView() const { return table; }
    QLineEdit* nbElementsField() const { return number; }
    QLineEdit* coherentRotationField() const { return rotation; }
    QComboBox* distributionPopUp() const { return distribution; }
    QComboBox* lifetimeModePopUp() const { return lifetime.mode; }
    QLineEdit* lifetimeSecsField() const { return lifetime.time.secs; }
    CoordinateView* distributionCoordinatesView() const { return shape; }
    CoordinateView* coordinatesView() const { return centre; }
    PreviewView* preView() const { return preview; }
    QMenu* contextMenu() const { return menu; }
    // The table's column of an identifier, -1 for none.
    static int columnOf(const char* identifier);

private:
    QWidget* buildControls();
    QGroupBox* buildElements(QWidget* parent);
    // The box of the shape about its centre, and the box of the centre.
    std::pair<QGroupBox*, QGroupBox*> buildShapeAndCentre(QWidget* parent);
    // The pop-up's choice goes to the title of the list, then the list updates for the sender.
    void editsTitle(QComboBox* menu, QString SSSListDataSource::*title, SSSListDataSource::Sender sender);
    void selectionChanged();
    void cellEdited(QTableWidgetItem* item);
    void edited(SSSListDataSource::Sender sender);

    SSSListDataSource logic;
    QTableWidget* table;
    QLineEdit* number;
    ValueStepper* numberStepper;
    QLineEdit* spatialJitter;
    ValueStepper* spatialJitterStepper;
    QComboBox* spatialJitterType;
    QLineEdit* orientationJitter;
    ValueStepper* orientationJitterStepper;
    QComboBox* orientationJitterType;
    QLineEdit* rotation;
    QComboBox* distribution;
    CoordinateView* shape;
    CoordinateView* centre;
    elementpane::LifetimeControls lifetime;
    elementpane::TimeRow duration;
    PreviewView* preview;
    QSlider* scale;
    QMenu* menu;
    SavePreviewPanel* savePanel;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
