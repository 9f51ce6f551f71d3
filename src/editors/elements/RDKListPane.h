#pragma once
// The random-dot kinematogram pane of the designer's sheet: the table of dot sets, the motion,
// dots, lifetime, zone and duration controls of the shown row, and the layout preview with its
// context menu and scale slider. Its logic is RDKListDataSource; the pane shows the logic's values
// after every change and hands it the user's edits.

#include "editors/elements/ElementListPane.h"
#include "editors/elements/RDKListDataSource.h"

class QComboBox;
class QDial;
class QLineEdit;

namespace tp {

class CoordinateView;

class RDKListPane : public ElementListPane {
    Q_OBJECT
public:
    explicit RDKListPane(DesignerServices& designer, QWidget* parent = nullptr);

    RDKListDataSource& dataSource() { return logic; }
    void showLogic() override;

    // ---- The controls, for the tests ----
    QComboBox* motionTypePopUp() const { return motionType; }
    QLineEdit* coherentDirectionField() const { return direction; }
    QComboBox* radialDirectionPopUp() const { return radial; }
    QComboBox* angularDirectionPopUp() const { return angular; }
    QLineEdit* nbDotsField() const { return control<QLineEdit>("DotsNumber"); }
    QLineEdit* zoneSizeField() const { return control<QLineEdit>("ZoneSize"); }
    QLineEdit* zoneHoleSizeField() const { return control<QLineEdit>("ZoneHoleSize"); }

private:
    QWidget* buildControls();
    // A new motion type converts the direction for it.
    FormRow motionTypeRow();
    // The direction: its field and dial for a uniform motion, its menus for a radial or an angular one;
    // each shows as the logic's direction controls say.
    QWidget* buildDirection(QWidget* parent);
    FormRow angleRow();
    FormRow directionMenuRow(const QString& name, std::initializer_list<const char*> titles,
                             bool RDKListDataSource::DirectionControls::*shown,
                             bool RDKListDataSource::DirectionControls::*enabled);
    void directionEdited(const QString& text);

    RDKListDataSource logic;
    QComboBox* motionType = nullptr;
    QLineEdit* direction = nullptr;
    QDial* directionSlider = nullptr;
    QComboBox* radial = nullptr;
    QComboBox* angular = nullptr;
    CoordinateView* coordinates = nullptr;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
