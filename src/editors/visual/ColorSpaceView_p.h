#pragma once
// The colour entry: a pop-up of the nine colour spaces (those outside the allowed list disabled),
// a page of three component fields per space, and the mark shown when a conversion found the
// calibration lacking. Its logic is ColorSpaceModel, owned by the containing pane; the view shows
// the model and hands it the user's edits, then emits edited() so the pane shows what changed.

#include "model/services/ConnectionScope.h"

#include <QWidget>

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QStackedWidget;

namespace tp {

class ColorSpaceModel;

class ColorSpaceView : public QWidget {
    Q_OBJECT

public:
    ColorSpaceView(ColorSpaceModel& model, QWidget* parent = nullptr);

    // Shows the model's spaces, fields, enabled state and mark.
    void showModel();

    QComboBox* colorSpacePopUp() const { return popUp; }
    QLineEdit* componentField(int space, int component) const { return fields[space][component]; }
    QLabel* calibrationMissingMark() const { return mark; }

Q_SIGNALS:
    void edited();

private:
    void selectColorSpace(int index);
    void fieldEdited(int space, int component);

    ColorSpaceModel& model;
    QComboBox* popUp;
    QStackedWidget* pages;
    std::array<std::array<QLineEdit*, 3>, 9> fields{};
    QLabel* mark;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
