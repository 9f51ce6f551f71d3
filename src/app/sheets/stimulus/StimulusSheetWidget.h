#pragma once
// The window of a stimulus sheet (visual, miscellaneous or multimedia): a tab per sub-kind showing
// that sub-kind's editor, each with the disclosure button that shows and hides the
// stimulus-control palette, the lock button, Cancel and OK. It opens window-modal over the designer
// window when the framework shows its sheet; its tab clicks pass the framework's guard (another
// sub-kind needs the Control key) and its buttons call the framework.

#include "app/sheets/stimulus/StimulusControl.h"
#include "model/services/ConnectionScope.h"

#include <QDialog>

#include <functional>

class QPushButton;
class QTabWidget;
class QToolButton;

namespace tp {

class PropertySheets;
class SheetBinder;
class SheetForm;

class StimulusSheetWidget : public QDialog {
    Q_OBJECT

public:
    struct Tab {
        QString identifier;
        // The editor's pane, which the tab's page takes over; none: the tab says so.
        QWidget* content = nullptr;
        // The form's disclosure control of the tab, and who it is to the palette; none for no button.
        QString disclosure;
        StimulusControl::Disclosure sender = StimulusControl::Disclosure::Other;
    };
    struct Layout {
        QString kind;        // the framework's row: "Visual Stimulus", ...
        QString objectName;  // "visualStimulusSheet", ...
        QString tabViewName;
        QString lockName;    // none: no lock button
        QList<Tab> tabs;
    };

    StimulusSheetWidget(Layout layout, SheetForm& form, PropertySheets& sheets, StimulusControl& control,
                        QWidget* parent = nullptr);
    ~StimulusSheetWidget() override;

    // Shows the form as it stands (after a fill).
    void refresh();

    QTabWidget* tabView() const { return tabs; }
    // The disclosure button on the tab of that identifier, or null.
    QToolButton* disclosureButton(const QString& tab) const;
    QPushButton* okButton() const { return ok; }

    // Escape and the window's close button cancel the sheet.
    void reject() override;
    // The sheet opens within the screen, OK and Cancel on it.
    void setVisible(bool visible) override;

private:
    QWidget* makePage(const Tab& tab);

    Layout layout;
    SheetForm& form;
    PropertySheets& sheets;
    StimulusControl& control;
    SheetBinder* binder;
    QTabWidget* tabs;
    QPushButton* ok;
    QList<QPair<QString, QToolButton*>> disclosures;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
