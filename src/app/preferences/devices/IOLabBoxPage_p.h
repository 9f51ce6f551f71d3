#pragma once
// The button box's page of the USB devices pane: the two mask matrices (keys 1-4 and 5-8) with which
// the user chooses the keys the box reports, the two status matrices that light the keys held while
// the box is tested, and the drift of the box clock. The page shows the controller's page state; a
// mask cell clicked goes to the table, which has the controller update the entry's settings.

#include "model/services/ConnectionScope.h"
#include "widgets/forms/SheetBinder.h"
#include "widgets/forms/SheetForm.h"

#include <QWidget>

#include <array>

class QLineEdit;
class QPushButton;

namespace tp {

class USBDevicesDataSource;

class IOLabBoxPage : public QWidget {
    Q_OBJECT

public:
    explicit IOLabBoxPage(USBDevicesDataSource& table, QWidget* parent = nullptr);

    // Shows the controller's matrices and drift again.
    void showPanel();

    // Key 1-8 of the mask and status matrices.
    QPushButton* maskCell(int key) const { return maskCells[std::size_t(key - 1)]; }
    QPushButton* statusCell(int key) const { return statusCells[std::size_t(key - 1)]; }
    QLineEdit* driftingClock() const { return drift; }

private:
    QWidget* makeMatrices(const QString& title, std::array<QPushButton*, 8>& cells, bool mask);
    void maskClicked(int key);

    USBDevicesDataSource& table;
    std::array<QPushButton*, 8> maskCells{};
    std::array<QPushButton*, 8> statusCells{};
    // The drift is a row of the page's form.
    SheetForm form;
    SheetBinder binder{form, nullptr};
    QLineEdit* drift;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
