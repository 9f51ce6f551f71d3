#pragma once
// The window of a property sheet: its tab view over the sheet's form model (a click on another tab
// asks the framework's guard), and the help, lock, Cancel and OK buttons. It opens window-modal over
// the designer window; while the sheet is locked its tabs can be looked through but take no input.
// The sheet's own window (a category's, the experiment's) fills the tabs.

#include "model/services/ConnectionScope.h"

#include <QDialog>

#include <functional>

class QPushButton;
class QTabWidget;

namespace tp {

class SheetsHost;
class SheetBinder;
class SheetForm;

class CategorySheetDialog : public QDialog {
    Q_OBJECT

public:
    // kind: the category whose sheet this is; helpTag: its tag in the designer's context help.
    CategorySheetDialog(SheetsHost& designer, SheetForm& form, const QString& kind, int helpTag,
                        QWidget* parent = nullptr);
    ~CategorySheetDialog() override;

    void setHelp(std::function<void(int, const QString&)> help) { localhelp = std::move(help); }
    // Shows the form as it stands (after a fill or a change of tab).
    virtual void refresh();

    QTabWidget* tabView() const { return tabs; }
    QPushButton* helpButton() const { return help; }
    QPushButton* lockButton() const { return lock; }
    SheetBinder& binder() const { return *sheetBinder; }

    // Escape and the window's close button cancel the sheet.
    void reject() override;
    // The sheet opens within the screen, OK and Cancel on it.
    void setVisible(bool visible) override;

protected:
    // Adds a tab whose identifier is its title.
    void addTab(QWidget* page, const QString& identifier);
    // Connects the tab view to the framework, once every tab is added, and gives every text field
    // the variables menu.
    void finishTabs();
    // After the user chose another tab: the form may now hold another kind, shown again.
    virtual void tabChosen() { refresh(); }
    // A page of wrapped explanatory text, as the sheets' "Examples" tabs show.
    static QWidget* makeTextPage(const QString& text);

    SheetsHost& designer;

private:
    void showLock();

    SheetForm& form;
    QString kind;
    SheetBinder* sheetBinder;
    QTabWidget* tabs;
    QPushButton* lock;
    QPushButton* help;
    std::function<void(int, const QString&)> localhelp;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
