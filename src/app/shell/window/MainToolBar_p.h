#pragma once
// The main toolbar and panel switcher. The main window shows one panel at a time as the current
// page of its stacked widget; the toolbar's items switch between them. Main thread only.

#include "model/services/ConnectionScope.h"

#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <map>

class QAction;
class QMainWindow;
class QStackedWidget;
class QToolBar;
class QWidget;
class QWidgetAction;

namespace tp {

class BusyIndicator;
class UserDefaults;

// Where the toolbar's panels come from: the application loads them on first use.
class PanelSource {
public:
    virtual ~PanelSource() = default;
    // The panel of that name, loaded when needed; null when it cannot be made.
    virtual QWidget* loadNibForPanel(const QString& name) = 0;
    // Whether the panel of that name can be shown at all.
    virtual bool hasPanel(const QString& name) const = 0;
    // The calibration panel's hooks: its manager saves when it is left and takes the lock state
    // when it is shown. Until the calibration manager exists both do nothing.
    virtual void saveCalibration() {}
    virtual void setCalibrationLockStatus() {}
};

class MainToolBar : public QObject {
    Q_OBJECT

public:
    static constexpr const char* toolbarIdentifier = "TessaphorineToolBar";
    static constexpr const char* flexibleSpaceIdentifier = "FlexibleSpace";
    static constexpr const char* busyIdentifier = "Busy";

    MainToolBar(QMainWindow& mainWindow, UserDefaults& prefs, PanelSource& panels,
                QObject* parent = nullptr);
    ~MainToolBar() override;

    // Makes the items (feature switches read once, here) and the toolbar in the user's arrangement.
    void awakeFromNib();

    QToolBar* toolbar() const { return bar; }
    BusyIndicator* progressIndicator() const { return busy; }
    // The item of an identifier; an identifier it does not hold gets a new empty item.
    QAction* itemForItemIdentifier(const QString& identifier);
    QStringList toolbarAllowedItemIdentifiers() const;
    QStringList toolbarDefaultItemIdentifiers() const;
    // The identifiers in the toolbar now, in order.
    QStringList currentItemIdentifiers() const;
    static QString toolTipFor(const QString& label);
    static bool validateToolbarItem(const QString& identifier);
    void toolbaritemclicked(const QString& label);

    // Lets the user choose and order the items; the arrangement is kept in the user defaults.
    void customize();
    void setArrangement(const QStringList& identifiers);
    void showhide();

    // Keeps the main window's size under the current panel's autosave name (at each switch and at
    // quit), so that the panel opens at that size again, in this run and the next.
    void keepPanelSize();

    void hideWindow();
    // Makes the window the current panel; answers the previous panel's frame (empty with none).
    QRect showSpecificPanel(QWidget* window);
    QWidget* currentWindow() const { return window; }

    void showDesignerPanel() { showPanel("Designer"); }
    void showPlotterPanel() { showPanel("Plotter"); }
    void showSubjectsPanel() { showPanel("Subjects"); }
    void showResultsPanel() { showPanel("Results"); }
    void showHelpPanel() { showPanel("Help"); }
    void showClientPanel() { showPanel("Client"); }
    void showiOSPanel() { showPanel("iOSDevice"); }
    void showCalibrationPanel() { showPanel("Calibration"); }

Q_SIGNALS:
    void panelShown(QWidget* window);

private:
    void showPanel(const char* panelName);
    void rebuildToolbar(const QStringList& identifiers);
    QStringList savedArrangement() const;

    QMainWindow& mainWindow;
    UserDefaults& prefs;
    PanelSource& panels;
    QStackedWidget* stack;
    QToolBar* bar;
    BusyIndicator* busy;
    QWidgetAction* busyItem;
    QWidgetAction* spaceItem;
    std::map<QString, QAction*> items;
    std::map<QString, QWidget*> windows;  // by panel name, once loaded
    QWidget* window = nullptr;
    QMetaObject::Connection titleFollower;
    bool AnalyzerEnabled = false;
    bool iOSEnabled = false;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
