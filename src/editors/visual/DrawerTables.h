#pragma once
// The fixed lists of the stimulus-control drawer's views, as data: the termination types and the
// input events offered per device (offset view), the render modes with their blending factors, the
// blending factor names and the texture modes (render view), and the keys under which the designer
// stores the offset view's dictionary in the event. The run reads each of these texts as stored
// (setControlSettingsInfo), so they are spelled here once.

#include <QString>
#include <QStringList>

#include <optional>

namespace tp {

// ---- Offset view
inline constexpr const char* kTerminationTypes[] = {"Duration", "Subject Input", "First that occurs"};

// The events text keys of the offset view's dictionary, in the order the view writes them.
inline constexpr const char* kTerminationEventsKeys[] = {"TerminationMouseEvents", "TerminationBBoxEvents",
                                                          "TerminationKeyboardEvents", "TerminationGamingEvents"};

// A view key of the offset dictionary and the event key the designer stores it under.
struct OffsetEventKey {
    const char* viewKey;
    const char* eventKey;
};
inline constexpr OffsetEventKey kOffsetEventKeys[] = {
    {"TerminationType", "Termination"},
    {"TerminationDevice", "TerminationDevice"},
    {"TerminationMouseEvents", "TerminationMouse"},
    {"TerminationBBoxEvents", "TerminationBBox"},
    {"TerminationGamingEvents", "TerminationGaming"},
    {"TerminationKeyboardEvents", "TerminationKeys"},
    {"TerminationWaitRelease", "TerminationWaitRelease"},
};

// The input events a device offers and the key whose text the field shows for it.
struct DeviceEvents {
    QStringList entries;
    QString key;
};
// When an event is loaded: the list of the device, or none for a device the view does not know.
std::optional<DeviceEvents> eventsForLoadedDevice(const QString& device);
// When the user chooses a device: the mouse, button box and gaming lists by name, the keyboard list
// for every other device (the keypad included).
DeviceEvents eventsForChosenDevice(const QString& device);

// Which groups of the offset view show for a termination type.
struct TerminationGroups {
    bool device = false;
    bool events = false;
    bool duration = true;
};
TerminationGroups groupsForTerminationType(const QString& type);

// ---- Render view
inline constexpr const char* kBlendingFactors[] = {
    "GL_ZERO",      "GL_ONE",           "GL_SRC_COLOR",          "GL_ONE_MINUS_SRC_COLOR",
    "GL_DST_COLOR", "GL_ONE_MINUS_DST_COLOR", "GL_SRC_ALPHA",    "GL_ONE_MINUS_SRC_ALPHA",
    "GL_DST_ALPHA", "GL_ONE_MINUS_DST_ALPHA", "GL_SRC_ALPHA_SATURATE",
};
inline constexpr const char* kTextureModes[] = {"GL_REPLACE", "GL_DECAL", "GL_MODULATE", "GL_BLEND"};

// A render mode and its blending factors; a custom mode has none of its own (null factors).
struct RenderModeFactors {
    const char* mode;
    const char* source;
    const char* destination;
};
inline constexpr RenderModeFactors kRenderModes[] = {
    {"Replace", "GL_ONE", "GL_ZERO"},
    {"Add", "GL_ONE", "GL_ONE"},
    {"Transparent", "GL_SRC_ALPHA", "GL_ONE_MINUS_SRC_ALPHA"},
    {"Masked", "GL_DST_ALPHA", "GL_ONE_MINUS_DST_ALPHA"},
    {"Custom", nullptr, nullptr},
};
// The fixed factors of a mode; none for "Custom" and for a mode not in the table.
const RenderModeFactors* fixedFactorsOf(const QString& mode);

// The render modes' titles, in table order.
QStringList renderModeTitles();

}  // namespace tp
