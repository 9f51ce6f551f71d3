#pragma once
// The preferences window: one page per concern, each control bound to its preference. A change of
// a control reaches the preferences at once, and every change of the preferences shows at once.

#include "model/services/ConnectionScope.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <map>
#include <vector>

class QFontDialog;
class QFormLayout;
class QLineEdit;
class QTabWidget;

namespace tp {

class PreferenceLock;
class Preferences;
struct PreferenceKey;

class PreferencesWindow : public QDialog {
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

private:
    QWidget* makeControl(const PreferenceKey& row, const char* label);
    QWidget* makeCheckBox(const QString& key, const char* label);
    QWidget* makeTextField(const QString& key);
    QWidget* makePopUp(const QString& key);
    QWidget* makeColourWell(const QString& key);
    QWidget* makeSlider(const QString& key);
    QWidget* makeMatrix(const QString& key);
    QWidget* makeItemList(const QString& key);
    QWidget* withButton(QWidget* field, const QString& title, std::function<void()> action);
    QWidget* makeDataFolderRow();
    void addLockRows(QFormLayout* form);
    void refresh();

    Preferences& preferences;
    PreferenceLock* lock;
    QTabWidget* tabs = nullptr;
    QLineEdit* sessionDataFolder = nullptr;
    QFontDialog* fontPanel = nullptr;
    std::map<QString, QWidget*> controls;
    std::vector<std::function<void()>> refreshers;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
