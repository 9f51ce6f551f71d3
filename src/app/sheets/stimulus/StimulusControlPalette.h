#pragma once
// The stimulus-control palette as a tool window of the designer: the check boxes "Onset",
// "Offset", "Rendering" and "Trigger", the trigger-device pop-up and a tab view with one tab per
// checked group (the onset, offset and render views, or the trigger device's own view). Its boxes
// and pop-up are rows bound to the form of the palette's logic (StimulusControl), which takes every
// click; the disclosure buttons of the stimulus sheets show and hide it. Main thread only.

#include "model/services/ConnectionScope.h"
#include "widgets/forms/SheetBinder.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLayout;
class QTabWidget;

namespace tp {

class PropertySheets;
class StimulusControl;
class StimulusControlViewSet;

class StimulusControlPalette : public QWidget {
    Q_OBJECT

public:
    StimulusControlPalette(StimulusControl& control, StimulusControlViewSet& views, PropertySheets& sheets,
                           QWidget* parent = nullptr);
    ~StimulusControlPalette() override;

    // Shows the logic's GPU switch and tabs (its boxes and pop-up show its form by themselves).
    void refresh();

    QCheckBox* groupBox(const QString& title) const;
    QComboBox* triggerPopUp() const { return popUp; }
    QTabWidget* tabView() const { return tabs; }

protected:
    void moveEvent(QMoveEvent* event) override;

private:
    QLayout* makeBoxRow();
    // The trigger device's row, in a grid already in the palette's layout.
    void addTriggerRow(QGridLayout* row);
    void showTabs();
    void showFrame();
    void showVisibility(bool visible);
    // Gives the views back to their owners before the tabs go.
    void releaseViews();

    StimulusControl& control;
    StimulusControlViewSet& views;
    QList<QCheckBox*> boxes;
    QComboBox* popUp = nullptr;
    QTabWidget* tabs;
    bool rebuilding = false;
    SheetBinder binder;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
