#pragma once
// The composed-stimulus sheet's window: the tabs "Static", "Dynamic", "Timeline", "Conditional",
// "Association" and "Examples" over the composed-stimulus sheet's form model. The composer pane
// shows the table of the selected tab (it moves to that tab's page), the timeline pane sits in the
// "Timeline" tab; the dynamic tab adds the loop and order matrices and the loop count, the
// association tab the variable combo box, and the static and dynamic tabs the button of the
// stimulus-control palette. The panes' editors become the sheet's while the window lives.

#include "app/sheets/CategorySheetDialog_p.h"

#include <QHash>

class QToolButton;

namespace tp {

class ComposedStimuliPane;
class ComposedStimulusSheet;
class StimulusControl;
class TimelinePane;

class ComposedSheetWidget : public CategorySheetDialog {
    Q_OBJECT

public:
    // The help button's tag in the designer's context help.
    static constexpr int helpTag = 6;

    explicit ComposedSheetWidget(SheetsHost& designer, QWidget* parent = nullptr);
    ~ComposedSheetWidget() override;

    void refresh() override;

    ComposedStimuliPane* composerPane() const { return composer; }
    TimelinePane* timelinePane() const { return timeline; }

private:
    // A tab of a table: its room for the composer's or the timeline's pane above the extras.
    void addTablePage(QWidget* extras, const QString& identifier);
    // Moves the pane into the tab's room for it, when the tab has one and the pane is not there.
    void placeIn(QWidget* pane, const QString& tab);
    QWidget* makeStaticExtras();
    QWidget* makeDynamicExtras();
    QWidget* makeAssociationExtras();
    QWidget* makeExamplesTab();
    QToolButton* disclosure(QWidget* parent, const char* name, bool dynamic);

    ComposedStimulusSheet& sheet;
    StimulusControl& control;
    ComposedStimuliPane* composer = nullptr;
    TimelinePane* timeline = nullptr;
    QList<QToolButton*> disclosures;
    QHash<QString, QWidget*> paneHolders;  // each table tab's room for a pane, by its identifier
};

}  // namespace tp
