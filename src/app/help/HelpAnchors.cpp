/*
 * Looks up help pages and anchors in fixed tables, for two separate sets of tags. In the general
 * table a tag is the row's position, so inserting a row shifts the tags after it; the designer's
 * rows carry their tag and may stand in any order. Tag 1 therefore means the "admin" anchor in one
 * set and the "Visual Stimuli" page in the other.
 */
#include "app/help/HelpAnchors_p.h"

#include <iterator>

namespace tp {

QString preferencesPageAnchor(const QString& pageIdentifier)
{
    for (const PreferencesPageAnchor& row : preferencesPageAnchors)
        if (pageIdentifier == QLatin1String(row.page))
            return QString::fromLatin1(row.anchor);
    return {};
}

// Tag 0 with the page "Sound" gives the page "Preferences" at "soundprefs"; tag 1 has no page and
// gives the help book at "admin".
HelpTarget helpTargetForTag(int tag, const QString& selectedPreferencesPage)
{
    // The range is checked before the table is indexed, and the cast keeps the comparison signed.
    if (tag < 0 || tag >= int(std::size(helpAnchors)))
        return {HelpTarget::Kind::OutOfRange, {}, {}};
    const HelpAnchor& row = helpAnchors[tag];
    const QString page = row.page ? QString::fromLatin1(row.page) : QString();
    const QString anchor =
        tag == 0 ? preferencesPageAnchor(selectedPreferencesPage) : QString::fromLatin1(row.anchor);
    // Tested before the page, because tag 0 has a page even when the selected preferences page is
    // unknown, and must then open nothing.
    if (anchor.isEmpty())
        return {HelpTarget::Kind::Nothing, page, {}};
    if (!page.isEmpty())
        return {HelpTarget::Kind::DesignerPage, page, anchor};
    return {HelpTarget::Kind::HelpBook, {}, anchor};
}

}  // namespace tp

namespace tp {

namespace {

constexpr DesignerTabAnchor visualStimuliTabs[] = {
    {"Basic", "shape"}, {"Advanced", "grating"}, {"Checkerboard", "checker"}, {"Custom", "custom"},
    {"Ishihara", "ishihara"}};
constexpr DesignerTabAnchor experimentTabs[] = {
    {"Authorship", "authorship"}, {"Display", "display"}, {"Control Settings", "control"},
    {"Input/Output", "io"}};
constexpr DesignerTabAnchor methodTabs[] = {
    {"Constant Stimuli", "constant"}, {"Staircase", "staircase"}, {"Bayesian", "bayesian"},
    {"Trial Design", "trialdesign"}};
constexpr DesignerTabAnchor procedureTabs[] = {
    {"nAFC", "nafc"}, {"Yes/No", "yesno"}, {"Disc", "disc"}, {"Adjust", "adjust"}};
constexpr DesignerTabAnchor multimediaTabs[] = {
    {"Text", "text"}, {"Image", "image"}, {"Movie", "movie"}, {"Sound", "sound"}};
constexpr DesignerTabAnchor composedTabs[] = {
    {"Static", "static"}, {"Dynamic", "dynamic"}, {"Timeline", "timeline"},
    {"Conditional", "conditional"}, {"Association", "association"}};
constexpr DesignerTabAnchor multiElementTabs[] = {{"RDK", "rdk"}, {"MEF", "mef"}, {"SSS", "sss"}};

// N is deduced from the array, so the stored count follows when a tab is added or removed. The row
// keeps a pointer to the array, which must therefore have static storage.
template <std::size_t N> constexpr DesignerHelpRow rowOfTabs(int tag, const char* page, const DesignerTabAnchor (&tabs)[N])
{
    return {tag, page, tabs, int(N), nullptr};
}

constexpr DesignerHelpRow designerHelpRows[] = {
    rowOfTabs(1, "Visual Stimuli", visualStimuliTabs),
    rowOfTabs(2, "Experiments", experimentTabs),
    rowOfTabs(3, "Methods", methodTabs),
    rowOfTabs(4, "Procedures", procedureTabs),
    rowOfTabs(5, "Multimedia", multimediaTabs),
    rowOfTabs(6, "Composed Stimuli", composedTabs),
    rowOfTabs(7, "Multi-Elements", multiElementTabs),
    {8, "More Control", nullptr, 0, "morecontrol"},
};

}  // namespace

// Tag 2 with the tab "Display" gives the page "Experiments" at "display". Tab names are compared
// exactly, including case, so they must match the text the caller passes.
DesignerHelpTarget designerHelpTarget(int tag, const QString& selectedTab)
{
    for (const DesignerHelpRow& row : designerHelpRows) {
        if (row.tag != tag)
            continue;
        // A row with tabs has a null anchor, which becomes an empty string and stays so if no tab
        // matches. Tag 8 has no tabs, so the loop does not run and "morecontrol" remains.
        DesignerHelpTarget target{QString::fromLatin1(row.page), QString::fromLatin1(row.anchor)};
        for (int i = 0; i < row.tabCount; ++i)
            if (selectedTab == QLatin1String(row.tabs[i].tab))
                target.anchor = QString::fromLatin1(row.tabs[i].anchor);
        return target;
    }
    return {};
}

}  // namespace tp
