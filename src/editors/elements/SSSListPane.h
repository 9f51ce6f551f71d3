#pragma once
// The sampled-shape stimulus pane of the designer's sheet: the table of element types with their
// overlap, the count, jitter, rotation, shape, centre, lifetime and duration controls of the shown
// row, and the layout preview of the sampled points with its context menu and scale slider. Its
// logic is SSSListDataSource; the pane shows the logic's values after every change and hands it the
// user's edits.

#include "editors/elements/ElementListPane.h"
#include "editors/elements/SSSListDataSource.h"

class QComboBox;
class QLineEdit;
class QTableWidgetItem;

namespace tp {

class CoordinateView;

class SSSListPane : public ElementListPane {
    Q_OBJECT
public:
    explicit SSSListPane(DesignerServices& designer, QWidget* parent = nullptr);

    SSSListDataSource& dataSource() { return logic; }
    void showLogic() override;

    // ---- The controls, for the tests ----
    QLineEdit* nbElementsField() const { return control<QLineEdit>("NbElements"); }
    QLineEdit* coherentRotationField() const { return control<QLineEdit>("CoherentRotation"); }
    QComboBox* distributionPopUp() const { return control<QComboBox>("Distribution"); }
    CoordinateView* distributionCoordinatesView() const { return shape; }
    CoordinateView* coordinatesView() const { return centre; }
    // The table's column of an identifier, -1 for none.
    static int columnOf(const char* identifier);

private:
    QWidget* buildControls();
    QWidget* buildShape(QWidget* parent);
    QWidget* buildCentre(QWidget* parent);
    void cellEdited(QTableWidgetItem* item);

    SSSListDataSource logic;
    CoordinateView* shape = nullptr;
    CoordinateView* centre = nullptr;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
