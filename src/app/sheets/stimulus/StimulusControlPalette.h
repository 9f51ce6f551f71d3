#pragma once
// The stimulus-control palette as a tool window of the designer: the check boxes "Onset",
// "Offset", "Rendering" and "Trigger", the trigger-device pop-up and a tab view with one tab per
// checked group (the onset, offset and render views, or the trigger device's own view). It shows the
// palette's logic (StimulusControl) and hands every click to it; the disclosure buttons of the
// stimulus sheets show and hide it. Main thread only.

#include "model/services/ConnectionScope.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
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

    // Shows the logic's boxes, pop-up and tabs.
    void refresh();

    QCheckBox* groupBox(const QString& title) const;
    QComboBox* triggerPopUp() const { return popUp; }
    QTabWidget* tabView() const { return tabs; }

protected:
    void moveEvent(QMoveEvent* event) override;

private:
    void showTabs();
    void showFrame();
    void showVisibility(bool visible);
    // Gives the views back to their owners before the tabs go.
    void releaseViews();

    StimulusControl& control;
    StimulusControlViewSet& views;
    QList<QCheckBox*> boxes;
    QComboBox* popUp;
    QTabWidget* tabs;
    bool rebuilding = false;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
