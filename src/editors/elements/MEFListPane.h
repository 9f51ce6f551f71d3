#pragma once
// The multi-element field pane of the designer's sheet: the table of element types with their
// shares of the grid, the element, distribution, lifetime, grid and duration controls, and the
// layout preview of the grid with its context menu and scale slider. Its logic is
// MEFListDataSource; the pane shows the logic's values after every change and hands it the user's
// edits.

#include "editors/elements/ElementListPane.h"
#include "editors/elements/MEFListDataSource.h"

class QComboBox;
class QLineEdit;

namespace tp {

class CoordinateView;
class ValueStepper;

class MEFListPane : public ElementListPane {
    Q_OBJECT
public:
    explicit MEFListPane(DesignerServices& designer, QWidget* parent = nullptr);

    MEFListDataSource& dataSource() { return logic; }
    void showLogic() override;

    // ---- The controls, for the tests ----
    QLineEdit* percentElementsField() const { return control<QLineEdit>("PercentElements"); }
    ValueStepper* percentElementsStepper() const;
    QLineEdit* nbElementsField() const { return control<QLineEdit>("NbElements"); }
    QComboBox* distributionPopUp() const { return control<QComboBox>("Distribution"); }
    QLineEdit* coherentRotationField() const { return control<QLineEdit>("CoherentRotation"); }
    QComboBox* gridTypePopUp() const { return control<QComboBox>("GridType"); }
    QLineEdit* gridSizeField() const { return control<QLineEdit>("GridSize"); }
    QLineEdit* gridNbSamplesField() const { return control<QLineEdit>("GridNbSamples"); }
    QLineEdit* gridNbRingsField() const { return control<QLineEdit>("GridNbRings"); }
    QLineEdit* gridSeedField() const { return control<QLineEdit>("GridSeed"); }

private:
    QWidget* buildElementControls();
    QWidget* buildGridControls();

    MEFListDataSource logic;
    CoordinateView* coordinates = nullptr;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
