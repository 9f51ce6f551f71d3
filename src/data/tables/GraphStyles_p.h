#pragma once
// The graph style presets of the analysis window, without their panel: the list of presets
// ("Default" first, then the experimenter's own, kept in the user defaults under "GraphStyles"),
// the pop-up that lists them after its two commands, and the values the panel's controls show.
// The panel (GraphViewProperties) shows this state and passes each user action here; every change
// the experimenter makes is handed at once to the delegate, which redraws the plot with it.
// Main thread only.

#include "model/values/PropertyList.h"

#include <QStringList>

#include <functional>
#include <map>
#include <optional>

namespace tp {

// Answered by the analysis window: a style to apply to its plot.
class GraphStyleDelegate {
public:
    virtual ~GraphStyleDelegate() = default;
    virtual void updateGraphWithProperties(const Dictionary& properties) = 0;
};

class GraphStyles {
public:
    // The pop-up: "Add New", "Remove", a separator (an empty item here), then the presets.
    static constexpr int addNewItem = 0;
    static constexpr int removeItem = 1;
    static constexpr int firstPresetItem = 3;
    static constexpr const char* storedKey = "GraphStyles";

    // The keys of a style that the controls hold, in the panel's order.
    static const QStringList propertyKeys;
    // The item titles of the pop-up controls.
    static const QStringList positionNames;
    static const QStringList shapeNames;
    static const QStringList scaleNames;
    // Whether a key names a pop-up control, and the items it offers.
    static const QStringList* itemsOfControl(const QString& key);
    // The keys whose field has a stepper beside it; whole numbers except the symbol and line sizes.
    static bool hasStepper(const QString& key);
    static bool stepsInWholeNumbers(const QString& key);

    // The controls' values when the panel is made: they become "Default" at each start.
    static Dictionary initialControls();

    explicit GraphStyles(GraphStyleDelegate* delegate = nullptr);

    void setDelegate(GraphStyleDelegate* newDelegate) { delegate = newDelegate; }
    // Called after every change of the state below, for the panel to show it.
    void setChangeObserver(std::function<void()> observer) { changed = std::move(observer); }

    // Step 1: "Default" and the stored presets, the pop-up, "Default" current with the controls'
    // values.
    void resetProperties();
    // The first preset of that name.
    std::optional<Dictionary> getPropertiesForStyleNamed(const QString& name) const;
    // The preset selected in the pop-up.
    std::optional<Dictionary> getStyleProperties() const;
    // The analysis window's proposal of axis properties; a locked preset ignores it.
    void setStyleProperties(const Dictionary& properties);
    // Shows a style's keys in the controls (only the keys present).
    void syncStyleProperties(const Dictionary& style);
    // Copies the controls into the selected preset; with a sender, hands it to the delegate.
    void updateStyleProperties(bool fromSender);
    // Makes the preset of that name current: shown, locked when the experimenter's own.
    void updatePropertiesWithStyleName(const QString& name);
    void enableProperties(bool enabled) { editable = enabled; }

    // ---- The panel's actions (updateStyle:) ----
    // An item of the pop-up chosen: a command or a preset.
    void chooseItem(int item);
    // The name field edited: the selected preset of the experimenter takes the name.
    void rename(const QString& name);
    // The lock turned on or off.
    void setLocked(bool locked);
    // A field edited (its stepper follows) or a pop-up, colour or check control changed.
    void editControl(const QString& key, const QString& text);
    // A stepper clicked: its field follows.
    void stepControl(const QString& key, double value);

    // ---- What the panel shows ----
    const Array& styles() const { return graphStyles; }
    QStringList popupItems() const;
    int selectedItem() const { return selected; }
    QString nameField() const { return styleCurrentName; }
    bool isNameEditable() const { return nameEditable; }
    bool isLocked() const { return locked; }
    bool arePropertiesEditable() const { return editable; }
    const Dictionary& controls() const { return controlValues; }
    double stepperValue(const QString& key) const;

private:
    std::optional<qsizetype> selectedIndex() const;
    void addNewStyle();
    bool removeStyleNamed(const QString& name);
    void storeStyles();
    void setField(const QString& key, const QString& text);
    void notify();

    GraphStyleDelegate* delegate;
    std::function<void()> changed;
    Array graphStyles;
    int selected = -1;
    QString styleCurrentName;
    bool nameEditable = false;
    bool locked = false;
    bool editable = true;
    Dictionary controlValues;
    std::map<QString, double> steppers;
};

}  // namespace tp
