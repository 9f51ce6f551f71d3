#pragma once
// The preferences window with the pages the application adds to its own (display, response, input
// and output devices, sound), and the device sheet over it with the devices' panes. Nothing of it is
// seen at start: it is made by the first step after the main window shows, or when first asked for.
// Main thread only.

#include <utility>

class QWidget;

namespace tp {

class ApplicationHelp;
class DeviceSheet;
class DeviceTables;
class DisplayPreferences;
class PreferenceLock;
class Preferences;
class PreferencesWindow;
class SoundPreferences;

class PreferencePanes {
public:
    struct Parts {
        Preferences& preferences;
        PreferenceLock* lock = nullptr;
        DisplayPreferences& display;
        SoundPreferences& sound;
        DeviceTables& devices;
        // The help of a page's help button, which also reads the page shown.
        ApplicationHelp& help;
        QWidget* mainWindow = nullptr;  // the preferences window's parent
    };

    explicit PreferencePanes(Parts parts) : parts(std::move(parts)) {}
    PreferencePanes(const PreferencePanes&) = delete;
    PreferencePanes& operator=(const PreferencePanes&) = delete;

    PreferencesWindow& window();
    DeviceSheet& deviceSheet();

private:
    void makePages();
    // The response pads' picture and the three device tables.
    void makeDevicePanes();

    Parts parts;
    PreferencesWindow* preferencesWindow = nullptr;  // owned by the main window
    DeviceSheet* devices = nullptr;                  // owned by the preferences window
};

}  // namespace tp
