#pragma once
// The onset view of the stimulus-control drawer: whether the screen is cleared at the event's onset
// and to which colour and opacity, whether the event stays on screen as the fixation mark, and
// whether the standard fixation mark is removed. Clearing and keeping as fixation exclude each other.
// Its controls are rows of one form, which holds what it shows: the designer shows an event's onset
// keys with setViewWithProperties and reads them back with getViewProperties.

#include "model/values/PropertyList.h"
#include "model/values/ValueStrings.h"
#include "widgets/forms/SheetBinder.h"
#include "widgets/forms/SheetForm.h"

#include <QSize>
#include <QWidget>

class QCheckBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QSlider;

namespace tp {

class FormRows;

class OnsetView : public QWidget {
    Q_OBJECT

public:
    explicit OnsetView(QWidget* parent = nullptr);

    // The size the view had when it was made, for the drawer's tab.
    QSize defaultSize() const { return createdSize; }

    // "ClearScreen", "KeepAsFixation", "RemoveStandardFixation" ("YES"/"NO") and "ClearColor"
    // ("r;g;b;a", 0 to 1); a missing flag shows unticked.
    void setViewWithProperties(const Dictionary& properties);
    // The four keys from the controls; the opacity comes from the slider.
    Dictionary getViewProperties() const;

    // The exclusion rule, from each of its two boxes.
    void updateClearScreen();
    void updateKeepAsFixation();

    // The colour the well shows (its own alpha is not used).
    RGBAColor clearColorValue() const { return wellColour; }
    void setClearColorValue(const RGBAColor& colour);

    QCheckBox* keepAsFixationBox() const;
    QCheckBox* removeStandardFixationBox() const;
    QCheckBox* clearScreenBox() const;
    QPushButton* clearColorWell() const;
    QSlider* alphaSliderControl() const;
    QLineEdit* alphaTextFieldControl() const;

private:
    QHBoxLayout* makeColourRow(FormRows& rows);
    QPushButton* makeColourWell(QWidget* parent);
    void chooseColour();
    void showOpacity(double percent);
    void enableClearColour(bool enabled);

    QSize createdSize;
    RGBAColor wellColour{0.5, 0.5, 0.5, 1.0};
    SheetForm form;
    SheetBinder binder{form, nullptr};
};

}  // namespace tp
