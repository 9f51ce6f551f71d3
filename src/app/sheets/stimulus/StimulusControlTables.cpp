#include "app/sheets/stimulus/StimulusControlTables_p.h"

#include "editors/visual/DrawerTables.h"

namespace tp {

namespace {

struct MediaCode {
    const char* multimediaName;
    const char* code;
};
constexpr MediaCode kMediaCodes[] = {{"Sound", "AUDI"}, {"Movie", "MOVI"}, {"Image", "PICT"}, {"Text", "TEXT"}};

}  // namespace

const char* controlKeyDefault(QLatin1String key)
{
    for (const ControlKey& entry : kControlKeys)
        if (entry.key == key)
            return entry.defaultText;
    return nullptr;
}

QString controlGroupTitle(ControlGroup group)
{
    return QLatin1String(kControlGroupTitles[std::size_t(group)]);
}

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

Dictionary renderingDefaults(bool multiElement, const QString& textureMode)
{
    Dictionary defaults{{controlkey::renderMode, multiElement ? "Custom" : "Replace"},
                        {controlkey::srcMode, "GL_ONE"},
                        {controlkey::dstMode, multiElement ? "GL_ONE" : "GL_ZERO"},
                        {controlkey::alpha, controlKeyDefault(controlkey::alpha)},
                        {controlkey::textureOrientation, controlKeyDefault(controlkey::textureOrientation)},
                        {controlkey::textureScaling, controlKeyDefault(controlkey::textureScaling)},
                        {controlkey::useGPU, false}};
    if (!textureMode.isNull())
        defaults.setValue(controlkey::textureMode, textureMode);
    return defaults;
}

}  // namespace tp
