#pragma once
// The view of a fibre-optic response pad in the device sheet: eight button cells tagged 0-7, each
// with its image and alternate (pressed) image at 64 x 64 points that scale with the view, and the
// pop-up of the pad's programs. The pad is not driven from here: a selection changes nothing, and the
// view says so. The programs' pop-up is a row of the view's form, which keeps it disabled.

#include "widgets/forms/SheetBinder.h"
#include "widgets/forms/SheetForm.h"

#include <QWidget>

#include <array>

class QComboBox;
class QLayout;
class QToolButton;

namespace tp {

class fORPView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kCells = 8;
    static constexpr int kCellPoints = 64;

    explicit fORPView(QWidget* parent = nullptr);

    QToolButton* cell(int tag) const { return fORPmatrix[std::size_t(tag)]; }
    QComboBox* programs() const { return fORPprogram; }
    void updatePadSelection() {}
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLayout* makeProgramRow();

    std::array<QToolButton*, kCells> fORPmatrix{};
    QComboBox* fORPprogram;
    SheetForm form;
    SheetBinder binder{form, nullptr};
};

}  // namespace tp
