/*
 * Builds two four-by-two grids of checkable buttons and a read-only drift field, and fills them
 * from the controller's panel state. A click on a mask key sends its whole group of four to the
 * table and then shows the state again, so the cells end up showing what the controller holds and
 * not the bare click. The status cells and the drift go one way only, from the state to the
 * widgets.
 */
#include "app/preferences/devices/IOLabBoxPage_p.h"

#include "devices/buttonbox/ioLabBoxController.h"
#include "devices/tables/USBDevicesDataSource.h"
#include "widgets/forms/FormRows.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tp {

namespace {

constexpr int kMatrixRows = 4;
// A key held shows lit.
const QString kLitBoxButtonStyle = QStringLiteral("QPushButton:checked { background-color: #f2c230; color: black; }");

}  // namespace

IOLabBoxPage::IOLabBoxPage(USBDevicesDataSource& table, QWidget* parent) : QWidget(parent), table(table)
{
    // USBDevicesPane finds its pages by object name, so this name has to equal the product name
    // for which the pane creates this page.
    setObjectName(QStringLiteral("ioLab Button Box"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    // The drift's row is made first, so that the focus keeps its order (the drift, then the keys), and
    // is shown under the matrices.
    auto* driftRow = new QFormLayout();
    layout->addLayout(driftRow);
    FormRows(binder).add(driftRow, {{.label = "Clock drift:", .name = "driftingClock", .width = 150}});
    drift = binder.bound<QLineEdit>(QStringLiteral("driftingClock"));
    drift->setReadOnly(true);
    auto* matrices = new QHBoxLayout();
    matrices->addWidget(makeMatrices(QStringLiteral("Keys reported"), maskCells, true));
    matrices->addWidget(makeMatrices(QStringLiteral("Keys held"), statusCells, false));
    matrices->addStretch();
    // Index 0 puts the matrices above the drift row that is already in the layout.
    layout->insertLayout(0, matrices);
    layout->addStretch();
    // Needs all sixteen cells and the drift row, so it comes after both matrices are made.
    showPanel();
    form.refuseUndeclaredNames();
}

QWidget* IOLabBoxPage::makeMatrices(const QString& title, std::array<QPushButton*, 8>& cells, bool mask)
{
    auto* box = new QGroupBox(title, this);
    if (!mask)
        box->setStyleSheet(kLitBoxButtonStyle);
    auto* grid = new QGridLayout(box);
    grid->setSpacing(2);
    // Keys count from 1, cells from 0: key 6 is kept at index 5 and sits in row 5 % 4 = 1, column
    // 5 / 4 = 1.
    for (int key = 1; key <= int(cells.size()); ++key) {
        auto* cell = new QPushButton(QStringLiteral("Key %1").arg(key), box);
        cell->setObjectName(QStringLiteral("%1Key%2").arg(mask ? QStringLiteral("mask") : QStringLiteral("status"))
                                .arg(key));
        cell->setCheckable(true);
        cell->setMinimumWidth(60);
        if (mask) {
            // Bound to clicked and not to toggled: setChecked in showPanel does not emit clicked,
            // so showing the state cannot come back here as a user's choice.
            connect(cell, &QPushButton::clicked, &lambdaScope, [this, key] { maskClicked(key); });
        } else {
            // The status cells show the keys the box reports; the user does not press them.
            cell->setAttribute(Qt::WA_TransparentForMouseEvents);
            cell->setFocusPolicy(Qt::NoFocus);
        }
        cells[std::size_t(key - 1)] = cell;
        // Keys 1-4 in the first column, 5-8 in the second, one row per key.
        grid->addWidget(cell, (key - 1) % kMatrixRows, (key - 1) / kMatrixRows);
    }
    return box;
}

// The clicked cell has already changed its check when this runs, so the cells read here hold the
// new mask. All four of the group are sent, not just the one changed: key 6 sends cells 4 to 7
// under the name for keys 5-8.
void IOLabBoxPage::maskClicked(int key)
{
    const bool second = key > kMatrixRows;
    DeviceSettingsControl control{second ? ioLabBoxController::keys5to8MaskName : ioLabBoxController::keys1to4MaskName,
                                  {}};
    for (int row = 0; row < kMatrixRows; ++row)
        control.cells.push_back(maskCells[std::size_t(row + (second ? kMatrixRows : 0))]->isChecked());
    table.updateSettings(control);
    showPanel();
}

void IOLabBoxPage::showPanel()
{
    const IOLabBoxPanelState& state = table.buttonBox().panelState();
    // Each state array holds one group of four, so row 1 of the second group is cell 5, which is
    // key 6.
    for (std::size_t row = 0; row < kMatrixRows; ++row) {
        maskCells[row]->setChecked(state.keys1to4Mask[row]);
        maskCells[row + kMatrixRows]->setChecked(state.keys5to8Mask[row]);
        statusCells[row]->setChecked(state.keys1to4Status[row]);
        statusCells[row + kMatrixRows]->setChecked(state.keys5to8Status[row]);
    }
    form.setText(QStringLiteral("driftingClock"), state.driftingClock);
}

}  // namespace tp
