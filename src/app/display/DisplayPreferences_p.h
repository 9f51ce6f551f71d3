#pragma once
// The workstation's stimulus display: which display shows the stimuli and in which mode, the
// physical size of its screen, the subject's viewing distance and what follows from them (the
// fields of view and the Nyquist frequency), with the list of every display mode, the renderer's
// report and the full-screen anti-aliasing settings. This is the logic of the preferences' display
// page: the page shows what this class holds and calls its actions. Main thread only.
//
// Degrees become pixels through these values: a quantity that cannot be derived is shown empty,
// never as 0 or infinity, and nothing is recomputed from an empty field.

#include "model/values/PropertyList.h"

#include <QObject>
#include <QSizeF>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace tp {

class DirectDisplay;
class Preferences;

class DisplayPreferences : public QObject {
    Q_OBJECT

public:
    // The geometry fields of the page.
    enum class Field { Width, Height, ViewingDistance, WidthFOV, HeightFOV, Nyquist };
    // The calibration manager's current calibration after it synchronised with the selected display
    // and resolution (storing its pending edits first); none without a calibration manager.
    using CalibrationSync = std::function<std::optional<Dictionary>()>;

    struct AntiAliasingControls {
        QString buffers = QStringLiteral("0");
        QString samples = QStringLiteral("0");
        bool countsEnabled = true;
        QStringList techniques;
        int technique = -1;  // none selected
        int quality = 0;     // -1 fastest, 0 unset, 1 nicest
    };

    // Over a display list (the process's own by default).
    explicit DisplayPreferences(DirectDisplay& displays, QObject* parent = nullptr);

    void setCalibrationSync(CalibrationSync sync) { calibrationSync = std::move(sync); }
    // The preferences that store "Display", "Resolution" and "ViewingDistance"; not owned.
    void setPreferences(Preferences* preferences) { prefs = preferences; }
    // Selects the stored display, resolution and distance (or the first items and 600 mm) and
    // computes the geometry with the synchronised calibration.
    void applyPreferences();

    // ---- the display list ----
    void InitDisplay();
    void initDisplayComboBox();
    void initResolutionComboBox();
    void getResolutionDetails();
    // The actions of the two pop-ups; by the user, the calibration follows and the geometry is
    // recomputed.
    void selectStimulusDisplay(bool byUser);
    void selectResolution(bool byUser);
    // Rebuilds everything after a display change; with restore, selects the stored items again.
    void resetDisplay(bool restore);

    // ---- geometry ----
    void updateFOVinfo(const std::optional<Dictionary>& calibration);
    // The calibration of the display and mode may have changed: its measured square sizes the
    // screen, and a size taken from a measurement goes with the calibration that measured it. A
    // calibration that says what it said before changes nothing (a size typed here stays).
    void followCalibration(const std::optional<Dictionary>& calibration);
    // The actions of the fields, each reading its own field's text; a field not edited since it was
    // shown changes nothing. A new viewing distance changes the derived fields, not the screen size.
    void setWidthCal();
    void setHeightCal();
    void setWidthFOVCal();
    void setHeightFOVCal();
    void setNyquistSF();
    void setViewingDist();

    // ---- what the page shows ----
    QStringList displayItems() const { return displayTitles; }
    int displaySelection() const { return displayItem; }
    QStringList resolutionItems() const { return resolutionTitles; }
    int resolutionSelection() const { return resolutionItem; }
    // The user picks an item (the action follows separately).
    void chooseDisplayItem(int item);
    void chooseResolutionItem(int item);
    QString fieldText(Field field) const;
    // The user types into a field; nothing is confirmed until the field's action.
    void setFieldText(Field field, const QString& text);
    // Rich text of the mode list, of the renderer and of the display's identification.
    QString modesInfo() const { return modesHtml; }
    QString glRendererInfo() const { return rendererHtml; }
    QString edidInfo() const { return edidHtml; }
    const AntiAliasingControls& antiAliasing() const { return fsaa; }
    void setAntiAliasing(const AntiAliasingControls& controls);

    // ---- accessors ----
    const QStringList& displaymodesArray() const { return modes; }
    QSizeF screenSize() const { return screen; }
    float viewingDistance() const { return distance; }
    int selectedDisplayIndex() const { return displayIndex; }
    int selectedResolutionIndex() const { return resolutionItem; }
    QString selectedDisplay() const { return selectedDisplayTitle; }
    QString selectedResolution() const { return resolutionTitle; }
    int displayWidth() const { return width; }
    int displayHeight() const { return height; }
    int displayBPP() const { return bitsPerPixel; }
    // As the mode list gives it; readers of a frame duration take 0 as 60 Hz.
    int displayHZ() const { return refreshRate; }
    float displayWidthMM() const;
    float displayHeightMM() const;

    int getMainDisplayIndex() const;
    // The main display's current mode; empty when the main index is outside the list.
    Dictionary getMainDisplayInfo() const;
    QSizeF displaySizeMMforDisplayIndex(int display) const;

    // Fills the OpenGL page from the current context; info may hold "AvailRAM" and "EDID".
    void initOpenGLSettingsGUI(const Dictionary& info);
    Dictionary getOpenGLFSAASettings() const;

    // "Main/Internal (0)" for display 0, "External (n)" for another.
    static QString displayTitle(int display);

Q_SIGNALS:
    void changed();

private:
    void synchroniseCalibration();
    void showScreenSize();
    void showDerived(std::optional<float> pixelSize, bool horizontal, bool vertical);
    void setField(Field field, std::optional<float> value);
    // Whether the user changed the field's text since it was last shown.
    bool edited(Field field) const;
    // The typed text is now the one in force.
    void takeTyped(Field field);
    // The width of a pixel from the screen width in force; none without one.
    std::optional<float> pixelSizeInForce() const;
    void storeSelection();
    void selectByTitle(QStringList& titles, int& item, const QString& title);

    DirectDisplay& displays;
    Preferences* prefs = nullptr;
    CalibrationSync calibrationSync;
    bool applied = false;

    QStringList modes;
    QStringList displayTitles;
    std::vector<int> displayIndices;  // the display of each display item
    QStringList resolutionTitles;
    int displayItem = -1;
    int resolutionItem = -1;
    int displayIndex = 0;
    QString selectedDisplayTitle;
    QString resolutionTitle;
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int refreshRate = 0;
    QSizeF screen;
    // The pixel size of the measured square that sizes the screen; none while the size is the
    // display's own or typed.
    std::optional<float> measuredPixel;
    float distance = 600.0f;
    QString fields[6];
    QString shown[6];  // what each field was last given, to tell a confirmed edit from a mere Return

    QString modesHtml;
    QString rendererHtml;
    QString edidHtml;
    AntiAliasingControls fsaa;
};

}  // namespace tp
