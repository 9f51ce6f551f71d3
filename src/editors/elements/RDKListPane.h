#pragma once
// The random-dot kinematogram pane of the designer's sheet: the table of dot sets, the motion,
// dots, lifetime, zone and duration controls of the shown row, and the layout preview with its
// context menu and scale slider. Its logic is RDKListDataSource; the pane shows the logic's values
// after every change and hands it the user's edits.

#include "editors/elements/ElementPaneControls_p.h"
#include "editors/elements/RDKListDataSource.h"
#include "model/services/ConnectionScope.h"

#include <QWidget>

class QComboBox;
class QDial;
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

class RDKListPane : public QWidget {
    Q_OBJECT
public:
    explicit RDKListPane(DesignerServices& designer, QWidget* parent = nullptr);

    RDKListDataSource& dataSource() { return logic; }
    // Shows the logic's rows, controls and preview.
    void showLogic();

    // ---- Context menu of the preview ----
    void doPreview();
    void doSaveMovieAs();

    // ---- The controls, for the tests ----
    QTableWidget* stimulusTableView() const { return table; }
    QComboBox* motionTypePopUp() const { return motionType; }
    QLineEdit* coherentDirectionField() const { return direction; }
    QComboBox* radialDirectionPopUp() const { return radial; }
    QComboBox* angularDirectionPopUp() const { return angular; }
    QLineEdit* nbDotsField() const { return nbDots; }
    QLineEdit* zoneSizeField() const { return zoneSize; }
    QLineEdit* zoneHoleSizeField() const { return zoneHole; }
    QLineEdit* lifetimeSecsField() const { return lifetime.time.secs; }
    QLineEdit* lifetimeFramesField() const { return lifetime.time.frames; }
    QLineEdit* durationSecsField() const { return duration.secs; }
    PreviewView* preView() const { return preview; }
    QMenu* contextMenu() const { return menu; }
    SavePreviewPanel* savePreviewPanel() const { return savePanel; }

private:
    QWidget* buildControls();
    QGroupBox* buildMotion(QWidget* parent);
    QGroupBox* buildDots(QWidget* parent);
    QGroupBox* buildZone(QWidget* parent);
    // Stores a typed or stepped number into the control, then has the list update from it.
    elementpane::NumberEdit numberAction(NumberControl& control, RDKListDataSource::Sender typed,
                                         RDKListDataSource::Sender stepped);
    void edited(RDKListDataSource::Sender sender);
    void selectionChanged();

    RDKListDataSource logic;
    QTableWidget* table;
    QComboBox* motionType;
    QLineEdit* direction;
    QDial* directionSlider;
    QComboBox* radial;
    QComboBox* angular;
    QLineEdit* nbDots;
    ValueStepper* nbDotsStepper;
    QLineEdit* coherence;
    ValueStepper* coherenceStepper;
    QLineEdit* speed;
    ValueStepper* speedStepper;
    elementpane::LifetimeControls lifetime;
    QComboBox* zoneShape;
    QLineEdit* zoneSize;
    ValueStepper* zoneSizeStepper;
    QLineEdit* zoneHole;
    ValueStepper* zoneHoleStepper;
    CoordinateView* coordinates;
    elementpane::TimeRow duration;
    PreviewView* preview;
    QSlider* scale;
    QMenu* menu;
    SavePreviewPanel* savePanel;
    bool showing = false;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
