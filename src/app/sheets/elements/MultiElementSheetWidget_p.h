#pragma once
// The multi-element sheet's window: the tabs "RDK", "MEF" and "SSS", each with its element-list
// pane and the button of the stimulus-control palette, and "Examples", over the multi-element
// sheet's form model, with the lock button. The panes' editors become the sheet's while the window
// lives.

#include "app/sheets/CategorySheetDialog_p.h"
#include "app/sheets/stimulus/StimulusControl.h"

class QToolButton;

namespace tp {

class MEFListPane;
class MultiElementSheet;
class RDKListPane;
class SSSListPane;

class MultiElementSheetWidget : public CategorySheetDialog {
    Q_OBJECT

public:
    // The help button's tag in the designer's context help.
    static constexpr int helpTag = 7;

    explicit MultiElementSheetWidget(SheetsHost& designer, QWidget* parent = nullptr);
    ~MultiElementSheetWidget() override;

    void refresh() override;

    RDKListPane* rdkPane() const { return rdk; }
    MEFListPane* mefPane() const { return mef; }
    SSSListPane* sssPane() const { return sss; }

private:
    QWidget* makeListPage(QWidget* pane, const char* disclosure, StimulusControl::Disclosure sender);
    QWidget* makeExamplesTab();

    MultiElementSheet& sheet;
    StimulusControl& control;
    RDKListPane* rdk = nullptr;
    MEFListPane* mef = nullptr;
    SSSListPane* sss = nullptr;
    QList<QToolButton*> disclosures;
};

}  // namespace tp
