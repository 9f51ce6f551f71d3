#pragma once
// The offset view of the stimulus-control drawer: how the event ends (after its duration, on a
// subject input, or on whichever comes first), with the input device, the input events that end it
// (free text with suggestions per device) and whether the run waits for the input's release. Its
// controls are rows of one form, which holds what they show: the designer shows an event's offset
// keys with setViewWithProperties and reads them back with getViewProperties. The device pop-up
// offers the application's valid input devices.

#include "model/values/PropertyList.h"
#include "widgets/forms/SheetBinder.h"
#include "widgets/forms/SheetForm.h"

#include <QSize>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;

namespace tp {

class OffsetView : public QWidget {
    Q_OBJECT

public:
    explicit OffsetView(QWidget* parent = nullptr);

    QSize defaultSize() const { return createdSize; }

    // Fills the device pop-up from the application's valid input devices, then shows the keys.
    void setViewWithProperties(const Dictionary& properties);
    // "TerminationType", "TerminationDevice", the events text under all four events keys, and
    // "TerminationWaitRelease" as a boolean.
    Dictionary getViewProperties() const;

    // The actions of the type and device pop-ups.
    void selectType();
    void selectDevice();

    QComboBox* typePopUpButton() const;
    QComboBox* devicePopUpMenu() const;
    QComboBox* eventsPopUpInput() const;
    QCheckBox* deviceReleaseBox() const;
    QGroupBox* deviceBox() const;
    QGroupBox* durationBox() const;
    QGroupBox* eventsPopUpMenuBox() const;

private:
    // A group box shown as the form's control of that name.
    QGroupBox* makeGroup(const QString& title, const QString& name);
    void showGroupsOfType(const QString& type);
    // The events pop-up's suggestions, with the text shown in its field.
    void offerEvents(const QStringList& entries, const QString& text);
    // Selects the title, adding it first when the pop-up lacks it so a stored value is kept.
    void selectTitle(const QString& name, const QString& title);

    QSize createdSize;
    SheetForm form;
    SheetBinder binder{form, nullptr};
};

}  // namespace tp
