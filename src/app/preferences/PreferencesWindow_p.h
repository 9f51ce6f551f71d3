#pragma once
// The preferences window: one page per concern, each control a row of the window's form, bound to
// its preference. A change of a control reaches the preferences at once, and every change of the
// preferences shows at once.

#include "app/preferences/PreferenceKeys_p.h"
#include "model/services/ConnectionScope.h"
#include "widgets/forms/SheetBinder.h"
#include "widgets/forms/SheetForm.h"

#include <QDialog>
#include <QString>

class QFontDialog;
class QFormLayout;
class QTabWidget;

namespace tp {

class PreferenceLock;
class Preferences;
struct FormRow;

class PreferencesWindow : public QDialog, private FormObserver {
    Q_OBJECT

public:
    // With a lock, the "Admin" page shows its switch and password field.
    explicit PreferencesWindow(Preferences& preferences, QWidget* parent = nullptr,
                               PreferenceLock* lock = nullptr);
    ~PreferencesWindow() override;

    // Runs the window modally; returns when the modal run stops.
    void setupPreferences();
    // Closes the window as its close button does, which stops the modal run.
    void closePrefs();
    // A window is closing: when it is this one, the modal run stops.
    void windowWillClose(QWidget* window);
    QTabWidget* getPrefsTabView() const { return tabs; }
    QDialog* getPrefsPanel() { return this; }

    // The identifier of the selected page ("Admin", "Display", "Response", "IO", "Sound", "Reports",
    // "Timing", "Misc").
    QString selectedPageIdentifier() const;
    void selectPage(const QString& identifier);
    // The page of an identifier, or null.
    QWidget* page(const QString& identifier) const;
    // A page made elsewhere joins before the page of another identifier (at the end when there is
    // none); it keeps the tab that the window remembers.
    void insertPage(const QString& identifier, QWidget* content, const QString& before);

    // The font button: opens the font chooser on the default font.
    void chooseFont();
    // The data-folder button: opens the folder chooser as a sheet of this window.
    void selectDataFolder();
    void openPanelPath();

    // The control that shows a preference key, or null.
    QWidget* control(const QString& key) const;

Q_SIGNALS:
    // The help button: context help of the selected page (tag 0).
    void helpRequested(int tag);

protected:
    // Return in a field ends its editing and presses no button: none of the window's buttons, from
    // whichever page, is a default (the first would otherwise open the data folder's chooser).
    void showEvent(QShowEvent* event) override;

private:
    // The row of a preference's control, by its kind.
    FormRow preferenceRow(const PreferenceKey& row);
    FormRow textFieldRow(const PreferenceKey& row);
    FormRow colourWellRow(const PreferenceKey& row);
    FormRow matrixRow(const PreferenceKey& row);
    FormRow sliderRow(const PreferenceKey& row);
    // The control the window made for a preference; a preference it shows no control for is a
    // fault of the program, reported, and answered with null.
    template <typename Widget> Widget* builtControl(KnownPreference preference) const;
    // A button after a row's control.
    std::function<QWidget*(QWidget*)> button(const QString& title, void (PreferencesWindow::*action)());
    void addLockRows(QFormLayout* page);
    void refresh();
    void showPreference(const PreferenceKey& row);
    void showLock();
    // Typing in a text field reaches its preference (or the lock) at once.
    void textFieldDidChange(SheetForm& changed, const QString& control) override;
    void textFieldDidEndEditing(SheetForm&, const QString&) override {}

    Preferences& preferences;
    PreferenceLock* lock;
    SheetForm form;
    SheetBinder binder{form, this};
    QTabWidget* tabs = nullptr;
    QFontDialog* fontPanel = nullptr;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
