#pragma once
// The offset view of the stimulus-control drawer: how the event ends (after its duration, on a
// subject input, or on whichever comes first), with the input device, the input events that end it
// (free text with suggestions per device) and whether the run waits for the input's release. It
// holds nothing besides its controls: the designer shows an event's offset keys with
// setViewWithProperties and reads them back with getViewProperties. The device pop-up offers the
// application's valid input devices.

#include "model/values/PropertyList.h"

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

    QComboBox* typePopUpButton() const { return typePopUp; }
    QComboBox* devicePopUpMenu() const { return devicePopUp; }
    QComboBox* eventsPopUpInput() const { return eventsInput; }
    QCheckBox* deviceReleaseBox() const { return deviceRelease; }
    QGroupBox* deviceBox() const { return deviceGroup; }
    QGroupBox* durationBox() const { return durationGroup; }
    QGroupBox* eventsPopUpMenuBox() const { return eventsGroup; }

private:
    void showGroupsOfType(const QString& type);
    void offerEvents(const QStringList& entries);
    // Selects the title, adding it first when the pop-up lacks it so a stored value is kept.
    static void selectTitle(QComboBox* popUp, const QString& title);

    QSize createdSize;
    QGroupBox* deviceGroup;
    QComboBox* devicePopUp;
    QGroupBox* durationGroup;
    QComboBox* eventsInput;
    QGroupBox* eventsGroup;
    QComboBox* typePopUp;
    QCheckBox* deviceRelease;
};

}  // namespace tp
