/*
 * Answers the palette's questions about an event's control keys from one table and a few fixed
 * lists. The table gives each key its group and its default, and the three functions that build a
 * group's defaults take their fixed values from it where it has one. What depends on the event,
 * such as the clearing colour or the blending factors, is passed in or chosen there. Whether a
 * group is on is read from the event's dictionary alone, and nothing here keeps state.
 */
#include "app/sheets/stimulus/StimulusControlTables_p.h"

#include "editors/visual/DrawerTables.h"

namespace tp {

namespace {

struct MediaCode {
    const char* multimediaName;
    const char* code;
};
constexpr MediaCode kMediaCodes[] = {{"Sound", "AUDI"}, {"Movie", "MOVI"}, {"Image", "PICT"}, {"Text", "TEXT"}};

// The row stores only the bare pointer, so the key must be a null-terminated literal that outlives
// the table, as the controlkey constants are.
FormRow controlKeyRow(QLatin1String key, ControlGroup group, const char* initial = nullptr)
{
    return {.key = key.data(), .initial = initial, .place = int(group)};
}

const FormRow kControlKeyRows[] = {
    controlKeyRow(controlkey::termination, ControlGroup::Offset, "Duration"),
    controlKeyRow(controlkey::terminationDevice, ControlGroup::Offset, "Keyboard"),
    controlKeyRow(controlkey::terminationMouse, ControlGroup::Offset, "Left Button"),
    controlKeyRow(controlkey::terminationBBox, ControlGroup::Offset, "Middle Button"),
    controlKeyRow(controlkey::terminationGaming, ControlGroup::Offset, "Button 1"),
    controlKeyRow(controlkey::terminationKeys, ControlGroup::Offset, "SB"),
    controlKeyRow(controlkey::terminationWaitRelease, ControlGroup::Offset, "NO"),
    controlKeyRow(controlkey::clearScreen, ControlGroup::Onset, "NO"),
    controlKeyRow(controlkey::clearColor, ControlGroup::Onset),
    controlKeyRow(controlkey::keepAsFixation, ControlGroup::Onset, "NO"),
    controlKeyRow(controlkey::removeStandardFixation, ControlGroup::Onset, "NO"),
    controlKeyRow(controlkey::renderMode, ControlGroup::Rendering),
    controlKeyRow(controlkey::srcMode, ControlGroup::Rendering),
    controlKeyRow(controlkey::dstMode, ControlGroup::Rendering),
    controlKeyRow(controlkey::alpha, ControlGroup::Rendering, "100.0"),
    controlKeyRow(controlkey::textureMode, ControlGroup::Rendering),
    controlKeyRow(controlkey::textureOrientation, ControlGroup::Rendering, "0.0"),
    controlKeyRow(controlkey::textureScaling, ControlGroup::Rendering, "1.0"),
    controlKeyRow(controlkey::useGPU, ControlGroup::Rendering),
    controlKeyRow(controlkey::triggerDevice, ControlGroup::Trigger),
};

}  // namespace

std::span<const FormRow> controlKeyRows()
{
    return kControlKeyRows;
}

// Null has two meanings here: the key has no row, or its row has no fixed default, as with UseGPU.
const char* controlKeyDefault(QLatin1String key)
{
    for (const FormRow& row : kControlKeyRows)
        if (key == QLatin1String(row.key))
            return row.initial;
    return nullptr;
}

// The enum value is the index into the titles, so both lists must keep the same order.
QString controlGroupTitle(ControlGroup group)
{
    return QLatin1String(kControlGroupTitles[std::size_t(group)]);
}

// The match is exact, including case, and the output is left untouched when nothing matches.
bool controlGroupForTitle(const QString& title, ControlGroup* group)
{
    for (std::size_t i = 0; i < kControlGroupTitles.size(); ++i) {
        if (title == QLatin1String(kControlGroupTitles[i])) {
            *group = ControlGroup(i);
            return true;
        }
    }
    return false;
}

// Only the presence of a key counts, not its value: an event with ClearScreen set to "NO" still
// has its onset on, while one with ClearColor alone does not.
bool isControlGroupOn(const Dictionary& event, ControlGroup group)
{
    switch (group) {
    case ControlGroup::Offset:
        return event.contains(controlkey::termination);
    case ControlGroup::Onset:
        return event.contains(controlkey::clearScreen) || event.contains(controlkey::keepAsFixation)
               || event.contains(controlkey::removeStandardFixation);
    case ControlGroup::Rendering:
        return event.contains(controlkey::renderMode);
    case ControlGroup::Trigger:
        return event.contains(controlkey::triggerDevice);
    }
    return false;
}

bool isMultiElementEvent(const Dictionary& event)
{
    return event.contains(QStringLiteral("MEName"));
}

QString eventFourLetterCode(const Dictionary& event)
{
    // This test comes first, so an event holding both VisualName and a MultimediaName of "Sound"
    // gives VISU, not AUDI.
    if (event.contains(QStringLiteral("VisualName")) || isMultiElementEvent(event))
        return QStringLiteral("VISU");
    const QString media = event.stringValue(QStringLiteral("MultimediaName"));
    for (const MediaCode& entry : kMediaCodes)
        if (media == QLatin1String(entry.multimediaName))
            return QLatin1String(entry.code);
    return QStringLiteral("STIM");
}

Dictionary offsetDefaults()
{
    Dictionary defaults;
    // Each default is looked up by the event's key but stored under the view's key. An event key
    // without a default in the table would give a null text.
    for (const OffsetEventKey& key : kOffsetEventKeys)
        defaults.setValue(QLatin1String(key.viewKey), QString::fromLatin1(controlKeyDefault(QLatin1String(key.eventKey))));
    return defaults;
}

Dictionary onsetDefaults(const QString& clearColor)
{
    return Dictionary{{controlkey::clearScreen, controlKeyDefault(controlkey::clearScreen)},
                      {controlkey::clearColor, clearColor},
                      {controlkey::keepAsFixation, controlKeyDefault(controlkey::keepAsFixation)},
                      {controlkey::removeStandardFixation, controlKeyDefault(controlkey::removeStandardFixation)}};
}

// Blending computes source times SrcMode plus destination times DstMode. A multi-element event
// gets GL_ONE twice and so adds: 0.3 drawn over 0.5 gives 0.8. Other events get GL_ONE and
// GL_ZERO, which leaves 0.3 and replaces what was there.
Dictionary renderingDefaults(bool multiElement, const QString& textureMode)
{
    Dictionary defaults{{controlkey::renderMode, multiElement ? "Custom" : "Replace"},
                        {controlkey::srcMode, "GL_ONE"},
                        {controlkey::dstMode, multiElement ? "GL_ONE" : "GL_ZERO"},
                        {controlkey::alpha, controlKeyDefault(controlkey::alpha)},
                        {controlkey::textureOrientation, controlKeyDefault(controlkey::textureOrientation)},
                        {controlkey::textureScaling, controlKeyDefault(controlkey::textureScaling)},
                        {controlkey::useGPU, false}};
    // Only a null text leaves the key out; an empty but non-null mode would still be written.
    if (!textureMode.isNull())
        defaults.setValue(controlkey::textureMode, textureMode);
    return defaults;
}

}  // namespace tp
