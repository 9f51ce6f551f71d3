#include "app/sheets/stimulus/StimulusControlTables_p.h"

#include "editors/visual/DrawerTables.h"

namespace tp {

namespace {

struct MediaCode {
    const char* multimediaName;
    const char* code;
};
constexpr MediaCode kMediaCodes[] = {{"Sound", "AUDI"}, {"Movie", "MOVI"}, {"Image", "PICT"}, {"Text", "TEXT"}};

const char* defaultOf(const char* key)
{
    for (const ControlKey& entry : kControlKeys)
        if (QLatin1String(entry.key) == QLatin1String(key))
            return entry.defaultText;
    return nullptr;
}

}  // namespace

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
        return event.contains(QStringLiteral("Termination"));
    case ControlGroup::Onset:
        return event.contains(QStringLiteral("ClearScreen")) || event.contains(QStringLiteral("KeepAsFixation"))
               || event.contains(QStringLiteral("RemoveStandardFixation"));
    case ControlGroup::Rendering:
        return event.contains(QStringLiteral("RenderMode"));
    case ControlGroup::Trigger:
        return event.contains(QStringLiteral("TriggerDevice"));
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
        defaults.setValue(QLatin1String(key.viewKey), QString::fromLatin1(defaultOf(key.eventKey)));
    return defaults;
}

Dictionary onsetDefaults(const QString& clearColor)
{
    return Dictionary{{"ClearScreen", defaultOf("ClearScreen")},
                      {"ClearColor", clearColor},
                      {"KeepAsFixation", defaultOf("KeepAsFixation")},
                      {"RemoveStandardFixation", defaultOf("RemoveStandardFixation")}};
}

Dictionary renderingDefaults(bool multiElement, const QString& textureMode)
{
    Dictionary defaults{{"RenderMode", multiElement ? "Custom" : "Replace"},
                        {"SrcMode", "GL_ONE"},
                        {"DstMode", multiElement ? "GL_ONE" : "GL_ZERO"},
                        {"Alpha", defaultOf("Alpha")},
                        {"TextureOrientation", defaultOf("TextureOrientation")},
                        {"TextureScaling", defaultOf("TextureScaling")},
                        {"UseGPU", false}};
    if (!textureMode.isNull())
        defaults.setValue(QStringLiteral("TextureMode"), textureMode);
    return defaults;
}

}  // namespace tp
